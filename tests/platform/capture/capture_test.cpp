// The meaning of raw-input packets, the key table of the X capture, and the
// hand-over of packets to a window as WM_INPUT messages.
#include <gtest/gtest.h>

#include <thread>

#include "platform/capture/capture_session.h"
#include "platform/capture/evdev_keys.h"
#include "platform/capture/input_capture.h"
#include "platform/capture/raw_input_reader.h"
#include "tests/platform/window/window_fixture.h"

namespace kestry::platform {
namespace {

// Builds a mouse packet with only the button flags and wheel delta set; the other fields keep
// RawInput's defaults.
RawInput Mouse(uint16_t flags, int16_t wheel = 0)
{
    RawInput p;
    p.device = RawDevice::Mouse;
    p.buttonFlags = flags;
    p.wheelDelta = wheel;
    return p;
}

// Builds a keyboard packet; the message defaults to a key press.
RawInput Key(uint16_t vk, uint32_t message = WM_KEYDOWN)
{
    RawInput p;
    p.device = RawDevice::Keyboard;
    p.virtualKey = vk;
    p.message = message;
    return p;
}

TEST(RawInputReaderTest, MouseFlagsInOrderAndTheWheelOverridesButtons)
{
    // Each row gives button flags and a wheel delta with the expected name, code and action. In
    // these rows, a button press has action 0, a release 1, wheel up 3 and wheel down 4. A row
    // with the wheel flag and a button flag gives a wheel event, and a packet with no flags gives
    // an empty name.
    const struct {
        uint16_t flags;
        int16_t wheel;
        const char* name;
        int code, action;
    } cases[] = {
        {kRawLeftDown, 0, "LB", 1, 0},
        {kRawRightUp, 0, "RB", 2, 1},
        {kRawMiddleDown, 0, "MB", 4, 0},
        {kRawButton4Down, 0, "Backward", 8, 0},
        {kRawButton5Up, 0, "Forward", 16, 1},
        // Several flags: the first of left down, middle down, right down, left up, ... decides.
        {kRawRightDown | kRawMiddleDown, 0, "MB", 4, 0},
        {kRawLeftUp | kRawRightDown, 0, "RB", 2, 0},
        {kRawWheel, 120, "Scroll Up", 1, 3},
        {kRawWheel, -120, "Scroll Down", 255, 4},
        {kRawWheel | kRawLeftDown, 240, "Scroll Down", 255, 4},
        {0, 0, "", 0, 0},
    };
    RawInputReader reader;
    for (const auto& c : cases) {
        const CapturedEvent e = reader.Parse(Mouse(c.flags, c.wheel));
        EXPECT_EQ(e.kind, kCaptureMouse) << c.flags;
        EXPECT_EQ(e.name, c.name) << c.flags;
        EXPECT_EQ(e.code, c.code) << c.flags;
        EXPECT_EQ(e.action, c.action) << c.flags;
    }
    // A packet from any other device gives kCaptureOther with an empty name.
    RawInput other;
    other.device = RawDevice::Other;
    EXPECT_EQ(reader.Parse(other).kind, kCaptureOther);
    EXPECT_EQ(reader.Parse(other).name, "");
}

TEST(RawInputReaderTest, KeysHaveTheirNamesAndTheGenericModifiersTheirLeftCodes)
{
    const struct {
        uint16_t vk;
        int code;
        const char* name;
    } cases[] = {
        {'A', 'A', "A"},         {'7', '7', "7"},        {16, 160, "Shift"},    {17, 162, "Ctrl"},
        {18, 164, "Alt"},        {163, 163, "RCtrl"},    {91, 91, "Windows"},   {44, 44, "Print Screen"},
        {0x21, 0x21, "Page Up"}, {0x2E, 0x2E, "Delete"}, {0x63, 0x63, "Num 3"}, {0x72, 0x72, "F3"},
        {0x87, 0x87, "F24"},     {0xBA, 0xBA, ";"},      {175, 175, "Vol Up"},  {166, 166, "Backward"},
        {0x0D, 0x0D, "Enter"},   {0xE7, 0xE7, ""},  // a key the program does not name
    };
    // The generic Shift, Ctrl and Alt keys (16, 17, 18) come out as the left-hand codes 160, 162
    // and 164, while a side-specific code such as 163 passes through unchanged.
    RawInputReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vk);
        // A system key press counts as a press like WM_KEYDOWN. Each press is followed by its
        // release, so the reader's repeat state does not swallow the next row's press.
        const CapturedEvent down = reader.Parse(Key(c.vk, WM_SYSKEYDOWN));
        EXPECT_EQ(down.kind, kCaptureKeyboard);
        EXPECT_EQ(down.action, kActionDown);
        EXPECT_EQ(down.code, c.code);
        EXPECT_EQ(down.name, c.name);
        EXPECT_EQ(reader.Parse(Key(c.vk, WM_KEYUP)).action, kActionUp);
    }
}

TEST(RawInputReaderTest, AutoRepeatGivesOnePressPerHold)
{
    // The reader remembers which keys are held: a further press of a held key is ignored until
    // that key is released.
    RawInputReader reader;
    EXPECT_EQ(reader.Parse(Key('B')).kind, kCaptureKeyboard);
    EXPECT_EQ(reader.Parse(Key('B')).kind, kCaptureIgnore);
    EXPECT_EQ(reader.Parse(Key('B')).kind, kCaptureIgnore);
    EXPECT_EQ(reader.Parse(Key('C')).kind, kCaptureKeyboard);  // another key is no repeat
    EXPECT_EQ(reader.Parse(Key('B', WM_KEYUP)).kind, kCaptureKeyboard);
    EXPECT_EQ(reader.Parse(Key('B')).kind, kCaptureKeyboard);  // pressed again after the release
    // Both Shift keys report 16: they are one key for the repeat.
    EXPECT_EQ(reader.Parse(Key(16)).kind, kCaptureKeyboard);
    EXPECT_EQ(reader.Parse(Key(16)).kind, kCaptureIgnore);
}

TEST(RawInputReaderTest, AKeyLetGoTwiceGivesOneRelease)
{
    // One reader is fed the whole sequence, so each step depends on the held-key state left by the
    // steps before it.
    RawInputReader reader;
    // A key held before the capture began gives its release once.
    EXPECT_EQ(reader.Parse(Key('D', WM_KEYUP)).kind, kCaptureKeyboard);
    EXPECT_EQ(reader.Parse(Key('D', WM_KEYUP)).kind, kCaptureIgnore);
    // XTest clients let a modifier go twice: the second release is no event.
    EXPECT_EQ(reader.Parse(Key(16)).kind, kCaptureKeyboard);
    EXPECT_EQ(reader.Parse(Key(16, WM_KEYUP)).kind, kCaptureKeyboard);
    EXPECT_EQ(reader.Parse(Key(16, WM_KEYUP)).kind, kCaptureIgnore);
    EXPECT_EQ(reader.Parse(Key(16)).kind, kCaptureKeyboard);
    // After a new press, a system key release also counts as the release.
    EXPECT_EQ(reader.Parse(Key(16, WM_SYSKEYUP)).kind, kCaptureKeyboard);
}

TEST(EvdevKeysTest, KernelCodesGiveRawInputKeys)
{
    // Each row gives a kernel key code with the scan code, virtual key and extended flag
    // FindEvdevKey should return. For example, code 97 shares scan code 0x1D and virtual key 17
    // with code 29 and differs only in the extended flag.
    const struct {
        int code;
        uint16_t scan, vk;
        bool extended;
    } cases[] = {
        {30, 0x1E, 'A', false},   {2, 0x02, '1', false},   {11, 0x0B, '0', false},  {42, 0x2A, 16, false},
        {54, 0x36, 16, false},    {29, 0x1D, 17, false},   {97, 0x1D, 17, true},    {100, 0x38, 18, true},
        {125, 0x5B, 91, true},    {104, 0x49, 0x21, true}, {73, 0x49, 0x69, false}, {88, 0x58, 0x7B, false},
        {194, 0x76, 0x87, false}, {115, 0x30, 175, true},
    };
    for (const auto& c : cases) {
        const EvdevKey* k = FindEvdevKey(c.code);
        ASSERT_NE(k, nullptr) << c.code;
        EXPECT_EQ(k->scanCode, c.scan) << c.code;
        EXPECT_EQ(k->virtualKey, c.vk) << c.code;
        EXPECT_EQ(k->extended, c.extended) << c.code;
    }
    // Codes outside the table, such as 0 and 240, give null.
    EXPECT_EQ(FindEvdevKey(0), nullptr);
    EXPECT_EQ(FindEvdevKey(240), nullptr);
    // X keycodes here run eight above kernel codes, so 38 gives 30.
    EXPECT_EQ(EvdevCodeOfX(38), 30);  // X's "a"
}

// ---------------------------------------------------------------- the hand-over

class CaptureSessionTest : public testing::WindowTest {
protected:
    CaptureSessionTest()
    {
        // The hook turns each WM_INPUT message into one session->Next call and records any event
        // it yields; the hook leaves other messages unhandled.
        recorder.hook = [this](Hwnd, uint32_t m, WParam, LParam) -> std::optional<LResult> {
            if (m != WM_INPUT) return std::nullopt;
            CapturedEvent e;
            if (session->Next(e)) events.push_back(e);
            return 1;
        };
        window = MakeWindow(recorder, Rect{0, 0, 100, 100});
        // The session is built after the window because it posts to that window. The hook reaches
        // the session through this member, which is set before any message is pumped.
        session = std::make_unique<CaptureSession>(capture, ws, window);
    }

    testing::Recorder recorder{ws};
    Hwnd window = kNoWindow;
    FakeInputCapture capture;
    std::unique_ptr<CaptureSession> session;
    std::vector<CapturedEvent> events;
};

TEST_F(CaptureSessionTest, PacketsReachTheWindowInOrderFromAnyThread)
{
    ASSERT_TRUE(session->Start());
    // Packets are fed from another thread, so they must wait in the window's queue until Pump runs
    // on this thread.
    std::thread t([&] {
        capture.KeyDown('X');
        capture.Mouse(kRawLeftDown, 0, Point{5, 6});
        capture.KeyUp('X');
    });
    t.join();
    EXPECT_TRUE(events.empty());  // nothing before the window's thread takes its messages
    Pump();
    // Three packets give three WM_INPUT messages in the order they were fed, and the mouse event
    // carries the cursor point it was given.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "X");
    EXPECT_EQ(events[1].name, "LB");
    EXPECT_EQ(events[1].cursor, (Point{5, 6}));
    EXPECT_EQ(events[2].action, kActionUp);
    EXPECT_EQ(recorder.Count(WM_INPUT), 3);
}

TEST_F(CaptureSessionTest, StopEndsTheStreamAndDropsWhatWaits)
{
    ASSERT_TRUE(session->Start());
    capture.KeyDown('Q');
    // Stop drops the queued Q and stops the capture, so later packets are refused and Pump
    // delivers nothing.
    session->Stop();
    EXPECT_FALSE(capture.IsRunning());
    EXPECT_FALSE(capture.KeyDown('W'));  // nobody listens any more
    Pump();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(capture.stops, 1);

    // A new session starts with no held keys: the first press counts.
    ASSERT_TRUE(session->Start());
    capture.KeyDown('Q');
    Pump();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kCaptureKeyboard);
}

TEST_F(CaptureSessionTest, AFailedStartIsTriedOnceMore)
{
    // With one failing start, Start tries again and succeeds, for two starts in all. With two
    // failures both tries fail, the count reaches 4, and the session is not running.
    capture.failStarts = 1;
    EXPECT_TRUE(session->Start());
    EXPECT_EQ(capture.starts, 2);
    session->Stop();
    capture.failStarts = 2;
    EXPECT_FALSE(session->Start());
    EXPECT_EQ(capture.starts, 4);
    EXPECT_FALSE(session->IsRunning());
}

}  // namespace
}  // namespace kestry::platform
