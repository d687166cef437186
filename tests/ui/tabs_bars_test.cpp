// Tabs, sliders and bars: the tab column's layout, selection order and
// three-column cache, the section list, the slider's value from the mouse,
// the progress bar's limits and run, and the hue bar's colours and guards.

#include "tests/ui/control_fixture.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/ctab_ctrl1.h"
#include "ui/controls/mprogress.h"
#include "ui/controls/mslider.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/palette_bar.h"
#include "ui/window/manager.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;
using Note = RecordingParent::Note;
using Notes = std::vector<Note>;

class TabsBarsTest : public UiTest {
protected:
    // Screen position of every dialog Open creates; Screen adds it to client points, so client
    // (50, 152) becomes screen (150, 252).
    static constexpr Point kOrigin{100, 100};
    // Pumps once after creating, so the build callback's controls exist and the first messages
    // have run before the test looks at them.
    Hwnd Open(TestDialog& d, int w = 600, int h = 500)
    {
        Hwnd hwnd = d.Create(kNoWindow, "dialog", WS_POPUP | WS_VISIBLE, 0, Rect::FromXywh(kOrigin.x, kOrigin.y, w, h));
        Pump();
        return hwnd;
    }
    static Point Screen(Point client) { return {client.x + kOrigin.x, client.y + kOrigin.y}; }
    // The move comes before the click so the control sees the pointer over it before the press;
    // Pump then dispatches both.
    void Click(Point client)
    {
        display.InjectMouseMove(Screen(client));
        display.InjectClick(Screen(client));
        Pump();
    }
};

// A dialog whose OnMessage can look at the dialog while a notification arrives.
class WatchingDialog : public TestDialog {
public:
    // Calls watch before TestDialog handles the notification, so the test can look at the dialog's
    // state at the moment it arrives.
    LResult OnMessage(uint32_t id, uint32_t code, WParam w, LParam l) override
    {
        if (watch) watch(id, code, w, l);
        return TestDialog::OnMessage(id, code, w, l);
    }
    std::function<void(uint32_t, uint32_t, WParam, LParam)> watch;
};

TEST_F(TabsBarsTest, SixTabItemsStackSixtyOnePixelsApartFromTheTop)
{
    TestDialog d;
    MTabCtrl* tabs = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        tabs = static_cast<MTabCtrl*>(self.CreateControl("MTabCtrl", 48, Rect{1, 75, 201, 499}));
        tabs->SetTabType(TAB_TYPE_VERTICAL);
        tabs->SetTabCtrlWidth(190);
        tabs->SetTabCtrlHeight(60);
        tabs->SetLeftRightPading(0, 190);
        tabs->SetTopBottomPading(0, 360);
        tabs->SetItemWidth(190, 190, true);
        tabs->SetItemHeight(60, 60, true);
        // Ids go in out of order (8 before 6), so GetItemID is checked to return the id stored at
        // a position rather than the position itself.
        for (uint32_t id : {1u, 2u, 3u, 4u, 8u, 6u}) tabs->InsertItem(id, "tab", "missing.png", nullptr, 4, 0);
    };
    Open(d);
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetItemCount(), 6);
    // Each item is 60 high, and each one starts 61 below the one before, so item 3 starts at 75 +
    // 3 * 61 = 258.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tabs->GetItemInfo(i)->rect, Rect::FromXywh(1, 75 + i * 61, 190, 60)) << i;
    EXPECT_EQ(tabs->GetItemID(4), 8u);
    // Index 6 is one past the last of the six items; the test expects 0 for it.
    EXPECT_EQ(tabs->GetItemID(6), 0u);
    EXPECT_EQ(tabs->GetItemInfo(0)->icon, nullptr);  // a missing icon leaves the item without one

    // A hidden item takes no place; the ones below move up.
    tabs->SetItemVisible(1, false);
    EXPECT_TRUE(tabs->GetItemInfo(1)->rect.IsEmpty());
    // Item 2 moves up into the place item 1 had: 75 + 61 = 136 instead of 197.
    EXPECT_EQ(tabs->GetItemInfo(2)->rect.top, 75 + 61);
}

TEST(MTabCtrlLayout, HorizontalItemsStandSideBySideAndSharedHeightsKeepTheirMinimum)
{
    RecordingParent parent;
    MTabCtrl row(&parent, 5, Rect{100, 20, 400, 80}, true, true);
    row.SetTabType(TAB_TYPE_HORIZONTAL);
    row.SetLeftRightPading(10, 0);
    row.SetTabCtrlHeight(50);
    row.SetItemWidth(40, 0, true);
    for (uint32_t i = 0; i < 3; ++i) row.InsertItem(i + 1, "", "", nullptr, -1, 0);
    // Items start at the control's left 100 plus the left padding 10 and follow each other with no
    // gap, so item 2 is at 110 + 2 * 40 = 190, 50 high.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row.GetItemInfo(i)->rect, Rect::FromXywh(110 + i * 40, 20, 40, 50)) << i;
    EXPECT_EQ(row.GetItemInfo(0)->iconCells, 3);  // -1 cells means 3

    // The shared height: 300 pixels among 6 items within 40 .. 60, else the minimum.
    MTabCtrl column(&parent, 6, Rect{0, 0, 200, 300}, true, true);
    for (uint32_t i = 0; i < 6; ++i) column.InsertItem(i + 1, "", "", nullptr, 4, 190);
    // No padding: 300 / 6 = 50, which lies within 40..60, so 50 is used.
    column.SetItemHeight(60, 40, true);
    EXPECT_EQ(column.GetCtrlHeight(), 50);
    // Bottom padding 120 leaves 180 pixels; 180 / 6 = 30 is under the minimum 40, so the next call
    // falls back to 40.
    column.SetTopBottomPading(0, 120);
    column.SetItemHeight(60, 40, true);
    EXPECT_EQ(column.GetCtrlHeight(), 40);
    // Item 1 starts at 1 * (40 + 1) = 41, the 40-pixel height plus the 1-pixel step.
    EXPECT_EQ(column.GetItemInfo(1)->rect, Rect::FromXywh(0, 41, 190, 40));
}

TEST_F(TabsBarsTest, SelectingATabNotifiesBeforeThePagesSwitchAndTheSameIndexNotifiesNothing)
{
    WatchingDialog d;
    MTabCtrl* tabs = nullptr;
    std::vector<MControl*> pages;
    d.build = [&](TestDialog& self, const Rect&) {
        for (uint32_t i = 0; i < 3; ++i)
            pages.push_back(self.CreateControl("CArea", 50 + i, Rect{250, 10, 590, 490}, "", i == 0));
        tabs = static_cast<MTabCtrl*>(self.CreateControl("MTabCtrl", 48, Rect{0, 0, 200, 400}));
        tabs->SetTabCtrlWidth(190);
        tabs->SetTabCtrlHeight(60);
        for (uint32_t i = 0; i < 3; ++i) tabs->InsertItem(i + 1, "tab", "", pages[i], 4, 0);
    };
    Open(d);
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_NE(pages[2], nullptr);
    std::vector<bool> visibleAtNotice;
    d.watch = [&](uint32_t id, uint32_t code, WParam, LParam) {
        if (id == 48 && code == 1)
            for (MControl* p : pages) visibleAtNotice.push_back(p->IsVisible());
    };
    // Nothing is selected yet: the call returns the old index -1 and reports code 1 with the new
    // index 0.
    EXPECT_EQ(tabs->SetSelectItem(0), -1);
    EXPECT_EQ(d.notes, (Notes{{48, 1, 0, 0}}));
    EXPECT_EQ(tabs->SetSelectItem(0), 0);  // already selected: nothing
    EXPECT_EQ(d.notes.size(), 1u);

    // A click on the third tab: code 1 with its index while the old page still shows.
    visibleAtNotice.clear();
    // The third item covers y 122..181 (2 * 61 = 122), so y 152 is its middle.
    Click({50, 2 * 61 + 30});
    EXPECT_EQ(tabs->GetSelectItem(), 2);
    EXPECT_EQ(d.notes.back(), (Note{48, 1, 2, 0}));
    // Only page 0 was visible when code 1 arrived, so the control reports before it switches the
    // pages.
    EXPECT_EQ(visibleAtNotice, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(pages[0]->IsVisible());
    EXPECT_TRUE(pages[2]->IsVisible());
    EXPECT_EQ(tabs->SetSelectItem(7), 2);  // outside: refused
    EXPECT_EQ(tabs->GetSelectItem(), 2);

    // Below the items, in the tab column, the control does not take the mouse.
    EXPECT_EQ(tabs->OnCheckMouseResponse(0, {50, 300}), 0);
    EXPECT_EQ(tabs->OnCheckMouseResponse(0, {50, 30}), 1);
    EXPECT_EQ(tabs->OnCheckMouseResponse(0, {195, 300}), 1);
}

TEST_F(TabsBarsTest, TheTabBarComposesNormalHoveredAndSelectedColumnsFromItsCache)
{
    // Skin cells: 0 red, 1 green, 2 blue, 3 yellow.
    WriteSkin("tab.png", MakeGrid({10, 10, 10, 10}, {10},
                                  {{Color{0xFFFF0000}, Color{0xFF00FF00}, Color{0xFF0000FF}, Color{0xFFFFFF00}}}));
    TestDialog d;
    MTabCtrl* tabs = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        tabs = static_cast<MTabCtrl*>(self.CreateControl("MTabCtrl", 48, Rect{0, 0, 200, 300}));
        tabs->SetImage("tab.png", 4);
        tabs->SetTabCtrlWidth(190);
        tabs->SetTabCtrlHeight(60);
        for (uint32_t i = 0; i < 3; ++i) tabs->InsertItem(i + 1, "", "", nullptr, 4, 0);
    };
    Open(d);
    tabs->SetSelectItem(2);
    // y 66 lies in item 1 (61..120), so that item becomes the hovered one.
    display.InjectMouseMove(Screen({100, 61 + 5}));
    Pump();
    EXPECT_EQ(tabs->GetHoverItem(), 1);
    ws.UpdateWindow(d.GetSafeHwnd());
    Pump();
    const Surface& back = display.Presented(d.GetSafeHwnd());
    EXPECT_EQ(back.Width(), 600);
    EXPECT_EQ(PixelColour(back, 10, 61 + 10), Color{0xFF00FF00});      // hovered: cell 1
    EXPECT_EQ(PixelColour(back, 10, 2 * 61 + 10), Color{0xFF0000FF});  // selected: cell 2
    EXPECT_NE(PixelColour(back, 10, 10), Color{0xFFFF0000});           // normal: no cell
    // 600 is three times the control's width of 200, one column for each state.
    EXPECT_EQ(tabs->GetMemDC().Width(), 600);                          // three columns of the control
}

TEST_F(TabsBarsTest, SectionListSelectsTheReleasedRowShowsItsPageAndReportsIt)
{
    TestDialog d;
    CTabCtrl1* list = nullptr;
    MControl *a = nullptr, *b = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        a = self.CreateControl("CArea", 35, Rect{300, 0, 500, 200});
        b = self.CreateControl("CArea", 38, Rect{300, 0, 500, 200});
        list = static_cast<CTabCtrl1*>(self.CreateControl("CTabCtrl1", 33, Rect{1, 100, 201, 499}));
        list->AddItem("General", 1, a);
        list->AddItem("About", 4, b);
        list->SetSelectItem(0);
    };
    Open(d);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(b->IsVisible());
    // Rows are 60 high from the list's top at 100, so y 190 falls in the second row (160..219).
    Click({100, 100 + 60 + 30});
    EXPECT_EQ(list->GetSelectItem(), 1);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    // The single record carries 0 and then 1; the new index 1 is the last field.
    EXPECT_EQ(d.notes, (Notes{{33, 2, 0, 1}}));
    EXPECT_EQ(ws.GetCursor(), CursorKind::Hand);
    // An index outside the list is taken; no page shows.
    list->SetSelectItem(5);
    EXPECT_EQ(list->GetSelectItem(), 5);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
}

TEST_F(TabsBarsTest, SliderPressHalfwayAlongTheTrackSetsFiveThenReportsTheRelease)
{
    TestDialog d;
    MSlider* slider = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        slider = static_cast<MSlider*>(self.CreateControl("MSlider", 104, Rect{50, 50, 250, 80}));
    };
    Open(d);
    ASSERT_NE(slider, nullptr);
    // The track spans the slider's whole width, x 50..250.
    EXPECT_EQ(slider->GetTrackRect().Width(), 200);
    // Client x 150 is 100 pixels into the 200-pixel track; half of the track gives 5.
    Click({50 + 100, 65});
    EXPECT_EQ(slider->GetProgress(), 5);
    // Code 8 carries the new value during the press; code 2 follows on release with no value.
    EXPECT_EQ(d.notes, (Notes{{104, 8, 5, 0}, {104, 2, 0, 0}}));

    // Dragging towards the end reports each new value once; the release reports 2.
    d.notes.clear();
    // Moves the fake clock on a second so this press does not make a double click with the first
    // one.
    clock.Advance(1000);  // no double click
    display.InjectMouseMove(Screen({150, 65}));
    display.InjectMouseDown(Screen({150, 65}));
    display.InjectMouseMove(Screen({240, 65}));
    display.InjectMouseMove(Screen({249, 65}));
    display.InjectMouseUp(Screen({249, 65}));
    Pump();
    // 199 of 200 pixels gives 9.95, which becomes 9. The move to x 240 (190 pixels, 9.5) also gave
    // 9, so one code-8 report comes before the release.
    EXPECT_EQ(slider->GetProgress(), 9);  // 199 of 200 pixels
    EXPECT_EQ(d.notes, (Notes{{104, 8, 9, 0}, {104, 2, 0, 0}}));
}

TEST(MSliderValues, SetProgressKeepsTheRangeAndAnEmptyRangeDividesNothing)
{
    RecordingParent parent;
    MSlider s(&parent, 1, Rect{0, 0, 200, 30}, true, true);
    s.SetMinProgress(10);
    s.SetMaxProgress(20);
    // The value returned is measured from the minimum: 15 - 10 = 5.
    EXPECT_EQ(s.SetProgress(15), 5);
    EXPECT_EQ(s.SetProgress(5), 5);    // below the minimum: unchanged
    // 99 is cut to the maximum 20, which reads as 20 - 10 = 10.
    EXPECT_EQ(s.SetProgress(99), 10);  // limited to the range
    // Minimum equal to the maximum: no division by zero, the thumb stays at the start.
    s.SetMaxProgress(10);
    EXPECT_EQ(s.GetProgress(), 0);
    s.MoveThumbPos({150, 10});
    EXPECT_EQ(s.GetProgress(), 0);
    // The thumb's centre x stays at 0 after the move to x 150.
    EXPECT_EQ(s.GetThumbRect().left + s.GetThumbRect().Width() / 2, 0);
}

TEST(MProgressValues, SetProgressIsLimitedToTheMaximumAndDisabledBarsTakeNothing)
{
    RecordingParent parent;
    MProgress p(&parent, 1, Rect{0, 0, 200, 20}, true, true);
    // 150 is cut to the maximum 100; the -5 below is refused, so the value stays 100.
    EXPECT_EQ(p.SetProgress(150), 100);
    EXPECT_EQ(p.SetProgress(-5), 100);
    // Full at 100 of 100, the bar covers all 200 pixels.
    EXPECT_EQ(p.BarWidth(200), 200);
    p.SetMaxProgress(0);  // no division by zero: no bar
    EXPECT_EQ(p.BarWidth(200), 0);
    p.SetMaxProgress(6);
    p.SetProgress(4);
    // Running: every third tick advances by one, wrapping at the maximum.
    p.SetRun(true, 4);
    for (int i = 0; i < 6; ++i) p.OnTimer();
    EXPECT_EQ(p.GetProgress(), 0);
    p.SetRun(false, -1);
    p.SetEnabled(false);
    // A disabled bar refuses the new value and returns the current 0.
    EXPECT_EQ(p.SetProgress(3), 0);
    p.SetRun(true, 2);
    // Running cannot start while the bar is disabled.
    EXPECT_FALSE(p.IsRunning());
}

TEST(PaletteBarColours, SaturationZeroIsGreyAndANarrowBarDividesNothing)
{
    RecordingParent parent;
    PaletteBar bar(&parent, 1, Rect{0, 0, 370, 20}, true, true);
    for (int hue : {0, 60, 180, 359}) {
        bar.SetCurrentHue(hue);
        // With saturation 0 the result is the same mid grey for every hue.
        EXPECT_EQ(bar.PaletteHSLToRGB(0), 0xFF808080u) << hue;
    }
    bar.SetCurrentHue(0);
    // The result is in COLORREF order (red in the low byte), so full red reads 0xFF0000FF.
    EXPECT_EQ(bar.PaletteHSLToRGB(200), 0xFF0000FFu);  // red, COLORREF order
    bar.SetCurrentHue(120);
    EXPECT_EQ(bar.PaletteHSLToRGB(200), 0xFF00FF00u);  // green
    // The selected colour matches the colour for hue 120.
    EXPECT_EQ(bar.GetSelectColor(), 0xFF00FF00u);
    bar.SetCurrentHue(1000);
    EXPECT_EQ(bar.GetCurrentHue(), 360);  // clamped to width - 10

    PaletteBar narrow(&parent, 2, Rect{0, 0, 10, 20}, true, true);
    // For a 10-wide bar the hue reads 180.
    EXPECT_EQ(narrow.GetCurrentHue(), 180);
    EXPECT_EQ(narrow.PaletteHSLToRGB(0), 0xFF808080u);
    Surface s(20, 20);
    Painter p(s);
    // Drawing a bar with no span must not divide by zero.
    narrow.DrawControl(p, Rect{0, 0, 20, 20});  // no span: nothing to divide
}

TEST_F(TabsBarsTest, HueBarFollowsPressAndDragAndReportsTheRelease)
{
    TestDialog d;
    PaletteBar* bar = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        bar = static_cast<PaletteBar*>(
            self.AddControl(std::make_unique<PaletteBar>(&self, 9, Rect{0, 0, 370, 20}, true, true)));
    };
    Open(d);
    // Client x 105 gives hue 100, so the hue is counted from 5 pixels in; this matches a 370-wide
    // bar whose hue tops out at 360.
    Click({105, 10});
    EXPECT_EQ(bar->GetCurrentHue(), 100);
    EXPECT_EQ(d.notes, (Notes{{9, 2, 0, 0}}));
    // One wheel notch down takes the hue from 100 to 98.
    display.InjectWheel(Screen({105, 10}), -1);
    Pump();
    EXPECT_EQ(bar->GetCurrentHue(), 98);
}

}  // namespace
}  // namespace kestry::ui::testing
