/*
 * Queues packets from the capture thread under a mutex, posts one WM_INPUT per queued packet to
 * the window, and lets the window thread pop and parse them in order with Next.
 */
#include "platform/capture/capture_session.h"

#include "platform/window/window_system.h"

namespace kestry::platform {

namespace {
// Packets beyond this wait for nobody: a window that stopped handling its
// messages does not make the queue grow without end.
constexpr size_t kMaxWaiting = 4096;
}  // namespace

CaptureSession::CaptureSession(IInputCapture& capture, IWindowSystem& ws, Hwnd window)
    : capture_(capture), ws_(ws), window_(window)
{
}

CaptureSession::~CaptureSession()
{
    Stop();
}

bool CaptureSession::Start()
{
    if (capture_.IsRunning()) return true;
    // A fresh reader forgets keys held during an earlier run.
    reader_ = RawInputReader();
    auto sink = [this](const RawInput& packet) { Push(packet); };
    return capture_.Start(sink) || capture_.Start(sink);
}

void CaptureSession::Stop()
{
    capture_.Stop();
    std::lock_guard lock(mutex_);
    queue_.clear();
}

bool CaptureSession::IsRunning() const
{
    return capture_.IsRunning();
}

void CaptureSession::Push(const RawInput& packet)
{
    {
        std::lock_guard lock(mutex_);
        // A full queue drops the packet and posts nothing.
        if (queue_.size() >= kMaxWaiting) return;
        queue_.push_back(packet);
    }
    ws_.PostMessage(window_, WM_INPUT, 0, 0);
}

bool CaptureSession::Next(CapturedEvent& event)
{
    RawInput packet;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return false;
        packet = queue_.front();
        queue_.pop_front();
    }
    // Parsing happens after the lock is released, so the capture thread is not held up by it.
    event = reader_.Parse(packet);
    return true;
}

}  // namespace kestry::platform
