#!/usr/bin/env python3
"""A loopback HTTP(S) server for the upgrade and network tests.

Serves the files below --root, plus a few replies that misbehave on purpose:
  /status/404   a 404
  /truncated    announces 30000 bytes, sends 10000, then closes
  /nolength     25000 bytes without a Content-Length (closed to end)
  /stall        announces 100 bytes, sends none, then waits
  /headers      the request's headers as the body
  /redirect?to=PATH   a 302 to PATH
Listens on 127.0.0.1 on a free port and prints "PORT <n>" once it is ready.
Every request path goes, one per line, to the --log file.
"""
import argparse
import http.server
import os
import ssl
import threading
import time
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    log_lock = threading.Lock()

    def log_message(self, *args):
        pass

    def record(self):
        if self.server.log_path:
            with Handler.log_lock, open(self.server.log_path, "a") as f:
                f.write(self.path + "\n")

    def send_body(self, body, length=None, status=200):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        self.record()
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        if path == "/status/404":
            self.send_error(404)
        elif path == "/truncated":
            self.send_body(b"t" * 10000, length=30000)
            self.close_connection = True
        elif path == "/nolength":
            self.send_body(b"n" * 25000)
            self.close_connection = True
        elif path == "/stall":
            self.send_body(b"", length=100)
            time.sleep(60)
        elif path == "/headers":
            self.send_body(str(self.headers).encode(), length=len(str(self.headers).encode()))
        elif path == "/redirect":
            target = urllib.parse.parse_qs(url.query).get("to", ["/"])[0]
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            super().do_GET()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    log_path = None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--log")
    args = parser.parse_args()

    handler = lambda *a, **kw: Handler(*a, directory=args.root, **kw)
    server = Server(("127.0.0.1", 0), handler)
    server.log_path = args.log
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    # Runs until the test ends it with a signal.
    server.serve_forever()


if __name__ == "__main__":
    main()
