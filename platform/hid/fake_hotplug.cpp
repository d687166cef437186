#include "platform/hid/hotplug.h"

namespace kestry::platform {

bool FakeHotplugMonitor::Start(HotplugCallback callback)
{
    std::lock_guard lock(mutex_);
    if (callback_ || !callback) return false;
    callback_ = std::move(callback);
    return true;
}

void FakeHotplugMonitor::Stop()
{
    std::lock_guard lock(mutex_);
    callback_ = nullptr;
}

bool FakeHotplugMonitor::Running() const
{
    std::lock_guard lock(mutex_);
    return static_cast<bool>(callback_);
}

bool FakeHotplugMonitor::Emit(HotplugEventKind kind, const std::string& path, uint16_t vendorId, uint16_t productId,
                              int interfaceNumber)
{
    // The lock is held while the callback runs, so that Stop() on another thread
    // returns only after a delivery in progress has finished.
    std::lock_guard lock(mutex_);
    if (!callback_) return false;
    callback_(HotplugEvent{kind, path, vendorId, productId, interfaceNumber});
    return true;
}

}  // namespace kestry::platform
