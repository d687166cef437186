// The device and setting controls: the device cards and the choice of the
// remembered device, the battery gauge and its charging animation, DPI level
// selection and in-place editing, the DPI bar with its auto-tracking, and the
// report-rate choice.

#include <cstdlib>
#include <thread>

#include "platform/window/keys.h"
#include "tests/ui/control_fixture.h"
#include "ui/controls/battery_ctrl.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/device_draw.h"
#include "ui/controls/device_list.h"
#include "ui/controls/device_state.h"
#include "ui/controls/dpi_control.h"
#include "ui/controls/dpi_slider.h"
#include "ui/controls/reporte_ctrl.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;

// Distinct solid colours, so presented pixels show which skin image was drawn where.
const Color kGreen{0xFF20C060}, kGrey{0xFF404040}, kYellow{0xFFFFD000};

// Builds a surface of a single colour, used as a skin image whose pixels are easy to tell apart.
Surface Solid(int w, int h, Color c)
{
    Surface s(w, h);
    Painter(s).FillSolid(Rect{0, 0, w, h}, c);
    return s;
}

class DeviceControlsTest : public UiTest {
protected:
    // The dialog's screen position; Screen() adds it to client points.
    static constexpr Point kOrigin{50, 50};

    // Creates the dialog as a visible popup at kOrigin, turns off window dragging and pumps
    // pending messages before the test reads anything.
    Hwnd Open(TestDialog& d, Size size = {1000, 700})
    {
        Hwnd h = d.Create(kNoWindow, "device", WS_POPUP | WS_VISIBLE, 0,
                          Rect::FromXywh(kOrigin.x, kOrigin.y, size.cx, size.cy));
        d.EnableWndDrag(false);
        Pump();
        return h;
    }
    // Converts dialog client coordinates to the screen coordinates the injected events need; for
    // example (10,10) becomes (60,60).
    static Point Screen(Point client) { return {client.x + kOrigin.x, client.y + kOrigin.y}; }
    // A move comes first so that hover is set as a real pointer would set it, then a press and a
    // release at the same point, then one pump.
    void Click(Point client)
    {
        display.InjectMouseMove(Screen(client));
        display.InjectMouseDown(Screen(client));
        display.InjectMouseUp(Screen(client));
        Pump();
    }
    // Battery skins: a 49 x 20 background, a 36 x 12 gauge (segments 6 wide), a 12 x 20 charge symbol.
    void WriteBatterySkins()
    {
        WriteSkin("icon/icon_battery_bkg.png", Solid(49, 20, kGrey));
        WriteSkin("icon/icon_batteryvalue.png", Solid(36, 12, kGreen));
        WriteSkin("icon/icon_charge.png", Solid(12, 20, kYellow));
    }
    // Reads a presented pixel of window h at a client point.
    Color At(Hwnd h, Point client) { return PixelColour(display.Presented(h), client.x, client.y); }
    // Tries the Panel factory first and the Dialog one when the Panel list lacks the class, then
    // adds the control to the dialog; dynamic_cast gives nullptr if the made class is not T.
    template <typename T>
    static T* Make(TestDialog& d, const char* cls, uint32_t id, const Rect& r, const std::string& title = {})
    {
        auto made = MakeControl(FactoryKind::Panel, cls, &d, id, r, title, true, true);
        if (!made) made = MakeControl(FactoryKind::Dialog, cls, &d, id, r, title, true, true);
        return dynamic_cast<T*>(d.AddControl(std::move(made)));
    }
};

// ---------------------------------------------------------------- factories

TEST_F(DeviceControlsTest, TheFactoriesMakeEachClassWhereTheTableSays)
{
    struct Case {
        const char* name;
        bool dialog, panel;
    } cases[] = {{"CDeviceList", true, true}, {"CDeviceState", true, false}, {"BatteryCtrl", true, false},
                 {"DPIControl", false, true}, {"DPISlider", true, true},     {"ReporteCtrl", false, true}};
    RecordingParent parent;
    // Each class must be made by exactly the factories marked true, and whichever factory made it
    // must report the requested class name.
    for (const Case& c : cases) {
        auto d = MakeControl(FactoryKind::Dialog, c.name, &parent, 1, Rect{0, 0, 10, 10}, "t", true, false);
        auto p = MakeControl(FactoryKind::Panel, c.name, &parent, 1, Rect{0, 0, 10, 10}, "t", true, false);
        EXPECT_EQ(d != nullptr, c.dialog) << c.name;
        EXPECT_EQ(p != nullptr, c.panel) << c.name;
        MControl* made = d ? d.get() : p.get();
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsClass(c.name)) << c.name;
    }
    // CDeviceState takes the title; the others are enabled whatever is asked.
    auto state = MakeControl(FactoryKind::Dialog, "CDeviceState", &parent, 1, Rect{}, "Offline", true, false);
    EXPECT_EQ(static_cast<CDeviceState*>(state.get())->GetTitle(), "Offline");
    EXPECT_TRUE(state->IsEnabled());
}

// ---------------------------------------------------------------- device list

TEST(DeviceListTest, TheRememberedTypeIsSelectedWhenOnlineElseTheFirstOnlineDevice)
{
    RecordingParent parent;
    CDeviceList list(&parent, 57, Rect{0, 0, 1100, 600}, true);
    // An empty list reports 0 as the selected device.
    EXPECT_EQ(list.GetSelectDevice(), 0);  // empty
    list.AddDevice("Receiver", 101, "");
    list.AddDevice("Mouse", 102, "");
    list.AddDevice("Other", 103, "");

    // Arguments are type, mode and state: Mouse goes online by cable (mode 0), Other online in
    // mode 1.
    list.SetDeviceState(102, 0, 1);
    list.SetDeviceState(103, 1, 1);
    list.SetSelectDevice(102);
    EXPECT_EQ(list.GetSelectDevice(), 102);
    // Index 1, because Mouse was the second device added.
    EXPECT_EQ(list.GetSelectIndex(), 1);

    list.SetSelectDevice(101);  // remembered but offline: the first online device
    EXPECT_EQ(list.GetSelectDevice(), 102);

    // Takes every device offline.
    list.SetAllDeviceState(0);
    list.SetSelectDevice(102);  // nothing online: no selection, read as the first record
    EXPECT_EQ(list.GetSelectIndex(), -1);
    EXPECT_EQ(list.GetSelectDevice(), 101);
    EXPECT_EQ(list.GetOnlineDevCount(), 0);

    // After ClearList both the device and the index read 0, unlike the -1 index when nothing is
    // online.
    list.ClearList();
    EXPECT_EQ(list.GetSelectDevice(), 0);
    EXPECT_EQ(list.GetSelectIndex(), 0);
}

TEST(DeviceListTest, TheCableStateWinsOverALaterWirelessOneAndSettersIgnoreUnknownTypes)
{
    RecordingParent parent;
    CDeviceList list(&parent, 57, Rect{0, 0, 1100, 600}, true);
    list.AddDevice("Mouse", 102, "");
    list.SetDeviceState(102, 0, 1);
    list.SetDeviceState(102, 2, 0);  // online: a wireless report changes nothing
    EXPECT_EQ(list.GetDeviceState(102), 1);
    EXPECT_EQ(list.Devices()[0].mode, 0);
    list.SetDeviceState(102, 0, 0);  // the wired report takes it offline
    EXPECT_EQ(list.GetDeviceState(102), 0);
    // A mode-1 report while offline is taken: the mode becomes 1 and the state 2.
    list.SetDeviceState(102, 1, 2);
    EXPECT_EQ(list.Devices()[0].mode, 1);
    EXPECT_EQ(list.GetDeviceState(102), 2);

    list.SetDeviceBattery(102, 1, 40);
    list.SetDeviceVersion(102, 0x0107);
    const size_t updates = parent.updates.size();
    // Type 999 is unknown: neither setter requests a repaint, and its state reads 0.
    list.SetDeviceBattery(999, 1, 5);
    list.SetDeviceState(999, 0, 1);
    EXPECT_EQ(parent.updates.size(), updates);
    EXPECT_EQ(list.GetDeviceState(999), 0);
    const CDeviceList::Device d = list.Devices()[0];
    EXPECT_EQ(d.battery, 40);
    EXPECT_EQ(d.charging, 1);
    EXPECT_EQ(d.version, 0x0107);
}

TEST_F(DeviceControlsTest, OneOnlineCardIsLargeAndCentredTwoAreSmallerAndThirtyApart)
{
    TestDialog d;
    CDeviceList* list = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        list = Make<CDeviceList>(self, "CDeviceList", 57, Rect{90, 130, 1220, 680});
    };
    Open(d, {1280, 780});
    ASSERT_NE(list, nullptr);
    list->AddDevice("Receiver", 101, "");
    list->AddDevice("Mouse", 102, "");
    list->AddDevice("Offline", 103, "");
    list->SetDeviceState(102, 0, 1);
    Pump();
    // Width 1130, height 550: left = 90 + (1130 - 770 - 60) / 2, top = 130 + (550 - 530) / 2.
    EXPECT_EQ(list->Devices()[1].card, Rect::FromXywh(240, 140, 770, 530));
    // The receiver never went online, so it has no card.
    EXPECT_TRUE(list->Devices()[0].card.IsEmpty());

    list->SetDeviceState(101, 1, 1);
    Pump();
    const auto devices = list->Devices();
    // Two online cards are each 500 x 400 and 30 apart: left = 90 + (1130 - 1000 - 60) / 2 = 125,
    // top = 130 + (550 - 400) / 2 = 205.
    EXPECT_EQ(devices[0].card, Rect::FromXywh(90 + (1130 - 1000 - 60) / 2, 205, 500, 400));
    EXPECT_EQ(devices[1].card.left - devices[0].card.right, 30);
    EXPECT_EQ(devices[1].card.Width(), 500);
    // The offline third device still gets no card.
    EXPECT_TRUE(devices[2].card.IsEmpty());
}

TEST_F(DeviceControlsTest, AReleaseOnAnOnlineCardSelectsItAndNotifiesOnceAndTheEmptyPlaceDoesNothing)
{
    TestDialog d;
    CDeviceList* list = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        list = Make<CDeviceList>(self, "CDeviceList", 57, Rect{0, 0, 1200, 600});
    };
    Open(d, {1200, 600});
    list->AddDevice("Receiver", 101, "");
    list->AddDevice("Mouse", 102, "");
    list->SetDeviceState(102, 0, 1);
    list->SetDeviceState(101, 1, 1);
    Pump();
    const auto devices = list->Devices();
    const Rect mouseCard = devices[1].card;

    display.InjectMouseMove(Screen({mouseCard.left + 10, mouseCard.top + 10}));
    Pump();
    // Hovering an online card sets the hover index and the hand cursor.
    EXPECT_EQ(list->GetHoverIndex(), 1);
    EXPECT_EQ(ws.GetCursor(), CursorKind::Hand);
    Click({mouseCard.left + 10, mouseCard.top + 10});
    // One click gives exactly one note, code 2 from list 57, and selects Mouse.
    EXPECT_EQ(d.notes, (std::vector<RecordingParent::Note>{{57, 2, 0, 0}}));
    EXPECT_EQ(list->GetSelectDevice(), 102);

    // The receiver goes offline: its place is empty, a click there does nothing.
    list->SetDeviceState(101, 0, 0);
    Pump();
    d.notes.clear();
    // Uses the receiver's old card position from the copy taken earlier, which is now an empty
    // place.
    Click({devices[0].card.left + 10, devices[0].card.top + 10});
    EXPECT_TRUE(d.notes.empty());
    EXPECT_EQ(list->GetSelectDevice(), 102);
}

TEST_F(DeviceControlsTest, ACardShowsItsBatteryGaugeAndTheChargeSymbolOnlyOnTheCable)
{
    WriteBatterySkins();
    TestDialog d;
    CDeviceList* list = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        list = Make<CDeviceList>(self, "CDeviceList", 57, Rect{0, 0, 1000, 600});
    };
    const Hwnd h = Open(d, {1000, 600});
    // The paths use backslashes while the skins were written with forward slashes; the test
    // expects both loads to succeed.
    ASSERT_TRUE(list->SetBatteryBkg("icon\\icon_battery_bkg.png"));
    ASSERT_TRUE(list->SetBatteryIcon("icon\\icon_batteryvalue.png", "icon\\icon_charge.png"));
    list->AddDevice("Mouse", 102, "");
    list->SetDeviceState(102, 0, 1);
    list->SetDeviceBattery(102, 1, 60);
    Pump();
    const Rect c = list->Devices()[0].card;
    // The gauge background sits 230 left of the card's right edge and 20 below its top.
    const Point bk{c.right - 230, c.top + 20};
    // Three segments of 6 pixels, 8 apart; the fourth slot shows the background.
    EXPECT_EQ(At(h, {bk.x + 4 + 2 * 8 + 2, bk.y + 8}), kGreen);
    EXPECT_EQ(At(h, {bk.x + 4 + 3 * 8 + 2, bk.y + 8}), kGrey);
    // The charge symbol is drawn right of the 49-wide background; at 60 % with charging 1 on the
    // cable it shows.
    EXPECT_EQ(At(h, {bk.x + 49 + 1 + 5, c.top + 26 + 5}), kYellow);

    list->SetDeviceState(102, 0, 0);
    list->SetDeviceState(102, 1, 1);  // through the receiver: no charge symbol
    Pump();
    EXPECT_NE(At(h, {bk.x + 49 + 1 + 5, c.top + 26 + 5}), kYellow);
}

// ---------------------------------------------------------------- battery

TEST(BatteryTest, SegmentsFollowTheLevel)
{
    // Pairs of level and segment count: none below zero, one up to 24, then a step at each of 25,
    // 50, 75 and 95, and five from 95 to 100.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 1},  {24, 1}, {25, 2}, {49, 2}, {50, 3},
                                         {74, 3}, {75, 4}, {94, 4}, {95, 5}, {100, 5}};
    for (auto [level, segments] : cases) EXPECT_EQ(BatterySegments(level), segments) << level;
}

TEST_F(DeviceControlsTest, TheGaugeShowsARedBarBelowAQuarterAndFillsUpWhileCharging)
{
    WriteBatterySkins();
    TestDialog d;
    BatteryCtrl* battery = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        battery = Make<BatteryCtrl>(self, "BatteryCtrl", 44, Rect::FromXywh(10, 10, 95, 30));
    };
    const Hwnd h = Open(d, {200, 100});
    ASSERT_TRUE(battery->SetImage("icon\\icon_battery_bkg.png", 1));
    ASSERT_TRUE(battery->SetBatteryIcon("icon\\icon_batteryvalue.png", "icon\\icon_charge.png"));
    // Samples the middle of segment i: the background starts at (10,10), the gauge 4 in, segments
    // 8 apart, 2 into each; segment 3 is at x = 10 + 4 + 24 + 2 = 40.
    auto segmentColour = [&](int i) { return At(h, {10 + 4 + i * 8 + 2, 10 + 8}); };

    // At 24 % a single segment is drawn red instead of the green skin.
    battery->SetBatteryInfo(24, 0);
    Pump();
    EXPECT_EQ(segmentColour(0), Color{0xFFFF0000});
    EXPECT_EQ(segmentColour(1), kGrey);

    // At 25 % two segments show in the skin colour.
    battery->SetBatteryInfo(25, 0);
    Pump();
    EXPECT_EQ(segmentColour(0), kGreen);
    EXPECT_EQ(segmentColour(1), kGreen);
    EXPECT_EQ(segmentColour(2), kGrey);

    battery->SetBatteryInfo(100, 0);
    Pump();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(segmentColour(i), kGreen) << i;
    // Not charging: no charge symbol to the right of the background.
    EXPECT_NE(At(h, {10 + 50 + 5, 10 + 15}), kYellow);

    // Charging at 50 %: the charge symbol, and on the multimedia timer the
    // gauge fills up one segment per step and starts again.
    battery->SetBatteryInfo(50, 1);
    // A 10-period multimedia timer on the dialog; the battery registers for it and runs its timer,
    // so Advance drives the animation.
    d.SetMTimer(10);
    battery->AddMTimer();
    battery->SetRunTimer(true);
    Pump();
    EXPECT_EQ(At(h, {10 + 50 + 5, 10 + 15}), kYellow);
    std::vector<int> shown{battery->ShownSegments()};
    // Each step advances kChargeStepTicks periods of 10; from the level's 3 segments the gauge
    // shows 4, then 5, then starts again at 3.
    for (int step = 0; step < 3; ++step) {
        clock.Advance(BatteryCtrl::kChargeStepTicks * 10);
        shown.push_back(battery->ShownSegments());
    }
    EXPECT_EQ(shown, (std::vector<int>{3, 4, 5, 3}));
    Pump();
    // After the wrap back to 3 the fourth segment is grey again.
    EXPECT_EQ(segmentColour(3), kGrey);
}

TEST_F(DeviceControlsTest, TheDialogTimerRunsOnlyWhileTheBatteryAnimates)
{
    TestDialog d;
    BatteryCtrl* battery = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        battery = Make<BatteryCtrl>(self, "BatteryCtrl", 44, Rect::FromXywh(10, 10, 95, 30));
    };
    Open(d, {200, 100});
    battery->AddMTimer();
    battery->SetRunTimer(true);
    d.SetMTimer(10);
    const PaintManager& pm = d.GetPaintManager();
    // Charging animates between 25 and 95 %; the battery itself asks for ticks when it starts.
    const struct {
        int level, charging;
        bool ticking;
    } cases[] = {{100, 0, false}, {50, 1, true}, {95, 1, false}, {94, 1, true}, {24, 1, false}, {60, 0, false}};
    // The timer should tick only while charging between 25 and 94 %: 50 and 94 do; 95, 24 and the
    // non-charging cases do not.
    for (const auto& c : cases) {
        battery->SetBatteryInfo(c.level, c.charging);
        clock.Advance(20);
        EXPECT_EQ(pm.IsMTimerTicking(), c.ticking) << c.level << "% charging " << c.charging;
    }
}

TEST(BatteryTest, SetBatteryInfoRepaintsOnlyWhenSomethingChanged)
{
    RecordingParent parent;
    BatteryCtrl battery(&parent, 44, Rect{0, 0, 95, 30}, true);
    battery.SetBatteryInfo(100, 0);  // the initial values
    EXPECT_TRUE(parent.updates.empty());
    battery.SetBatteryInfo(80, 0);
    battery.SetBatteryInfo(80, 0);
    battery.SetBatteryInfo(80, 1);
    // Only the change of level to 80 and the change of charging request repaints; the repeated
    // call does not.
    EXPECT_EQ(parent.updates.size(), 2u);
    EXPECT_EQ(battery.GetBatteryLevel(), 80);
    EXPECT_EQ(battery.GetCharging(), 1);
}

// ---------------------------------------------------------------- DPI levels

// A dialog that lets a test act on its notifications as a page would.
struct HookDialog : TestDialog {
    // Records the note first and then runs the hook, so a hook already finds the note in notes.
    LResult OnMessage(uint32_t id, uint32_t code, WParam w, LParam l) override
    {
        TestDialog::OnMessage(id, code, w, l);
        if (onNote) onNote(id, code);
        return 0;
    }
    std::function<void(uint32_t, uint32_t)> onNote;
};

class DpiControlTest : public DeviceControlsTest {
protected:
    // Builds the DPI control and a probe control below it, opens the dialog and adds three levels:
    // 800, 1600 and 2400.
    void SetUp() override
    {
        d.build = [&](TestDialog& self, const Rect&) {
            dpi = Make<DPIControl>(self, "DPIControl", 103, Rect{10, 10, 800, 110});
            probe = self.AddProbe(99, Rect{10, 150, 100, 180});
        };
        h = Open(d, {900, 200});
        for (int v : {800, 1600, 2400}) dpi->AddItem(v, ColorRef{0x0000FF});
        Pump();
    }
    // Item i's value, its colour band and its edit field (dialog coordinates).
    static Point Value(int i) { return {10 + 130 * i + 55, 10 + 85}; }
    // Items start at x = 10 and are 130 apart; for example item 2's band point is (325, 25).
    static Point Band(int i) { return {10 + 130 * i + 55, 10 + 15}; }
    static Point Edit(int i) { return {10 + 130 * i + 50, 10 + 55}; }

    HookDialog d;
    DPIControl* dpi = nullptr;
    ProbeControl* probe = nullptr;
    Hwnd h = kNoWindow;
};

TEST_F(DpiControlTest, NeighboursOfTheEndsBoundTheValues)
{
    // Outside the list the values are bounded: 50 before the first item and 26000 after the last.
    EXPECT_EQ(dpi->GetDPIValue(-1), 50);
    EXPECT_EQ(dpi->GetDPIValue(3), 26000);
    EXPECT_EQ(dpi->GetDPIValue(1), 1600);
    dpi->SetDPIValue(7, 100);  // outside: ignored
    // Out-of-range colour indices are ignored on set and read as 0.
    dpi->SetDPIColorValue(-1, ColorRef{1});
    EXPECT_EQ(dpi->GetDPIColorValue(5), ColorRef{0});
    dpi->SetDPIColorValue(2, ColorRef{0x00FF00});
    EXPECT_EQ(dpi->GetDPIColorValue(2), ColorRef{0x00FF00});
    dpi->ClearList();
    EXPECT_EQ(dpi->GetItemCount(), 0);
    EXPECT_EQ(dpi->GetSelectItem(), 0);
    // After ClearList, index 0 lies past the end, so it reads as the upper bound 26000.
    EXPECT_EQ(dpi->GetDPIValue(0), 26000);
}

TEST_F(DpiControlTest, AClickSelectsALevelAndTheBandMakesItTheColourItem)
{
    // A click on the value selects without changing the colour item (-1); a click on the band does
    // both, notifying 2 and then 9.
    Click(Value(1));
    EXPECT_EQ(dpi->GetSelectItem(), 1);
    EXPECT_EQ(dpi->GetColorItem(), -1);
    Click(Band(2));
    EXPECT_EQ(dpi->GetSelectItem(), 2);
    EXPECT_EQ(dpi->GetColorItem(), 2);
    EXPECT_EQ(d.notes, (std::vector<RecordingParent::Note>{{103, 2, 0, 0}, {103, 9, 0, 0}}));
    // The gap between two items belongs to none.
    d.notes.clear();
    Click({10 + 120, 60});
    EXPECT_TRUE(d.notes.empty());
    EXPECT_EQ(dpi->GetSelectItem(), 2);
    // The selected item is outlined in the selection colour.
    EXPECT_EQ(At(h, {10 + 260 + 1, 10 + 60}), Manager::GetSelectColor());
}

TEST_F(DpiControlTest, TypingAValueAndLeavingTheEditSetsItAndNotifies29)
{
    // Opening the edit notifies 30 and then 2, and the edit shows the item's value.
    Click(Edit(0));
    ASSERT_TRUE(dpi->IsEditVisible());
    EXPECT_EQ(ws.GetClassName(dpi->GetEditHwnd()), "ValueEditWnd2");
    EXPECT_EQ(ws.GetText(dpi->GetEditHwnd()), "800");
    EXPECT_EQ(d.notes, (std::vector<RecordingParent::Note>{{103, 30, 0, 0}, {103, 2, 0, 0}}));
    EXPECT_EQ(ws.GetWindowRect(dpi->GetEditHwnd()), Rect::FromXywh(34, 56, 65, 20));  // in the dialog's client area

    // Three backspaces clear 800 before 1600 is typed.
    display.InjectKey(VK_BACK);
    display.InjectKey(VK_BACK);
    display.InjectKey(VK_BACK);
    display.InjectText("1600");
    Pump();
    EXPECT_EQ(dpi->GetEditText(), "1600");
    d.notes.clear();
    Click({50, 165});  // another control takes the focus: the edit closes
    EXPECT_FALSE(dpi->IsEditVisible());
    // The edit's 29 is recorded before the probe's click (99, 2), and the typed value is stored in
    // item 0.
    EXPECT_EQ(d.notes, (std::vector<RecordingParent::Note>{{103, 29, 0, 0}, {99, 2, 0, 0}}));
    EXPECT_EQ(dpi->GetDPIValue(0), 1600);
    EXPECT_EQ(dpi->GetEditText(), "1600");

    // Opened and left unchanged: 29 all the same, the value stays.
    Click(Edit(1));
    d.notes.clear();
    Click({50, 165});
    EXPECT_EQ(d.notes.front(), (RecordingParent::Note{103, 29, 0, 0}));
    EXPECT_EQ(dpi->GetDPIValue(1), 1600);
}

TEST_F(DpiControlTest, EnterKeepsTheTypedValueAndGivesTheKeyboardBack)
{
    Click(Edit(1));
    // Ctrl+A selects the whole text, so the typed 4321 replaces 1600.
    display.InjectKey('A', kModCtrl);
    display.InjectText("4321");
    Pump();
    d.notes.clear();
    display.InjectKey(VK_RETURN);
    Pump();
    EXPECT_FALSE(dpi->IsEditVisible());
    EXPECT_EQ(d.notes, (std::vector<RecordingParent::Note>{{103, 29, 0, 0}}));
    EXPECT_EQ(dpi->GetDPIValue(1), 4321);
    // After Enter the keyboard focus is back on the dialog window h.
    EXPECT_EQ(ws.GetFocus(), h);
}

TEST_F(DpiControlTest, TheHandlerOf29SeesTheTypedTextAndMayCorrectIt)
{
    // As the DPI page does: the typed number rounded down to steps of 50.
    std::string seen;
    // The hook corrects the value inside 29 before the control stores it: 24005 / 50 * 50 = 24000,
    // which both the item and the edit text must show.
    d.onNote = [&](uint32_t, uint32_t code) {
        if (code != 29) return;
        seen = dpi->GetEditText();
        const int v = std::atoi(seen.c_str()) / 50 * 50;
        dpi->SetTitle(std::to_string(v));  // the page shows the corrected value in the edit
        dpi->SetDPIValue(dpi->GetSelectItem(), v);
    };
    Click(Edit(2));
    // End puts the caret after 2400, so the typed 5 makes 24005.
    display.InjectKey(VK_END);
    display.InjectText("5");
    Pump();
    dpi->SetSelectItem(0);  // selecting closes the edit
    EXPECT_FALSE(dpi->IsEditVisible());
    EXPECT_EQ(seen, "24005");
    EXPECT_EQ(dpi->GetDPIValue(2), 24000);
    EXPECT_EQ(dpi->GetEditText(), "24000");
    EXPECT_EQ(dpi->GetSelectItem(), 0);
}

TEST_F(DpiControlTest, SelectingFromAnotherThreadClosesTheEditOnTheUiThread)
{
    Click(Edit(1));
    display.InjectKey(VK_BACK);
    display.InjectText("5");  // 1605
    Pump();
    ASSERT_TRUE(dpi->IsEditVisible());
    d.notes.clear();
    // The selection is made on another thread; the edit must close only once the UI thread pumps.
    std::thread worker([&] { dpi->SetSelectItem(2); });
    worker.join();
    EXPECT_TRUE(dpi->IsEditVisible());  // nothing of the window changed on the worker
    Pump();
    EXPECT_FALSE(dpi->IsEditVisible());
    EXPECT_EQ(d.notes, (std::vector<RecordingParent::Note>{{103, 29, 0, 0}}));
    // The typed value goes to the item the edit was opened for.
    EXPECT_EQ(dpi->GetDPIValue(1), 1605);
    EXPECT_EQ(dpi->GetDPIValue(2), 2400);
    EXPECT_EQ(dpi->GetSelectItem(), 2);
}

TEST_F(DpiControlTest, ADisabledControlOpensNoEdit)
{
    dpi->SetEnabled(false);
    // ShowEdit on a disabled control leaves the edit hidden.
    dpi->ShowEdit();
    EXPECT_FALSE(dpi->IsEditVisible());
}

// ---------------------------------------------------------------- DPI bar

class DpiSliderTest : public DeviceControlsTest {
protected:
    void SetUp() override
    {
        // A 16 x 13 thumb image; the thumb rect checks below use these sizes.
        WriteSkin("thumb.png", Solid(16, 13, kYellow));
        d.build = [&](TestDialog& self, const Rect&) {
            slider = Make<DPISlider>(self, "DPISlider", 104, Rect::FromXywh(0, 0, 910, 70));
        };
        h = Open(d, {910, 200});
        ASSERT_TRUE(slider->SetImage("thumb.png", 1));
        // The dialog's multimedia timer drives the slider's tracking during drags.
        d.SetMTimer(10);
        Pump();
    }
    TestDialog d;
    DPISlider* slider = nullptr;
    Hwnd h = kNoWindow;
};

TEST_F(DpiSliderTest, SetProgressKeepsTheValueInsideTheRange)
{
    EXPECT_EQ(slider->SetProgress(0), 0);  // below the minimum: nothing
    EXPECT_EQ(slider->GetPosition(), 0);
    // SetProgress returns the position, one less than the progress: 32 gives 31.
    EXPECT_EQ(slider->SetProgress(32), 31);  // 1600 DPI
    EXPECT_EQ(slider->GetProgress(), 32);
    // The track runs from x = 80 over 756 pixels in 239 steps, with the 16-wide thumb centred: 80
    // + 756 * 31 / 239 - 8 = 170.
    EXPECT_EQ(slider->GetThumbRect(), Rect::FromXywh(80 + 756 * 31 / 239 - 8, 50, 16, 13));
    slider->SetProgress(300);  // past the end: the thumb at the right end
    EXPECT_EQ(slider->GetPosition(), 239);
    // The right end is 80 + 756 = 836, so the thumb's left edge is 828.
    EXPECT_EQ(slider->GetThumbRect().left, 836 - 8);

    // A wider range (the 26000-DPI mouse) reaches its own end.
    slider->SetMaxValue(520);
    slider->SetProgress(520);
    EXPECT_EQ(slider->GetProgress(), 520);
    EXPECT_EQ(slider->GetThumbRect().left, 836 - 8);
    slider->SetProgress(260);
    // With 519 steps, progress 260 is position 259: 80 + 756 * 259 / 519 - 8 = 449.
    EXPECT_EQ(slider->GetThumbRect().left, 80 + 756 * 259 / 519 - 8);
}

TEST_F(DpiSliderTest, DraggingTheThumbNotifiesEachValueAndTheRelease)
{
    slider->SetProgress(1);
    Pump();
    // Progress 1 puts the thumb at the start of the track, x = 80, so the pointer is over it.
    display.InjectMouseMove(Screen({80, 55}));
    Pump();
    EXPECT_EQ(slider->GetState(), DPISlider::kOverThumb);
    display.InjectMouseDown(Screen({80, 55}));
    display.InjectMouseMove(Screen({80 + 378, 55}));  // half way
    display.InjectMouseUp(Screen({80 + 378, 55}));
    Pump();
    ASSERT_FALSE(d.notes.empty());
    // The drag notifies 8 with the new value in wParam, and the release adds 2 last; 378 of 756
    // pixels is half the track, and the test expects progress 120.
    EXPECT_EQ(d.notes.back(), (RecordingParent::Note{104, 2, 0, 0}));
    EXPECT_EQ(d.notes[d.notes.size() - 2], (RecordingParent::Note{104, 8, 120, 0}));
    EXPECT_EQ(slider->GetProgress(), 120);
    EXPECT_EQ(slider->GetState(), DPISlider::kOverThumb);

    // A press beside the thumb jumps there and drags from there on.
    d.notes.clear();
    display.InjectMouseMove(Screen({80 + 189, 55}));
    display.InjectMouseDown(Screen({80 + 189, 55}));
    Pump();
    EXPECT_EQ(slider->GetState(), DPISlider::kDragging);
    // A press at 189 px, a quarter of the track, jumps at once: one 8 note with 60, and the state
    // turns to dragging.
    EXPECT_EQ(d.notes, (std::vector<RecordingParent::Note>{{104, 8, 60, 0}}));
    display.InjectMouseUp(Screen({80 + 189, 55}));
    Pump();
    // The wheel is taken and ignored.
    display.InjectWheel(Screen({400, 55}), -1);
    Pump();
    EXPECT_EQ(slider->GetProgress(), 60);
}

TEST_F(DpiSliderTest, WhileDraggingTheTimerKeepsTheThumbOnTheCursorOutsideTheDialog)
{
    // The press goes to the control directly, so that nothing captures the
    // mouse, and the cursor moves over another window: the dialog hears
    // nothing of it.
    TestWindow other;
    CreateWindow(other, Rect::FromXywh(0, 400, 1200, 300));
    slider->SetProgress(1);
    slider->OnLButtonDown(MK_LBUTTON, {80, 55});
    ASSERT_EQ(slider->GetState(), DPISlider::kDragging);
    display.InjectMouseMove(Screen({80 + 378, 500}));  // over the other window
    Pump();
    // The move over the other window reaches no handler of the slider, so progress stays 1 until
    // the timer runs.
    EXPECT_EQ(slider->GetProgress(), 1);
    // After kAutoMoveMs the tracking step puts the thumb under the cursor's x and notifies 8 with
    // 120.
    clock.Advance(DPISlider::kAutoMoveMs);
    Pump();
    EXPECT_EQ(slider->GetProgress(), 120);
    EXPECT_EQ(d.notes.back(), (RecordingParent::Note{104, 8, 120, 0}));

    slider->OnLButtonUp(0, {80 + 378, 500});
    display.InjectMouseMove(Screen({80, 500}));
    clock.Advance(200);
    Pump();
    EXPECT_EQ(slider->GetProgress(), 120);  // no longer dragging
}

TEST_F(DpiSliderTest, TrackingStepsAreAtLeast60MsApart)
{
    d.GetPaintManager().KillMTimer();  // the test calls the tick itself
    TestWindow other;
    CreateWindow(other, Rect::FromXywh(0, 400, 1200, 300));
    slider->SetProgress(1);
    slider->OnLButtonDown(MK_LBUTTON, {80, 55});
    display.InjectMouseMove(Screen({80 + 189, 500}));
    // The step needs kAutoMoveMs since the last one: the first call and the call one ms short
    // return 0, the exact time returns 1, and an immediate repeat returns 0 again.
    EXPECT_EQ(slider->OnTimer(), 0);
    clock.Advance(DPISlider::kAutoMoveMs - 1);
    EXPECT_EQ(slider->OnTimer(), 0);
    clock.Advance(1);
    EXPECT_EQ(slider->OnTimer(), 1);
    EXPECT_EQ(slider->OnTimer(), 0);
    Pump();
    // The step at the quarter point gives 60, as the press at 189 px did.
    EXPECT_EQ(slider->GetProgress(), 60);
}

// ---------------------------------------------------------------- report rates

TEST_F(DeviceControlsTest, APressAndAReleaseOnAReportRateNotifyOneAndTwoWithTheIndex)
{
    TestDialog d;
    ReporteCtrl* rate = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        rate = Make<ReporteCtrl>(self, "ReporteCtrl", 112, Rect{20, 20, 560, 60});
    };
    Open(d, {600, 100});
    const char* texts[] = {"125Hz", "250Hz", "500Hz", "1000Hz"};
    const uint32_t colours[] = {0x0108F1, 0xED6B00, 0x4DF600, 0x20A3FF};
    // Keys 0 to 3 with one colour each; selecting by key value 2 selects index 2.
    for (int i = 0; i < 4; ++i) rate->AddItem(texts[i], i, ColorRef{colours[i]});
    rate->SetSelectItemValue(2);
    EXPECT_EQ(rate->GetSelectItem(), 2);
    rate->SetSelectItemValue(9);  // no such key: unchanged
    EXPECT_EQ(rate->GetSelectItem(), 2);
    EXPECT_EQ(rate->GetItemKeyValue(3), 3);
    // Out-of-range indices give key 0 and an empty name.
    EXPECT_EQ(rate->GetItemKeyValue(4), 0);
    EXPECT_EQ(rate->GetItemKeyName(0), "125Hz");
    EXPECT_EQ(rate->GetItemKeyName(-1), "");
    Pump();

    // Items start at 20 + 10 and are 130 apart; x = 470 falls inside the fourth.
    Click({20 + 10 + 130 * 3 + 50, 40});  // the fourth item
    // The press notifies 1 and the release 2, each with index 3 in wParam.
    EXPECT_EQ(d.notes, (std::vector<RecordingParent::Note>{{112, 1, 3, 0}, {112, 2, 3, 0}}));
    EXPECT_EQ(rate->GetSelectItem(), 3);
    EXPECT_EQ(rate->GetItemKeyValue(rate->GetSelectItem()), 3);

    // Between two items nothing is hovered and nothing notified.
    d.notes.clear();
    // x = 275 lies 115 into the second item's 130-wide slot, past the item itself.
    Click({20 + 10 + 130 + 115, 40});
    EXPECT_TRUE(d.notes.empty());

    rate->DeleteAllItems();
    // Removing all items resets both the selection and the hover to -1.
    EXPECT_EQ(rate->GetSelectItem(), -1);
    EXPECT_EQ(rate->GetHoverItem(), -1);
}

TEST_F(DeviceControlsTest, TheDeviceStateShowsItsTitleCentred)
{
    TestDialog d;
    CDeviceState* state = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        state = Make<CDeviceState>(self, "CDeviceState", 45, Rect{0, 0, 200, 40}, "");
    };
    const Hwnd h = Open(d, {200, 40});
    // A copy of the first frame, because the presented surface is read again after the change.
    const Surface before = display.Presented(h).Copy();
    state->SetFont("Noto Sans", 20, kFontBold);
    // A row of narrow letters gives one compact block of changed pixels, whose centre should sit
    // near x = 100, the middle of the 200-wide control.
    state->SetTitle("IIIIIIII");
    Pump();
    const Surface& after = display.Presented(h);
    int changedLeft = 200, changedRight = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (after.Pixel(x, y) != before.Pixel(x, y)) {
                changedLeft = std::min(changedLeft, x);
                changedRight = std::max(changedRight, x);
            }
    ASSERT_GE(changedRight, 0);
    // The centre of the changed columns must lie within 4 pixels of 100.
    EXPECT_NEAR((changedLeft + changedRight) / 2.0, 100.0, 4.0);
}

}  // namespace
}  // namespace kestry::ui::testing
