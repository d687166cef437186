#pragma once

#include <string>

#include "ui/window/mdialog.h"

namespace kestry::store {
class ConfigStore;
}
namespace kestry::ui {
class DListBox;
class MButton;
}  // namespace kestry::ui

namespace kestry::app {

inline constexpr char kProfileDlgTitle[] = "ProfileDlg";

// What the profile pop-up asks of the main window (wParam of MSG_PROFILE_RESULT;
// lParam is a profile id).
enum ProfileResult : int {
    kProfileSwitch = 0,
    kProfileImport = 1,
    kProfileExport = 2,
};

// Control ids of the profile pop-up.
enum ProfileControlId : uint32_t {
    kIdProfileArea = 30,
    kIdProfileList = 31,
    kIdProfileImport = 32,
    kIdProfileExport = 33,
};

// The small pop-up above the profile button: the profiles by their shown
// names (a right click renames one in place), and the import and export
// buttons. It tells the window that opened it what was chosen by posting
// MSG_PROFILE_RESULT, then closes; losing the activation closes it as well.
class ProfileDlg : public ui::MDialog {
public:
    // The pop-up's height and its gap to the button it opens above.
    static constexpr int kAboveButton = 210;
    static constexpr int kGap = 5;

    ProfileDlg(store::ConfigStore& store, int currentProfile);

    // The pop-up's screen rectangle for a button at `button` (screen coordinates).
    static platform::Rect RectAbove(const platform::Rect& button);

    int OnInitDialog() override;
    void InitUI(const ui::Rect& client) override;
    ui::LResult OnMessage(uint32_t id, uint32_t code, ui::WParam wParam, ui::LParam lParam) override;
    ui::LResult OnNcActivate(bool active) override;

    ui::DListBox* List() const { return list_; }

private:
    void OnRenamed(int row);
    void OnButton(ProfileResult result);
    // Posts a result to the window that opened the pop-up.
    void Post(ProfileResult result, int profile);
    // Closes the pop-up; nothing is posted after this.
    void Finish();

    store::ConfigStore& store_;
    int renamedProfile_;
    bool nameChanged_ = false;
    bool finished_ = false;
    ui::DListBox* list_ = nullptr;
};

}  // namespace kestry::app
