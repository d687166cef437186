#include <gtest/gtest.h>

#include "app/dialogs/profile_dlg.h"
#include "app/main_window/main_window_messages.h"
#include "store/config_store.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/modal_step.h"
#include "ui/controls/dlist_box.h"
#include "ui/controls/mbutton.h"

namespace kestry::apptest {
namespace {

using namespace platform;

// The main window with the simulated mouse on its cable, its device pages
// shown, and the profile pop-up opened by a click on the profile button.
class ProfilePopupTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        Setup("cable");
        Open();
        ASSERT_TRUE(window->MouseOnline());
        window->OnMessage(app::kIdDeviceList, ui::kNotifyClick, 0, 0);  // the device pages
        CreateWindow(step, Rect{0, 0, 10, 10});
        TakeWire();
    }

    // Opens the pop-up and runs `inside` in its modal loop; returns when it closed.
    void WithPopup(const std::function<void(app::ProfileDlg&)>& inside)
    {
        step.Next([&] {
            app::ProfileDlg* popup = window->ProfilePopup();
            ASSERT_NE(popup, nullptr);
            Pump();
            inside(*popup);
        });
        window->OnMessage(app::kIdProfileButton, ui::kNotifyClick, 0, 0);
        ASSERT_TRUE(step.Ran());
        EXPECT_EQ(window->ProfilePopup(), nullptr);
        Pump();  // what the pop-up posted
    }

    // A point of the pop-up's list row (client coordinates of the pop-up, as screen).
    Point RowPoint(app::ProfileDlg& popup, int row)
    {
        const Rect r = popup.List()->GetItemRect(row);
        Point p{(r.left + r.right) / 2, r.top + 4};
        popup.ClientToScreen(p);
        return p;
    }
    // A click; `settle` runs it at once, else the pop-up's own loop takes it
    // (as it takes the user's last click, the one that closes the pop-up).
    void Click(Point p, MouseButton button = MouseButton::Left, bool settle = true)
    {
        display.InjectMouseMove(p);
        display.InjectClick(p, button);
        if (settle) Pump();
    }
    void LastClick(Point p) { Click(p, MouseButton::Left, false); }
    // Opens the in-place edit of `row` with a right click and types over its text.
    void Rename(app::ProfileDlg& popup, int row, const std::string& text)
    {
        Click(RowPoint(popup, row), MouseButton::Right);
        ASSERT_TRUE(popup.List()->GetInplaceEdit().IsOpen());
        popup.List()->GetInplaceEdit().SetText(text);
    }

    std::string ButtonText()
    {
        auto* b = dynamic_cast<ui::MControlFont*>(window->GetControl(app::kIdProfileButton));
        return b ? b->GetTitle() : "";
    }
    std::string StoredName(int profile)
    {
        std::string name;
        window->Store().GetProfileName(profile, name);
        return name;
    }

    ModalStep step;
};

TEST_F(ProfilePopupTest, OpensAboveTheProfileButtonWithTheProfilesAndTheCurrentOneSelected)
{
    ASSERT_EQ(window->CurrentProfile(), 1);
    WithPopup([&](app::ProfileDlg& popup) {
        Rect button = window->GetControl(app::kIdProfileButton)->GetRect();
        window->ClientToScreen(button);
        Rect r;
        popup.GetWindowRect(r);
        EXPECT_EQ(r, (Rect{button.left, button.top - 210, button.right, button.top - 5}));
        std::string title;
        popup.GetWindowTextW(title);
        EXPECT_EQ(title, "ProfileDlg");
        ui::DListBox* list = popup.List();
        ASSERT_EQ(list->GetItemCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(list->GetItemText(i), Text(61) + " " + std::to_string(i + 1));
            EXPECT_EQ(list->GetItemData(i), i + 1);
        }
        EXPECT_EQ(list->GetCurSel(), 0);
        EXPECT_EQ(dynamic_cast<ui::MControlFont*>(popup.GetControl(app::kIdProfileImport))->GetTitle(), Text(26));
        EXPECT_EQ(dynamic_cast<ui::MControlFont*>(popup.GetControl(app::kIdProfileExport))->GetTitle(), Text(27));
        display.InjectMouseMove(RowPoint(popup, 2));
        Pump();
        Screenshot("profile-popup");
        Rename(popup, 1, "Office");
        Screenshot("profile-popup-rename");
        popup.List()->GetInplaceEdit().SetText(Text(61) + " 2");  // back as it was: no rename
        LastClick(RowPoint(popup, 0));
    });
}

TEST_F(ProfilePopupTest, ChoosingAProfileMakesItCurrentAndSendsItsSettings)
{
    window->Store().SetConfigValue(3, "report_rate", "1");
    WithPopup([&](app::ProfileDlg& popup) { LastClick(RowPoint(popup, 2)); });
    EXPECT_EQ(window->CurrentProfile(), 3);
    EXPECT_EQ(window->Store().GetActiveProfile(), 3);
    EXPECT_EQ(ButtonText(), Text(61) + " 3");
    EXPECT_EQ(window->Worker()->PendingTasks(), 1u);  // write everything
    Settle();
    bool sent = false;
    for (const std::string& report : TakeWire()) sent = sent || report.rfind("06 13 02 00 00 02 01", 0) == 0;
    EXPECT_TRUE(sent) << "profile 3's report rate on the wire";
}

TEST_F(ProfilePopupTest, RenamingThenClickingElsewhereSwitchesToTheRenamedProfile)
{
    WithPopup([&](app::ProfileDlg& popup) {
        Rename(popup, 1, "Office");
        display.InjectFocusLoss(popup.GetSafeHwnd());  // a click on another window
    });
    EXPECT_EQ(StoredName(2), "Office");
    EXPECT_EQ(window->CurrentProfile(), 2);
    EXPECT_EQ(window->Store().GetActiveProfile(), 2);
    EXPECT_EQ(ButtonText(), "Office");
    EXPECT_EQ(window->Worker()->PendingTasks(), 1u);
}

TEST_F(ProfilePopupTest, EmptyRenameIsIgnoredAndLeavingChangesNothing)
{
    WithPopup([&](app::ProfileDlg& popup) {
        Rename(popup, 2, "");
        display.InjectFocusLoss(popup.GetSafeHwnd());
    });
    EXPECT_EQ(StoredName(3), Text(61) + " 3");
    EXPECT_EQ(window->CurrentProfile(), 1);
    EXPECT_EQ(window->Worker()->PendingTasks(), 0u);
}

// A rename still being typed is kept when a profile is chosen, the renamed
// one (a click beside its edit) or another; the choice is what becomes
// current, and the closing posts nothing more.
TEST_F(ProfilePopupTest, RenameWhileChoosingAProfileKeepsBoth)
{
    for (int chosen : {1, 3}) {
        WithPopup([&](app::ProfileDlg& popup) {
            Rename(popup, 1, "Office " + std::to_string(chosen));
            LastClick(RowPoint(popup, chosen));
        });
        EXPECT_EQ(StoredName(2), "Office " + std::to_string(chosen));
        EXPECT_EQ(window->CurrentProfile(), chosen + 1);
        EXPECT_EQ(window->Worker()->PendingTasks(), 1u);
        Settle();
    }
}

TEST_F(ProfilePopupTest, ImportAndExportButtonsAskTheWindowForTheProfileFile)
{
    struct Case {
        uint32_t button;
        bool renameFirst;
    };
    for (const Case c :
         {Case{app::kIdProfileImport, false}, Case{app::kIdProfileExport, false}, Case{app::kIdProfileExport, true}}) {
        const int importsBefore = window->ProfileImportsAsked();
        WithPopup([&](app::ProfileDlg& popup) {
            display.InjectMouseMove(RowPoint(popup, 2));
            Click(RowPoint(popup, 2), MouseButton::Right);  // selects profile 3 and opens its edit
            if (c.renameFirst)
                popup.List()->GetInplaceEdit().SetText("Travel");
            else
                popup.List()->GetInplaceEdit().SetText(popup.List()->GetItemText(2));
            Rect r = popup.GetControl(c.button)->GetRect();
            Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            popup.ClientToScreen(p);
            LastClick(p);
        });
        if (c.button == app::kIdProfileImport) {
            EXPECT_EQ(window->ProfileImportsAsked(), importsBefore + 1);
            EXPECT_EQ(window->CurrentProfile(), 1);
        } else {
            EXPECT_EQ(window->LastProfileExportAsked(), 3);
        }
        // A rename before the button also switches to that profile.
        EXPECT_EQ(window->CurrentProfile(), c.renameFirst ? 3 : 1);
        Settle();
    }
    EXPECT_EQ(StoredName(3), "Travel");
}

}  // namespace
}  // namespace kestry::apptest
