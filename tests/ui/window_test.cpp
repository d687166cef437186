// Manager and MWindow: creation, class registration, the modal loop,
// centring, the message loop's Alt+F4 rule and the wrappers.

#include "platform/core/embedded_resource.h"
#include "platform/core/paths.h"
#include "platform/window/keys.h"
#include "tests/ui/ui_fixture.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;

// A private message number above WM_USER, so it cannot clash with system messages.
constexpr uint32_t kPing = WM_USER + 1;

TEST(ManagerTest, StartsWithTheProgramsSettings)
{
    EXPECT_EQ(Manager::GetDeviceName(), "Kestry Mouse");
    EXPECT_EQ(Manager::GetTheme(), "theme1/");
    const std::string skins = Manager::GetSkinFolder();
    EXPECT_EQ(skins, platform::ProgramFolder() + "skins/theme1/");
    EXPECT_EQ(Manager::GetFontName(), "Segoe UI");
    EXPECT_EQ(Manager::GetFontWidth(), 14);
    EXPECT_EQ(Manager::GetSelectColor(), (platform::Color{0xFFFF4B00}));
    EXPECT_EQ(Manager::GetInstance(), platform::kProgramModule);
    // A plain TEST has no UiTest session, so there is no window system, and MessageLoop returns 0
    // at once.
    EXPECT_EQ(Manager::GetWindowSystem(), nullptr);  // no session
    EXPECT_EQ(Manager::MessageLoop(), 0);
}

TEST_F(UiTest, CreateInitialisesOnceAndReturnsTheLiveWindowAgain)
{
    TestWindow w;
    Hwnd h = CreateWindow(w, Rect::FromXywh(10, 10, 200, 100));
    ASSERT_NE(h, kNoWindow);
    EXPECT_EQ(w.GetSafeHwnd(), h);
    EXPECT_EQ(w.inits, 1);
    EXPECT_EQ(w.Count(WM_NCCREATE), 1);
    EXPECT_EQ(ws.GetClassName(h), "MWindow");

    // Create on an object whose window is live returns the same handle; it sends no new
    // WM_NCCREATE and does not initialise again.
    EXPECT_EQ(CreateWindow(w, Rect::FromXywh(0, 0, 50, 50)), h);
    EXPECT_EQ(w.inits, 1);
    EXPECT_EQ(w.Count(WM_NCCREATE), 1);

    // After the window is gone the object can be created again.
    EXPECT_TRUE(w.DestroyWindow());
    EXPECT_EQ(w.GetSafeHwnd(), kNoWindow);
    EXPECT_EQ(w.destroyed, 1);
    Hwnd again = CreateWindow(w, Rect::FromXywh(0, 0, 50, 50));
    EXPECT_NE(again, kNoWindow);
    // The object gets a new handle and runs OnInitDialog again, so inits reaches 2.
    EXPECT_NE(again, h);
    EXPECT_EQ(w.inits, 2);
}

TEST_F(UiTest, AWindowThatCannotBeCreatedIsNotInitialised)
{
    TestWindow refused;
    refused.hook = [](uint32_t m, WParam, LParam, LResult& r) {
        // Only WM_CREATE is refused; -1 makes creation fail before OnInitDialog could run.
        if (m != WM_CREATE) return false;
        r = -1;
        return true;
    };
    EXPECT_EQ(CreateWindow(refused, Rect::FromXywh(0, 0, 50, 50)), kNoWindow);
    EXPECT_EQ(refused.inits, 0);
    EXPECT_EQ(refused.GetSafeHwnd(), kNoWindow);

    // A class that extends an unknown class cannot be registered.
    struct Orphan : TestWindow {
        const char* GetWindowClassName() const override { return "OrphanWnd"; }
        const char* GetSuperClassName() const override { return "NoSuchClass"; }
    } orphan;
    EXPECT_EQ(CreateWindow(orphan, Rect::FromXywh(0, 0, 50, 50)), kNoWindow);
    EXPECT_EQ(orphan.inits, 0);

    // Without a window every wrapper does nothing.
    TestWindow none;
    Rect r{1, 2, 3, 4};
    std::string text = "x";
    EXPECT_FALSE(none.GetClientRect(r));
    // When a wrapper fails, it leaves the output rectangle unchanged.
    EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(none.GetStyle(), 0u);
    EXPECT_EQ(none.GetWindowTextW(text), 0);
    EXPECT_FALSE(none.PostMessageW(kPing));
    EXPECT_EQ(none.SendMessageW(kPing), 0);
    EXPECT_EQ(none.ModifyStyle(0, WS_VISIBLE), 0);
    // ShowModal without a window returns all bits set.
    EXPECT_EQ(none.ShowModal(), 0xFFFFFFFFu);
}

TEST_F(UiTest, ClassesRegisterTwiceAndSuperClassesOverEditGetTheEditBehaviour)
{
    struct Named : TestWindow {
        const char* GetWindowClassName() const override { return "SecondDialogWnd"; }
    } a, b;
    EXPECT_TRUE(a.RegisterWindowClass());
    // A second registration of the same class also succeeds.
    EXPECT_TRUE(a.RegisterWindowClass());
    Hwnd ha = CreateWindow(a, Rect::FromXywh(0, 0, 100, 100));
    // b has no registration call of its own and is created with the class a registered.
    Hwnd hb = CreateWindow(b, Rect::FromXywh(0, 0, 100, 100));
    ASSERT_NE(ha, kNoWindow);
    ASSERT_NE(hb, kNoWindow);
    EXPECT_EQ(ws.GetClassName(hb), "SecondDialogWnd");

    struct ValueEdit : TestWindow {
        const char* GetWindowClassName() const override { return "ValueEditWnd"; }
        const char* GetSuperClassName() const override { return "Edit"; }
    } edit;
    // Made a child of ha with control id 42, which the checks below read back.
    Hwnd he = edit.Create(ha, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, Rect::FromXywh(10, 10, 80, 24), 42);
    ASSERT_NE(he, kNoWindow);
    EXPECT_EQ(edit.inits, 1);
    EXPECT_EQ(ws.GetClassName(he), "ValueEditWnd");
    EXPECT_EQ(ws.GetParent(he), ha);
    EXPECT_EQ(ws.GetControlId(he), 42u);
    ASSERT_NE(ws.Edit(he), nullptr);  // the edit class is its previous procedure
    EXPECT_TRUE(edit.SetWindowTextW("1600"));
    std::string text;
    EXPECT_EQ(edit.GetWindowTextW(text), 4);
    EXPECT_EQ(text, "1600");

    // Typing goes through the object to the edit behind it.
    edit.SetFocus();
    // The typed character passes through the object's OnWindowMessage, where it is counted, and
    // then reaches the edit, which adds it to "1600".
    display.InjectText("5");
    Pump();
    EXPECT_GT(edit.Count(WM_CHAR), 0);
    EXPECT_EQ(ws.GetText(he), "16005");
}

TEST_F(UiTest, ShowModalReturnsTheCloseParameterOrZeroWhenTheWindowIsDestroyed)
{
    TestWindow closed;
    CreateWindow(closed, Rect::FromXywh(0, 0, 100, 100));
    closed.PostMessageW(WM_CLOSE, 6, 0);
    // The wParam of WM_CLOSE, 6, becomes ShowModal's result, and the window is destroyed.
    EXPECT_EQ(closed.ShowModal(), 6u);
    EXPECT_EQ(closed.GetSafeHwnd(), kNoWindow);
    EXPECT_EQ(closed.destroyed, 1);

    TestWindow destroyed;
    CreateWindow(destroyed, Rect::FromXywh(0, 0, 100, 100));
    // The window is destroyed inside the handler without any WM_CLOSE, so the modal loop ends with
    // 0.
    destroyed.hook = [&](uint32_t m, WParam, LParam, LResult&) {
        if (m == kPing) destroyed.DestroyWindow();
        return m == kPing;
    };
    destroyed.PostMessageW(kPing);
    EXPECT_EQ(destroyed.ShowModal(), 0u);

    // The modal loop passes every message through the window's pre-translation.
    struct Filtering : TestWindow {
        // A nonzero return for kPing swallows it, so the window never records it; the WM_CLOSE
        // with 1 still gets through.
        int PreTranslateMessage(Msg* msg) override { return msg->message == kPing; }
    } filtering;
    CreateWindow(filtering, Rect::FromXywh(0, 0, 100, 100));
    filtering.PostMessageW(kPing);
    filtering.PostMessageW(WM_CLOSE, 1, 0);
    EXPECT_EQ(filtering.ShowModal(), 1u);
    EXPECT_EQ(filtering.Count(kPing), 0);
}

TEST_F(UiTest, AQuitInANestedModalLoopEndsBothLoopsAndReachesTheOutermostLoop)
{
    TestWindow outer, inner;
    Hwnd ho = CreateWindow(outer, Rect::FromXywh(0, 0, 400, 300), kNoWindow, WS_POPUP);
    uint32_t innerResult = 99;
    bool ownerDisabled = false;
    outer.hook = [&](uint32_t m, WParam, LParam, LResult&) {
        if (m != kPing) return false;
        CreateWindow(inner, Rect::FromXywh(50, 50, 100, 100), ho, WS_POPUP);
        inner.hook = [&](uint32_t im, WParam, LParam, LResult&) {
            if (im == kPing) {
                // Checks that the owner is disabled while the inner modal loop runs.
                ownerDisabled = !ws.IsEnabled(ho);
                ws.PostQuit(3);
            }
            return im == kPing;
        };
        inner.PostMessageW(kPing);
        innerResult = inner.ShowModal();
        // Ends the outer loop with 5 should the quit not have been passed on.
        outer.PostMessageW(WM_CLOSE, 5, 0);
        return true;
    };
    outer.PostMessageW(kPing);
    // The result is 0, not 5, so the outer loop ended on the quit the inner loop passed on, before
    // it handled the WM_CLOSE with 5.
    EXPECT_EQ(outer.ShowModal(), 0u);
    EXPECT_EQ(innerResult, 0u);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(ws.IsEnabled(ho));  // given back when the inner loop ended
    EXPECT_TRUE(outer.IsLive());    // the quit ended the loop, not the window
    // The quit is posted again for the loop outside both.
    Msg msg;
    bool quit = false;
    while (!quit && ws.PeekMessage(msg, true)) quit = msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(UiTest, CenterWindowCentresOnTheReferenceAndStaysInTheWorkArea)
{
    struct Case {
        const char* name;
        Rect owner;
        bool minimiseOwner;
        bool useOther;  // centre on another window instead of the owner
        Point expected;
    };
    // Worked example for the first case: the owner's centre is (300, 250), and half of 200x100 is
    // (100, 50), giving (200, 200). When the owner is minimised, the work area is used instead:
    // ((1920-200)/2, (1040-100)/2) = (860, 470). In the third case the owner's centre x of 1860
    // would put the left edge at 1760, so the window is pulled back to 1920 - 200 = 1720.
    const Case cases[] = {
        {"on its owner", Rect::FromXywh(100, 100, 400, 300), false, false, {200, 200}},
        {"owner minimised: work area", Rect::FromXywh(100, 100, 400, 300), true, false, {860, 470}},
        {"kept inside the right edge", Rect::FromXywh(1800, 0, 120, 100), false, false, {1720, 0}},
        {"on the other window", Rect::FromXywh(0, 0, 50, 50), false, true, {1000, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow owner, other, w;
        Hwnd ho = CreateWindow(owner, c.owner);
        CreateWindow(other, Rect::FromXywh(900, 400, 400, 300));
        CreateWindow(w, Rect::FromXywh(0, 0, 200, 100), ho);
        Pump();
        if (c.minimiseOwner) {
            owner.ShowWindow(SW_MINIMIZE);
            Pump();
            ASSERT_TRUE(owner.IsIconic());
        }
        w.CenterWindow(c.useOther ? &other : nullptr);
        Rect r;
        ASSERT_TRUE(w.GetWindowRect(r));
        EXPECT_EQ((Point{r.left, r.top}), c.expected);
        EXPECT_EQ(r.Width(), 200);
    }

    // Without an owner: the work area of the nearest monitor.
    TestWindow alone;
    CreateWindow(alone, Rect::FromXywh(5, 5, 300, 200));
    alone.CenterWindow();
    Rect r;
    alone.GetWindowRect(r);
    // (1920-300)/2 = 810 and (1040-200)/2 = 420.
    EXPECT_EQ((Point{r.left, r.top}), (Point{810, 420}));
}

TEST_F(UiTest, MessageLoopDropsMessagesWhileAltAndF4AreHeld)
{
    TestWindow w;
    Hwnd h = CreateWindow(w, Rect::FromXywh(0, 0, 100, 100));
    Pump();
    w.SetFocus();
    w.hook = [&](uint32_t m, WParam, LParam, LResult&) {
        if (m == WM_SYSKEYUP) ws.PostQuit(7);
        return false;
    };
    display.InjectKeyDown(VK_F4, kModAlt);
    display.InjectKeyUp(VK_F4, kModAlt);
    // Alt and F4 are held, so the loop drops WM_SYSKEYDOWN; the key-up is delivered and its
    // handler posts the quit with 7, while the window stays alive.
    EXPECT_EQ(Manager::MessageLoop(), 7);
    EXPECT_EQ(w.Count(WM_SYSKEYDOWN), 0);
    EXPECT_EQ(w.Count(WM_SYSKEYUP), 1);
    EXPECT_TRUE(ws.IsWindow(h));

    // The same keys dispatched without the rule close the window.
    display.InjectKeyDown(VK_F4, kModAlt);
    // Pump dispatches without that rule, so the Alt+F4 key-down closes the window.
    Pump();
    EXPECT_FALSE(ws.IsWindow(h));
}

TEST_F(UiTest, ModifyStyleWritesOnlyChangesAndTheSessionDestroysLiveWindows)
{
    TestWindow w;
    CreateWindow(w, Rect::FromXywh(0, 0, 100, 100), kNoWindow, WS_POPUP);
    // WS_POPUP is already set, so there is nothing to change and the call returns 0.
    EXPECT_EQ(w.ModifyStyle(0, WS_POPUP), 0);
    EXPECT_EQ(w.ModifyStyle(WS_POPUP, WS_CLIPCHILDREN, SWP_FRAMECHANGED), 1);
    EXPECT_EQ(w.GetStyle() & (WS_POPUP | WS_CLIPCHILDREN), WS_CLIPCHILDREN);
    EXPECT_EQ(w.ModifyExStyle(0, WS_EX_TOOLWINDOW), 1);
    EXPECT_TRUE(w.GetExStyle() & WS_EX_TOOLWINDOW);

    w.SetWindowTextW("\xE9\xBC\xA0\xE6\xA0\x87 mouse");
    EXPECT_EQ(w.GetWindowTextLengthW(), 8);

    // The window icon comes from the program's resources.
    EXPECT_TRUE(w.SetIcon(107));
    EXPECT_TRUE(display.State(w.GetSafeHwnd())->hasIcon);
    // An icon id that the resources do not hold makes SetIcon return false.
    EXPECT_FALSE(w.SetIcon(9999));

    // Windows still live when the session ends see their destruction.
    TestWindow left;
    CreateWindow(left, Rect::FromXywh(0, 0, 100, 100));
    // Ending the session destroys every live window, so each one sees OnDestroyMessage once, and
    // the manager no longer has a window system.
    session.reset();
    EXPECT_EQ(left.destroyed, 1);
    EXPECT_EQ(w.destroyed, 1);
    EXPECT_EQ(Manager::GetWindowSystem(), nullptr);
}

}  // namespace
}  // namespace kestry::ui::testing
