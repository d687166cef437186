// MControl and the factories: repaint requests, routing into children,
// double clicks, parents' visibility, cursors and the class table.

#include "platform/window/keys.h"
#include "tests/ui/control_fixture.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/mcontrol_font.h"
#include "ui/popup/menu_item.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;

TEST(ControlTest, VisibilityRectAndEnabledChangesAskTheParentForRepaintsOnlyWhenSomethingChanged)
{
    RecordingParent parent;
    ProbeControl c(&parent, 5, Rect{10, 10, 50, 30});
    // Already visible: no change, so no repaint request.
    c.SetVisible(true);
    EXPECT_TRUE(parent.updates.empty());

    // Moving a visible control asks for one redraw of the union of the old and new rects:
    // {10,10,50,30} and {100,10,140,30} give {10,10,140,30}.
    c.SetRect(Rect{100, 10, 140, 30});
    ASSERT_EQ(parent.updates.size(), 1u);
    EXPECT_EQ(parent.updates[0].rect, (Rect{10, 10, 140, 30}));
    EXPECT_TRUE(parent.updates[0].redraw);

    c.SetVisible(false);
    c.SetEnabled(false);  // hidden: stored without a repaint
    // While hidden, none of these three changes requests a repaint, so the count stays at the one
    // from the move.
    c.SetRect(Rect{0, 0, 5, 5});
    EXPECT_EQ(parent.updates.size(), 2u);
    EXPECT_FALSE(c.IsEnabled());
    // Shown again with the second argument false: visible once more, yet no repaint is requested.
    c.SetVisible(true, false);
    EXPECT_EQ(parent.updates.size(), 2u);
    EXPECT_TRUE(c.IsVisible());
}

TEST(ControlTest, ADoubleClickWithoutTheFlagIsASecondPressAndWithItADoubleClick)
{
    RecordingParent parent;
    ProbeControl c(&parent, 1, Rect{0, 0, 20, 20});
    // Without SetDblClk the double-click message is handled as another press, so the log reads
    // down, up, down, up.
    c.OnLButtonDown(MK_LBUTTON, {5, 5});
    c.OnLButtonUp(0, {5, 5});
    c.OnLButtonDblClk(MK_LBUTTON, {5, 5});
    c.OnLButtonUp(0, {5, 5});
    EXPECT_EQ(c.log, (std::vector<std::string>{"down", "up", "down", "up"}));
    c.log.clear();
    c.SetDblClk(true);
    c.OnLButtonDblClk(MK_LBUTTON, {5, 5});
    EXPECT_EQ(c.log, (std::vector<std::string>{"dbl"}));

    // Hidden or not responding: nothing is taken.
    c.log.clear();
    c.SetRresponse(false);
    // Not responding: the press returns 0 and never reaches the handler.
    EXPECT_EQ(c.OnLButtonDown(MK_LBUTTON, {5, 5}), 0);
    EXPECT_TRUE(c.log.empty());
}

TEST(ControlTest, InputReachesTheLastChildUnderThePointAndKeysTheFocusedChild)
{
    RecordingParent parent;
    ProbeControl panel(&parent, 10, Rect{0, 0, 100, 100});
    auto* a =
        static_cast<ProbeControl*>(panel.AddSubControl(std::make_unique<ProbeControl>(&panel, 11, Rect{0, 0, 60, 60})));
    auto* b = static_cast<ProbeControl*>(
        panel.AddSubControl(std::make_unique<ProbeControl>(&panel, 12, Rect{40, 40, 90, 90})));

    panel.OnLButtonDown(MK_LBUTTON, {50, 50});  // both contain it: the later one takes it
    EXPECT_EQ(panel.GetActiveChild(), b);
    EXPECT_EQ(b->log, (std::vector<std::string>{"down"}));
    EXPECT_TRUE(a->log.empty());
    EXPECT_TRUE(panel.log.empty());

    panel.OnLButtonDown(MK_LBUTTON, {95, 5});  // no child: the panel itself
    EXPECT_EQ(panel.log, (std::vector<std::string>{"down"}));
    EXPECT_TRUE(panel.IsFocused());

    // Child a is focused directly, so the panel's key routing goes to a first.
    a->SetControlFocus(true);
    b->takeKeys = true;
    EXPECT_EQ(panel.OnKeyDown('A', 1, 0), 0);  // the focused child refuses: the search ends there
    EXPECT_EQ(a->keys, 1);
    EXPECT_EQ(b->keys, 0);
    panel.SetControlFocus(false);  // losing the focus takes it from the children
    EXPECT_FALSE(a->IsFocused());
    // With no focused child the key is offered further, and b, with takeKeys set, takes it and the
    // call returns 1.
    EXPECT_EQ(panel.OnKeyDown('A', 1, 0), 1);
    EXPECT_EQ(b->keys, 1);

    EXPECT_EQ(panel.GetControl(12), b);
    EXPECT_EQ(panel.GetControl(99), nullptr);
    // Removal returns true once; the second call finds no such child.
    EXPECT_TRUE(panel.RemoveControl(a));
    EXPECT_FALSE(panel.RemoveControl(a));
    EXPECT_EQ(panel.GetControl(11), nullptr);
}

TEST(ControlTest, ScrollGoesToTheControlThenToChildrenAndNeedsItEnabled)
{
    RecordingParent parent;
    ProbeControl panel(&parent, 10, Rect{0, 0, 100, 100});
    auto* child =
        static_cast<ProbeControl*>(panel.AddSubControl(std::make_unique<ProbeControl>(&panel, 11, Rect{0, 0, 50, 50})));
    child->takeScroll = true;
    // The panel refuses (takeScroll is false), and the child under the point takes it, so the call
    // returns 1.
    EXPECT_EQ(panel.OnScroll(1, true, {10, 10}), 1);
    EXPECT_EQ(panel.scrolls, 1);  // offered to the control first
    EXPECT_EQ(child->scrolls, 1);
    EXPECT_EQ(panel.OnScroll(1, true, {200, 10}), 0);  // outside
    panel.SetEnabled(false);
    // Disabled: the call returns 0 without offering the scroll even to the panel, whose count
    // stays at 1.
    EXPECT_EQ(panel.OnScroll(1, true, {10, 10}), 0);
    EXPECT_EQ(panel.scrolls, 1);
}

TEST(ControlTest, ParentsVisibilityEndsAtTheDialogAndTimersSkipHiddenChildren)
{
    DialogParent dialog;
    ProbeControl panel(&dialog, 1, Rect{0, 0, 100, 100});
    auto* inner = static_cast<ProbeControl*>(panel.AddSubControl(std::make_unique<ProbeControl>(&panel, 2, Rect{})));
    // The panel's parent reports "MDialog", so the walk stops there and counts as visible.
    EXPECT_TRUE(panel.IsParentVisible());
    EXPECT_TRUE(inner->IsParentVisible());
    panel.SetVisible(false);
    EXPECT_FALSE(inner->IsParentVisible());
    ProbeControl orphan(nullptr, 3, Rect{});
    // A control with no parent at all counts as not visible.
    EXPECT_FALSE(orphan.IsParentVisible());

    panel.SetVisible(true);
    inner->SetRunTimer(true);
    // OnTimer ticks the panel itself and each visible child that runs a timer; over two calls the
    // panel reaches 2 while inner stays at 1 once it is hidden.
    panel.OnTimer();
    EXPECT_EQ(inner->ticks, 1);
    inner->SetVisible(false);
    panel.OnTimer();
    EXPECT_EQ(inner->ticks, 1);
    EXPECT_EQ(panel.ticks, 2);
}

TEST(ControlTest, PositionItemsResolveByMode)
{
    struct Case {
        POSITION_ITEM item;
        int expected;
    } cases[] = {
        {{0, false, 5}, 105},  {{0, true, 5}, 195},    {{1, false, 10}, 160}, {{1, true, 10}, 140},
        {{2, false, 25}, 125}, {{2, false, 150}, 200}, {{7, false, 3}, 0},
    };
    // Resolved against 100 and 200. Mode 0 offsets from 100, or back from 200 with the flag (105,
    // 195). Mode 1 offsets forward or back from the midpoint 150 (160, 140). Mode 2 with 25 gives
    // 125, and with 150 it stops at 200. An unknown mode gives 0.
    for (const Case& c : cases) EXPECT_EQ(MControl::PositionItem2Value(c.item, 100, 200), c.expected);
}

TEST(ControlTest, TheFactoryTableFollowsEachFactorysListAndRules)
{
    // The table holds 62 entries in all; a class may appear in one factory's list and not in the
    // other's.
    EXPECT_EQ(ControlClasses().size(), 62u);
    EXPECT_NE(FindControlClass(FactoryKind::Dialog, "CComboBoxList"), nullptr);
    EXPECT_EQ(FindControlClass(FactoryKind::Panel, "CComboBoxList"), nullptr);
    EXPECT_EQ(FindControlClass(FactoryKind::Dialog, "DPIControl"), nullptr);
    EXPECT_NE(FindControlClass(FactoryKind::Panel, "DPIControl"), nullptr);
    EXPECT_EQ(FindControlClass(FactoryKind::Dialog, "mbutton"), nullptr);  // exact comparison
    EXPECT_EQ(FindControlClass(FactoryKind::Dialog, ""), nullptr);
    EXPECT_EQ(FindControlClass(FactoryKind::Dialog, "MText")->enabled, EnabledRule::Always0);
    EXPECT_TRUE(FindControlClass(FactoryKind::Dialog, "MButton")->takesTitle);
    EXPECT_FALSE(FindControlClass(FactoryKind::Dialog, "MSlider")->takesTitle);

    // An unknown class name gives nullptr rather than some fallback control.
    EXPECT_EQ(MakeControl(FactoryKind::Dialog, "NoSuchClass", nullptr, 1, Rect{}, "t", true, true), nullptr);
    // "MenuItem" takes the title and is made enabled whatever is asked.
    auto item = MakeControl(FactoryKind::Panel, "MenuItem", nullptr, 7, Rect{0, 0, 10, 10}, "Copy", true, false);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsClass("MenuItem"));
    EXPECT_TRUE(item->IsEnabled());
    EXPECT_TRUE(item->GetRresponse());
    EXPECT_EQ(static_cast<MenuItem*>(item.get())->GetTitle(), "Copy");
}

TEST(ControlTest, TextControlsStartWithTheManagersFontAndRepaintOnRealChanges)
{
    Manager::SetFont("Arial", 17);
    RecordingParent parent;
    MControlFont text(&parent, 1, Rect{0, 0, 10, 10}, "hello", true, true, true);
    // The font is taken when the control is built, so changing the manager's font afterwards
    // leaves Arial 17 in place.
    Manager::SetFont("Segoe UI", 14);
    EXPECT_EQ(text.GetFontName(), "Arial");
    EXPECT_EQ(text.GetFontWidth(), 17);
    EXPECT_EQ(text.GetAlignment(), kAlignLeft);
    EXPECT_EQ(text.GetVAlignment(), kAlignVCenter);
    EXPECT_EQ(text.GetTextColor(), (Color{0xFFFFFFFF}));
    // Setting the alignment it already has requests no repaint; the next two real changes request
    // one each.
    text.SetAlignment(kAlignLeft);
    EXPECT_TRUE(parent.updates.empty());
    text.SetAlignment(kAlignCenter, kAlignTop);
    text.SetTitle("bye");
    EXPECT_EQ(parent.updates.size(), 2u);
    EXPECT_EQ(text.GetTitle(), "bye");
    EXPECT_FALSE(text.SetImage("missing.png", 4));  // no manager
}

}  // namespace
}  // namespace kestry::ui::testing
