#pragma once

#include <functional>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace kestry::platform {

// A thread running a GLib main loop on a main context of its own (the
// program's UI loop is not GLib's). GLib sources and D-Bus objects made
// inside Run() dispatch on this thread.
class GlibThread {
public:
    GlibThread();
    // Quits the loop and joins the thread. Sources still attached are dropped.
    ~GlibThread();
    GlibThread(const GlibThread&) = delete;
    GlibThread& operator=(const GlibThread&) = delete;

    // Runs `work` on the thread, the context pushed as thread default, and
    // returns when it is done. Called on the thread itself, it runs at once.
    void Run(const std::function<void()>& work);
    bool OnThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    GMainContext* Context() const { return context_; }

private:
    GMainContext* context_;
    GMainLoop* loop_;
    std::thread thread_;
};

}  // namespace kestry::platform
