#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "platform/capture/input_capture.h"
#include "platform/capture/raw_input_reader.h"
#include "platform/window/window_types.h"

namespace kestry::platform {

class IWindowSystem;

// One use of the global capture by a window: the packets the capture thread
// reports wait in a queue, and each one posts WM_INPUT to the window, so that
// they are handled in order on the window's thread (WM_INPUT, wParam 0 and
// lParam 0, one per packet; the window takes it with Next). The session also keeps
// the held keys that suppress auto-repeat (one reader per session).
class CaptureSession {
public:
    CaptureSession(IInputCapture& capture, IWindowSystem& ws, Hwnd window);
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Starts the capture; a failed start is tried once more.
    bool Start();
    // Stops the capture and drops the packets still waiting. Harmless when stopped.
    void Stop();
    bool IsRunning() const;

    // Window thread: the oldest waiting packet as an event (kind 0 for a
    // repeated press); false when none waits.
    bool Next(CapturedEvent& event);

private:
    void Push(const RawInput& packet);

    IInputCapture& capture_;
    IWindowSystem& ws_;
    Hwnd window_;
    mutable std::mutex mutex_;
    std::deque<RawInput> queue_;
    RawInputReader reader_;
};

}  // namespace kestry::platform
