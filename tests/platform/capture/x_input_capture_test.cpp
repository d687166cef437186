// The XInput2 capture on a private Xvfb server: keys and buttons that xdotool
// sends through XTest arrive as packets, with no window of ours focused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/capture/input_capture.h"
#include "platform/capture/raw_input_reader.h"
#include "platform/window/messages.h"

extern char** environ;

namespace kestry::platform {
namespace {

bool OnPath(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Xvfb on a display it picks, stopped with the fixture.
class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is missing";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr};
        const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        ASSERT_EQ(spawned, 0);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        oldDisplay_ = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
    }
    void TearDown() override
    {
        if (oldDisplay_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", oldDisplay_.c_str(), 1);
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }
    void Xdotool(const std::string& args)
    {
        ASSERT_EQ(std::system(("DISPLAY=" + display_ + " xdotool " + args).c_str()), 0) << args;
    }

    pid_t server_ = 0;
    std::string display_, oldDisplay_;
};

// Packets from the capture thread, waited for with a bound.
struct Inbox {
    void Add(const RawInput& p)
    {
        std::lock_guard lock(mutex);
        packets.push_back(p);
        changed.notify_all();
    }
    bool WaitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return packets.size() >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<RawInput> packets;
};

TEST_F(XvfbTest, KeysAndButtonsOfTheWholeSessionArrive)
{
    std::unique_ptr<IInputCapture> capture = MakeXInputCapture();
    Inbox inbox;
    ASSERT_TRUE(capture->Start([&](const RawInput& p) { inbox.Add(p); })) << capture->Error();
    EXPECT_TRUE(capture->IsRunning());
    Xdotool("key a");
    Xdotool("mousemove 40 30 click 1");
    Xdotool("click 4");
    Xdotool("click 9");
    ASSERT_TRUE(inbox.WaitFor(7)) << inbox.packets.size() << " packets";

    RawInputReader reader;
    std::vector<CapturedEvent> events;
    {
        std::lock_guard lock(inbox.mutex);
        for (const RawInput& p : inbox.packets) events.push_back(reader.Parse(p));
    }
    const struct {
        int kind, action, code;
        const char* name;
    } expected[] = {
        {kCaptureKeyboard, kActionDown, 'A', "A"},           {kCaptureKeyboard, kActionUp, 'A', "A"},
        {kCaptureMouse, kActionDown, kCodeLeft, "LB"},       {kCaptureMouse, kActionUp, kCodeLeft, "LB"},
        {kCaptureMouse, kActionWheelUp, 1, "Scroll Up"},     {kCaptureMouse, kActionDown, kCodeForward, "Forward"},
        {kCaptureMouse, kActionUp, kCodeForward, "Forward"},
    };
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].action, expected[i].action);
        EXPECT_EQ(events[i].code, expected[i].code);
        EXPECT_EQ(events[i].name, expected[i].name);
    }
    EXPECT_EQ(events[2].cursor, (Point{40, 30}));
    {
        std::lock_guard lock(inbox.mutex);
        EXPECT_EQ(inbox.packets[0].scanCode, 0x1E);
    }

    capture->Stop();
    EXPECT_FALSE(capture->IsRunning());
    const size_t before = inbox.packets.size();
    Xdotool("key b");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard lock(inbox.mutex);
    EXPECT_EQ(inbox.packets.size(), before);  // nothing after the stop
}

TEST(XInputCaptureTest, WithoutADisplayTheCaptureSaysWhy)
{
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    setenv("DISPLAY", "/nonexistent/x11-socket:0", 1);
    std::unique_ptr<IInputCapture> capture = MakeXInputCapture();
    EXPECT_FALSE(capture->Start([](const RawInput&) {}));
    EXPECT_FALSE(capture->IsRunning());
    EXPECT_NE(capture->Error(), "");
    capture->Stop();  // harmless when it never ran
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace
}  // namespace kestry::platform
