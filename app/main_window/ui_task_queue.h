#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/window/window_types.h"

namespace kestry::app {

// Work handed from other threads to the UI thread: Post queues a function and
// posts `message` to the window; the window calls RunAll when the message
// arrives. Functions posted after Close are dropped.
class UiTaskQueue {
public:
    UiTaskQueue(platform::Hwnd window, uint32_t message) : window_(window), message_(message) {}

    void SetWindow(platform::Hwnd window);
    // Any thread.
    void Post(std::function<void()> fn);
    // UI thread: runs everything queued so far, in order.
    void RunAll();
    // Drops what is queued and refuses what comes later.
    void Close();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    platform::Hwnd window_;
    uint32_t message_;
    bool closed_ = false;
};

}  // namespace kestry::app
