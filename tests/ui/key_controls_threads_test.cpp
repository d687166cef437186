// The pages refresh the key and macro controls from the device worker:
// setters called from another thread while the UI thread paints, many times
// over. Run under ThreadSanitizer to see data races; without it the test
// still catches crashes, deadlocks and torn item vectors.

#include <atomic>
#include <thread>

#include "tests/ui/control_fixture.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/key_func_type.h"
#include "ui/controls/key_func_value.h"
#include "ui/controls/macro_list.h"
#include "ui/controls/mouse_ctrl.h"
#include "ui/controls/record_list.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;

// The final checks use last = kIterations - 1 = 1499, so last % 2 = 1, last % 3 = 2, last % 9 = 5,
// last % 10 = 9 and last % 12 = 11 give the values each control must end on.
constexpr int kIterations = 1500;

TEST_F(UiTest, KeyAndMacroControlsTakeSettersFromAnotherThreadWhileTheUiThreadPaints)
{
    TestDialog d;
    MouseCtrl* mouse = nullptr;
    KeyFuncType* kinds = nullptr;
    KeyFuncValue* values = nullptr;
    MacroList* macros = nullptr;
    CRecordList* events = nullptr;
    // Each control is made as a Panel-kind factory control of the named class, then handed to the
    // dialog; callers cast the returned pointer to the concrete class they asked for.
    auto make = [](TestDialog& self, const char* cls, uint32_t id, const Rect& r) {
        return self.AddControl(MakeControl(FactoryKind::Panel, cls, &self, id, r, "", true, true));
    };
    // The pointers above are filled only when Create runs this build step, so they stay null until
    // the window exists.
    d.build = [&](TestDialog& self, const Rect&) {
        mouse = static_cast<MouseCtrl*>(make(self, "MouseCtrl", 82, Rect{0, 0, 520, 300}));
        kinds = static_cast<KeyFuncType*>(make(self, "KeyFuncType", 69, Rect{530, 0, 730, 200}));
        values = static_cast<KeyFuncValue*>(make(self, "KeyFuncValue", 74, Rect{530, 210, 730, 300}));
        macros = static_cast<MacroList*>(make(self, "MacroList", 119, Rect{0, 310, 300, 490}));
        events = static_cast<CRecordList*>(make(self, "CRecordList", 131, Rect{310, 310, 730, 490}));
    };
    const Hwnd h = d.Create(kNoWindow, "threads", WS_POPUP | WS_VISIBLE, 0, Rect::FromXywh(0, 0, 740, 500));
    // Stops the test before the null control pointers below would be dereferenced.
    ASSERT_NE(h, kNoWindow);
    mouse->AddItem("Left", 0, 0, {80, 120}, {200, 120});
    mouse->AddItem("Right", 1, 1, {330, 120}, {450, 120});
    for (int i = 0; i < 3; ++i) macros->AddString("Macro " + std::to_string(i), static_cast<long>(i), -1);
    macros->EnableShowEdit(true);
    macros->SetCurSel(1);
    // An edit is opened on row 1 before the worker starts, so the worker's first DeleteAllItems
    // clears the list under an open edit.
    macros->ShowEdit();
    ASSERT_TRUE(macros->IsEditVisible());
    // Settles the first paint so the race starts from a painted dialog.
    Pump();

    // Atomic because the worker writes it while the UI loop below reads it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Every round rebuilds each list from empty with a length that depends on i, so a paint
        // can meet a vector that is mid-rebuild and at many different sizes.
        for (int i = 0; i < kIterations; ++i) {
            mouse->SetSelectItem(i % 2);
            mouse->SetItemKeyDesc(1, "Assignment " + std::to_string(i));
            kinds->ClearList();
            for (int k = 0; k < 10; ++k) kinds->AddItem("kind " + std::to_string(k), k);
            kinds->SetCurData(i % 10);
            values->ClearList();
            for (int k = 0; k < 1 + i % 12; ++k) values->AddItem("value " + std::to_string(k), k + 1);
            values->SetSelectItem(0);
            macros->DeleteAllItems();
            for (int k = 0; k < 3 + i % 9; ++k)
                macros->AddString("Macro " + std::to_string(k), static_cast<long>(k), -1);
            macros->SetCurSel(i % 3);
            events->DeleteAllItems();
            for (int k = 0; k < 1 + i % 10; ++k) events->AddString("down A", 2 + k % 2, 65, 10);
            events->UpdateTimeStamp(3, 65, i + 1);
            events->UpdateDelayTime(i);
            events->SetCurSel(0);
        }
        done = true;
    });
    int paints = 0;
    // Invalidating and pumping in a loop keeps paints running for as long as the worker is calling
    // setters.
    while (!done) {
        d.InvalidateRect(nullptr);
        Pump();
        ++paints;
    }
    worker.join();
    // A last pump after join lets the UI thread catch up on anything the final round left for it.
    Pump();

    EXPECT_GT(paints, 0);
    const int last = kIterations - 1;
    EXPECT_EQ(mouse->GetSelectItem(), last % 2);
    EXPECT_EQ(mouse->GetItemText(1), "Assignment " + std::to_string(last));
    EXPECT_EQ(kinds->GetCurData(), last % 10);
    EXPECT_EQ(values->GetItemCount(), 1 + last % 12);
    EXPECT_EQ(macros->GetItemCount(), 3 + last % 9);
    EXPECT_EQ(macros->GetCurSel(), last % 3);
    EXPECT_EQ(events->GetItemCount(), 1 + last % 10);
    EXPECT_EQ(events->GetCurSel(), 0);
    // The bars followed the last counts on the UI thread.
    EXPECT_EQ(macros->GetScrollRange(), (3 + last % 9) * 36);
    EXPECT_EQ(macros->IsScrollBarVisible(), (3 + last % 9) * 36 > 180);
    EXPECT_EQ(values->GetScrollRange(), (1 + last % 12) * 30);
    // The worker cleared the list under the open edit: it closed on the UI
    // thread without renaming any row.
    EXPECT_FALSE(macros->IsEditVisible());
    for (const auto& n : d.notes) EXPECT_NE(n.code, 29u);
}

}  // namespace
}  // namespace kestry::ui::testing
