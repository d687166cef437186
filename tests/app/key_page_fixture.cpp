/*
 * Builds a test harness that drives the real main window through its keys tab. The constructor
 * points the shared environment at the fake global capture and the fake file chooser. OpenOnTab
 * then builds a main window whose button-assignment sends are counted, opens it on the headless
 * display, picks device 102 and the requested tab, and zeroes the count. The other helpers use
 * `window` and `sends`, so OpenOnTab must run before any of them. Points are turned into screen
 * coordinates and sent as real mouse and key events, and rows are found by their data.
 */
#include "tests/app/key_page_fixture.h"

#include "platform/window/keys.h"
#include "store/config_store.h"
#include "ui/controls/device_list.h"
#include "ui/controls/key_func_list.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/mouse_ctrl.h"
#include "ui/controls/mtab_ctrl.h"

namespace kestry::apptest {

using namespace platform;

namespace {

// The main window, counting the sends of the button assignments.
class CountingMainDlg : public app::DeviceMainDlg {
public:
    using app::DeviceMainDlg::DeviceMainDlg;
    // The base version is not called, so each call only increments `sends`.
    void SendButtonAssignments() override { ++sends; }
    int sends = 0;
};

}  // namespace

KeyPageTest::KeyPageTest()
{
    // The window is built from `env` in OpenOnTab, so the fakes must be set here before any window
    // exists.
    env.capture = &capture;
    env.fileDialog = &files;
}

KeyPageTest::~KeyPageTest()
{
    // `window` belongs to the base fixture, which is destroyed after this class's `capture` and
    // `files`; resetting it here makes the window go while those fakes still exist.
    window.reset();
}

void KeyPageTest::OpenOnTab(const std::string& setup, int tab)
{
    Setup(setup);
    auto counting = std::make_unique<CountingMainDlg>(env);
    // The counter lives inside the window, so this pointer is only valid while `window` holds this
    // object.
    sends = &counting->sends;
    window = std::move(counting);
    ASSERT_TRUE(window->CreateMain("Kestry Mouse"));
    window->ShowWindow(SW_SHOWNORMAL);
    Pump();
    clock.Advance(5);  // the start timer follows the first paint
    Pump();
    Settle();
    // Selecting the device does not notify the window on its own, so the click notification
    // follows as the list would send it.
    window->DeviceList()->SetSelectDevice(102);
    window->OnMessage(app::kIdDeviceList, ui::kNotifyClick, 0, 0);
    window->TabBar()->SetSelectItem(tab);
    Settle();
    // TakeWire is called and the count zeroed, so a test only sees what its own steps cause.
    TakeWire();
    *sends = 0;
}

int KeyPageTest::SettleSends()
{
    // For example, 2 sends before and 3 after the settle returns 1.
    const int before = *sends;
    Settle();
    return *sends - before;
}

app::KeysPage& KeyPageTest::Keys()
{
    return *dynamic_cast<app::KeysPage*>(window->GetPage(app::PageId::Keys));
}

ui::MouseCtrl& KeyPageTest::Mouse()
{
    return *Control<ui::MouseCtrl>(app::kIdMousePicture);
}

ui::KeyFuncList& KeyPageTest::Kinds()
{
    return *Control<ui::KeyFuncList>(app::kIdKinds);
}

ui::KeyFuncList& KeyPageTest::Values()
{
    return *Control<ui::KeyFuncList>(app::kIdKeyValues);
}

ui::MComboBox& KeyPageTest::Mode()
{
    return *Control<ui::MComboBox>(app::kIdKeyMode);
}

Point KeyPageTest::ToScreen(Point client)
{
    const Rect w = ws.GetWindowRect(window->GetSafeHwnd());
    // A window at (100, 50) and a client point (10, 20) give the screen point (110, 70).
    return {w.left + client.x, w.top + client.y};
}

void KeyPageTest::ClickAt(Point client)
{
    clock.Advance(600);  // never a double click
    // The move comes first, so the press lands where the pointer already is.
    display.InjectMouseMove(ToScreen(client));
    display.InjectMouseDown(ToScreen(client));
    display.InjectMouseUp(ToScreen(client));
    Pump();
}

void KeyPageTest::DoubleClickAt(Point client)
{
    clock.Advance(600);
    display.InjectMouseMove(ToScreen(client));
    display.InjectMouseDown(ToScreen(client));
    display.InjectMouseUp(ToScreen(client));
    // 50 ms is short enough for the second press to join the first, unlike the 600 ms gap that
    // comes before each click.
    clock.Advance(50);
    display.InjectMouseDown(ToScreen(client));
    display.InjectMouseUp(ToScreen(client));
    Pump();
}

void KeyPageTest::Click(ui::MControl* c)
{
    // An ASSERT here only leaves this helper; the calling test goes on with a failure recorded.
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsVisible());
    const Rect r = c->GetRect();
    // Clicks the centre: a rect from 10 to 110 across and 20 to 60 down is clicked at (60, 40).
    ClickAt({r.left + r.Width() / 2, r.top + r.Height() / 2});
}

void KeyPageTest::Type(const std::string& text, int erase)
{
    // END puts the caret after the last character, so each BACK erases from the end; with `erase`
    // 0 the text is appended.
    display.InjectKey(VK_END);
    for (int i = 0; i < erase; ++i) display.InjectKey(VK_BACK);
    display.InjectText(text);
    Pump();
}

void KeyPageTest::ClickButton(int key)
{
    ui::MouseCtrl& mouse = Mouse();
    for (int i = 0; i < mouse.GetItemCount(); ++i) {
        if (mouse.GetItemKeyValue(i) != key) continue;
        const Rect label = mouse.GetLabelRect(i);
        const Rect c = mouse.GetRect();
        // The label rect is relative to the control, so the control's origin is added: a label at
        // (30, 10, 70, 30) in a control at (200, 100) is clicked at (250, 120).
        ClickAt({c.left + label.left + label.Width() / 2, c.top + label.top + label.Height() / 2});
        return;
    }
    // Only reached when no item has that key; the test goes on with a failure recorded.
    ADD_FAILURE() << "no button with key " << key;
}

void KeyPageTest::ChooseRow(ui::KeyFuncList& list, int data)
{
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (list.GetItemData(i) != data) continue;
        Rect r = list.GetItemRect(i);
        // A row with no rect, or one below the list's visible bottom, cannot be clicked on screen.
        if (r.IsEmpty() || r.bottom > list.GetRect().bottom) {
            list.SetSelectItem(i);  // below the fold: chosen as the list would report it
            // The row index goes in the last argument, as the list's own notification carries it.
            window->OnMessage(list.GetControlID(), ui::kNotifyClick, 0, i);
            return;
        }
        // The click lands 40 px inside the row, at its middle height.
        ClickAt({r.left + 40, r.top + r.Height() / 2});
        return;
    }
    ADD_FAILURE() << "no row with data " << data;
}

void KeyPageTest::ChooseKind(int kind)
{
    ChooseRow(Kinds(), kind);
}

void KeyPageTest::ChooseMode(long data)
{
    ui::MComboBox& mode = Mode();
    const int row = mode.FindData(data);
    // FindData gives a negative row when no item has that data, and the ASSERT then leaves this
    // helper.
    ASSERT_GE(row, 0) << "no mode " << data;
    mode.SetCurSel(row);
    // Here the row goes in the WParam, unlike the list rows, which pass it last.
    window->OnMessage(app::kIdKeyMode, ui::kNotifyClick, static_cast<WParam>(row), 0);
}

store::KeyAssignmentRecord KeyPageTest::Stored(int key)
{
    store::KeyAssignmentRecord r;
    r.macroType = -1;
    // -1 is set again after a failed read, so a missing row always reads as -1 whatever the call
    // left in `r`.
    if (!window->Store().GetKeyAssignment(Profile(), 0, key, r)) r.macroType = -1;
    return r;
}

}  // namespace kestry::apptest
