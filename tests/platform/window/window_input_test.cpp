// Mouse and keyboard routing: capture, hover and leave, double clicks, owner
// disabling, activation of pop-ups, focus and window moves.

#include "tests/platform/window/window_fixture.h"

namespace kestry::platform::testing {
namespace {

// Splits a message's lParam into a point through SignedLo and SignedHi, x from the low half and y
// from the high half, the packing these tests expect for mouse points.
Point PointOf(const Msg& m)
{
    return {SignedLo(static_cast<uintptr_t>(m.lParam)), SignedHi(static_cast<uintptr_t>(m.lParam))};
}

// The two windows sit side by side: a covers x 0 to 99 and b covers x 200 to 299, both at y 0 to
// 99, so (10, 10) lands in a and (210, 20) in b.
TEST_F(WindowTest, CaptureKeepsTheMouseAndLeaveFollowsTheTracking)
{
    Recorder a(ws), b(ws);
    Hwnd wa = MakeWindow(a, Rect::FromXywh(0, 0, 100, 100));
    Hwnd wb = MakeWindow(b, Rect::FromXywh(200, 0, 100, 100));
    // Windows are mapped only at the next loop turn, so the test pumps once before injecting any
    // input.
    Pump();
    display.InjectMouseMove({10, 10});
    Pump();
    ASSERT_EQ(a.Count(WM_MOUSEMOVE), 1);
    // Window a's client origin is screen (0, 0), so the client point in lParam equals the injected
    // screen point.
    EXPECT_EQ(PointOf(*a.Last(WM_MOUSEMOVE)), (Point{10, 10}));
    // Tracking is asked for only after the first move has reached a; WM_MOUSELEAVE is expected
    // only by a window that made this request.
    EXPECT_TRUE(ws.TrackMouseEvent(wa, TME_LEAVE));

    // Moving onto the other window: the tracked one hears it left, once.
    display.InjectMouseMove({210, 20});
    // Two moves inside b still give a a single WM_MOUSELEAVE, because the leave ends the tracking
    // request, while b gets both moves.
    display.InjectMouseMove({220, 20});
    Pump();
    EXPECT_EQ(a.Count(WM_MOUSELEAVE), 1);
    EXPECT_EQ(b.Count(WM_MOUSEMOVE), 2);

    // With the capture, moves outside still come to the capturing window, in its coordinates.
    a.log.clear();
    b.log.clear();
    // With a holding the capture, (250, 50) lies over b yet goes to a, in a's client coordinates,
    // which here reach past its 100-pixel width.
    ws.SetCapture(wa);
    EXPECT_TRUE(display.MouseCaptured());
    display.InjectMouseMove({250, 50});
    Pump();
    ASSERT_EQ(a.Count(WM_MOUSEMOVE), 1);
    EXPECT_EQ(PointOf(*a.Last(WM_MOUSEMOVE)), (Point{250, 50}));
    EXPECT_EQ(b.Count(WM_MOUSEMOVE), 0);
    // ReleaseCapture sends WM_CAPTURECHANGED to a at once, so the count is checked without a Pump.
    ws.ReleaseCapture();
    EXPECT_EQ(a.Count(WM_CAPTURECHANGED), 1);
    // Once the capture is gone, routing follows the pointer again and the move at (251, 50)
    // reaches b.
    display.InjectMouseMove({251, 50});
    Pump();
    EXPECT_EQ(b.Count(WM_MOUSEMOVE), 1);

    // Leaving every window (the display's leave) also ends the tracking.
    ws.TrackMouseEvent(wb, TME_LEAVE);
    // Here the pointer leaves the display surface rather than crossing into another window, and b
    // still hears exactly one WM_MOUSELEAVE.
    display.InjectMouseLeave(wb);
    Pump();
    EXPECT_EQ(b.Count(WM_MOUSELEAVE), 1);
    (void)wb;
}

// The fake clock makes the timing exact: the move at time 300 restarts the 400 ms wait, so the
// hover is due at 700 and not at 400.
TEST_F(WindowTest, HoverAfterFourHundredMillisecondsOfStillness)
{
    Recorder a(ws);
    Hwnd wa = MakeWindow(a, Rect::FromXywh(0, 0, 100, 100));
    Pump();
    display.InjectMouseMove({10, 10});
    Pump();
    ws.TrackMouseEvent(wa, TME_HOVER | TME_LEAVE, HOVER_DEFAULT);
    clock.Advance(300);
    display.InjectMouseMove({30, 30});  // a real move restarts the wait
    Pump();
    clock.Advance(300);
    // At time 600, only 300 ms after the move, no hover may have come yet.
    Pump();
    EXPECT_EQ(a.Count(WM_MOUSEHOVER), 0);
    clock.Advance(100);
    Pump();
    // At 700 exactly one WM_MOUSEHOVER arrives, carrying the point of the last move, (30, 30), in
    // client coordinates.
    ASSERT_EQ(a.Count(WM_MOUSEHOVER), 1);
    EXPECT_EQ(PointOf(*a.Last(WM_MOUSEHOVER)), (Point{30, 30}));
    // A further 1000 ms gives nothing more, because the request is spent once it fires; another
    // hover needs a new TrackMouseEvent.
    clock.Advance(1000);
    Pump();
    EXPECT_EQ(a.Count(WM_MOUSEHOVER), 1);  // one per tracking request
}

// Each case clicks at (10, 10), waits gapMs and clicks at second; the cases place the limits at
// 500 ms (500 pairs, 501 does not) and between 2 and 3 pixels in x, since (12, 11) pairs and (13,
// 10) does not.
TEST_F(WindowTest, DoubleClicksAreComputedFromTimeAndDistance)
{
    struct Case {
        const char* name;
        uint64_t gapMs;
        Point second;
        bool dbl;
    } cases[] = {
        {"quick and close", 200, {12, 11}, true},
        {"at 500 ms", 500, {10, 10}, true},
        {"too slow", 501, {10, 10}, false},
        {"too far", 100, {13, 10}, false},
    };
    for (const Case& c : cases) {
        Recorder r(ws);
        Hwnd h = MakeWindow(r, Rect::FromXywh(0, 0, 100, 100));
        Pump();
        display.InjectClick({10, 10});
        Pump();
        clock.Advance(c.gapMs);
        display.InjectClick(c.second);
        Pump();
        // A paired second click turns only its down into WM_LBUTTONDBLCLK; both ups stay
        // WM_LBUTTONUP.
        std::vector<uint32_t> expected = {WM_LBUTTONDOWN, WM_LBUTTONUP, c.dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN,
                                          WM_LBUTTONUP};
        EXPECT_EQ(r.Messages({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), expected) << c.name;
        // Each case destroys its window and then moves the clock 1000 ms on, far past the 500 ms
        // limit, so its last click cannot pair with the next case's first click.
        ws.Destroy(h);
        clock.Advance(1000);
    }

    // A third quick click starts a new pair.
    Recorder r(ws);
    MakeWindow(r, Rect::FromXywh(0, 0, 100, 100));
    Pump();
    // Three clicks with no time between them: the first is a down, the second is the double click
    // and the third is a plain down again because the pair is used up, which gives 1 double click
    // and 2 downs.
    for (int i = 0; i < 3; ++i) display.InjectClick({10, 10});
    Pump();
    EXPECT_EQ(r.Count(WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(r.Count(WM_LBUTTONDOWN), 2);
}

// The dialog is owned by owner and lies at x 500 to 599, outside the owner's 0 to 399, so the
// click at (50, 50) is over the disabled owner alone.
TEST_F(WindowTest, DisabledOwnerGetsNoInputAndRaisesItsModalChild)
{
    Recorder ownerR(ws), dlgR(ws);
    Hwnd owner = MakeWindow(ownerR, Rect::FromXywh(0, 0, 400, 400));
    Hwnd dlg = MakeWindow(dlgR, Rect::FromXywh(500, 0, 100, 100), owner);
    ws.Enable(owner, false);
    Pump();
    ownerR.log.clear();
    // The focus gain, click, key and close request are all aimed at the disabled owner, and none
    // reach its procedure; the focus gain instead activates the owned dialog and puts it last in
    // ZOrder.
    display.InjectFocusGain(owner);
    display.InjectClick({50, 50});
    display.InjectKey('A');
    display.InjectClose(owner);
    Pump();
    EXPECT_EQ(ownerR.Count(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(ownerR.Count(WM_KEYDOWN), 0);
    EXPECT_EQ(ownerR.Count(WM_CLOSE), 0);
    EXPECT_EQ(ws.GetActiveWindow(), dlg);
    EXPECT_EQ(display.ZOrder().back(), dlg);

    // The same click as before now reaches the owner and makes it the active window.
    ws.Enable(owner, true);
    display.InjectClick({50, 50});
    Pump();
    EXPECT_EQ(ownerR.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(ws.GetActiveWindow(), owner);
}

// Round 0 ends the pop-up's activation with a press on the owner outside the menu, and round 1
// with the owner losing focus to another program; both must send the menu WM_NCACTIVATE with
// wParam 0.
TEST_F(WindowTest, PopupLosesActivationOnAPressElsewhereOrWhenItsOwnerLosesFocus)
{
    Recorder ownerR(ws), menuR(ws);
    Hwnd owner = MakeWindow(ownerR, Rect::FromXywh(0, 0, 400, 400));
    Pump();
    for (int round = 0; round < 2; ++round) {
        menuR.log.clear();
        // The menu is created hidden, and showing a PopupMenu-kind window makes it the active
        // window.
        Hwnd menu = MakeWindow(menuR, Rect::FromXywh(50, 50, 100, 100), owner, WS_POPUP, WindowKind::PopupMenu);
        ws.Show(menu, SW_SHOW);
        Pump();
        EXPECT_EQ(ws.GetActiveWindow(), menu);
        if (round == 0)
            display.InjectClick({300, 300});  // on the owner, outside the menu
        else
            display.InjectFocusLoss(owner);  // on another program
        Pump();
        const Msg* nc = menuR.Last(WM_NCACTIVATE);
        ASSERT_NE(nc, nullptr);
        EXPECT_EQ(nc->wParam, 0u) << round;
        // Each round destroys its menu, so the next round starts with only the owner; menuR serves
        // both rounds, and its log is cleared at the top of the loop.
        ws.Destroy(menu);
    }
}

TEST_F(WindowTest, KeysGoToTheFocusWindowWithStateAndTypedControlCharacters)
{
    Recorder r(ws);
    Hwnd h = MakeWindow(r, Rect::FromXywh(0, 0, 100, 100));
    Pump();
    EXPECT_EQ(ws.GetFocus(), h);
    // Both downs carry kModAlt, so both arrive as WM_SYSKEYDOWN; Alt+F4 falls through the hook to
    // DefWindowProc, which sends WM_CLOSE, and the default close then destroys the window.
    display.InjectKeyDown(VK_MENU, kModAlt);
    display.InjectKeyDown(VK_F4, kModAlt);
    Pump();
    // The window system keeps the key state itself, so both keys still read as down after the
    // window that received them is gone.
    EXPECT_TRUE(ws.KeyDown(VK_MENU));
    EXPECT_TRUE(ws.KeyDown(VK_F4));
    EXPECT_EQ(r.Count(WM_SYSKEYDOWN), 2);
    EXPECT_EQ(r.Count(WM_CLOSE), 1);  // Alt+F4 reaching the default procedure closes
    EXPECT_FALSE(ws.IsWindow(h));

    // A new window takes the focus once it is created and pumped, so the key releases below go to
    // it.
    Recorder t(ws);
    Hwnd h2 = MakeWindow(t, Rect::FromXywh(0, 0, 100, 100));
    Pump();
    ASSERT_EQ(ws.GetFocus(), h2);
    display.InjectKeyUp(VK_F4, 0);
    display.InjectKeyUp(VK_MENU, 0);
    // InjectKey both presses and releases Enter, which gives a WM_KEYDOWN, a typed WM_CHAR and the
    // second WM_KEYUP; InjectText adds one WM_CHAR carrying the code point of é, 0xE9.
    display.InjectKey(VK_RETURN);
    display.InjectText("é");
    Pump();
    EXPECT_FALSE(ws.KeyDown(VK_MENU));
    EXPECT_EQ(t.Messages({WM_KEYDOWN, WM_CHAR}), (std::vector<uint32_t>{WM_KEYDOWN, WM_CHAR, WM_CHAR}));
    EXPECT_EQ(t.Count(WM_KEYUP), 2);  // F4 and Enter; the Alt release is a WM_SYSKEYUP
    EXPECT_EQ(t.Count(WM_SYSKEYUP), 1);
    EXPECT_EQ(t.Last(WM_CHAR)->wParam, 0xE9u);
}

// The hook turns a client-area press into WM_NCLBUTTONDOWN with HTCAPTION, so DefWindowProc runs a
// move that follows the mouse until the button is released.
TEST_F(WindowTest, CaptionPressMovesTheWindowUntilRelease)
{
    Recorder r(ws);
    Hwnd h = MakeWindow(r, Rect::FromXywh(100, 100, 200, 100));
    r.hook = [&](Hwnd hw, uint32_t m, WParam, LParam l) -> std::optional<LResult> {
        if (m == WM_LBUTTONDOWN) {
            // Non-client mouse messages carry screen points, so the client point from lParam is
            // converted before it is sent.
            Point p = ws.ClientToScreen(hw, {SignedLo(static_cast<uintptr_t>(l)), SignedHi(static_cast<uintptr_t>(l))});
            ws.ReleaseCapture();
            ws.SendMessage(hw, WM_NCLBUTTONDOWN, HTCAPTION, MakeLParam(p.x, p.y));
            // Returning 0 keeps the press away from DefWindowProc; the whole move has already run
            // inside the SendMessage call.
            return 0;
        }
        return std::nullopt;
    };
    Pump();
    // The press at (110, 110) and the release at (160, 150) shift the window by (50, 40), from
    // (100, 100) to (150, 140); the move to (300, 300) comes after the release and does not move
    // it.
    display.InjectMouseDown({110, 110});
    display.InjectMouseMove({140, 130});
    display.InjectMouseMove({160, 150});
    display.InjectMouseUp({160, 150});
    display.InjectMouseMove({300, 300});
    Pump();
    EXPECT_EQ(ws.GetWindowRect(h), Rect::FromXywh(150, 140, 200, 100));
    EXPECT_EQ(display.State(h)->desc.rect, Rect::FromXywh(150, 140, 200, 100));
    EXPECT_EQ(r.Count(WM_LBUTTONUP), 0);  // the move ate the release
    // Both the window system's rect and the one the display holds must show the new place, with at
    // least two WM_MOVE for the drag.
    EXPECT_GE(r.Count(WM_MOVE), 2);
}

// A delta of -3 gives three messages, each holding -120 in the high half of wParam; lParam keeps
// the screen point (150, 120), not the client point (50, 20) that a mouse move over this window
// would carry.
TEST_F(WindowTest, WheelGivesOneMessagePerNotchWithScreenPoint)
{
    Recorder r(ws);
    MakeWindow(r, Rect::FromXywh(100, 100, 200, 100));
    Pump();
    display.InjectWheel({150, 120}, -3);
    Pump();
    ASSERT_EQ(r.Count(WM_MOUSEWHEEL), 3);
    EXPECT_EQ(SignedHi(r.Last(WM_MOUSEWHEEL)->wParam), -120);
    EXPECT_EQ(PointOf(*r.Last(WM_MOUSEWHEEL)), (Point{150, 120}));
}

}  // namespace
}  // namespace kestry::platform::testing
