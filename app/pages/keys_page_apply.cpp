// The keys page's Apply, Revert and program picker.
#include "app/pages/keys_page.h"

#include <algorithm>
#include <filesystem>

#include "app/dialogs/message_box.h"
#include "app/pages/key_capture_field.h"
#include "app/pages/key_page_tables.h"
#include "app/pages/key_usages.h"
#include "app/pages/keys_page_parts.h"
#include "app/pages/page_host.h"
#include "device/task_codes.h"
#include "platform/core/trace.h"
#include "platform/filedialog/file_dialog.h"
#include "resources/device_file_reader.h"
#include "store/config_store.h"
#include "ui/controls/check_button.h"
#include "ui/controls/inplace_edit.h"
#include "ui/controls/key_func_type.h"
#include "ui/controls/key_func_value.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/medit.h"
#include "ui/controls/mouse_ctrl.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtext.h"
#include "ui/window/mdialog.h"

namespace kestry::app {

using namespace platform;
using namespace keys;

void KeysPage::OnPickProgram()
{
    // The key field is closed first, so no key capture is still running while the modal chooser is
    // open.
    CloseKeyField();
    FileDialogRequest request;
    request.mode = FileDialogMode::Open;
    request.title = host_.Text(kTextPickTitle);
    request.filters.push_back(FileFilter{host_.Text(kTextProgramsFilter),
                                         {"*.desktop", "*.AppImage", "*.sh"},
                                         {"application/x-executable", "application/x-desktop",
                                          "application/x-shellscript", "application/vnd.appimage"}});
    request.filters.push_back(FileFilter{host_.Text(kTextAllFilesFilter), {"*"}, {}});
    // The chooser opens in the folder of the program chosen before; a path such as
    // "/opt/tool/run.sh" gives "/opt/tool", and no earlier program leaves the folder unset.
    if (!programPath_.empty()) request.folder = std::filesystem::path(programPath_).parent_path().string();
    IFileDialog* dialog = host_.FileDialog();
    // A host without a file dialog gets no call, only a NotAvailable result with an empty error
    // text, and that result goes through the same switch.
    const FileDialogResult result =
        dialog ? dialog->Run(host_.Dialog().GetSafeHwnd(), request) : FileDialogResult::NotAvailable("");
    switch (result.outcome) {
        case FileDialogOutcome::Unavailable:
            host_.ShowMessage(Fill(host_.Text(kTextNoChooser), result.error), host_.Text(kTextNotice), kMessageInfo);
            return;
        case FileDialogOutcome::Failed:
            host_.ShowMessage(Fill(host_.Text(kTextChooserFailed), result.error), host_.Text(kTextNotice),
                              kMessageInfo);
            return;
        case FileDialogOutcome::Cancelled:
            return;
        case FileDialogOutcome::Chosen:
            break;
    }
    std::error_code error;
    // The error_code overload makes a missing or unreadable path return false instead of throwing;
    // a directory or a vanished file leaves the path, the entry and the label as they were.
    if (!std::filesystem::is_regular_file(result.path, error)) return;  // nothing changes
    programPath_ = result.path;
    // The entry takes the program's name unless the user wrote one of their own.
    const std::string typed = entry_->GetEditText();
    // If the entry still shows the name the picker put there before (say "run"), picking another
    // file replaces it, and an empty or blank entry is filled too. A name the user typed, such as
    // "My tool", stays.
    if (Trimmed(typed).empty() || typed == programName_) {
        programName_ = ProgramName(programPath_);
        entry_->SetEditText(programName_);
        entry_->UpdateControl(true);
    }
    ShowProgramPath();
}

void KeysPage::Refuse(int textId)
{
    host_.ShowMessage(host_.Text(textId), host_.Text(kTextNotice), kMessageInfo);
}

// Starts from the device description's default row for the button, so fields the editor does not
// set keep their defaults. A button without one gets a blank row whose key code and layout value
// are both the button. Every kind fills the macro fields from zeroes. A false return stores
// nothing, and Apply then does nothing more.
bool KeysPage::BuildRecord(store::KeyAssignmentRecord& r)
{
    const int kind = kinds_->GetCurData();
    if (!DefaultRecord(currentKey_, r)) {
        r = store::KeyAssignmentRecord{};
        r.keyCode = r.layoutValue = currentKey_;
    }
    r.profile = host_.CurrentProfile();
    r.fnLayer = 0;
    r.macroType = kind;
    r.macroValue = r.macroValue2 = r.macroValue3 = 0;
    switch (kind) {
        case kKindDefault: {
            // Restoring the default needs confirmation. Declining returns false without a Refuse
            // message. Confirming reads the default row into r again, and a button without a
            // default row stores nothing.
            if (host_.ShowMessage(host_.Text(kTextRestoreQuestion), host_.Text(kTextRestoreTitle), kMessageQuestion) !=
                kMessageConfirmed)
                return false;
            if (!DefaultRecord(currentKey_, r)) return false;
            return true;
        }
        case kKindMouse:
        case kKindMultimedia:
        case kKindShortcut: {
            const int row = values_->GetSelectItem();
            if (row < 0) {
                Refuse(kTextNoValue);
                return false;
            }
            r.macroValue = values_->GetItemData(row);
            r.macroDesc = values_->GetItemText(row);
            return true;
        }
        case kKindKeyboard: {
            // In captured mode the key comes from the capture, otherwise from the chosen list row.
            // A captured key the mouse cannot press is refused before anything else is checked.
            const bool captured = mode_->GetCurData() == kKeyboardModeCaptured;
            if (captured && keyUnsupported_) {
                Refuse(kTextUnsupportedKey);
                return false;
            }
            const int row = values_->GetSelectItem();
            const int usage = captured ? keyUsage_ : (row >= 0 ? values_->GetItemData(row) : 0);
            const int modifiers = Modifiers();
            // Modifiers alone are a valid assignment with usage 0; only a row with neither a key
            // nor a modifier is refused.
            if (usage == 0 && modifiers == 0) {
                Refuse(kTextNoKey);
                return false;
            }
            r.macroValue = usage;
            r.macroValue2 = modifiers;
            std::string desc;
            // The description lists the checked toggles' names in kToggles order, joined by " + ",
            // and puts the key's text last. Two toggles and a key give "<first> + <second> +
            // <key>".
            for (const Toggle& t : kToggles)
                if (modifiers & t.bit) desc += (desc.empty() ? "" : " + ") + std::string(t.name);
            const std::string key = captured ? keyField_->GetEditText() : values_->GetItemText(row);
            if (usage) desc = desc.empty() ? key : desc + " + " + key;
            r.macroDesc = desc;
            return true;
        }
        case kKindMacro: {
            // With no macro chosen, the message says there are no macros at all when the list is
            // empty, and otherwise asks for a choice.
            if (mode_->GetCurSel() < 0) {
                Refuse(mode_->GetItemCount() == 0 ? kTextNoMacro : kTextNoValue);
                return false;
            }
            r.macroValue = static_cast<int>(mode_->GetCurData());
            r.macroDesc = mode_->GetItemText(mode_->GetCurSel());
            const int repeat = RepeatMode();
            // Count mode stores the count in value 2 and 0 in value 3. An empty field gives the
            // default count, and typed text is clamped to 1..kMaxRepeatCount, so "0" stores 1.
            // Modes 1 to 3 store a count of 1 and the mode in value 3, which is what FillEditor
            // reads back.
            if (repeat == kRepeatByCount) {
                const std::string text = count_->GetEditText();
                r.macroValue2 =
                    text.empty() ? kDefaultRepeatCount : std::clamp(ui::SaturatingAtoi(text), 1, kMaxRepeatCount);
                r.macroValue3 = 0;
            } else {
                r.macroValue2 = 1;
                r.macroValue3 = repeat;
            }
            return true;
        }
        case kKindDisabled:
            r.macroValue = 1;
            r.macroDesc = host_.Text(kTextDisabled);
            return true;
        case kKindProgram: {
            if (programPath_.empty()) {
                Refuse(kTextNoProgram);
                return false;
            }
            std::string name = Trimmed(entry_->GetEditText());
            if (name.empty()) name = ProgramName(programPath_);
            // The program's name and path become an extra row of the store. The assignment keeps
            // only that row's id (above 0), which FillEditor later resolves with GetKeyExtra.
            const int id = host_.Store().AddKeyExtra(name, programPath_, kKindProgram);
            if (id <= 0) {
                Refuse(kTextNotSaved);
                return false;
            }
            r.macroValue = id;
            r.macroDesc = name;
            return true;
        }
        case kKindWeb: {
            const std::string address = Trimmed(entry_->GetEditText());
            if (address.empty()) {
                Refuse(kTextNoAddress);
                return false;
            }
            // A web address is stored as an extra row with an empty parameter, and the assignment
            // keeps its id.
            const int id = host_.Store().AddKeyExtra(address, "", kKindWeb);
            if (id <= 0) {
                Refuse(kTextNotSaved);
                return false;
            }
            r.macroValue = id;
            r.macroDesc = address;
            return true;
        }
        case kKindText:
            if (mode_->GetCurSel() < 0) {
                Refuse(mode_->GetItemCount() == 0 ? kTextNoText : kTextNoValue);
                return false;
            }
            r.macroValue = static_cast<int>(mode_->GetCurData());
            r.macroDesc = mode_->GetItemText(mode_->GetCurSel());
            return true;
        default:
            return false;
    }
}

// Saves the editor as the current button's row. Key 0 means no button is chosen. The caption and
// the device task follow only a successful store. ShowKeyAssignment then reads the row back, so
// shown_ matches the stored assignment and the editor counts as untouched again.
void KeysPage::Apply()
{
    CloseKeyField();
    if (currentKey_ == 0) return;
    store::KeyAssignmentRecord r;
    if (!BuildRecord(r)) return;
    if (host_.Store().SetKeyAssignment(r) <= 0) {
        Refuse(kTextNotSaved);
        return;
    }
    TraceF("km: key %d assigned: kind %d, value %d", r.keyCode, r.macroType, r.macroValue);
    SetCaption(currentKey_, r.macroDesc);
    host_.QueueTask(device::kTaskButtonAssignments);
    ShowKeyAssignment();
}

void KeysPage::Revert()
{
    CloseKeyField();
    // The caption falls back to the default first, and a stored row then overwrites it with its
    // own description. ShowKeyAssignment discards any edits that were not applied.
    SetCaption(currentKey_, DefaultCaption(currentKey_));
    store::KeyAssignmentRecord r;
    if (host_.Store().GetKeyAssignment(host_.CurrentProfile(), 0, currentKey_, r)) SetCaption(currentKey_, r.macroDesc);
    ShowKeyAssignment();
}

}  // namespace kestry::app
