#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/process/process.h"

namespace kestry::testing {

// A fresh temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Ends with "/".
    const std::string& Path() const { return path_; }
    // Writes a file below the folder (creating its folders); returns its path.
    std::string Write(const std::string& relative, const std::string& bytes) const;

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);

// The loopback HTTP(S) server of the tests (tests/support/loopback_server.py)
// serving `root`; HTTPS when a certificate and key are given.
class LoopbackServer {
public:
    static std::unique_ptr<LoopbackServer> Start(const std::string& root, const std::string& cert = {},
                                                 const std::string& key = {});
    ~LoopbackServer();
    // "http://127.0.0.1:PORT/" or "https://127.0.0.1:PORT/".
    std::string Url() const { return url_; }
    int Port() const { return port_; }
    // The request paths the server saw, in order.
    std::vector<std::string> Requests() const;

private:
    std::unique_ptr<platform::IProcessLauncher> launcher_;
    std::unique_ptr<platform::IChildProcess> child_;
    std::string url_;
    std::string log_;
    int port_ = 0;
};

// A test certificate authority and a server certificate it signed for
// 127.0.0.1, made with openssl in `folder`. False when openssl failed.
struct TestCertificates {
    std::string caFile;
    std::string certFile;
    std::string keyFile;
};
bool MakeTestCertificates(const std::string& folder, TestCertificates& out);

// The build's folder of the program and the tools beside it (ends in "/").
std::string BinFolder();

}  // namespace kestry::testing
