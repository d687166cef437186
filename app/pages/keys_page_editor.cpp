// The keys page's editor: what it shows for each kind, filled from a row, and the key field's capture.
#include "app/pages/keys_page.h"

#include <algorithm>

#include "app/dialogs/message_box.h"
#include "app/pages/key_capture_field.h"
#include "app/pages/key_page_tables.h"
#include "app/pages/key_usages.h"
#include "app/pages/keys_page_parts.h"
#include "app/pages/page_host.h"
#include "app/pages/text_examples.h"
#include "platform/core/trace.h"
#include "store/config_store.h"
#include "store/macros.h"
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

// The editor shows the stored row for the current profile and layer 0, or else the device default.
// Failing both, it shows a blank row that carries only the key code. stored_ keeps that row.
// shown_ is the snapshot that ReadEditor is compared with, to tell whether the user has since
// changed the editor.
void KeysPage::ShowKeyAssignment()
{
    if (!kinds_) return;
    store::KeyAssignmentRecord r;
    if (!host_.Store().GetKeyAssignment(host_.CurrentProfile(), 0, currentKey_, r) && !DefaultRecord(currentKey_, r)) {
        r = store::KeyAssignmentRecord{};
        r.keyCode = currentKey_;
    }
    stored_ = r;
    UpdateTitle();
    FillEditor(r);
    shown_ = ReadEditor();
    TraceF("km: key %d shows kind %d: value %d, key %d, modifiers %d", currentKey_, shown_.kind, shown_.value,
           shown_.key, shown_.modifiers);
}

void KeysPage::FillEditor(const store::KeyAssignmentRecord& r)
{
    // A kind the page does not offer leaves the button at its default, and shows so.
    const auto offered = KindChoices();
    const bool known =
        std::any_of(offered.begin(), offered.end(), [&](const KindChoice& k) { return k.kind == r.macroType; });
    // A stored kind missing from KindChoices is shown as kKindDefault, so Apply from there would
    // restore the default.
    const int kind = known ? r.macroType : kKindDefault;
    kinds_->SetCurData(kind);
    // ShowKind clears and refills the lists first, so the row's values below select items of lists
    // that match its kind.
    ShowKind(kind);
    switch (kind) {
        case kKindMouse:
        case kKindMultimedia:
            values_->SetCurData(r.macroValue);
            break;
        case kKindKeyboard:
            SetModifiers(r.macroValue2);
            ShowKey(r.macroValue, UsageLabel(r.macroValue));
            break;
        case kKindMacro:
            // A macro that is gone is not replaced by another one in the editor.
            if (!mode_->SelectData(r.macroValue)) mode_->SetCurSel(-1);
            // Value 3 in 1..3 selects that repeat radio. Anything else is count mode, using value
            // 2, or the default count when value 2 is 0 or less.
            if (r.macroValue3 >= 1 && r.macroValue3 <= 3)
                SetRepeat(r.macroValue3, kDefaultRepeatCount);
            else
                SetRepeat(kRepeatByCount, r.macroValue2 > 0 ? r.macroValue2 : kDefaultRepeatCount);
            break;
        case kKindShortcut: {
            // The shortcut's group is selected and its list loaded so the value can be found.
            // Group 0 keeps the group 1 list that ShowKind filled.
            const int group = GroupOfShortcut(r.macroValue);
            if (group) {
                mode_->SelectData(group);
                FillValues(kKindShortcut, group);
            }
            values_->SetCurData(r.macroValue);
            break;
        }
        case kKindProgram:
        case kKindWeb: {
            std::string caption, param;
            int type = 0;
            // Both kinds show the extra row's caption in the entry. Only a program also takes the
            // path, and it sets programName_ equal to the entry, so a later pick may still replace
            // that name.
            if (host_.Store().GetKeyExtra(r.macroValue, caption, param, type)) {
                entry_->SetEditText(caption);
                if (r.macroType == kKindProgram) {
                    programPath_ = param;
                    programName_ = caption;
                }
            }
            // Called after programPath_ is set, because ArrangeKind (inside ShowKind) drew the
            // label while the path was still empty.
            ShowProgramPath();
            break;
        }
        case kKindText:
            if (!mode_->SelectData(r.macroValue)) mode_->SetCurSel(-1);
            break;
        default:
            break;
    }
    for (ui::MControl* c : std::initializer_list<ui::MControl*>{entry_, count_, mode_, values_})
        if (c) c->UpdateControl(true);
}

// Resets every editor field, the captured key and the program path, so nothing of the previous
// kind or button stays. The key field stays open only when the kind is keyboard. The keyboard and
// shortcut kinds preselect their first mode or group, and shortcuts list group 1 right away.
void KeysPage::ShowKind(int kind)
{
    if (!mode_ || !values_ || !keyField_) return;
    if (kind != kKindKeyboard) CloseKeyField();
    // A fresh editor: nothing of another kind or button stays.
    mode_->DelAllItems();
    values_->ClearList();
    keyUsage_ = 0;
    keyUnsupported_ = false;
    keyField_->ShowText("");
    SetModifiers(0);
    SetRepeat(1, kDefaultRepeatCount);
    if (entry_) entry_->SetEditText("");
    programPath_.clear();
    programName_.clear();
    switch (kind) {
        case kKindMouse:
        case kKindMultimedia:
            FillValues(kind, 0);
            break;
        case kKindKeyboard:
            for (int m = 1; m <= kKeyboardModes; ++m) mode_->AddItem(host_.Text(KeyboardModeText(m)), m);
            mode_->SetCurSel(0);
            break;
        case kKindMacro:
            FillMacroChoices();
            break;
        case kKindShortcut:
            for (int g = 1; g <= kShortcutGroups; ++g) mode_->AddItem(host_.Text(ShortcutGroupText(g)), g);
            mode_->SetCurSel(0);
            FillValues(kind, 1);
            break;
        case kKindText:
            FillTextChoices();
            break;
        default:
            break;
    }
    ArrangeKind(kind);
}

// Hides every kind-specific control, then shows and places the ones this kind uses. It does not
// change list contents, so it can be called again after a mode change or a refresh. noteText_ is
// reset here and set again only by ShowNote.
void KeysPage::ArrangeKind(int kind)
{
    if (!mode_ || !values_ || !keyField_) return;
    const KeysPageLayout& l = layout_;
    const bool withMode = kind == kKindKeyboard || kind == kKindMacro || kind == kKindShortcut || kind == kKindText;
    Show(mode_, withMode);
    Place(mode_, l.Row(0, 30));
    mode_->SetTextRect(Rect{l.columnLeft + 8, l.Row(0).top, l.columnRight - 32, l.Row(0, 30).bottom});

    // Only the controls of this kind show.
    for (ui::MControl* c : std::initializer_list<ui::MControl*>{valuesFrame_, values_, keyField_, keyHint_, count_,
                                                                entry_, pick_, pathLabel_, note_, editTexts_})
        Show(c, false);
    for (ui::MButton3* t : toggles_) Show(t, false);
    for (ui::CRadioButton* r : repeats_) Show(r, false);
    noteText_ = 0;
    // listFrom is the layout row where the value list's frame begins. The list fills the frame
    // from that row down.
    int listFrom = -1;  // the row the value list starts at; -1 without one

    switch (kind) {
        case kKindMouse:
        case kKindMultimedia:
            listFrom = 0;
            break;
        case kKindKeyboard: {
            const auto toggles = l.Toggles(1);
            for (size_t i = 0; i < toggles_.size(); ++i) {
                Place(toggles_[i], toggles[i]);
                Show(toggles_[i], true);
            }
            // Captured mode puts the key field on row 2 and its hint below it, with no list. The
            // other keyboard modes put the key list from row 2.
            if (mode_->GetCurData() == kKeyboardModeCaptured) {
                Place(keyField_, l.Row(2));
                Place(keyHint_, l.Row(3, 60));
                Show(keyField_, true);
                Show(keyHint_, true);
            } else {
                listFrom = 2;
            }
            break;
        }
        case kKindMacro: {
            for (size_t i = 0; i < repeats_.size(); ++i) {
                const Rect row = l.Row(1 + static_cast<int>(i), 28);
                // The fourth radio (count mode) shares row 4 with the count edit. The radio ends
                // 90 px short of the right edge, and the 80 px edit sits at that edge, leaving a
                // 10 px gap.
                Place(repeats_[i], i == 3 ? Rect{row.left, row.top, row.right - 90, row.bottom} : row);
                Show(repeats_[i], true);
            }
            const Rect countRow = l.Row(4, 28);
            Place(count_, Rect{countRow.right - 80, countRow.top, countRow.right, countRow.bottom});
            Show(count_, true);
            if (mode_->GetItemCount() == 0) ShowNote(kTextNoMacro, l.Row(5, 60));
            break;
        }
        case kKindShortcut:
            listFrom = 1;
            break;
        case kKindProgram:
        case kKindWeb: {
            const Rect row = l.Row(0);
            const bool program = kind == kKindProgram;
            // The program entry leaves room for a square pick button as tall as the row, plus an 8
            // px gap. With a 30 px row, the entry ends 38 px before the right edge and the button
            // takes the last 30 px.
            Place(entry_, program ? Rect{row.left, row.top, row.right - row.Height() - 8, row.bottom} : row);
            if (entry_) entry_->SetTipInfo(host_.Text(program ? kTextProgramName : kTextWebAddress));
            Show(entry_, true);
            if (program) {
                Place(pick_, Rect{row.right - row.Height(), row.top, row.right, row.bottom});
                Place(pathLabel_, l.Row(1, 24));
                Show(pick_, true);
                Show(pathLabel_, true);
                ShowProgramPath();
            }
            break;
        }
        case kKindText:
            Place(editTexts_, Rect{l.columnRight - 130, l.Row(1).top, l.columnRight, l.Row(1).top + 34});
            Show(editTexts_, true);
            if (mode_->GetItemCount() == 0) ShowNote(kTextNoText, l.Row(2, 60));
            break;
        case kKindDefault:
        case kKindDisabled:
            ShowNote(kind == kKindDefault ? kTextDefaultNote : kTextDisableNote, l.Row(0, 60).Offset(0, 6));
            break;
        default:
            break;
    }
    if (listFrom >= 0 && valuesFrame_) {
        const Rect f = l.ListFrameFrom(listFrom);
        Place(valuesFrame_, f);
        // The list sits 5 px inside its frame on every side.
        Place(values_, Rect{f.left + 5, f.top + 5, f.right - 5, f.bottom - 5});
        Show(valuesFrame_, true);
        Show(values_, true);
        values_->UpdateControl(true);
    }
}

// A mode change drops any captured key. Captured mode leaves the list empty and the field free to
// capture. Other modes close the field and list that mode's key usages. The hint reports whether
// the last capture could start.
void KeysPage::ShowKeyboardMode(int mode)
{
    keyUsage_ = 0;
    keyUnsupported_ = false;
    keyField_->ShowText("");
    values_->ClearList();
    if (mode != kKeyboardModeCaptured) {
        CloseKeyField();
        for (int usage : KeyboardModeKeys(mode)) values_->AddItem(KeyUsageName(usage), usage);
    }
    ArrangeKind(kKindKeyboard);
    if (keyHint_) keyHint_->SetTitle(host_.Text(captureFailed_ ? kTextNoCapture : kTextKeyHint));
}

// mode matters only for shortcuts, where it is the group. Kinds other than mouse, multimedia and
// shortcut get an empty list.
void KeysPage::FillValues(int kind, long mode)
{
    values_->ClearList();
    std::span<const ValueChoice> choices;
    if (kind == kKindMouse) choices = MouseFunctions();
    if (kind == kKindMultimedia) choices = MultimediaFunctions();
    if (kind == kKindShortcut) choices = ShortcutsOfGroup(static_cast<int>(mode));
    for (const ValueChoice& v : choices) values_->AddItem(host_.Text(v.text), v.value);
    values_->UpdateControl(true);
}

void KeysPage::FillMacroChoices()
{
    std::vector<store::MacroRecord> macros;
    host_.Store().ListMacros(macros);
    const std::string word = host_.Text(kTextMacroWord);
    // Each item's data is the macro id, and the first macro is preselected when any exist.
    for (const store::MacroRecord& m : macros) mode_->AddItem(store::ShownMacroName(m.name, word), m.macroId);
    if (mode_->GetItemCount() > 0) mode_->SetCurSel(0);
}

void KeysPage::FillTextChoices()
{
    std::vector<store::TextRecord> texts;
    host_.Store().ListTexts(texts);
    for (const store::TextRecord& t : texts) mode_->AddItem(ShownTextName(t.name, host_), t.textId);
    if (mode_->GetItemCount() > 0) mode_->SetCurSel(0);
}

void KeysPage::RefreshTextChoices()
{
    if (!kinds_ || kinds_->GetCurData() != kKindText) return;
    // The chosen id is selected again if it still exists. Otherwise, or with nothing chosen, the
    // first item that FillTextChoices preselected stays selected. An editor that matched shown_
    // before gets a new baseline, so the refresh alone does not count as a user change, while real
    // edits still differ from the old baseline.
    const long chosen = mode_->GetCurSel() >= 0 ? mode_->GetCurData() : 0;
    const bool untouched = ReadEditor() == shown_;
    mode_->DelAllItems();
    FillTextChoices();
    if (chosen) mode_->SelectData(chosen);
    ArrangeKind(kKindText);
    if (untouched) shown_ = ReadEditor();
}

void KeysPage::RefreshMacroChoices()
{
    if (!kinds_ || kinds_->GetCurData() != kKindMacro) return;
    const long chosen = mode_->GetCurSel() >= 0 ? mode_->GetCurData() : 0;
    const bool untouched = ReadEditor() == shown_;
    mode_->DelAllItems();
    FillMacroChoices();
    if (chosen) mode_->SelectData(chosen);
    ArrangeKind(kKindMacro);
    if (untouched) shown_ = ReadEditor();
}

void KeysPage::ShowKey(int usage, const std::string& name)
{
    keyUsage_ = usage;
    keyUnsupported_ = false;
    if (keyField_) keyField_->ShowText(name);
}

void KeysPage::SetModifiers(int bits)
{
    // Toggle i is matched to kToggles[i] by index, so the two arrays must keep the same order.
    // Missing controls are skipped.
    for (size_t i = 0; i < toggles_.size(); ++i)
        if (toggles_[i]) toggles_[i]->SetCheck((bits & kToggles[i].bit) != 0);
}

int KeysPage::Modifiers() const
{
    int bits = 0;
    for (size_t i = 0; i < toggles_.size(); ++i)
        if (toggles_[i] && toggles_[i]->GetCheck()) bits |= kToggles[i].bit;
    return bits;
}

void KeysPage::SetRepeat(int mode, int count)
{
    // Modes 1 to 3 check radios 0 to 2, and any other mode checks the count radio (index 3). The
    // count is shown clamped, so 0 appears as 1.
    const size_t index = mode >= 1 && mode <= 3 ? static_cast<size_t>(mode - 1) : 3;
    for (size_t i = 0; i < repeats_.size(); ++i)
        if (repeats_[i]) repeats_[i]->SetControlCheck(i == index);
    if (count_) {
        count_->SetEditText(std::to_string(std::clamp(count, 1, kMaxRepeatCount)));
        count_->UpdateControl(true);
    }
}

int KeysPage::RepeatMode() const
{
    for (size_t i = 0; i < repeats_.size(); ++i)
        if (repeats_[i] && repeats_[i]->GetCheck()) return i == 3 ? kRepeatByCount : static_cast<int>(i) + 1;
    // With no radio checked, the mode reads as 1.
    return 1;
}

KeysPage::EditorState KeysPage::ReadEditor() const
{
    // Fields with no selection read as -1 (kind) or 0 (mode, value). The count and entry texts are
    // compared as typed, so any keystroke makes the editor differ from shown_.
    EditorState s;
    if (!kinds_ || !mode_ || !values_) return s;
    s.kind = kinds_->GetSelectItem() >= 0 ? kinds_->GetCurData() : -1;
    s.mode = mode_->GetCurSel() >= 0 ? mode_->GetCurData() : 0;
    s.value = values_->GetSelectItem() >= 0 ? values_->GetCurData() : 0;
    s.key = keyUsage_;
    s.unsupportedKey = keyUnsupported_;
    s.modifiers = Modifiers();
    s.repeat = RepeatMode();
    if (count_) s.count = count_->GetEditText();
    if (entry_) s.entry = entry_->GetEditText();
    s.program = programPath_;
    return s;
}

void KeysPage::ShowNote(int textId, const Rect& place)
{
    if (!note_) return;
    note_->SetTitle(host_.Text(textId));
    note_->SetRect(place);
    note_->SetVisible(true);
    noteText_ = textId;
}

void KeysPage::ShowProgramPath()
{
    if (!pathLabel_) return;
    // A long path loses its start: the file's name is what tells programs apart.
    pathLabel_->SetTitle(ElidedStart(programPath_, pathLabel_->GetGDIFont(), pathLabel_->GetRect().Width()));
    pathLabel_->SetTooltip(programPath_);
}

void KeysPage::ShowCapturedKey(int virtualKey, const std::string& name)
{
    // A virtual key with no usage (0) is one the mouse cannot press. It is still shown by name but
    // marked unsupported, and BuildRecord refuses it.
    ShowKey(KeyUsageOfVirtualKey(virtualKey), name);
    keyUnsupported_ = keyUsage_ == 0;
    if (keyHint_) keyHint_->SetTitle(host_.Text(keyUnsupported_ ? kTextUnsupportedKey : kTextKeyHint));
}

void KeysPage::SwitchModifier(int virtualKey)
{
    // Either the left or the right key checks the toggle. A press only ever checks it; unchecking
    // is left to the user.
    for (size_t i = 0; i < toggles_.size(); ++i)
        if (toggles_[i] && (virtualKey == kToggles[i].leftKey || virtualKey == kToggles[i].rightKey))
            toggles_[i]->SetCheck(true);
}

void KeysPage::CloseKeyField()
{
    if (keyField_ && keyField_->IsOpen()) keyField_->OnFocus(false);
}

void KeysPage::CloseTransient()
{
    CloseKeyField();
}

void KeysPage::OnKeyField(uint32_t code)
{
    // Opening starts the window's capture mode. If the capture cannot start, captureFailed_ is
    // set, and ShowKeyboardMode reuses it for its hint. The capture stops only when the field has
    // really closed, not on a focus change that leaves it open.
    if (code == ui::kNotifyEditOpen) {
        // A new capture: the field starts empty.
        keyUsage_ = 0;
        keyUnsupported_ = false;
        keyField_->ShowText("");
        captureFailed_ = !host_.StartInputCapture(kCaptureModeKeyField);
        if (keyHint_) keyHint_->SetTitle(host_.Text(captureFailed_ ? kTextNoCapture : kTextKeyHint));
    } else if (code == ui::kNotifyEditClose) {
        // Another program taking the focus leaves the field open: it still captures.
        if (!keyField_->IsOpen()) host_.StopInputCapture(kCaptureModeKeyField);
    }
}

}  // namespace kestry::app
