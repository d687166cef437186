/*
 * Hands work from any thread to the UI thread: Post appends under the mutex and posts message_ to
 * the window, and RunAll pops one function at a time, releasing the lock before calling it.
 */
#include "app/main_window/ui_task_queue.h"

#include "ui/window/manager.h"

namespace kestry::app {

void UiTaskQueue::SetWindow(platform::Hwnd window)
{
    std::lock_guard lock(mutex_);
    window_ = window;
}

void UiTaskQueue::Post(std::function<void()> fn)
{
    platform::Hwnd window;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        queue_.push_back(std::move(fn));
        window = window_;
    }
    // The message is posted outside the lock; without a window system the function stays queued
    // until the next RunAll.
    if (platform::IWindowSystem* ws = ui::Manager::GetWindowSystem()) ws->PostMessage(window, message_, 0, 0);
}

void UiTaskQueue::RunAll()
{
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        // Called unlocked, so fn may Post again; what it posts runs within this same loop.
        fn();
    }
}

void UiTaskQueue::Close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
}

}  // namespace kestry::app
