// MDialog and its paint manager's routing: close requests and modal
// results, window drag, hover among overlapping controls, Tab focus,
// deactivation with a button held, the wheel, control window timers, size
// limits and the factory.

#include "platform/window/keys.h"
#include "tests/ui/control_fixture.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;

// Tests how MDialog and its paint manager route input, using a fixture that opens a 300 by 200
// popup at kOrigin (100, 100) and pumps once so the first resize and layout have run. Screen adds
// kOrigin to a client point, because the display injects events in screen coordinates. PumpModal
// drains the queue the way the modal loop does: each message is offered to PreTranslateMessage
// first and only dispatched if that returns false, and WM_QUIT is skipped so the drain does not
// end early. Tests inject events through display, pump, then check window rects, the hover and
// focus controls, probe logs and the parent's notes.
class DialogTest : public UiTest {
protected:
    static constexpr Point kOrigin{100, 100};

    Hwnd Open(TestDialog& d, uint32_t style = WS_POPUP | WS_VISIBLE)
    {
        Hwnd h = d.Create(kNoWindow, "dialog", style, 0, Rect::FromXywh(kOrigin.x, kOrigin.y, 300, 200));
        Pump();
        return h;
    }
    // As the modal loop runs: pre-translation first.
    void PumpModal(MDialog& d)
    {
        Msg m;
        while (ws.PeekMessage(m, true)) {
            if (m.message == WM_QUIT) continue;
            if (!d.PreTranslateMessage(&m)) ws.Dispatch(m);
        }
    }
    static Point Screen(Point client) { return {client.x + kOrigin.x, client.y + kOrigin.y}; }
};

TEST_F(DialogTest, CloseRequestsEndTheModalLoopWithTheirResults)
{
    // Each row pairs a close request with the result ShowModal must return; Cancel and Close give
    // the same result.
    struct Case {
        void (MDialog::*request)();
        uint32_t result;
    } cases[] = {{&MDialog::DoCancel, 2},
                 {&MDialog::DoClose, 2},
                 {&MDialog::DoYes, 6},
                 {&MDialog::DoOK, 1},
                 {&MDialog::DoNo, 7}};
    for (const Case& c : cases) {
        TestDialog d;
        const Hwnd h = Open(d);
        ASSERT_NE(h, kNoWindow);
        (d.*c.request)();
        EXPECT_EQ(d.ShowModal(), c.result);
        EXPECT_FALSE(ws.IsWindow(h));
    }
    TestDialog none;
    // A dialog that was never created has no window, so the request must be ignored without
    // crashing.
    none.DoOK();  // no window: nothing happens
    Pump();
}

TEST_F(DialogTest, APressThatNoControlTakesMovesTheWindowOnlyWithDragOn)
{
    for (bool drag : {true, false}) {
        TestDialog d;
        d.build = [](TestDialog& self, const Rect&) { self.AddProbe(1, Rect{0, 0, 50, 50}); };
        const Hwnd h = Open(d);
        d.EnableWndDrag(drag);
        // The caption rect covers the whole client area after the first resize, so any press no
        // control takes is a caption press.
        EXPECT_EQ(d.GetPaintManager().GetCaptionRect(), (Rect{0, 0, 300, 200}));  // set by the first resize
        display.InjectMouseMove(Screen({150, 150}));
        display.InjectMouseDown(Screen({150, 150}));
        display.InjectMouseMove(Screen({180, 170}));
        display.InjectMouseUp(Screen({180, 170}));
        Pump();
        const Rect r = ws.GetWindowRect(h);
        // The press at (150, 150) misses the probe at (0, 0, 50, 50); moving to (180, 170) drags
        // by (30, 20), so the window goes from (100, 100) to (130, 120).
        if (drag)
            EXPECT_EQ((Point{r.left, r.top}), (Point{130, 120}));
        else
            EXPECT_EQ((Point{r.left, r.top}), kOrigin);
        // A press on the control never moves the window.
        const Rect before = ws.GetWindowRect(h);
        // (10, 10) lies inside the probe, which takes the press, so the drag path is never
        // entered.
        display.InjectMouseMove(Screen({10, 10}));
        display.InjectMouseDown(Screen({10, 10}));
        display.InjectMouseMove(Screen({40, 40}));
        display.InjectMouseUp(Screen({40, 40}));
        Pump();
        EXPECT_EQ(ws.GetWindowRect(h), before);
    }
}

TEST_F(DialogTest, TheLaterOfTwoOverlappingControlsTakesHoverPressAndClick)
{
    TestDialog d;
    ProbeControl *a = nullptr, *b = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        a = self.AddProbe(1, Rect{10, 10, 110, 110});
        // Both probes contain (80, 80); b, added second, must win.
        b = self.AddProbe(2, Rect{60, 60, 160, 160});
    };
    Open(d);
    PaintManager& pm = d.GetPaintManager();
    display.InjectMouseMove(Screen({80, 80}));
    Pump();
    EXPECT_EQ(pm.GetHoverControl(), b);
    // Hover picks one control, but the move itself still reaches the others.
    EXPECT_EQ(a->moves, 1);  // every control saw the move
    display.InjectClick(Screen({80, 80}));
    Pump();
    EXPECT_TRUE(a->log.empty());
    EXPECT_EQ(b->log, (std::vector<std::string>{"down", "up"}));
    // One note from id 2, the clicked probe, with code 2 and zero parameters; a saw neither press
    // nor release.
    EXPECT_EQ(d.notes, (std::vector<RecordingParent::Note>{{2, 2, 0, 0}}));
    EXPECT_EQ(pm.GetFocusControl(), b);
    EXPECT_TRUE(b->IsFocused());

    // Leaving the window: the hover control sees the mouse at (-1, -1).
    display.InjectMouseLeave(d.GetSafeHwnd());
    Pump();
    EXPECT_EQ(pm.GetHoverControl(), nullptr);
    EXPECT_EQ(b->lastMove, (Point{-1, -1}));
}

TEST_F(DialogTest, TabMovesTheFocusAmongVisibleEnabledTabStopsAndWraps)
{
    TestDialog d;
    std::vector<ProbeControl*> c;
    d.build = [&](TestDialog& self, const Rect&) {
        for (uint32_t i = 0; i < 5; ++i)
            c.push_back(self.AddProbe(i + 1, Rect::FromXywh(10 + 40 * i, 10, 30, 30), i != 3));
        c[1]->SetVisible(false);
        c[2]->SetEnabled(false);
    };
    Open(d);
    PaintManager& pm = d.GetPaintManager();
    auto press = [&](uint32_t mods) {
        display.InjectKey(VK_TAB, mods);
        // Tab is handled in pre-translation, so the key must go through PumpModal rather than a
        // plain Pump.
        PumpModal(d);
        return pm.GetFocusControl();
    };
    EXPECT_EQ(press(0), c[0]);  // no focus: the first
    EXPECT_EQ(press(0), c[4]);
    EXPECT_EQ(press(0), c[0]);  // wraps
    EXPECT_EQ(press(kModShift), c[4]);
    EXPECT_EQ(press(kModShift), c[0]);
    EXPECT_EQ(press(kModCtrl), c[0]);  // Ctrl+Tab does nothing
    // c[4] gains focus on the second press, loses it on the third, regains it on the first
    // Shift+Tab and loses it on the second.
    EXPECT_EQ(c[4]->focusChanges, (std::vector<bool>{true, false, true, false}));
}

TEST_F(DialogTest, LosingActivationWithAButtonHeldReleasesTheControlOutsideWithoutAClick)
{
    TestDialog d;
    ProbeControl* c = nullptr;
    d.build = [&](TestDialog& self, const Rect&) { c = self.AddProbe(7, Rect{10, 10, 110, 110}); };
    const Hwnd h = Open(d);
    display.InjectMouseMove(Screen({50, 50}));
    display.InjectMouseDown(Screen({50, 50}));
    Pump();
    ASSERT_EQ(c->log, (std::vector<std::string>{"down"}));
    // The press captured the mouse; the focus loss must release it and send the pending release.
    EXPECT_TRUE(display.MouseCaptured());
    display.InjectFocusLoss(h);
    Pump();
    EXPECT_EQ(c->log, (std::vector<std::string>{"down", "up"}));
    // The release is delivered at (-1, -1), outside every control, so no click is reported to the
    // parent.
    EXPECT_EQ(c->lastUp, (Point{-1, -1}));
    EXPECT_TRUE(d.notes.empty());
    EXPECT_EQ(d.GetPaintManager().GetHoverControl(), nullptr);
}

TEST_F(DialogTest, EachWheelNotchIsOneScrollStepOfferedToTheHoverControlThenTheOthers)
{
    TestDialog d;
    ProbeControl *taker = nullptr, *hover = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        taker = self.AddProbe(1, Rect{50, 50, 150, 150});
        taker->takeScroll = true;
        // hover covers the whole area and, added later, is the hover control at (100, 100); taker
        // lies under it and accepts scrolls.
        hover = self.AddProbe(2, Rect{0, 0, 200, 200});
    };
    Open(d);
    display.InjectMouseMove(Screen({100, 100}));
    Pump();
    ASSERT_EQ(d.GetPaintManager().GetHoverControl(), hover);
    // A delta of -3 is three notches down: each control gets three scroll steps, and taker records
    // the downward direction.
    display.InjectWheel(Screen({100, 100}), -3);
    Pump();
    EXPECT_EQ(hover->scrolls, 3);
    EXPECT_EQ(taker->scrolls, 3);
    EXPECT_TRUE(taker->lastDown);
    // One message carrying three notches upwards is three steps as well.
    const Point s = Screen({100, 100});
    // WM_MOUSEWHEEL with 3 * WHEEL_DELTA is three notches up, so taker's count rises from 3 to 6
    // and the direction flips; the message returns 1.
    EXPECT_EQ(d.SendMessageW(WM_MOUSEWHEEL, MakeWParam(0, 3 * WHEEL_DELTA), MakeLParam(s.x, s.y)), 1);
    EXPECT_EQ(taker->scrolls, 6);
    EXPECT_FALSE(taker->lastDown);
}

TEST_F(DialogTest, ControlTimersTakeFreshIdsSkipReservedOnesAndRestartKilledRecords)
{
    TestDialog d;
    ProbeControl *c = nullptr, *other = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        c = self.AddProbe(1, Rect{0, 0, 10, 10});
        other = self.AddProbe(2, Rect{20, 0, 30, 10});
    };
    Open(d);
    PaintManager& pm = d.GetPaintManager();
    // Ids are handed out in order from 17 per new (control, key) record.
    EXPECT_EQ(pm.SetTimer(c, 1, 100), 17u);
    EXPECT_EQ(pm.SetTimer(c, 2, 100), 18u);
    EXPECT_EQ(pm.SetTimer(c, 1, 100), 0u);  // running: left alone
    clock.Advance(100);
    Pump();
    // Both records of c fire after 100 ticks, one tick each.
    EXPECT_EQ(c->ticks, 2);  // one WM_TIMER per record
    EXPECT_TRUE(pm.KillTimer(c, 1));
    EXPECT_FALSE(pm.KillTimer(c, 1));
    clock.Advance(100);
    Pump();
    // Only key 2 still runs, adding one tick.
    EXPECT_EQ(c->ticks, 3);
    EXPECT_EQ(pm.SetTimer(c, 1, 100), 17u);  // restarted with its old id

    // The ids wrap below 240, never meet a record or the manager's own ids,
    // and run out instead of repeating.
    std::set<uint32_t> ids{17, 18};
    // Fills the id space from key 3 onwards until SetTimer returns 0; the key bound stops the loop
    // if ids never run out.
    for (uint32_t key = 3;; ++key) {
        const uint32_t id = pm.SetTimer(other, key, 1000);
        if (id == 0) break;
        EXPECT_TRUE(ids.insert(id).second) << id;
        ASSERT_LT(key, 400u);
    }
    // 239 possible ids less the three reserved ones leaves 236, counting 17 and 18.
    EXPECT_EQ(ids.size(), 236u);  // 1 .. 239 less 66, 88 and 99
    for (uint32_t reserved : {0u, 66u, 88u, 99u, 6553u}) EXPECT_EQ(ids.count(reserved), 0u);
    EXPECT_EQ(*ids.rbegin(), 239u);
}

TEST_F(DialogTest, SizeLimitsAndAMaximisedDialogCoverTheWorkArea)
{
    TestDialog d;
    const Hwnd h = Open(d);
    // The limits reach the system only through the WM_GETMINMAXINFO answer checked below.
    d.GetPaintManager().SetMinInfo(200, 100);
    d.GetPaintManager().SetMaxInfo(800, 600);
    MinMaxInfo mmi;
    d.SendMessageW(WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&mmi));
    EXPECT_EQ(mmi.minTrackSize, (Point{200, 100}));
    EXPECT_EQ(mmi.maxTrackSize, (Point{800, 600}));
    d.OnMaximize();
    Pump();
    // Maximising fills the fixture's 1920 by 1040 work area, and the new size is passed to layout.
    EXPECT_EQ(ws.GetWindowRect(h), (Rect{0, 0, 1920, 1040}));
    EXPECT_EQ(d.sizes.back(), (Rect{0, 0, 1920, 1040}));  // laid out again
    // A second call toggles back to the rect the dialog was opened with.
    d.OnMaximize();
    Pump();
    EXPECT_EQ(ws.GetWindowRect(h), Rect::FromXywh(100, 100, 300, 200));
}

TEST_F(DialogTest, TheFactoryAddsListedClassesAndGetControlSearchesChildren)
{
    TestDialog d;
    Open(d);
    EXPECT_EQ(d.CreateControl("NoSuchClass", 1, Rect{0, 0, 10, 10}), nullptr);
    EXPECT_EQ(d.CreateControl("", 1, Rect{0, 0, 10, 10}), nullptr);
    // DPIControl is known only to the panel factory, so the dialog factory refuses it.
    EXPECT_EQ(d.CreateControl("DPIControl", 1, Rect{0, 0, 10, 10}), nullptr);  // the panel's only
    EXPECT_TRUE(d.GetControls().empty());
    MControl* item = d.CreateControl("MenuItem", 5, Rect{0, 0, 100, 25}, "Open");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetParantObject(), &d);
    EXPECT_EQ(item->GetManager(), &d.GetPaintManager());
    MControl* area = d.CreateArea("MenuItem", 6, Rect{0, 30, 100, 55}, "Area");
    ASSERT_NE(area, nullptr);
    // CreateArea does not add to the control list; the area is held by the paint manager.
    EXPECT_EQ(d.GetControls().size(), 1u);
    EXPECT_EQ(d.GetPaintManager().GetAreas().size(), 1u);
    auto* inner = area->AddSubControl(std::make_unique<ProbeControl>(area, 9, Rect{}));
    EXPECT_EQ(d.GetControl(5), item);
    // GetControl also finds id 9, which is a sub-control of the area rather than a direct control.
    EXPECT_EQ(d.GetControl(9), inner);
    EXPECT_EQ(d.GetControl(42), nullptr);
}

}  // namespace
}  // namespace kestry::ui::testing
