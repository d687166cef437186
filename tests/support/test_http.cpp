/*
 * Provides test helpers: a temporary folder removed on destruction, whole-file reading, the folder
 * of built binaries, a loopback HTTP(S) server and openssl-made certificates.
 * LoopbackServer::Start launches the Python server as a child process. It reads the first line the
 * server prints to learn its port. The server's request log, a temporary file passed as --log, is
 * later read back by Requests. MakeTestCertificates runs openssl three times in a row, and each
 * step needs the files written by the one before it.
 */
#include "tests/support/test_http.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kestry::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "km-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so the buffer itself is passed. If it fails, path_
    // stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data())) path_ = pattern + "/";
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) fs::remove_all(path_, ec);
}

std::string TempFolder::Write(const std::string& relative, const std::string& bytes) const
{
    const std::string path = path_ + relative;
    std::error_code ec;
    // Errors are ignored here; if the folders cannot be made, the write below fails silently and
    // the returned path names no file.
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened yields an empty string rather than an error.
    s << in.rdbuf();
    return s.str();
}

std::string BinFolder()
{
    const char* dir = std::getenv("KM_BIN_DIR");
    // Without KM_BIN_DIR, the relative "bin/" is resolved against the working directory.
    return dir ? std::string(dir) + "/" : std::string("bin/");
}

std::unique_ptr<LoopbackServer> LoopbackServer::Start(const std::string& root, const std::string& cert,
                                                      const std::string& key)
{
    std::unique_ptr<LoopbackServer> server(new LoopbackServer);
    server->launcher_ = platform::MakePosixLauncher();
    char logName[] = "/tmp/km-http-log-XXXXXX";
    // mkstemp only reserves a unique name; the descriptor is closed at once and the server opens
    // the file by name.
    int fd = mkstemp(logName);
    if (fd < 0) return nullptr;
    close(fd);
    server->log_ = logName;
    std::vector<std::string> argv = {KM_PYTHON3, KM_LOOPBACK_SERVER, "--root", root, "--log", server->log_};
    // Certificate and key are passed together; HTTPS is chosen only by whether `cert` is
    // non-empty.
    if (!cert.empty()) argv.insert(argv.end(), {"--cert", cert, "--key", key});
    server->child_ = server->launcher_->Start(argv, {}, nullptr);
    if (!server->child_) return nullptr;
    std::string output;
    char buffer[256];
    // Reads until the output holds a whole line. A read returning zero or less gives up with
    // nullptr, and the unique_ptr's destructor then kills the child and unlinks the log.
    while (output.find('\n') == std::string::npos) {
        long n = server->child_->Read(buffer, sizeof buffer, 10000);
        if (n <= 0) return nullptr;
        output.append(buffer, static_cast<size_t>(n));
    }
    // The first line must begin "PORT "; for "PORT 41234\n", atoi on the text after the prefix
    // gives 41234.
    if (output.rfind("PORT ", 0) != 0) return nullptr;
    server->port_ = std::atoi(output.c_str() + 5);
    server->url_ = std::string(cert.empty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(server->port_) + "/";
    return server;
}

LoopbackServer::~LoopbackServer()
{
    // The child is stopped before its log is deleted.
    if (child_) child_->Kill();
    if (!log_.empty()) unlink(log_.c_str());
}

std::vector<std::string> LoopbackServer::Requests() const
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(log_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool MakeTestCertificates(const std::string& folder, TestCertificates& out)
{
    auto launcher = platform::MakePosixLauncher();
    // The lambda reads and discards the child's output until Read stops returning bytes. It then
    // requires the process to finish within the wait and exit successfully.
    auto run = [&](const std::vector<std::string>& argv) {
        auto child = launcher->Start(argv, {}, nullptr);
        if (!child) return false;
        char buffer[512];
        while (child->Read(buffer, sizeof buffer, 20000) > 0) {
        }
        return child->Wait(20000) && child->Exit().Succeeded();
    };
    // The paths are made by plain concatenation, so `folder` must end in "/", as TempFolder::Path
    // does.
    out.caFile = folder + "ca.pem";
    out.certFile = folder + "server.pem";
    out.keyFile = folder + "server.key";
    const std::string caKey = folder + "ca.key", csr = folder + "server.csr", ext = folder + "server.ext";
    std::ofstream(ext) << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n";
    return run({"openssl",
                "req",
                "-x509",
                "-newkey",
                "ec",
                "-pkeyopt",
                "ec_paramgen_curve:prime256v1",
                "-nodes",
                "-keyout",
                caKey,
                "-out",
                out.caFile,
                "-days",
                "2",
                "-subj",
                "/CN=Kestry Mouse test CA",
                "-addext",
                "basicConstraints=critical,CA:TRUE",
                "-addext",
                "keyUsage=critical,keyCertSign,cRLSign"}) &&
           run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                out.keyFile, "-out", csr, "-subj", "/CN=127.0.0.1"}) &&
           run({"openssl", "x509", "-req", "-in", csr, "-CA", out.caFile, "-CAkey", caKey, "-CAcreateserial", "-out",
                out.certFile, "-days", "2", "-extfile", ext});
}

}  // namespace kestry::testing
