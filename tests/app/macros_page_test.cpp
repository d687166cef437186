// The macros tab driven like a user on the headless display: the recorder
// over a fake global capture, the event list, the insert area, the macro list
// with its menu and files, and the macro area reaching the simulated mouse.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/main_window/device_main_dlg.h"
#include "app/main_window/main_window_messages.h"
#include "app/pages/key_page_tables.h"
#include "app/pages/macros_page.h"
#include "device/device_window.h"
#include "device/key_tasks.h"
#include "platform/capture/raw_input.h"
#include "platform/window/keys.h"
#include "resources/language.h"
#include "store/config_store.h"
#include "tests/app/key_page_fixture.h"
#include "ui/controls/check_button.h"
#include "ui/controls/key_func_list.h"
#include "ui/controls/macro_list.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/medit.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/mtext.h"
#include "ui/controls/record_list.h"

namespace kestry::apptest {
namespace {

using namespace platform;
using namespace app;

const char kFull[] = "宏录制最多录制200个事件";

struct Row {
    std::string text;
    int type, key, delay;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "{\"" << r.text << "\", " << r.type << ", " << r.key << ", " << r.delay << "}";
}

class MacrosPageTest : public KeyPageTest {
protected:
    void OpenMacros() { OpenOnTab("cable", kTabMacros); }
    MacrosPage& Page() { return *dynamic_cast<MacrosPage*>(window->GetPage(PageId::Macros)); }
    ui::MacroList& List() { return *Control<ui::MacroList>(kIdMacroList); }
    ui::CRecordList& Events() { return *Control<ui::CRecordList>(kIdEventList); }
    std::string Counter() { return Control<ui::MText>(kIdEventCounter)->GetTitle(); }
    std::string RecordTitle() { return Control<ui::MButton>(kIdRecord)->GetTitle(); }
    ui::MEdit& FixedDelay() { return *Control<ui::MEdit>(kIdFixedDelay); }

    std::vector<Row> Shown()
    {
        std::vector<Row> rows;
        for (const ui::RecordItem& r : Events().Records()) rows.push_back({r.text, r.type, r.key, r.delay});
        return rows;
    }
    std::vector<Row> Stored(int macroId)
    {
        std::vector<store::MacroEventRecord> events;
        window->Store().ListMacroEvents(macroId, events);
        std::vector<Row> rows;
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].recordIndex, static_cast<int>(i));
            rows.push_back({events[i].description, events[i].type, events[i].value, events[i].delayTime});
        }
        return rows;
    }
    store::MacroRecord Macro(int id)
    {
        store::MacroRecord m;
        EXPECT_TRUE(window->Store().GetMacro(id, m));
        return m;
    }
    std::vector<store::MacroRecord> Macros()
    {
        std::vector<store::MacroRecord> macros;
        window->Store().ListMacros(macros);
        return macros;
    }
    int Chosen() { return static_cast<int>(List().GetCurData()); }

    // A new macro, chosen; its id.
    int NewMacro()
    {
        Click(kIdNewMacro);
        return Chosen();
    }
    void ChooseMacro(int row)
    {
        const Rect r = List().GetItemRect(row);
        ClickAt({r.left + 40, r.top + r.Height() / 2});
    }
    void ChooseEvent(int row)
    {
        const Rect r = Events().GetItemRect(row);
        ASSERT_FALSE(r.IsEmpty()) << row;
        ClickAt({r.left + 150, r.top + r.Height() / 2});
    }
    // Screen point in the middle of a control.
    Point Middle(uint32_t id)
    {
        const Rect r = window->GetControl(id)->GetRect();
        return ToScreen({r.left + r.Width() / 2, r.top + r.Height() / 2});
    }
    // A key pressed and let go while the capture runs, each packet handled by the window.
    void Key(uint16_t vk)
    {
        capture.KeyDown(vk);
        Pump();
        capture.KeyUp(vk);
        Pump();
    }
    void ClickBackground() { ClickAt({1000, 740}); }
    void RefreshFromWorker()
    {
        window->RefreshPages(device::kPageMacros);
        window->RunPosted();
        Pump();
    }
    // The macro area the simulated mouse holds is the one the store gives.
    void ExpectMacroAreaOnMouse()
    {
        std::vector<uint8_t> onMouse;
        bus->WithDevice(0, [&](sim::SimDevice& d) { onMouse = d.mouse->macroArea; });
        const device::MacroArea area = device::BuildMacroAreaFromStore(window->Store());
        ASSERT_GE(onMouse.size(), area.length);
        EXPECT_EQ(std::vector<uint8_t>(onMouse.begin(), onMouse.begin() + static_cast<long>(area.length)),
                  std::vector<uint8_t>(area.bytes.begin(), area.bytes.begin() + static_cast<long>(area.length)));
    }
    bool Asked(const std::string& message)
    {
        for (const AskedBox& a : asked)
            if (a.message == message) return true;
        return false;
    }
    void TearDown() override { resources::SetCurrentLanguage(resources::kLanguageEnglish); }
};

TEST_F(MacrosPageTest, ThePageShowsTheChosenMacro)
{
    OpenMacros();
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(Counter(), "0/200");
    const int id = NewMacro();
    ASSERT_GT(id, 0);
    EXPECT_EQ(List().GetItemText(0), Text(351) + " 1");
    EXPECT_TRUE(window->Store().AddMacroEvents({{0, id, 2, 0, 'A', 120, "↓  A"},
                                                {0, id, 3, 1, 'A', 10, "↑  A"},
                                                {0, id, 4, 2, 1, 10, "↓  LB"},
                                                {0, id, 5, 3, 1, 10, "↑  LB"}}));
    RefreshFromWorker();
    EXPECT_EQ(Shown(), (std::vector<Row>{
                           {"↓  A", 2, 'A', 120}, {"↑  A", 3, 'A', 10}, {"↓  LB", 4, 1, 10}, {"↑  LB", 5, 1, 10}}));
    EXPECT_EQ(Counter(), "4/200");
    Screenshot("macros");
}

}  // namespace
}  // namespace kestry::apptest
