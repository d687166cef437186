#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestry::sim {

// What the simulated download server offers.
struct DownloadOffer {
    std::string mouseVersion = "1.2.8";     // the simulated mouse runs 1.2.7
    std::string receiverVersion = "2.1.3";  // the simulated receiver runs 2.1.3
    std::string softwareVersion;            // no "version" file when empty
    size_t imageSize = 96 * 1024;           // bytes of each firmware image
};

// A download server on 127.0.0.1 (a port of its own) for --simulate: the
// firmware folder with version files and zip packages holding the images,
// so a whole firmware upgrade can be tried without hardware or network.
// Plain HTTP/1.0, one request per connection, served on a thread of its own.
class SimDownloadServer {
public:
    // Null (and *error) when no socket could be opened or a package not built.
    static std::unique_ptr<SimDownloadServer> Start(const DownloadOffer& offer = {}, std::string* error = nullptr);
    ~SimDownloadServer();
    SimDownloadServer(const SimDownloadServer&) = delete;
    SimDownloadServer& operator=(const SimDownloadServer&) = delete;

    // "http://127.0.0.1:PORT/".
    std::string Address() const;
    int Port() const { return port_; }
    // Adds or replaces a file; the path is below the root ("firmware-upgrade/...").
    void SetFile(const std::string& path, std::string body);
    void RemoveFile(const std::string& path);
    // The paths asked for, in order (repeated slashes collapsed).
    std::vector<std::string> Requests() const;

    // The image the package of the offer holds for a version.
    static std::string ImageBytes(const std::string& version, size_t size);

private:
    SimDownloadServer(int listenFd, int port, int wakeRead, int wakeWrite);
    void Serve();
    void Answer(int fd);

    int listenFd_;
    int port_;
    int wakeRead_, wakeWrite_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> requests_;
};

}  // namespace kestry::sim
