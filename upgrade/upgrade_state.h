#pragma once

#include <mutex>
#include <string>

namespace kestry::upgrade {

// What the checks and downloads leave for the result handling: the latest
// version of each kind and the unpacked firmware packages. Written on the
// device worker, read on the UI thread.
class UpgradeState {
public:
    std::string Latest(int kind) const;
    void SetLatest(int kind, const std::string& version);
    // Firmware kinds only; "" when there is none.
    std::string PackagePath(int kind) const;
    void SetPackagePath(int kind, const std::string& path);

private:
    static int Index(int kind);

    mutable std::mutex mutex_;
    std::string latest_[4];
    std::string package_[4];
};

}  // namespace kestry::upgrade
