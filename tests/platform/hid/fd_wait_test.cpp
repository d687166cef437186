#include "platform/hid/fd_wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <thread>

using namespace kestry::platform;

namespace {

// Both ends of a pipe, closed at the end.
struct Pipe {
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe()
    {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    void Put() { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
    void CloseWriter()
    {
        ::close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

}  // namespace

TEST(WaitForReadable, EndsOnInputOrAWakeUpAndLeavesHungUpDescriptorsOut)
{
    EventFd wake;
    ASSERT_GE(wake.Fd(), 0);
    Pipe quiet, busy, gone;
    std::vector<bool> failed;
    const std::vector<int> fds = {quiet.fds[0], busy.fds[0], gone.fds[0]};

    EXPECT_EQ(WaitForReadable(fds, wake, 0, &failed), HidWaitResult::TimedOut);
    busy.Put();
    EXPECT_EQ(WaitForReadable(fds, wake, 1000, &failed), HidWaitResult::Input);
    EXPECT_EQ(WaitForReadable(fds, wake, 1000, &failed), HidWaitResult::Input);  // nothing is read
    char c;
    ASSERT_EQ(::read(busy.fds[0], &c, 1), 1);

    // A hung-up descriptor is marked and not waited on: no endless "ready".
    gone.CloseWriter();
    EXPECT_EQ(WaitForReadable(fds, wake, 30, &failed), HidWaitResult::TimedOut);
    EXPECT_EQ(failed, (std::vector<bool>{false, false, true}));

    // A signal given before the wait is kept for it, and taken by it.
    wake.Signal();
    wake.Signal();
    EXPECT_EQ(WaitForReadable({quiet.fds[0]}, wake, 1000, &failed), HidWaitResult::Woken);
    EXPECT_EQ(WaitForReadable({quiet.fds[0]}, wake, 0, &failed), HidWaitResult::TimedOut);
}

TEST(WaitForReadable, AnotherThreadsSignalEndsAWaitWithoutLimit)
{
    EventFd wake;
    Pipe quiet;
    auto waited = std::async(std::launch::async, [&] { return WaitForReadable({quiet.fds[0]}, wake, -1, nullptr); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    wake.Signal();
    EXPECT_EQ(waited.get(), HidWaitResult::Woken);
}
