// Pop-ups and timers: the context menu, the tooltip, the bubble and the
// multimedia timer.

#include <functional>
#include <future>
#include <thread>

#include "platform/window/tooltip.h"
#include "tests/ui/control_fixture.h"
#include "ui/popup/mair_bladder.h"
#include "ui/popup/menu_item.h"
#include "ui/popup/menu_wnd.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;

// The owner receives the chosen item through this message number, and the tests compare it with
// what the owner recorded.
constexpr uint32_t kMenuMessage = 1709;

// Each test gets a visible owner dialog at screen (100,100), 400 x 300, with probe control 39 at
// {20,20,120,60}, already pumped once.
class PopupTest : public UiTest {
protected:
    void SetUp() override
    {
        owner.build = [this](TestDialog& self, const Rect&) { probe = self.AddProbe(39, Rect{20, 20, 120, 60}); };
        ownerHwnd = owner.Create(kNoWindow, "owner", WS_POPUP | WS_VISIBLE, 0, Rect::FromXywh(100, 100, 400, 300));
        Pump();
    }
    // Unlike Pump, this gives the owner's PreTranslateMessage the first look at each message and
    // dispatches only those it returns false for; WM_QUIT is dropped so draining continues.
    void PumpModal()
    {
        Msg m;
        while (ws.PeekMessage(m, true)) {
            if (m.message == WM_QUIT) continue;
            if (!owner.PreTranslateMessage(&m)) ws.Dispatch(m);
        }
    }
    // The menu is allocated here and never deleted by the fixture; the tests expect it to go away
    // by itself once it closes.
    MenuWnd* OpenMenu()
    {
        auto* menu = new MenuWnd(&owner);
        EXPECT_TRUE(menu->Create(ownerHwnd, {300, 150}, kMenuMessage, 80));
        menu->AddMenu("Copy", 101);
        menu->AddMenu("Delete", 102);
        menu->ShowWindow(SW_SHOW);
        Pump();
        return menu;
    }
    // The window is found by class and title, so kNoWindow afterwards is how the tests see that
    // the menu has closed.
    Hwnd MenuHwnd() const { return ws.FindWindow("MWindow", "Menu Window"); }

    TestDialog owner;
    Hwnd ownerHwnd = kNoWindow;
    ProbeControl* probe = nullptr;
};

TEST_F(PopupTest, AMenuOfTwoItemsIsSixtyTwoHighAndPostsTheChosenIdToItsOwner)
{
    MenuWnd* menu = OpenMenu();
    const Hwnd h = MenuHwnd();
    ASSERT_NE(h, kNoWindow);
    // The height is 6 + 25 + 25 + 6 = 62: two 25-pixel items between 6-pixel margins. The second
    // item spans 31..56, inset 2 pixels on each side of the 80-pixel width.
    EXPECT_EQ(ws.GetWindowRect(h), Rect::FromXywh(300, 150, 80, 62));
    ASSERT_EQ(menu->GetControls().size(), 2u);
    EXPECT_EQ(menu->GetControls()[1]->GetRect(), (Rect{2, 31, 78, 56}));
    EXPECT_TRUE(ws.GetExStyle(h) & WS_EX_TOOLWINDOW);

    // Screen (340,190) is menu-local (40,40), which falls inside the second item's 31..56 band.
    const Point second{340, 150 + 40};
    display.InjectMouseMove(second);
    display.InjectClick(second);
    Pump();
    // The chosen item's id, 102, arrives as the last field of the posted message.
    EXPECT_EQ(owner.user, (std::vector<TestDialog::UserMsg>{{kMenuMessage, 0, 102}}));
    EXPECT_EQ(MenuHwnd(), kNoWindow);  // closed (and deleted itself)
}

TEST_F(PopupTest, AClickElsewhereClosesTheMenuWithoutAMessage)
{
    OpenMenu();
    ASSERT_NE(MenuHwnd(), kNoWindow);
    display.InjectMouseMove({200, 350});
    // Menu rows run from 150 to 212 on screen, so y 350 misses the menu but lands inside the
    // owner.
    display.InjectClick({200, 350});  // on the owner
    Pump();
    EXPECT_EQ(MenuHwnd(), kNoWindow);
    EXPECT_TRUE(owner.user.empty());
}

TEST_F(PopupTest, MenuItemsTakeTheMenusSettingsAndChecks)
{
    MenuWnd* menu = OpenMenu();
    menu->AddSeparator();
    menu->AddMenu("Hidden", 103);
    menu->SetItemVisible("Hidden", false);
    menu->SetItemCheck("Copy", true);
    menu->SetItemEnable("Delete", false);
    menu->SetItemCheck("Delete", true);  // disabled: no check
    Pump();
    // The separator adds 4 pixels and the hidden item adds nothing: 6 + 25 + 25 + 4 + 6 = 66.
    EXPECT_EQ(ws.GetWindowRect(MenuHwnd()).Height(), 6 + 25 + 25 + 4 + 6);
    auto* copy = static_cast<MenuItem*>(menu->GetControl(101));
    auto* del = static_cast<MenuItem*>(menu->GetControl(102));
    EXPECT_TRUE(copy->GetCheck());
    // A checked item reports the pressed state.
    EXPECT_EQ(copy->GetState(), MenuItem::kPressed);
    EXPECT_FALSE(del->GetCheck());
    // A hidden item is given an empty rectangle.
    EXPECT_EQ(menu->GetControl(103)->GetRect(), Rect{});
    menu->CloseWindow();
    Pump();
    EXPECT_EQ(MenuHwnd(), kNoWindow);
}

TEST_F(PopupTest, TheTooltipShowsAfterTheMouseRestsAndHidesOnAClick)
{
    probe->SetTooltip("Language text five");
    // The probe's screen area is 120..220 by 120..160, so (150,140) is inside it.
    display.InjectMouseMove({150, 140});  // inside control 39
    PumpModal();
    Tooltip* tip = owner.GetPaintManager().GetTooltipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Text(), "Language text five");
    // At 499 ms the tip must still be hidden, and one more millisecond reaches the 500 ms delay.
    clock.Advance(499);
    PumpModal();
    EXPECT_FALSE(tip->IsShown());
    clock.Advance(1);
    PumpModal();
    ASSERT_TRUE(tip->IsShown());
    EXPECT_TRUE(ws.IsVisible(tip->GetHwnd()));
    const Rect r = ws.GetWindowRect(tip->GetHwnd());
    // The tip opens at the cursor's x and 20 pixels below it.
    EXPECT_EQ((Point{r.left, r.top}), (Point{150, 160}));  // below the cursor
    const Surface& img = display.Presented(tip->GetHwnd());
    // The pixel at (2,1) holds the fill, while (0,0) holds the one-pixel border.
    EXPECT_EQ(PixelColour(img, 2, 1), (Color{0xFFF5F5F5}));
    EXPECT_EQ(PixelColour(img, 0, 0), (Color{0xFF767676}));

    display.InjectClick({150, 140});
    PumpModal();
    EXPECT_FALSE(tip->IsShown());
    EXPECT_FALSE(ws.IsVisible(tip->GetHwnd()));
}

TEST_F(PopupTest, TheTooltipHidesByItselfWrapsLongTextAndAnEmptyTipNeverShows)
{
    // Three 20-character words separated by spaces give the wrapper places to break.
    probe->SetTooltip(std::string(20, 'W') + " " + std::string(20, 'W') + " " + std::string(20, 'W'));
    display.InjectMouseMove({150, 140});
    PumpModal();
    clock.Advance(500);
    PumpModal();
    Tooltip* tip = owner.GetPaintManager().GetTooltipWindow();
    ASSERT_TRUE(tip && tip->IsShown());
    const Rect r = ws.GetWindowRect(tip->GetHwnd());
    // The width is capped at 256 plus 12 pixels, so the text must wrap onto more than two lines.
    EXPECT_LE(r.Width(), 256 + 12);
    EXPECT_GT(r.Height(), 2 * TextRenderer::LineHeight(FontSpec{"Segoe UI", 12}));
    // Once shown, the tip hides on its own after kAutoPopMs.
    clock.Advance(Tooltip::kAutoPopMs);
    PumpModal();
    EXPECT_FALSE(tip->IsShown());

    // A control without tooltip text shows none.
    probe->SetTooltip("");
    display.InjectMouseMove({50, 250});
    display.InjectMouseMove({60, 40});
    PumpModal();
    // A full second, twice the show delay, passes and the empty tip still stays hidden.
    clock.Advance(1000);
    PumpModal();
    EXPECT_FALSE(tip->IsShown());
}

TEST_F(PopupTest, TheBubbleFitsItsModeKeepsUnchangedMessagesAndHidesAfterFiveSeconds)
{
    PaintManager& pm = owner.GetPaintManager();
    // The fit rectangle starts at the anchor and adds 40 pixels to the text width and 20 pixels to
    // the text height.
    EXPECT_EQ(pm.SetAirBladderMsg("Help text", {500, 300}, 1, 1), 1);
    MAirBladder* bubble = pm.GetAirBladder();
    ASSERT_NE(bubble, nullptr);
    const Size text = TextRenderer::Measure("Help text", FontSpec{PaintManager::LibraryFontFamily(106, "ttf"), 14});
    EXPECT_EQ(bubble->GetFitRect(), (Rect{500, 300, 500 + text.cx + 40, 300 + text.cy + 20}));
    pm.ShowAirBladder(1, 7);
    Pump();
    const Hwnd h = bubble->GetSafeHwnd();
    EXPECT_TRUE(ws.IsVisible(h));
    EXPECT_EQ(PixelColour(bubble->GetPicture(), 0, 0).A(), 0);  // rounded corner

    // Hiding with an id other than the one the bubble was shown with (7) is ignored.
    pm.ShowAirBladder(0, 12);  // not the owner: stays
    EXPECT_TRUE(ws.IsVisible(h));
    clock.Advance(4000);
    Pump();
    // Setting the same text again at 4000 ms leaves the timer alone, so the bubble still hides at
    // 5000 ms after it was shown.
    EXPECT_EQ(pm.SetAirBladderMsg("Help text", {500, 300}, 1, 1), 1);  // unchanged: timer not restarted
    clock.Advance(1000);
    Pump();
    EXPECT_FALSE(ws.IsVisible(h));

    // A sticky bubble stays; mode 4 sits above the anchor.
    pm.SetAirBladderMsg("Sticky", {500, 300}, kAirBladderSticky, 4);
    // The sticky flag keeps the bubble up past 10 seconds.
    pm.ShowAirBladder(1, 0);
    clock.Advance(10000);
    Pump();
    EXPECT_TRUE(ws.IsVisible(h));
    // In mode 4 the bubble ends at the anchor's y of 300, which places it above the anchor.
    EXPECT_EQ(bubble->GetFitRect().bottom, 300);
    pm.ShowAirBladder(0, 7);
    EXPECT_FALSE(ws.IsVisible(h));
}

TEST_F(PopupTest, MultimediaTicksReachRegisteredRunningControlsWithVisibleParents)
{
    // Only inner is set running; probe is registered but not running, and panel is inner's parent.
    auto* panel = static_cast<ProbeControl*>(owner.AddControl(std::make_unique<ProbeControl>(&owner, 50, Rect{})));
    auto* inner = static_cast<ProbeControl*>(panel->AddSubControl(std::make_unique<ProbeControl>(panel, 51, Rect{})));
    inner->SetManager(&owner.GetPaintManager());
    probe->AddMTimer();
    inner->AddMTimer();
    inner->SetRunTimer(true);
    ASSERT_NE(owner.SetMTimer(10), 0u);
    // 30 ms at a 10 ms period gives inner 3 ticks.
    clock.Advance(30);
    EXPECT_EQ(probe->ticks, 0);  // registered, but not running
    EXPECT_EQ(inner->ticks, 3);
    // While its parent is hidden, inner gets no ticks.
    panel->SetVisible(false);
    clock.Advance(30);
    EXPECT_EQ(inner->ticks, 3);
    // Once the timer is killed, showing the parent again brings no ticks.
    owner.KillMTimer(owner.GetPaintManager().GetMTimerId());
    panel->SetVisible(true);
    clock.Advance(30);
    EXPECT_EQ(inner->ticks, 3);
}

// A control that animates only at times, as the battery and the loading picture do.
class AnimatedProbe : public ProbeControl {
public:
    using ProbeControl::ProbeControl;
    // Ticks are wanted only while animating. Animate(true) also calls RequestTicks, so a timer
    // that stopped for lack of work can start again.
    bool NeedsTicks() const override { return animating; }
    void Animate(bool on)
    {
        animating = on;
        if (on) RequestTicks();
    }
    std::atomic<bool> animating{false};
};

TEST_F(PopupTest, TheMultimediaTimerTicksOnlyWhileARegisteredVisibleControlAnimates)
{
    auto* panel = static_cast<ProbeControl*>(owner.AddControl(std::make_unique<ProbeControl>(&owner, 50, Rect{})));
    auto* anim = static_cast<AnimatedProbe*>(panel->AddSubControl(std::make_unique<AnimatedProbe>(panel, 51, Rect{})));
    anim->SetManager(&owner.GetPaintManager());
    anim->SetRunTimer(true);
    anim->AddMTimer();
    PaintManager& pm = owner.GetPaintManager();
    ASSERT_NE(owner.SetMTimer(10), 0u);
    // The first tick finds nothing animating: the timer stops.
    clock.Advance(10);
    EXPECT_FALSE(pm.IsMTimerTicking());
    clock.Advance(100);
    EXPECT_EQ(anim->ticks, 1);

    // Each row runs its action and then advances 30 ms. Hiding or minimising the window still lets
    // one tick through before the timer stops, while hiding the parent lets none through.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool ticking;  // after the step and 30 ms
        int newTicks;  // ticks of `anim` in those 30 ms
    } steps[] = {
        {"animation starts", [&] { anim->Animate(true); }, true, 3},
        {"its parent is hidden", [&] { panel->SetVisible(false); }, false, 0},
        {"its parent is shown", [&] { panel->SetVisible(true); }, true, 3},
        {"the window is hidden", [&] { ws.Show(ownerHwnd, SW_HIDE); }, false, 1},
        {"the window is shown", [&] { ws.Show(ownerHwnd, SW_SHOW); }, true, 3},
        {"the window is minimised", [&] { ws.Show(ownerHwnd, SW_MINIMIZE); }, false, 1},
        {"the window is restored", [&] { ws.Show(ownerHwnd, SW_RESTORE); }, true, 3},
        {"animation ends", [&] { anim->Animate(false); }, false, 1},
        {"a request with nothing to animate", [&] { anim->RequestTicks(); }, false, 1},
    };
    for (const auto& step : steps) {
        const int before = anim->ticks;
        step.act();
        clock.Advance(30);
        EXPECT_EQ(pm.IsMTimerTicking(), step.ticking) << step.what;
        EXPECT_EQ(anim->ticks - before, step.newTicks) << step.what;
    }
    owner.KillMTimer(pm.GetMTimerId());
    // Animate's tick request does not revive a timer that was killed.
    anim->Animate(true);  // a killed timer stays killed
    EXPECT_FALSE(pm.IsMTimerTicking());
}

// A timer object whose tick blocks until the test releases it.
class BlockingTimer : public CMTimer {
public:
    // KillTimer waits for a tick in progress, as the test below checks, so the fields the tick
    // uses outlive it.
    ~BlockingTimer() override { KillTimer(); }
    // The tick announces it has entered, blocks until the test sets released, then marks finished;
    // this holds a tick open while another thread kills the timer.
    void OnMTimer(uint32_t) override
    {
        std::unique_lock lock(mu);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
        finished = true;
    }
    std::mutex mu;
    std::condition_variable cv;
    bool entered = false, released = false;
    std::atomic<bool> finished{false};
};

TEST(CMTimerTest, KillingWaitsForATickInProgressAndUnknownIdsKillNothing)
{
    auto service = CreateTimerService();
    // The service is installed for the whole process and removed at the end, before the no-service
    // case is tested.
    Manager::SetTimerService(service.get());
    {
        BlockingTimer t;
        const uint32_t id = t.SetTimer(1, "tick", false);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(CMTimer::GetMTimer(id), &t);
        // Unknown ids and names remove nothing; the return is the count of timers left, still 1.
        EXPECT_EQ(t.KillTimer(id + 1000), 1u);
        EXPECT_EQ(t.KillTimer("nothing"), 1u);
        {
            // Waiting for entered ensures the kill below starts while a tick is running.
            std::unique_lock lock(t.mu);
            t.cv.wait(lock, [&] { return t.entered; });
        }
        // The pair records the count left and whether the tick had finished when KillTimer
        // returned; true shows the kill waited for the tick.
        auto killed = std::async(std::launch::async, [&] {
            const size_t left = t.KillTimer(id);
            return std::make_pair(left, t.finished.load());
        });
        // The 20 ms sleep gives the async kill time to start waiting before the tick is released.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            std::lock_guard lock(t.mu);
            t.released = true;
        }
        t.cv.notify_all();
        const auto [left, finishedWhenKilled] = killed.get();
        EXPECT_EQ(left, 0u);
        EXPECT_TRUE(finishedWhenKilled);
        EXPECT_EQ(CMTimer::GetMTimer(id), nullptr);
    }
    Manager::SetTimerService(nullptr);
    CMTimer none;
    // With no service, SetTimer returns 0 but the record still counts toward TimerCount.
    EXPECT_EQ(none.SetTimer(10), 0u);  // no service: the record stays and never fires
    EXPECT_EQ(none.TimerCount(), 1u);
}

}  // namespace
}  // namespace kestry::ui::testing
