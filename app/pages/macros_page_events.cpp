// The macros page's event list: showing a macro, its delay choice, deleting and inserting rows, and
// storing the list.
#include <algorithm>

#include "app/dialogs/message_box.h"
#include "app/pages/key_capture_field.h"
#include "app/pages/macros_page.h"
#include "app/pages/macros_page_parts.h"
#include "app/pages/page_host.h"
#include "device/task_codes.h"
#include "platform/core/trace.h"
#include "store/config_store.h"
#include "store/macros.h"
#include "ui/controls/check_button.h"
#include "ui/controls/macro_list.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/medit.h"
#include "ui/controls/mtext.h"
#include "ui/controls/record_list.h"
#include "ui/window/mdialog.h"

namespace kestry::app {

using namespace platform;
using namespace macros;

namespace macros {

// Place and Show skip a null control, so callers can lay out or hide a control that was never
// built without checking it first.
void Place(ui::MControl* c, const Rect& r)
{
    if (c) c->SetRect(r);
}

void Show(ui::MControl* c, bool visible)
{
    if (c) c->SetVisible(visible);
}

// Strips spaces, tabs and line breaks at both ends. For example, "  12 \n" gives "12", and a
// string of only those characters gives an empty string.
std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace macros

namespace {

// Key-up and button-up rows are the rows that get a time stamp in the event list.
bool IsRelease(int type)
{
    return type == kEventKeyUp || type == kEventButtonUp;
}

}  // namespace

// ---------------------------------------------------------------- showing a macro

void MacrosPage::ShowMacro(int row)
{
    if (!events_) return;
    // The list row's item data is the macro id. With no row or no list the id is 0, so no macro is
    // looked up.
    const int id = row >= 0 && list_ ? static_cast<int>(list_->GetItemData(row)) : 0;
    store::MacroRecord macro;
    std::vector<MacroRow> rows;
    // Cleared before the lookup, so a failed lookup leaves no macro owning the rows and
    // SaveMacro() then refuses to store them.
    shownMacroId_ = 0;
    if (id > 0 && host_.Store().GetMacro(id, macro)) {
        shownMacroId_ = id;
        SetDelayMode(macro.delayType, macro.delayTime);
        std::vector<store::MacroEventRecord> stored;
        host_.Store().ListMacroEvents(id, stored);
        // Stored events become rows in the order ListMacroEvents gives them.
        for (const store::MacroEventRecord& e : stored) rows.push_back({e.description, e.type, e.value, e.delayTime});
    } else {
        // With no macro shown, the empty list offers the recorded-delay choice (mode 1).
        SetDelayMode(1, 0);
    }
    FillEvents(rows, -1);
}

void MacrosPage::FillEvents(const std::vector<MacroRow>& rows, int select)
{
    if (!events_) return;
    // An open in-place edit is closed before its rows are deleted.
    if (events_->IsEditVisible()) events_->HideEdit();
    events_->DeleteAllItems();
    for (const MacroRow& r : rows) {
        events_->AddString(r.text, r.type, r.key, r.delay);
        // Each release row takes the next value of stamp_, so stamps keep rising across refills of
        // the list.
        if (IsRelease(r.type)) events_->UpdateTimeStamp(r.type, r.key, ++stamp_);
    }
    events_->SetCurSel(select);
    // The time stamp selection follows the chosen row's stamp. It is 0 when select is -1 and no
    // row is chosen.
    events_->SetTimeStampSelect(select >= 0 ? events_->GetRecrodTimeStamp(select) : 0);
    UpdateCounter();
}

int MacrosPage::EventCount() const
{
    return events_ ? events_->GetEventCount() : 0;
}

void MacrosPage::UpdateCounter()
{
    // Shows the count against the limit, for example "12/" followed by kMaxMacroEvents.
    if (counter_) counter_->SetTitle(std::to_string(EventCount()) + "/" + std::to_string(kMaxMacroEvents));
}

// ---------------------------------------------------------------- delay choice

int MacrosPage::DelayMode() const
{
    // Returns the index of the first checked delay button: 0 default, 1 recorded, 2 fixed, in the
    // order SaveMacro maps them. With none checked it returns 1.
    for (int i = 0; i < 3; ++i)
        if (delayModes_[i] && delayModes_[i]->GetCheck()) return i;
    return 1;
}

void MacrosPage::SetDelayMode(int mode, int fixedDelay)
{
    // Any mode outside 0 to 2 falls back to recorded delay (1).
    if (mode < 0 || mode > 2) mode = 1;
    for (int i = 0; i < 3; ++i)
        if (delayModes_[i]) delayModes_[i]->SetControlCheck(i == mode);
    if (!fixedEdit_) return;
    // Another macro's fixed delay is not shown: the other modes show where a fixed delay would start.
    const int ms = mode == 2 ? std::clamp(fixedDelay, kMinFixedDelay, kMaxFixedDelay) : kMinFixedDelay;
    fixedEdit_->SetEditText(std::to_string(ms));
    // The field is editable only for the fixed mode, and never while a recording runs.
    fixedEdit_->SetEnabled(mode == 2 && !recording_);
    fixedEdit_->UpdateControl(true);
}

void MacrosPage::OnDelayMode(int mode)
{
    // During a recording the delay choice is left alone and nothing is saved.
    if (recording_ || !fixedEdit_) return;
    if (mode == 2) {
        // A new choice of the fixed delay starts at its least.
        if (!fixedEdit_->IsEnabled()) fixedEdit_->SetEditText(std::to_string(kMinFixedDelay));
        fixedEdit_->SetEnabled(true);
    } else {
        // An open edit is closed before the field is disabled, so no edit stays open on a disabled
        // control.
        if (fixedEdit_->GetInplaceEdit().IsOpen()) fixedEdit_->OnFocus(false);
        fixedEdit_->SetEnabled(false);
    }
    fixedEdit_->UpdateControl(true);
    // Each change of mode is stored at once, together with the current rows.
    SaveMacro();
}

void MacrosPage::OnFixedDelayClosed()
{
    const std::string text = fixedEdit_->GetEditText();
    // Any text whose clamped number does not print back the same is rewritten and the range
    // message is shown. For example, a number below kMinFixedDelay becomes kMinFixedDelay.
    const int ms = std::clamp(FieldNumber(text), kMinFixedDelay, kMaxFixedDelay);
    if (std::to_string(ms) != text) {
        fixedEdit_->SetEditText(std::to_string(ms));
        fixedEdit_->UpdateControl(true);
        Tell(kFixedDelayMessage, kFixedDelayTitle);
    }
    // While recording, the recorder stores the macro when it stops.
    if (!recording_) SaveMacro();
}

// ---------------------------------------------------------------- deleting

void MacrosPage::OnDeleteEvent()
{
    const int row = events_->GetCurSel();
    // Nothing happens while recording, when no row is chosen, or when the list refuses the delete.
    if (recording_ || row < 0 || !events_->DeleteItem(row)) return;
    // The row that took its place stays chosen, for deleting on.
    const int next = std::min(row, events_->GetItemCount() - 1);
    events_->SetCurSel(next);
    // Example: with 5 rows, deleting row 4 gives next = min(4, 3) = 3, the new last row. Deleting
    // the only row gives -1, so no row is chosen and the stamp selection is 0.
    events_->SetTimeStampSelect(next >= 0 ? events_->GetRecrodTimeStamp(next) : 0);
    UpdateCounter();
    SaveMacro();
}

void MacrosPage::OnDeleteAllEvents()
{
    // Clears every row without asking and stores the empty list.
    if (recording_) return;
    events_->DeleteAllItems();
    UpdateCounter();
    SaveMacro();
}

// ---------------------------------------------------------------- inserting

int MacrosPage::InsertKind() const
{
    // With no kind checked, the key kind (0) is assumed.
    for (int i = 0; i < 4; ++i)
        if (insertKinds_[i] && insertKinds_[i]->GetCheck()) return i;
    return 0;
}

void MacrosPage::ShowInsertKind(int kind)
{
    // Leaving the key kind closes an open key field. Any insert-key capture is stopped on every
    // change of kind.
    if (kind != 0 && keyField_ && keyField_->IsOpen()) keyField_->OnFocus(false);
    host_.StopInputCapture(kCaptureModeInsertKey);
    Show(keyField_, kind == 0);
    Show(buttonChoice_, kind == 1);
    Show(wheelChoice_, kind == 2);
    Show(pauseField_, kind == 3);
    switch (kind) {
        case 0:
            // The key kind starts with no captured key, so OnInsert refuses until a key is
            // captured.
            insertKey_ = 0;
            insertKeyName_.clear();
            if (keyField_) keyField_->ShowText("");
            break;
        case 1:
            if (buttonChoice_) buttonChoice_->SetCurSel(0);
            break;
        // The pause field starts again at kNewRowDelay. The wheel kind keeps its last choice.
        case 3:
            if (pauseField_) {
                pauseField_->SetEditText(std::to_string(kNewRowDelay));
                pauseField_->UpdateControl(true);
            }
            break;
        default:
            break;
    }
}

void MacrosPage::OnInsertField(uint32_t id, uint32_t code)
{
    if (id == kIdInsertKeyField && keyField_) {
        // Opening the key field while the key kind is chosen drops the old key and starts the
        // global capture. If capture cannot start, the field is closed and the user is told.
        if (code == ui::kNotifyEditOpen && InsertKind() == 0) {
            insertKey_ = 0;
            insertKeyName_.clear();
            keyField_->ShowText("");
            if (!host_.StartInputCapture(kCaptureModeInsertKey)) {
                keyField_->OnFocus(false);
                Tell(host_.Text(kTextNoCapture), host_.Text(kTextNotice));
            }
        } else if (code == ui::kNotifyEditClose && !keyField_->IsOpen()) {
            // Another program taking the focus leaves the field open: it still captures.
            host_.StopInputCapture(kCaptureModeInsertKey);
        }
        return;
    }
    // Closing the pause field clamps its number to kMinDelayRow..kMaxDelayRow and rewrites any
    // text that differs, without showing a message.
    if (id == kIdInsertPauseField && pauseField_ && code == ui::kNotifyEditClose) {
        const std::string text = pauseField_->GetEditText();
        const int ms = std::clamp(FieldNumber(text), kMinDelayRow, kMaxDelayRow);
        if (std::to_string(ms) != text) {
            pauseField_->SetEditText(std::to_string(ms));
            pauseField_->UpdateControl(true);
        }
    }
}

void MacrosPage::ShowInsertKey(int code, const std::string& name)
{
    // Takes a captured key only when the key kind is chosen. Its code and name are kept for
    // OnInsert.
    if (!keyField_ || InsertKind() != 0) return;
    insertKey_ = code;
    insertKeyName_ = name;
    keyField_->ShowText(name);
}

void MacrosPage::OnInsert()
{
    if (recording_ || !events_) return;
    // Inserting needs a macro chosen in the list.
    if (SelectedMacroId() <= 0) {
        Tell(host_.Text(kTextNoMacro), host_.Text(kTextInsertCaption));
        return;
    }
    const int kind = InsertKind();
    std::vector<MacroRow> adding;
    // Key and button kinds add a press row followed by a release row. The wheel and pause kinds
    // add one row each.
    switch (kind) {
        case 0: {
            if (keyField_ && keyField_->IsOpen()) keyField_->OnFocus(false);
            if (insertKey_ == 0) {
                Tell(kNoKeyMessage, kRecorderTitle);
                return;
            }
            const RowPair pair = KeyRows(insertKey_, insertKeyName_);
            adding = {pair.press, pair.release};
            break;
        }
        case 1: {
            // Without the button list, button code 1 is used.
            const RowPair pair = ButtonRows(buttonChoice_ ? static_cast<int>(buttonChoice_->GetCurData()) : 1);
            adding = {pair.press, pair.release};
            break;
        }
        case 2:
            // Without the wheel list, the row scrolls up.
            adding = {WheelRow(!wheelChoice_ || wheelChoice_->GetCurData() == kEventWheelUp)};
            break;
        default:
            // An open pause edit is closed before its text is read.
            if (pauseField_ && pauseField_->GetInplaceEdit().IsOpen()) pauseField_->OnFocus(false);
            adding = {DelayRow(std::clamp(FieldNumber(pauseField_ ? pauseField_->GetEditText() : std::string()),
                                          kMinDelayRow, kMaxDelayRow))};
            break;
    }
    // Full is full: a pair that would pass the limit is refused whole.
    const int events = static_cast<int>(
        std::count_if(adding.begin(), adding.end(), [](const MacroRow& r) { return r.type != kEventDelay; }));
    // Delay rows do not count toward the limit, so a pause can always be inserted. With
    // kMaxMacroEvents - 1 events already in the list, a key pair (2 events) is refused.
    if (events > 0 && EventCount() + events > kMaxMacroEvents) {
        Tell(kFullMessage, kRecorderTitle);
        return;
    }

    std::vector<MacroRow> rows;
    // The whole list is rebuilt from its records plus the new rows, so FillEvents stamps the
    // release rows again.
    for (const ui::RecordItem& r : events_->Records()) rows.push_back({r.text, r.type, r.key, r.delay});
    const int selected = events_->GetCurSel();
    const bool after = insertWhere_ && insertWhere_->GetCurData() == 1;
    // Example: with row 3 chosen, "after" inserts at 4 and "before" at 3. With no row chosen, the
    // rows go at the end.
    const int at = selected < 0 ? static_cast<int>(rows.size()) : (after ? selected + 1 : selected);
    rows.insert(rows.begin() + at, adding.begin(), adding.end());
    FillEvents(rows, at);
    // Scrolling to the last new row and then to the first brings the whole inserted block into
    // view.
    events_->EnsureVisible(at + static_cast<int>(adding.size()) - 1);
    events_->EnsureVisible(at);
    SaveMacro();
}

// ---------------------------------------------------------------- storing

bool MacrosPage::SaveMacro(int macroId)
{
    // The rows belong to the macro they were shown for.
    const int id = macroId > 0 ? macroId : shownMacroId_;
    // The id comes from the caller, or else from the shown macro. Without one, nothing is stored
    // and no message is shown.
    if (id <= 0 || !events_) return false;
    std::vector<store::MacroEventRecord> rows;
    int index = 0;
    // Rows are stored in list order, with recordIndex 0, 1, 2 and so on.
    for (const ui::RecordItem& r : events_->Records()) {
        store::MacroEventRecord e;
        e.macroId = id;
        e.type = r.type;
        e.recordIndex = index++;
        e.value = r.key;
        e.delayTime = r.delay;
        e.description = r.text;
        rows.push_back(std::move(e));
    }
    // Indexed by DelayMode(), which only returns 0, 1 or 2.
    static constexpr store::DelayChoice kChoices[] = {store::DelayChoice::Default, store::DelayChoice::Recorded,
                                                      store::DelayChoice::Fixed};
    // The fixed delay is stored clamped, whichever mode is chosen.
    const int fixed =
        std::clamp(FieldNumber(fixedEdit_ ? fixedEdit_->GetEditText() : std::string()), kMinFixedDelay, kMaxFixedDelay);
    if (!store::SaveMacro(host_.Store(), id, kChoices[DelayMode()], fixed, rows)) {
        Tell(host_.Text(kTextNotSaved), host_.Text(kTextNotice));
        return false;
    }
    TraceF("km: macro %d saved: %zu rows", id, rows.size());
    // The device download is queued only after a successful save. The worker reads the store when
    // it runs.
    host_.QueueTask(device::kTaskMacroDownload);
    return true;
}

void MacrosPage::Tell(const std::string& message, const std::string& title)
{
    // Every message of the page is shown as information.
    host_.ShowMessage(message, title, kMessageInfo);
}

}  // namespace kestry::app
