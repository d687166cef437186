/*
 * Watches udev for hidraw devices appearing and disappearing, and reports them through a callback
 * on a thread of its own. Start builds a udev context, a monitor filtered to the hidraw subsystem,
 * and an eventfd, then launches Run. Run polls the monitor socket and the eventfd, passing each
 * received device through HotplugEventBuilder to the callback. Stop signals the eventfd, joins the
 * thread and releases everything, so the monitor can be started again.
 */
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/core/trace.h"
#include "platform/hid/hotplug.h"
#include "platform/hid/hotplug_event_builder.h"

namespace kestry::platform {

namespace {

// One deleter type for all three handles; overload resolution picks the matching unref.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
using UdevPtr = std::unique_ptr<udev, UdevDeleter>;
using UdevMonitorPtr = std::unique_ptr<udev_monitor, UdevDeleter>;
using UdevDevicePtr = std::unique_ptr<udev_device, UdevDeleter>;

// Owns an eventfd used only to wake the monitor thread; a negative fd means creation failed, which
// Start checks before use.
class EventFd {
public:
    EventFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~EventFd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    EventFd(const EventFd&) = delete;
    EventFd& operator=(const EventFd&) = delete;
    int get() const { return fd_; }
    void Signal() const
    {
        const uint64_t one = 1;
        // Retries only when a signal interrupts the write; other failures are left alone, since
        // Stop joins regardless.
        while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

private:
    int fd_;
};

std::string ErrnoText(const char* what, int err)
{
    return std::string(what) + ": " + std::strerror(err);
}

class UdevHotplugMonitor : public IHotplugMonitor {
public:
    // Stopping here joins the thread before any member Run uses is destroyed.
    ~UdevHotplugMonitor() override { Stop(); }

    bool Start(HotplugCallback callback) override
    {
        std::lock_guard lock(mutex_);
        // A joinable thread means an earlier Start succeeded and no Stop followed.
        if (thread_.joinable()) {
            SetError("the device monitor is already running");
            return false;
        }
        if (!callback) {
            SetError("the device monitor needs a callback");
            return false;
        }
        UdevPtr u(udev_new());
        if (!u) {
            // errno is read right after the failing call, before anything else can change it.
            SetError(ErrnoText("the udev library could not be initialised", errno));
            return false;
        }
        // The "udev" source announces a node after the rules ran, so its access rights are in place.
        UdevMonitorPtr monitor(udev_monitor_new_from_netlink(u.get(), "udev"));
        if (!monitor) {
            SetError(ErrnoText("the udev device monitor could not be created", errno));
            return false;
        }
        // The filter must be installed before receiving is enabled; both calls return a negative
        // errno, hence -rc below.
        int rc = udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr);
        if (rc >= 0) rc = udev_monitor_enable_receiving(monitor.get());
        if (rc < 0) {
            SetError(ErrnoText("the udev device monitor could not be enabled", -rc));
            return false;
        }
        auto wake = std::make_unique<EventFd>();
        if (wake->get() < 0) {
            SetError(ErrnoText("the device monitor could not create its wake-up event", errno));
            return false;
        }
        // Members are set only after every step succeeded, so a failed Start leaves nothing
        // half-built. They are set before the thread exists, so Run sees them complete.
        udev_ = std::move(u);
        monitor_ = std::move(monitor);
        wake_ = std::move(wake);
        callback_ = std::move(callback);
        SetError({});
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    void Stop() override
    {
        // Run never takes mutex_, so holding it across the join cannot deadlock.
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) return;
        // Makes poll in Run return with the eventfd readable, which ends the loop.
        wake_->Signal();
        thread_.join();
        callback_ = nullptr;
        monitor_.reset();
        udev_.reset();
        wake_.reset();
        // Forgets arrivals from the previous run, so a later Start begins with no known devices.
        builder_ = HotplugEventBuilder();
    }

    std::string LastError() const override
    {
        // Start calls SetError while holding mutex_, which is why errors have a mutex of their
        // own.
        std::lock_guard lock(errorMutex_);
        return lastError_;
    }

private:
    void SetError(std::string text)
    {
        std::lock_guard lock(errorMutex_);
        lastError_ = std::move(text);
    }

    // The monitor thread. Touches only monitor_, wake_, callback_ and builder_,
    // which Start sets before the thread exists and Stop clears after it ended.
    void Run()
    {
        // Slot 0 is the monitor socket and slot 1 the wake-up eventfd; both stay fixed for the
        // thread's life.
        pollfd fds[2] = {{udev_monitor_get_fd(monitor_.get()), POLLIN, 0}, {wake_->get(), POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                Trace("km: hotplug: poll failed, device monitor stops");
                return;
            }
            // The wake-up is checked first, so a Stop wins over any pending device events.
            if (fds[1].revents != 0) return;
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                Trace("km: hotplug: the udev monitor socket failed, device monitor stops");
                return;
            }
            if (fds[0].revents & POLLIN) {
                // Receiving can yield no device; the loop then just polls again.
                UdevDevicePtr device(udev_monitor_receive_device(monitor_.get()));
                if (device) Deliver(device.get());
            }
        }
    }

    void Deliver(udev_device* device)
    {
        const char* action = udev_device_get_action(device);
        const char* hidId = nullptr;
        // HID_ID is looked up only on add; on removal the builder supplies the ids it stored at
        // arrival.
        if (action != nullptr && std::strcmp(action, "add") == 0) {
            udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
            if (hid != nullptr) hidId = udev_device_get_property_value(hid, "HID_ID");
        }
        const auto event = builder_.Build(action, udev_device_get_devnode(device), udev_device_get_sysname(device),
                                          udev_device_get_devpath(device), hidId);
        // The callback runs on the monitor thread, not on the thread that called Start.
        if (event) callback_(*event);
    }

    std::mutex mutex_;  // serialises Start and Stop
    mutable std::mutex errorMutex_;
    std::string lastError_;
    UdevPtr udev_;
    UdevMonitorPtr monitor_;
    std::unique_ptr<EventFd> wake_;
    HotplugCallback callback_;
    HotplugEventBuilder builder_;
    std::thread thread_;
};

}  // namespace

// The monitor is returned unstarted; nothing runs until Start is called.
std::unique_ptr<IHotplugMonitor> CreateUdevHotplugMonitor()
{
    return std::make_unique<UdevHotplugMonitor>();
}

}  // namespace kestry::platform
