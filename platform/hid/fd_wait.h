#pragma once

// Internals of the hidraw backend's wait, for its tests. Other code uses hid.h.

#include <vector>

#include "platform/hid/hid.h"

namespace kestry::platform {

// An eventfd that a wait watches beside the device nodes. Signal() from any
// thread; Take() resets it. -1 when the kernel refused one (Signal does nothing then).
class EventFd {
public:
    EventFd();
    ~EventFd();
    EventFd(const EventFd&) = delete;
    EventFd& operator=(const EventFd&) = delete;

    int Fd() const { return fd_; }
    void Signal();
    // Resets the count; true when it was signalled.
    bool Take();

private:
    int fd_;
};

// Blocks until one of `fds` is readable, `wake` is signalled (the signal is
// taken), or timeoutMs has passed (negative: no limit). A descriptor that
// reports hang-up or an error is marked in `failed` (same indexes as fds)
// and not waited on further; negative descriptors are skipped.
HidWaitResult WaitForReadable(const std::vector<int>& fds, EventFd& wake, int timeoutMs, std::vector<bool>* failed);

}  // namespace kestry::platform
