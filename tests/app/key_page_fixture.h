#pragma once

#include <string>

#include "app/pages/keys_page.h"
#include "platform/capture/input_capture.h"
#include "platform/filedialog/file_dialog.h"
#include "store/records.h"
#include "tests/app/main_window_fixture.h"

namespace kestry::ui {
class KeyFuncList;
class MComboBox;
class MouseCtrl;
}  // namespace kestry::ui

namespace kestry::apptest {

// The main window with a fake global capture and file chooser, counting the
// worker's button-assignment sends (task 7), driven through its keys and
// texts tabs with real clicks.
class KeyPageTest : public MainWindowTest {
protected:
    KeyPageTest();
    // The window goes before the fakes it uses, which are this class's own.
    ~KeyPageTest() override;

    // Opens the window over the simulated devices, picks the mouse and shows the tab.
    void OpenOnTab(const std::string& setup, int tab);
    // Runs everything the worker has to do; the button sends it made meanwhile.
    int SettleSends();

    template <typename T>
    T* Control(uint32_t id)
    {
        return dynamic_cast<T*>(window->GetControl(id));
    }
    app::KeysPage& Keys();
    ui::MouseCtrl& Mouse();
    ui::KeyFuncList& Kinds();
    ui::KeyFuncList& Values();
    ui::MComboBox& Mode();

    platform::Point ToScreen(platform::Point client);
    void ClickAt(platform::Point client);
    void Click(ui::MControl* c);
    void Click(uint32_t id) { Click(window->GetControl(id)); }
    void DoubleClickAt(platform::Point client);
    // Types into whatever edit has the keys, after erasing `erase` characters.
    void Type(const std::string& text, int erase = 0);
    // The picture's label of the button with that key code.
    void ClickButton(int key);
    // The row of a list whose data is `data`.
    void ChooseRow(ui::KeyFuncList& list, int data);
    void ChooseKind(int kind);
    void ChooseValue(int data) { ChooseRow(Values(), data); }
    // The mode list's item with that data, as its pop-up reports a choice.
    void ChooseMode(long data);

    // The stored row of a button of the current profile (macro type -1 when none).
    store::KeyAssignmentRecord Stored(int key);
    int Profile() { return window->CurrentProfile(); }

    platform::FakeInputCapture capture;
    platform::FakeFileDialog files;
    int* sends = nullptr;
};

}  // namespace kestry::apptest
