/*
 * Implements the profile pop-up: a list of the stored profiles with in-place rename, plus import
 * and export buttons. There are three ways out: a click on a row, a button, or losing activation.
 * Each posts its result to the parent window as MSG_PROFILE_RESULT and then closes through Finish.
 * Finish sets finished_, which stops any further handling. A rename is saved to the store at once
 * and remembered, so that leaving by a button or by losing activation also posts a switch to that
 * profile.
 */
#include "app/dialogs/profile_dlg.h"

#include <vector>

#include "platform/gfx/text_renderer.h"
#include "resources/language.h"
#include "store/config_store.h"
#include "ui/controls/dlist_box.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mpicture.h"
#include "ui/window/manager.h"

namespace kestry::app {

using namespace platform;

namespace {

constexpr Color kWhite{0xFFFFFFFF};

}  // namespace

// renamedProfile_ starts as the current profile. It is the row selected when the list opens, and
// the profile used when there is no list.
ProfileDlg::ProfileDlg(store::ConfigStore& store, int currentProfile) : store_(store), renamedProfile_(currentProfile)
{
}

Rect ProfileDlg::RectAbove(const Rect& button)
{
    // Example: a button whose top is 700 gives a pop-up from y 490 to 695, which is 5 px above the
    // button. The left and right edges match the button's.
    return Rect{button.left, button.top - kAboveButton, button.right, button.top - kGap};
}

int ProfileDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    EnableWndDrag(false);
    return 1;
}

void ProfileDlg::InitUI(const ui::Rect& client)
{
    SetLayeredWindow(true);
    // The look of the library's drop-down lists.
    LoadBKImage("img_combobox_bkg.png");
    SetBackMode(ui::BACK_MODE_NINE_GRID, 6);
    const int r = client.right, b = client.bottom;
    // The picture area and the list share this rectangle, and the picture is created first.
    const Rect listRect{10, 10, r - 10, b - 45};
    if (auto* area = dynamic_cast<ui::MPicture*>(CreateArea("MPicture", kIdProfileArea, listRect))) {
        area->SetImage("img_area_content.png", 1);
        area->SetShowMode(3, 10);
    }
    list_ = dynamic_cast<ui::DListBox*>(CreateControl("DListBox", kIdProfileList, listRect));
    if (list_) {
        list_->SetFont(list_->GetFontName(), 18, kFontRegular);
        list_->SetTextColor(kWhite);
        list_->SetAlignment(1);
        list_->EnableShowEdit(true);
        std::vector<store::ProfileRecord> profiles;
        store_.ListProfiles(profiles);
        // Each row shows the profile's name and carries the profile id as its item data.
        for (const store::ProfileRecord& p : profiles) list_->AddString(p.name, p.profileId, -1);
        list_->SetCurData(renamedProfile_);
    }
    const std::pair<uint32_t, Rect> buttons[] = {{kIdProfileImport, Rect{10, b - 35, r / 2 - 5, b - 7}},
                                                 {kIdProfileExport, Rect{r / 2 + 5, b - 35, r - 10, b - 7}}};
    for (const auto& [id, rect] : buttons) {
        // Import is labelled with language text 26 and export with text 27.
        const int text = id == kIdProfileImport ? 26 : 27;
        auto* button = dynamic_cast<ui::MButton*>(CreateControl("MButton", id, rect, resources::LanguageString(text)));
        if (!button) continue;
        button->SetImage("img_button.png", 4);
        button->SetFont(button->GetFontName(), 14, kFontRegular);
        button->SetTextColor(kWhite);
    }
}

ui::LResult ProfileDlg::OnMessage(uint32_t id, uint32_t code, ui::WParam, ui::LParam lParam)
{
    // After Finish, any notifications that arrive before WM_CLOSE is handled are ignored.
    if (finished_) return 0;
    if (id == kIdProfileList && code == ui::kNotifyClick && list_) {
        // A name still being typed is taken first.
        list_->HideEdit();
        // The clicked row's profile id is posted as a switch, even when it is the current profile.
        Post(kProfileSwitch, static_cast<int>(list_->GetCurData()));
        Finish();
        return 1;
    }
    if (id == kIdProfileList && code == ui::kNotifyEditClose) {
        // lParam carries the row whose edit has closed.
        OnRenamed(static_cast<int>(lParam));
        return 1;
    }
    if (code != ui::kNotifyClick) return 0;
    if (id == kIdProfileImport) {
        OnButton(kProfileImport);
        return 1;
    }
    if (id == kIdProfileExport) {
        OnButton(kProfileExport);
        return 1;
    }
    return 0;
}

void ProfileDlg::OnRenamed(int row)
{
    if (!list_) return;
    const std::string name = list_->GetItemText(row);
    const int profile = static_cast<int>(list_->GetItemData(row));
    // An empty name is not taken: the list shows the stored one again.
    if (name.empty()) {
        std::string stored;
        if (store_.GetProfileName(profile, stored)) list_->ModifyItemString(row, stored);
        return;
    }
    // A failed rename leaves renamedProfile_ and nameChanged_ as they were, so nothing extra is
    // posted for it.
    if (!store_.RenameProfile(profile, name)) return;
    renamedProfile_ = profile;
    nameChanged_ = true;
}

void ProfileDlg::OnButton(ProfileResult result)
{
    if (list_) list_->HideEdit();
    // Without a list, the remembered profile is used.
    const int profile = list_ ? static_cast<int>(list_->GetCurData()) : renamedProfile_;
    // After a rename, the switch is posted first, so the parent handles it before the import or
    // export of the same profile.
    if (nameChanged_) Post(kProfileSwitch, profile);
    Post(result, profile);
    Finish();
}

ui::LResult ProfileDlg::OnNcActivate(bool active)
{
    // Only losing activation closes the pop-up. Gaining activation, or a pop-up that has already
    // finished, does nothing.
    if (active || finished_) return 0;
    // A rename still being typed counts: leaving the edit takes it.
    if (list_) list_->HideEdit();
    // HideEdit can raise the list's notifications, so finished_ is checked again afterwards.
    if (finished_) return 0;
    if (nameChanged_) Post(kProfileSwitch, renamedProfile_);
    Finish();
    return 0;
}

void ProfileDlg::Post(ProfileResult result, int profile)
{
    // Nothing is posted without a window system or a parent window.
    if (IWindowSystem* ws = ui::Manager::GetWindowSystem(); ws && m_hParent != kNoWindow)
        ws->PostMessage(m_hParent, MSG_PROFILE_RESULT, static_cast<WParam>(result), static_cast<LParam>(profile));
}

void ProfileDlg::Finish()
{
    finished_ = true;
    // The close is posted rather than done here, so the handler that called Finish returns first.
    PostMessageW(WM_CLOSE, 0, 0);
}

}  // namespace kestry::app
