// Windows, the message queue, modal loops, painting and timers.

#include <thread>

#include "tests/platform/window/window_fixture.h"

namespace kestry::platform::testing {
namespace {

// A private message number above WM_USER that tests use as a trigger for their hooks; kPing + 1
// serves as a second one.
constexpr uint32_t kPing = WM_USER + 1;

TEST_F(WindowTest, CreationSendsCreateMessagesBeforeReturningAndMapsAtTheNextLoopTurn)
{
    Recorder r(ws);
    // The create messages are sent inside MakeWindow, so the log holds them before any Pump;
    // WM_SIZE carries 1280 by 780 packed as MakeLParam packs them.
    Hwnd h = MakeWindow(r, Rect::FromXywh(0, 0, 1280, 780));
    ASSERT_NE(h, kNoWindow);
    EXPECT_EQ(r.Messages({WM_NCCREATE, WM_CREATE, WM_SIZE}), (std::vector<uint32_t>{WM_NCCREATE, WM_CREATE, WM_SIZE}));
    EXPECT_EQ(r.Last(WM_SIZE)->lParam, MakeLParam(1280, 780));
    // The window is visible by style (WS_VISIBLE by default) but is not mapped by the display
    // until Pump turns the loop.
    EXPECT_TRUE(ws.IsVisible(h));
    EXPECT_FALSE(display.State(h)->mapped);
    Pump();
    EXPECT_TRUE(display.State(h)->mapped);

    // Hidden right after creation (a start in the tray): never mapped, never painted.
    Recorder r2(ws);
    Hwnd hidden = MakeWindow(r2, Rect::FromXywh(0, 0, 100, 100));
    // Hiding the window before any loop turn cancels the pending map, and no WM_PAINT follows
    // either.
    ws.Show(hidden, SW_HIDE);
    Pump();
    EXPECT_FALSE(display.State(hidden)->mapped);
    EXPECT_EQ(r2.Count(WM_PAINT), 0);
}

TEST_F(WindowTest, CreateFailsWhenTheHandlerRefusesAndHandlesOfDeadWindowsStayStale)
{
    Recorder r(ws);
    // Returning -1 from WM_CREATE makes creation fail: MakeWindow gives kNoWindow, yet the refused
    // window still receives one WM_NCDESTROY.
    r.hook = [](Hwnd, uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m == WM_CREATE) return -1;
        return std::nullopt;
    };
    EXPECT_EQ(MakeWindow(r, Rect::FromXywh(0, 0, 10, 10)), kNoWindow);
    EXPECT_EQ(r.Count(WM_NCDESTROY), 1);

    Recorder ok(ws);
    // The title lets FindWindow locate it under the class name "MWindow" that this test expects
    // for windows made by MakeWindow.
    Hwnd h = MakeWindow(ok, Rect::FromXywh(0, 0, 10, 10), kNoWindow, WS_POPUP, WindowKind::TopLevel, "Kestry");
    EXPECT_EQ(ws.FindWindow("MWindow", "Kestry"), h);
    EXPECT_TRUE(ws.Destroy(h));
    EXPECT_EQ(ok.Messages({WM_DESTROY, WM_NCDESTROY}), (std::vector<uint32_t>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(ws.IsWindow(h));
    // Posting to a destroyed handle fails instead of queuing the message.
    EXPECT_FALSE(ws.PostMessage(h, kPing));
    EXPECT_EQ(ws.FindWindow("MWindow", "Kestry"), kNoWindow);
    // The same Recorder can serve a second window, and the new handle differs from the dead one,
    // so the stale h can never reach it.
    Hwnd again = MakeWindow(ok, Rect::FromXywh(0, 0, 10, 10));
    EXPECT_NE(again, h);  // never reused
}

// The kPing posted before the outer ShowModal makes mainWnd's hook open a dialog and run a second
// ShowModal inside that one dispatch.
TEST_F(WindowTest, NestedModalLoopsEndWithTheirCloseResults)
{
    Recorder mainR(ws), dlgR(ws);
    Hwnd mainWnd = MakeWindow(mainR, Rect::FromXywh(0, 0, 400, 300), kNoWindow, WS_POPUP);
    uint32_t inner = 0;
    bool ownerDisabledInside = false;
    mainR.hook = [&](Hwnd, uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m != kPing) return std::nullopt;
        Hwnd dlg = MakeWindow(dlgR, Rect::FromXywh(50, 50, 200, 100), mainWnd, WS_POPUP);
        // The dialog closes itself the way the UI library does: a close
        // request, turned into a posted WM_CLOSE carrying the result.
        ws.PostMessage(dlg, MSG_CLOSE_REQUEST, 6, 0);
        // The dialog's hook is set after its request is posted but before the inner loop
        // dispatches it; it re-posts the request's wParam 6 as the WM_CLOSE that ends the inner
        // loop with 6.
        dlgR.hook = [&](Hwnd h, uint32_t dm, WParam w, LParam l) -> std::optional<LResult> {
            if (dm == MSG_CLOSE_REQUEST) {
                // Read inside the inner loop, to show that ShowModal disables the dialog's owner
                // while the dialog runs.
                ownerDisabledInside = !ws.IsEnabled(mainWnd);
                ws.PostMessage(h, WM_CLOSE, w, l);
                return 1;
            }
            return std::nullopt;
        };
        // This call returns only once the dialog is gone; the WM_CLOSE posted next, carrying 1,
        // then ends the outer loop.
        inner = ShowModal(dlg);
        ws.PostMessage(mainWnd, WM_CLOSE, 1, 0);
        return 0;
    };
    ws.PostMessage(mainWnd, kPing);
    EXPECT_EQ(ShowModal(mainWnd), 1u);
    EXPECT_EQ(inner, 6u);
    EXPECT_TRUE(ownerDisabledInside);
    // The WM_CLOSE reaching DefWindowProc destroyed mainWnd, and that ended its loop.
    EXPECT_FALSE(ws.IsWindow(mainWnd));
}

// PostQuit(3) is queued before the inner loop starts, so the inner loop meets WM_QUIT, returns 0
// since it saw no WM_CLOSE and posts the quit again, which then ends the outer loop with 0 as
// well.
TEST_F(WindowTest, DestroyedWithoutCloseGivesZeroAndQuitInsideNestedLoopEndsBoth)
{
    Recorder a(ws), b(ws);
    Hwnd outer = MakeWindow(a, Rect::FromXywh(0, 0, 100, 100), kNoWindow, WS_POPUP);
    Hwnd dlg = MakeWindow(b, Rect::FromXywh(0, 0, 50, 50), outer, WS_POPUP);
    uint32_t innerResult = 99;
    a.hook = [&](Hwnd, uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m == kPing) {
            ws.PostQuit(3);
            innerResult = ShowModal(dlg);
        }
        return std::nullopt;
    };
    ws.PostMessage(outer, kPing);
    EXPECT_EQ(ShowModal(outer), 0u);
    EXPECT_EQ(innerResult, 0u);
    EXPECT_TRUE(ws.IsWindow(outer));  // the outer loop ended on the re-posted quit
    Msg m;
    // GetMessage returns false on WM_QUIT and still fills m, whose wParam holds the 3 given to
    // PostQuit.
    EXPECT_FALSE(ws.GetMessage(m));  // and the quit is posted again for the next loop
    EXPECT_EQ(m.wParam, 3u);

    Recorder c(ws);
    Hwnd gone = MakeWindow(c, Rect::FromXywh(0, 0, 10, 10), kNoWindow, WS_POPUP);
    // This window is destroyed directly, with no WM_CLOSE, so its loop has no close result and
    // returns 0.
    c.hook = [&](Hwnd h, uint32_t msg, WParam, LParam) -> std::optional<LResult> {
        if (msg == kPing) ws.Destroy(h);
        return std::nullopt;
    };
    ws.PostMessage(gone, kPing);
    EXPECT_EQ(ShowModal(gone), 0u);
}

TEST_F(WindowTest, PostsFromAnotherThreadArriveInOrderAndWakeTheLoop)
{
    Recorder r(ws);
    Hwnd h = MakeWindow(r, Rect::FromXywh(0, 0, 10, 10), kNoWindow, WS_POPUP);
    std::vector<WParam> got;
    r.hook = [&](Hwnd, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
        if (m == kPing) got.push_back(w);
        return std::nullopt;
    };
    // The worker posts 500 numbered pings and then a WM_CLOSE while the main thread sits in
    // ShowModal; got is touched only by the hook, which runs on the main thread.
    std::thread worker([&] {
        for (WParam i = 0; i < 500; ++i) ws.PostMessage(h, kPing, i);
        ws.PostMessage(h, WM_CLOSE, 2);
    });
    EXPECT_EQ(ShowModal(h), 2u);  // blocks in GetMessage until the worker's posts arrive
    // The WM_CLOSE was the worker's last post, so every ping was queued before the loop ended and
    // before this join.
    worker.join();
    ASSERT_EQ(got.size(), 500u);
    for (WParam i = 0; i < 500; ++i) EXPECT_EQ(got[i], i);
}

// Every call the worker makes here (RunOnUi, the cross-thread SendMessage answered with 42 by the
// hook, FindWindow and Destroy) must be carried out by the main thread's message loop below.
TEST_F(WindowTest, RunOnUiAndDestroyFromAnotherThreadRunOnTheUiThread)
{
    Recorder r(ws);
    Hwnd h = MakeWindow(r, Rect::FromXywh(0, 0, 10, 10), kNoWindow, WS_POPUP, WindowKind::TopLevel, "MessageBox");
    std::thread::id ranOn;
    LResult sent = 0;
    r.hook = [&](Hwnd, uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m == kPing) return 42;
        return std::nullopt;
    };
    std::thread worker([&] {
        ws.RunOnUi([&] { ranOn = std::this_thread::get_id(); });
        sent = ws.SendMessage(h, kPing);
        Hwnd found = ws.FindWindow("MWindow", "MessageBox");
        ws.Destroy(found);
    });
    Msg m;
    while (ws.IsWindow(h) && ws.GetMessage(m)) ws.Dispatch(m);
    // The loop above stops once the worker's Destroy has run on this thread; the join then waits
    // for the worker to finish.
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(sent, 42);
    EXPECT_EQ(r.Count(WM_NCDESTROY), 1);
}

// Invalidations interleaved with posts: both posted messages are dispatched first, then a single
// WM_PAINT whose update rect is the union of a {0,0,10,10} and b {50,50,60,70}, which is
// {0,0,60,70}.
TEST_F(WindowTest, PaintComesAfterPostedMessagesAsOneCoalescedPaint)
{
    Recorder r(ws);
    Hwnd h = MakeWindow(r, Rect::FromXywh(0, 0, 200, 100));
    Pump();
    r.log.clear();
    Rect a{0, 0, 10, 10}, b{50, 50, 60, 70};
    Rect seen;
    r.hook = [&](Hwnd hw, uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m == WM_PAINT) ws.GetUpdateRect(hw, seen);
        return std::nullopt;
    };
    ws.Invalidate(h, &a);
    ws.PostMessage(h, kPing);
    ws.Invalidate(h, &b);
    ws.PostMessage(h, kPing + 1);
    Pump();
    EXPECT_EQ(r.Messages({kPing, kPing + 1, WM_PAINT}), (std::vector<uint32_t>{kPing, kPing + 1, WM_PAINT}));
    EXPECT_EQ(seen, (Rect{0, 0, 60, 70}));
    Rect left;
    EXPECT_FALSE(ws.GetUpdateRect(h, left));  // painting validated it
}

TEST_F(WindowTest, TimersFireOnTheFakeClockOncePendingAndAfterPaint)
{
    Recorder r(ws);
    Hwnd h = MakeWindow(r, Rect::FromXywh(0, 0, 10, 10));
    Pump();
    r.log.clear();
    // SetTimer returns the id it was given.
    EXPECT_EQ(ws.SetTimer(h, 17, 100), 17u);
    EXPECT_EQ(ws.SetTimer(h, 18, 250), 18u);
    // At 99 ms, timer 17 (due at 100) has not fired yet.
    clock.Advance(99);
    Pump();
    EXPECT_EQ(r.Count(WM_TIMER), 0);

    // 1 s late: timer 17 is due ten times over but gives one WM_TIMER.
    clock.Advance(1001);
    // The invalidation shows that a pending WM_PAINT is dispatched ahead of both overdue timers.
    ws.Invalidate(h, nullptr);
    Pump();
    EXPECT_EQ(r.Messages({WM_PAINT, WM_TIMER}), (std::vector<uint32_t>{WM_PAINT, WM_TIMER, WM_TIMER}));
    std::vector<WParam> ids;
    for (const Msg& m : r.log)
        if (m.message == WM_TIMER) ids.push_back(m.wParam);
    EXPECT_EQ(ids, (std::vector<WParam>{17, 18}));

    // The second KillTimer fails because id 18 is already gone.
    EXPECT_TRUE(ws.KillTimer(h, 18));
    EXPECT_FALSE(ws.KillTimer(h, 18));
    r.log.clear();
    // Only timer 17 is left, and 300 ms of waiting still gives a single pending WM_TIMER.
    clock.Advance(300);
    Pump();
    EXPECT_EQ(r.Count(WM_TIMER), 1);
    EXPECT_EQ(r.Last(WM_TIMER)->wParam, 17u);

    // A modal loop waiting only for a timer advances fake time to it.
    int ticks = 0;
    // The fifth WM_TIMER posts a WM_CLOSE carrying 7, which ends the modal loop below.
    r.hook = [&](Hwnd hw, uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m == WM_TIMER && ++ticks == 5) ws.PostMessage(hw, WM_CLOSE, 7);
        return std::nullopt;
    };
    uint64_t start = clock.NowMs();
    EXPECT_EQ(ShowModal(h), 7u);
    // With nothing else queued, the loop moves the fake clock on to each due time, 5 periods of
    // 100 ms, which is 500 ms.
    EXPECT_EQ(clock.NowMs() - start, 500u);
}

TEST_F(WindowTest, NearestMonitorAndCursorNames)
{
    // Primary monitor: bounds {0,0,1920,1080} with a work area ending at 1040; second monitor: x
    // 1920 to 3200, 1024 high, equal to its work area; both at 96 DPI.
    display.SetMonitors(
        {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96}, {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, 96}});
    EXPECT_EQ(ws.PrimaryMonitor().work, (Rect{0, 0, 1920, 1040}));
    EXPECT_EQ(ws.NearestMonitor(Point{2000, 10}).bounds.left, 1920);
    // (5000, 2000) lies on neither monitor, and the second is nearer.
    EXPECT_EQ(ws.NearestMonitor(Point{5000, 2000}).bounds.left, 1920);
    // The rect spans x 1800 to 2100: 120 pixels of it on the first monitor and 180 on the second.
    EXPECT_EQ(ws.NearestMonitor(Rect{1800, 0, 2100, 100}).bounds.left, 1920);  // more of it on the second
    CursorKind k = CursorKind::Arrow;
    // CursorFromName fills k and returns true for a known name, and returns false for an unknown
    // one.
    EXPECT_TRUE(CursorFromName("help", k));
    EXPECT_EQ(k, CursorKind::Help);
    EXPECT_FALSE(CursorFromName("unknown", k));
    ws.SetCursor(CursorKind::Hand);
    EXPECT_EQ(display.Cursor(), CursorKind::Hand);
}

TEST_F(WindowTest, MaximiseTakesThePrimaryWorkAreaAndTopmostReachesTheDisplay)
{
    Recorder r(ws);
    Hwnd h = MakeWindow(r, Rect::FromXywh(100, 100, 400, 300));
    // No SetMonitors here, so the test relies on the headless display's default monitors having
    // the work area {0,0,1920,1040}.
    ws.Show(h, SW_MAXIMIZE);
    EXPECT_EQ(ws.GetWindowRect(h), (Rect{0, 0, 1920, 1040}));
    EXPECT_TRUE(ws.IsZoomed(h));
    // Restoring brings back the rect the window had before it was maximised.
    ws.Show(h, SW_RESTORE);
    EXPECT_EQ(ws.GetWindowRect(h), Rect::FromXywh(100, 100, 400, 300));
    // SWP_NOMOVE and SWP_NOSIZE make the zero position and size be ignored, so only the z-order
    // changes; both the display and the extended style report topmost.
    ws.SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(display.State(h)->desc.topmost);
    EXPECT_TRUE(ws.GetExStyle(h) & WS_EX_TOPMOST);
}

TEST_F(WindowTest, PresentShowsPixelsAndKeepsPerPixelAlphaOfLayeredWindows)
{
    Recorder r(ws);
    Hwnd h = MakeWindow(r, Rect::FromXywh(0, 0, 20, 10));
    // WS_EX_LAYERED is passed on to the display as soon as it is set, before any Present.
    ws.SetExStyle(h, WS_EX_LAYERED);
    // The display learns it before the first present, to pick a window with alpha.
    EXPECT_TRUE(display.State(h)->desc.layered);
    Surface img(20, 10);
    img.Clear(0xFF102030);
    // Only pixel (0, 0) becomes 0; after Present the display must keep that zero rather than make
    // the pixel opaque.
    img.Row(0)[0] = 0;  // a transparent corner
    img.MarkDirty();
    ws.Present(h, img, Rect{0, 0, 20, 10});
    const Surface& shown = display.Presented(h);
    EXPECT_EQ(shown.Pixel(0, 0), 0u);
    EXPECT_EQ(shown.Pixel(5, 5), 0xFF102030u);
    EXPECT_TRUE(display.State(h)->desc.layered);
}

}  // namespace
}  // namespace kestry::platform::testing
