#include "platform/hid/fd_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

namespace kestry::platform {
namespace {

constexpr int kUnwakeableSliceMs = 10;

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

EventFd::EventFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

EventFd::~EventFd()
{
    if (fd_ >= 0) ::close(fd_);
}

void EventFd::Signal()
{
    if (fd_ < 0) return;
    const uint64_t one = 1;
    // Only fails when the counter is about to overflow, and then it is signalled already.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool EventFd::Take()
{
    if (fd_ < 0) return false;
    uint64_t count = 0;
    ssize_t n;
    while ((n = ::read(fd_, &count, sizeof count)) < 0 && errno == EINTR) {
    }
    return n == static_cast<ssize_t>(sizeof count) && count > 0;
}

HidWaitResult WaitForReadable(const std::vector<int>& fds, EventFd& wake, int timeoutMs, std::vector<bool>* failed)
{
    if (failed) failed->assign(fds.size(), false);
    std::vector<pollfd> watched;
    watched.reserve(fds.size() + 1);
    watched.push_back({wake.Fd(), POLLIN, 0});
    for (int fd : fds) watched.push_back({fd, POLLIN, 0});
    const int64_t deadline = timeoutMs < 0 ? 0 : NowMs() + timeoutMs;
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) wait = static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
        // Without an eventfd nothing can end the wait early: return every few
        // milliseconds as if woken, so the caller still sees its work.
        const bool unwakeable = wake.Fd() < 0;
        if (unwakeable && (wait < 0 || wait > kUnwakeableSliceMs)) wait = kUnwakeableSliceMs;
        const int n = ::poll(watched.data(), watched.size(), wait);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Nothing sensible to wait on; a short pause keeps a caller that retries from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(kUnwakeableSliceMs));
            return HidWaitResult::Woken;
        }
        if (n == 0) {
            if (timeoutMs >= 0 && NowMs() >= deadline) return HidWaitResult::TimedOut;
            if (unwakeable) return HidWaitResult::Woken;
            continue;
        }
        if (watched[0].revents & POLLIN) {
            wake.Take();
            return HidWaitResult::Woken;
        }
        bool readable = false;
        for (size_t i = 1; i < watched.size(); ++i) {
            const short ev = watched[i].revents;
            if (ev & (POLLERR | POLLHUP | POLLNVAL)) {
                // A node that is gone stays "ready" for ever; it is left to the hot-plug handling.
                watched[i].fd = -1;
                if (failed) (*failed)[i - 1] = true;
            } else if (ev & POLLIN) {
                readable = true;
            }
        }
        if (readable) return HidWaitResult::Input;
        if (timeoutMs >= 0 && NowMs() >= deadline) return HidWaitResult::TimedOut;
    }
}

}  // namespace kestry::platform
