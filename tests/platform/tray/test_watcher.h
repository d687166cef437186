#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/tray/glib_thread.h"

typedef struct _GDBusConnection GDBusConnection;

namespace kestry::platform::testing {

// A StatusNotifierWatcher on its own connection and GLib thread, as a
// desktop's tray host runs one: it records every item that registers.
class TestWatcher {
public:
    explicit TestWatcher(bool hostRegistered = true) : hostRegistered_(hostRegistered) {}
    ~TestWatcher() { Stop(); }

    // Takes the watcher's name on the session bus; false when it cannot.
    bool Start();
    // Leaves the bus, as a watcher that ends or crashes does.
    void Stop();
    // The service names registered so far, once there are `count` of them
    // (or after 5 s, whatever came).
    std::vector<std::string> WaitForRegistrations(size_t count);

private:
    friend struct TestWatcherGlue;

    const bool hostRegistered_;
    GDBusConnection* connection_ = nullptr;
    unsigned registration_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> registered_;
    GlibThread thread_;
};

}  // namespace kestry::platform::testing
