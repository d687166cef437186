// The macros page: its controls, the macro list with its menu, and the language texts.
#include "app/pages/macros_page.h"

#include <algorithm>
#include <iterator>

#include "app/dialogs/message_box.h"
#include "app/pages/key_capture_field.h"
#include "app/pages/keys_page.h"
#include "app/pages/macro_rows.h"
#include "app/pages/macros_layout.h"
#include "app/pages/macros_page_parts.h"
#include "app/pages/page_host.h"
#include "app/pages/page_widgets.h"
#include "device/key_tasks.h"
#include "device/task_codes.h"
#include "platform/core/trace.h"
#include "platform/window/messages.h"
#include "platform/window/window_system.h"
#include "store/config_store.h"
#include "store/file_transfer.h"
#include "store/macros.h"
#include "ui/controls/area.h"
#include "ui/controls/check_button.h"
#include "ui/controls/macro_list.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/medit.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtext.h"
#include "ui/controls/record_list.h"
#include "ui/popup/menu_wnd.h"
#include "ui/window/manager.h"
#include "ui/window/mdialog.h"

namespace kestry::app {

using namespace platform;
using namespace macros;

namespace {

ui::MPicture* Picture(ui::MPanel& page, uint32_t id, const char* image, int mode, int value)
{
    auto* p = dynamic_cast<ui::MPicture*>(page.CreateArea("MPicture", id, Rect{}));
    if (p) {
        p->SetImage(image, 1);
        p->SetShowMode(mode, value);
    }
    return p;
}

}  // namespace

// ---------------------------------------------------------------- building

void MacrosPage::Build(const Rect&)
{
    ui::MPanel* page = host_.Container(kContainer);
    if (!page) return;
    area_ = MakeFramedArea(*page, kIdMacrosArea);
    // The caption strip's image is aligned, not stretched; the two frames below use a nine-grid
    // with 30, and the event header stretches.
    captionStrip_ = Picture(*page, kIdMacrosCaptionStrip, "img_area_caption.png", ui::SHOW_MODE_ALIGN, 0);
    title_ = MakeLabel(*page, host_, kIdMacrosTitle, host_.Text(kTextTitle), kTitleSize);
    BuildList(*page);
    BuildEvents(*page);
    BuildRecorder(*page);
    BuildInsertArea(*page);
    // Only the key field starts visible, matching the first insert kind that BuildInsertArea
    // checks, so the other three fields stay hidden until another kind is chosen.
    ShowInsertKind(0);
    UpdateCounter();
}

// `text` is a language text id looked up through host_.Text; ApplyLanguageTexts sets the title
// again from the same id when the language changes.
ui::MButton* MacrosPage::MakeButton(ui::MPanel& page, uint32_t id, int text)
{
    auto* b = Make<ui::MButton>(page, "MButton", id, host_.Text(text));
    if (b) {
        b->SetImage("img_button.png", 4);
        b->SetFont(host_.FontName1(), kFontSize, kFontRegular);
        b->SetTextColor(host_.TextColour());
    }
    return b;
}

// The group name ties the radios together, so checking one clears the others of its group; the
// delay modes and the insert kinds form two separate groups.
ui::CRadioButton* MacrosPage::MakeRadio(ui::MPanel& page, uint32_t id, int text, const char* group)
{
    auto* r = Make<ui::CRadioButton>(page, "CRadioButton", id, host_.Text(text));
    if (r) {
        r->SetImage("btn_radiobox.png", 8);
        r->SetGroupName(group);
        r->SetFont(host_.FontName1(), kFontSize, kFontRegular);
        r->SetTextColor(host_.TextColour());
    }
    return r;
}

ui::MComboBox* MacrosPage::MakeCombo(ui::MPanel& page, uint32_t id)
{
    auto* c = Make<ui::MComboBox>(page, "MComboBox", id);
    if (c) {
        c->SetImage("img_combobox.png", 4);
        c->SetFont(host_.FontName1(), kFontSize, kFontRegular);
        c->SetTextColor(host_.TextColour());
    }
    return c;
}

// Takes and returns the same pointer so it can wrap a Make<> call directly; a null control passes
// through unchanged.
ui::MEdit* MacrosPage::StyleField(ui::MEdit* e)
{
    if (e) {
        e->SetFont(host_.FontName1(), kFontSize, kFontRegular);
        e->SetTextColor(host_.TextColour());
        e->SetEditBKColor(0x0A0A0A);
        e->SetAlignment(ui::kAlignCenter);
    }
    return e;
}

void MacrosPage::BuildList(ui::MPanel& page)
{
    listPanel_ = MakeTile(page, kIdMacroListPanel);
    listCaption_ = MakeLabel(page, host_, kIdMacroListCaption, host_.Text(kTextListCaption), kCaptionSize);
    listFrame_ = Picture(page, kIdMacroListFrame, "img_area2.png", ui::SHOW_MODE_NINE_GRID, 30);
    // The list's edit image is its "more" image; clicking it sends kNotifyExtraImage, which
    // OnMessage turns into the copy and delete menu.
    list_ = Make<ui::MacroList>(page, "MacroList", kIdMacroList);
    if (list_) {
        list_->SetImage("img_list_bkg.png", 2);
        list_->SetEditImage("btn_more.png", 4);
        list_->EnableShowEdit(true);
        list_->SetFont(host_.FontName1(), kFontSize, kFontRegular);
    }
    new_ = MakeButton(page, kIdNewMacro, kTextNew);
    import_ = MakeButton(page, kIdImportMacro, kTextImport);
    export_ = MakeButton(page, kIdExportMacro, kTextExport);
}

void MacrosPage::BuildEvents(ui::MPanel& page)
{
    eventPanel_ = MakeTile(page, kIdEventPanel);
    eventCaption_ = MakeLabel(page, host_, kIdEventCaption, host_.Text(kTextEventCaption), kCaptionSize);
    eventFrame_ = Picture(page, kIdEventFrame, "img_area2.png", ui::SHOW_MODE_NINE_GRID, 30);
    eventHeader_ = Picture(page, kIdEventHeader, "img_eventcaption.png", ui::SHOW_MODE_STRETCH, 0);
    // Column ids run from kIdEventColumn1 up by one for number, type, event and delay; only the
    // type column is centred, and a label that failed to build is skipped.
    for (int i = 0; i < 4; ++i) {
        columns_[i] = MakeLabel(page, host_, kIdEventColumn1 + static_cast<uint32_t>(i), host_.Text(kColumnTexts[i]),
                                kColumnSize);
        if (!columns_[i]) continue;
        columns_[i]->SetTextColor(Color{kColumnColour});
        if (i == 1) columns_[i]->SetAlignment(ui::kAlignCenter, ui::kAlignVCenter);
    }
    events_ = Make<ui::CRecordList>(page, "CRecordList", kIdEventList);
    if (events_) {
        events_->SetImage("img_list_bkg.png", 2);
        events_->SetItemImage("icon\\icon_record.png", 6);
        events_->SetMoreImage("btn_more.png", 4);
        events_->SetFont(host_.FontName1(), kFontSize, kFontRegular);
        events_->SetTextColor(host_.TextColour());
    }
    eventInsert_ = MakeButton(page, kIdEventInsert, kTextInsert);
    // This button is only created and hidden: OnMessage has no case for kIdEventInsert, so its
    // notifications return 0, and the insert area's own button does the inserting.
    if (eventInsert_) eventInsert_->SetVisible(false);
    deleteEvent_ = MakeButton(page, kIdDeleteEvent, kTextDeleteEvent);
    deleteAll_ = MakeButton(page, kIdDeleteAllEvents, kTextDeleteAll);
    // The counter starts as "0/0"; UpdateCounter in Build and the event code replace this text.
    counter_ = MakeLabel(page, host_, kIdEventCounter, "0/0", kFontSize);
}

void MacrosPage::BuildRecorder(ui::MPanel& page)
{
    recordPanel_ = MakeTile(page, kIdRecordPanel);
    record_ = Make<ui::CIconButton>(page, "CIconButton", kIdRecord, host_.Text(kTextRecord));
    if (record_) {
        record_->SetImage("img_button.png", 4);
        record_->SetIconImage(kRecordIcon, 4);
        record_->SetFont(host_.FontName1(), kRecordFontSize, kFontRegular);
        const Color white = host_.TextColour();
        record_->SetTextButtonColor(white, white, white, Color{0xFF808080});
    }
    delayCaption_ = MakeLabel(page, host_, kIdDelayCaption, host_.Text(kTextDelayCaption), kCaptionSize);
    // Ids and texts are consecutive for default, recorded and fixed, so OnMessage maps id -
    // kIdDelayDefault to modes 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        delayModes_[i] =
            MakeRadio(page, kIdDelayDefault + static_cast<uint32_t>(i), kTextDelayDefault + i, kDelayGroup);
    // Mode 1 (recorded) starts checked, the same value delayMode_ starts with in the class.
    if (delayModes_[1]) delayModes_[1]->SetControlCheck(true);
    fixedFrame_ = dynamic_cast<ui::CArea*>(page.CreateArea("CArea", kIdFixedDelayFrame, Rect{}));
    if (fixedFrame_) fixedFrame_->SetTransparent(0, 0, ColorRef{kFixedFrameColour});
    // The fixed delay field takes at most five digits and starts at kMinFixedDelay; it is disabled
    // because the checked mode at start is 1, not the fixed mode 2.
    fixedEdit_ = StyleField(Make<ui::MEdit>(page, "MEdit", kIdFixedDelay));
    if (fixedEdit_) {
        fixedEdit_->SetFrameSize(0);
        fixedEdit_->SetNumberOnly(true);
        fixedEdit_->SetLimitText(5);
        fixedEdit_->SetEditText(std::to_string(kMinFixedDelay));
        fixedEdit_->SetTooltip(host_.Text(kTextFixedDelayRange));
        fixedEdit_->SetEnabled(false);
    }
    fixedUnit_ = MakeLabel(page, host_, kIdFixedDelayUnit, "ms", 12);
}

void MacrosPage::BuildInsertArea(ui::MPanel& page)
{
    insertCaption_ = MakeLabel(page, host_, kIdInsertCaption, host_.Text(kTextInsertCaption), kCaptionSize);
    insertWhere_ = MakeCombo(page, kIdInsertWhere);
    if (insertWhere_) {
        // The item data 0 and 1 give the place of an insert: before or after the chosen event.
        insertWhere_->AddItem(host_.Text(kTextBefore), 0);
        insertWhere_->AddItem(host_.Text(kTextAfter), 1);
        insertWhere_->SetCurSel(0);
    }
    // Ids kIdInsertKey to kIdInsertPause (148 to 151) give kinds 0 to 3 (key, button, wheel,
    // pause); OnMessage passes id - kIdInsertKey to ShowInsertKind.
    for (int i = 0; i < 4; ++i)
        insertKinds_[i] = MakeRadio(page, kIdInsertKey + static_cast<uint32_t>(i), kTextInsertKey + i, kInsertGroup);
    if (insertKinds_[0]) insertKinds_[0]->SetControlCheck(true);

    // The key field is built directly and handed to the page, which takes ownership of it through
    // the moved unique_ptr; keyField_ only keeps the returned pointer and is null when the cast
    // fails.
    auto field = std::make_unique<KeyCaptureField>(&page, kIdInsertKeyField, Rect{}, host_.Text(kTextKeyPlaceholder),
                                                   true, true);
    keyField_ = dynamic_cast<KeyCaptureField*>(page.AddPanelControl(std::move(field)));
    if (keyField_) {
        keyField_->SetImage("img_edit.png", 4);
        StyleField(keyField_);
    }
    pauseField_ = StyleField(Make<ui::MEdit>(page, "MEdit", kIdInsertPauseField));
    if (pauseField_) {
        pauseField_->SetImage("img_edit.png", 4);
        pauseField_->SetNumberOnly(true);
        pauseField_->SetLimitText(5);
        pauseField_->SetTooltip(host_.Text(kTextPauseRange));
        // Pause, button and wheel fields all start hidden; Layout gives all four fields the same
        // rectangle, so only the visible one shows.
        pauseField_->SetVisible(false);
    }
    buttonChoice_ = MakeCombo(page, kIdInsertButtonChoice);
    if (buttonChoice_) {
        // Each button choice carries its code as item data, so the chosen item gives the code
        // directly.
        for (const ButtonChoice& b : kButtonChoices) buttonChoice_->AddItem(host_.Text(b.text), b.code);
        buttonChoice_->SetCurSel(0);
        buttonChoice_->SetVisible(false);
    }
    wheelChoice_ = MakeCombo(page, kIdWheelChoice);
    if (wheelChoice_) {
        // The wheel items carry the event codes kEventWheelUp and kEventWheelDown as their data.
        wheelChoice_->AddItem(host_.Text(kTextWheelUp), kEventWheelUp);
        wheelChoice_->AddItem(host_.Text(kTextWheelDown), kEventWheelDown);
        wheelChoice_->SetCurSel(0);
        wheelChoice_->SetVisible(false);
    }
    insert_ = MakeButton(page, kIdInsert, kTextInsert);
}

void MacrosPage::Layout(const Rect& client)
{
    // Every rectangle comes from LayoutMacros at once; this method only hands them out. A control
    // that was never built is left null for Place to receive.
    const MacrosLayout l = LayoutMacros(client);
    Place(area_, l.area);
    Place(captionStrip_, l.strip);
    Place(title_, l.title);
    Place(listPanel_, l.listPanel);
    Place(listCaption_, l.listCaption);
    Place(listFrame_, l.listFrame);
    Place(list_, l.list);
    Place(new_, l.newMacro);
    Place(import_, l.importMacro);
    Place(export_, l.exportMacro);
    Place(eventPanel_, l.eventPanel);
    Place(eventCaption_, l.eventCaption);
    Place(eventFrame_, l.eventFrame);
    Place(eventHeader_, l.eventHeader);
    for (int i = 0; i < 4; ++i) Place(columns_[i], l.columns[i]);
    Place(events_, l.events);
    // The hidden insert button shares the counter's rectangle.
    Place(eventInsert_, l.counter);
    Place(deleteEvent_, l.deleteEvent);
    Place(deleteAll_, l.deleteAll);
    Place(counter_, l.counter);
    Place(recordPanel_, l.recordPanel);
    Place(record_, l.record);
    // Must follow placing record_, since it reads the button's new rectangle to centre the icon
    // and title.
    PlaceRecordContent();
    Place(delayCaption_, l.delayCaption);
    for (int i = 0; i < 3; ++i) Place(delayModes_[i], l.delayModes[i]);
    Place(fixedFrame_, l.fixedFrame);
    Place(fixedEdit_, l.fixedDelay);
    Place(fixedUnit_, l.fixedUnit);
    Place(insertCaption_, l.insertCaption);
    Place(insertWhere_, l.insertWhere);
    for (int i = 0; i < 4; ++i) Place(insertKinds_[i], l.insertKinds[i]);
    Place(keyField_, l.insertField);
    Place(pauseField_, l.insertField);
    Place(buttonChoice_, l.insertField);
    Place(wheelChoice_, l.insertField);
    // The combos' text rectangles come from their rectangles after placing: for a combo from 100
    // to 260, the text runs from 110 to 228, 10 in from the left and 32 short of the right.
    for (ui::MComboBox* c : {insertWhere_, buttonChoice_, wheelChoice_})
        if (c) {
            const Rect r = c->GetRect();
            c->SetTextRect(Rect{r.left + 10, r.top, r.right - 32, r.bottom});
        }
    Place(insert_, l.insert);
}

// Centres icon, gap and title as one block inside the button, in button coordinates: for a
// 200-wide button, a 20 icon, a 6 gap and a 74 text width (title plus 4), the block is 100 wide,
// so left is 50, the icon spans 50 to 70 and the text 76 to 150. When the block is wider than the
// button, left stays 0.
void MacrosPage::PlaceRecordContent()
{
    if (!record_) return;
    // The icon and the title centred together.
    const Rect r = record_->GetRect();
    const int text = TitleWidth(*record_) + 4;
    const int left = std::max(0, (r.Width() - (kRecordIconSize + kRecordIconGap + text)) / 2);
    record_->SetTextRect(
        Rect{left + kRecordIconSize + kRecordIconGap, 0, left + kRecordIconSize + kRecordIconGap + text, r.Height()},
        Rect{left, 0, left + kRecordIconSize, r.Height()});
}

// ---------------------------------------------------------------- the macro list

int MacrosPage::SelectedMacroId() const
{
    // The row's item data is the macro id given to AddString; no list or no chosen row (-1) gives
    // 0, which callers test as "no macro" with <= 0.
    const int row = list_ ? list_->GetCurSel() : -1;
    return row >= 0 ? static_cast<int>(list_->GetItemData(row)) : 0;
}

// Only flags refreshPending_ while recording; LoadList clears the flag when it runs.
void MacrosPage::Refresh()
{
    // A recording is stored into the macro it records before the list is loaded again.
    if (recording_) {
        refreshPending_ = true;
        return;
    }
    LoadList();
}

void MacrosPage::LoadList()
{
    if (!list_ || !events_) return;
    // A rename being typed keeps the list as it is.
    if (list_->IsEditVisible()) return;
    refreshPending_ = false;
    // The chosen id is read before DeleteAllItems clears the selection. For example, if macro 7
    // was chosen and is still stored, its new row is found again; if it is gone, row 0 is chosen,
    // or -1 and an empty event list when no macros remain.
    const int chosen = SelectedMacroId();
    std::vector<store::MacroRecord> macros;
    host_.Store().ListMacros(macros);
    const std::string word = host_.Text(kTextMacroWord);
    list_->DeleteAllItems();
    for (const store::MacroRecord& m : macros) list_->AddString(store::ShownMacroName(m.name, word), m.macroId, -1);
    int row = chosen ? list_->FindItemData(chosen) : -1;
    if (row < 0 && list_->GetItemCount() > 0) row = 0;
    list_->SetCurSel(row);
    ShowMacro(row);
}

// Only acts when the Keys page exists and is a KeysPage; `captions` is passed true only after a
// rename, since only a new name changes what the keys page's captions show.
void MacrosPage::RebuildKeyChoices(bool captions)
{
    if (auto* keys = dynamic_cast<KeysPage*>(host_.GetPage(PageId::Keys))) {
        keys->RefreshMacroChoices();
        if (captions) keys->RefreshCaptions();
    }
}

void MacrosPage::OnNew()
{
    std::vector<store::MacroRecord> macros;
    host_.Store().ListMacros(macros);
    const std::string name = store::NewMacroName(macros, host_.Text(kTextMacroWord));
    // An id of 0 or below means the store made no macro; the user is told and nothing is added to
    // the list.
    const int id = host_.Store().AddMacro(name);
    if (id <= 0) {
        Tell(host_.Text(kTextNotMade), host_.Text(kTextNotice));
        return;
    }
    TraceF("km: macro %d made", id);
    // The new row is appended directly instead of reloading the whole list, and becomes the chosen
    // macro.
    const int row = list_->AddString(store::ShownMacroName(name, host_.Text(kTextMacroWord)), id, -1);
    list_->SetCurSel(row);
    ShowMacro(row);
    RebuildKeyChoices(false);
}

void MacrosPage::OnCopy()
{
    const int source = SelectedMacroId();
    if (source <= 0) return;
    // The copy is read back from the store so the list shows the name the store gave it; a failed
    // copy or a failed read both report "not copied".
    const int id = store::CopyMacro(host_.Store(), source, host_.Text(kTextCopyWord));
    store::MacroRecord copy;
    if (id <= 0 || !host_.Store().GetMacro(id, copy)) {
        Tell(host_.Text(kTextNotCopied), host_.Text(kTextNotice));
        return;
    }
    const int row = list_->AddString(store::ShownMacroName(copy.name, host_.Text(kTextMacroWord)), id, -1);
    list_->SetCurSel(row);
    ShowMacro(row);
    RebuildKeyChoices(false);
}

void MacrosPage::OnDelete()
{
    // The row is read before the store removal and the DeleteItem call, which shift the rows.
    const int row = list_->GetCurSel();
    const int id = SelectedMacroId();
    if (id <= 0) return;
    if (!store::RemoveMacro(host_.Store(), id)) {
        Tell(host_.Text(kTextNotDeleted), host_.Text(kTextNotice));
        return;
    }
    list_->DeleteItem(row);
    // The macro above it; the new first one when the first went.
    const int next = row > 0 ? row - 1 : (list_->GetItemCount() > 0 ? 0 : -1);
    list_->SetCurSel(next);
    ShowMacro(next);
    // The later macros move down in the mouse's memory: its buttons follow.
    for (int task : device::kTasksAfterMacroDelete) host_.QueueTask(task);
    RebuildKeyChoices(false);
}

void MacrosPage::OnRename(int row)
{
    if (row < 0 || row >= list_->GetItemCount()) return;
    const int id = static_cast<int>(list_->GetItemData(row));
    const std::string name = Trimmed(list_->GetItemText(row));
    store::ConfigStore& store = host_.Store();
    const std::string word = host_.Text(kTextMacroWord);
    // An empty trimmed name, a missing id or a failed rename in the store all put the stored name
    // back into the row, so the list never keeps text the store rejected.
    if (name.empty() || id <= 0 || !store::RenameMacroAndKeys(store, host_.CurrentProfile(), id, name)) {
        // The stored name again.
        store::MacroRecord m;
        if (id > 0 && store.GetMacro(id, m)) list_->ModifyItemString(row, store::ShownMacroName(m.name, word));
        list_->UpdateControl(true);
        return;
    }
    list_->ModifyItemString(row, store::ShownMacroName(name, word));
    list_->UpdateControl(true);
    RebuildKeyChoices(true);
}

void MacrosPage::OnImport()
{
    int id = 0;
    // Anything but a Done outcome leaves the page untouched.
    if (store::ImportMacroFromFile(host_.FileTransfer(), host_.Store(), &id) != store::TransferOutcome::Done) return;
    store::MacroRecord m;
    if (id > 0 && host_.Store().GetMacro(id, m)) {
        const int row = list_->AddString(store::ShownMacroName(m.name, host_.Text(kTextMacroWord)), id, -1);
        list_->SetCurSel(row);
        ShowMacro(row);
    }
    // The download task and the rebuild of the key choices run after every Done import, even when
    // the new macro could not be read back to show in the list.
    host_.QueueTask(device::kTaskMacroDownload);
    RebuildKeyChoices(false);
}

void MacrosPage::OnExport()
{
    const int row = list_->GetCurSel();
    const int id = SelectedMacroId();
    if (id <= 0) {
        Tell(host_.Text(kTextNoMacro), host_.Text(kTextExport));
        return;
    }
    // The row's shown text is passed as the export name, not the stored name.
    store::ExportMacroToFile(host_.FileTransfer(), host_.Store(), id, list_->GetItemText(row));
}

void MacrosPage::OpenMenu()
{
    // The menu opens only for a chosen macro, 2 pixels right of and below the cursor; the choice
    // comes back through MSG_MACRO_MENU_COMMAND.
    if (SelectedMacroId() <= 0) return;
    IWindowSystem* ws = ui::Manager::GetWindowSystem();
    if (!ws) return;
    const Point cursor = ws->GetCursorPos();
    auto* menu = new ui::MenuWnd(&host_.Dialog());  // deletes itself when closed
    if (!menu->Create(host_.Dialog().GetSafeHwnd(), Point{cursor.x + 2, cursor.y + 2}, MSG_MACRO_MENU_COMMAND,
                      kMenuWidth)) {
        // A menu that failed to create never closes, so it would never delete itself; it is
        // deleted here.
        delete menu;
        return;
    }
    menu->AddMenu(host_.Text(kTextCopy), kMacroMenuCopy);
    menu->AddMenu(host_.Text(kTextDelete), kMacroMenuDelete);
    menu->ShowWindow(SW_SHOW);
}

void MacrosPage::OnMenuCommand(int item)
{
    // Copying or deleting is refused while a recording runs, since the recording is stored into
    // the chosen macro.
    if (recording_ || !list_) return;
    if (item == kMacroMenuCopy) OnCopy();
    if (item == kMacroMenuDelete) OnDelete();
}

// ---------------------------------------------------------------- notifications

LResult MacrosPage::OnMessage(uint32_t id, uint32_t code, WParam, LParam lParam)
{
    // Before the list and event list exist, every notification is left unhandled (0); each id
    // handled below returns 1 even when its code does nothing.
    if (!list_ || !events_) return 0;
    switch (id) {
        case kIdMacroList:
            // A press, the more image and a right click choose a row too: the list shows its events.
            if (SelectedMacroId() != shownMacroId_ || code == ui::kNotifyClick) ShowMacro(list_->GetCurSel());
            if (code == ui::kNotifyExtraImage) OpenMenu();
            // On edit close, lParam carries the row whose rename ended.
            if (code == ui::kNotifyEditClose) OnRename(static_cast<int>(lParam));
            return 1;
        case kIdNewMacro:
            OnNew();
            return 1;
        case kIdImportMacro:
            OnImport();
            return 1;
        case kIdExportMacro:
            OnExport();
            return 1;
        case kIdEventList:
            // The row's more image opens its delay edit, as a double click does.
            if (code == ui::kNotifyExtraImage && !recording_) events_->ShowEdit();
            // Closing a row's delay edit stores the edited events into the chosen macro.
            if (code == ui::kNotifyEditClose) SaveMacro();
            return 1;
        case kIdDeleteEvent:
            OnDeleteEvent();
            return 1;
        case kIdDeleteAllEvents:
            OnDeleteAllEvents();
            return 1;
        case kIdRecord:
            OnRecordButton();
            return 1;
        case kIdDelayDefault:
        case kIdDelayRecorded:
        case kIdDelayFixed:
            // Only clicks and key checks change the mode; ids 140 to 142 give modes 0 to 2.
            if (code == ui::kNotifyClick || code == ui::kNotifyKeyCheck)
                OnDelayMode(static_cast<int>(id - kIdDelayDefault));
            return 1;
        case kIdFixedDelay:
            if (code == ui::kNotifyEditClose) OnFixedDelayClosed();
            return 1;
        case kIdInsertKey:
        case kIdInsertButton:
        case kIdInsertWheel:
        case kIdInsertPause:
            if (code == ui::kNotifyClick || code == ui::kNotifyKeyCheck)
                ShowInsertKind(static_cast<int>(id - kIdInsertKey));
            return 1;
        case kIdInsertKeyField:
        case kIdInsertPauseField:
            OnInsertField(id, code);
            return 1;
        case kIdInsert:
            OnInsert();
            return 1;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- language and pop-ups

void MacrosPage::ApplyLanguageTexts()
{
    // Sets a control's title and font name from the language, skipping controls that were never
    // built.
    auto text = [this](ui::MControlFont* c, int id) {
        if (!c) return;
        c->SetTitle(host_.Text(id));
        c->SetFontName(host_.FontName1());
    };
    text(title_, kTextTitle);
    text(listCaption_, kTextListCaption);
    text(new_, kTextNew);
    text(import_, kTextImport);
    text(export_, kTextExport);
    text(eventCaption_, kTextEventCaption);
    for (int i = 0; i < 4; ++i) text(columns_[i], kColumnTexts[i]);
    text(eventInsert_, kTextInsert);
    text(deleteEvent_, kTextDeleteEvent);
    text(deleteAll_, kTextDeleteAll);
    // The record button keeps showing "stop" during a recording; its block is centred again
    // because the title width changes with the language.
    text(record_, recording_ ? kTextStopRecord : kTextRecord);
    PlaceRecordContent();
    text(delayCaption_, kTextDelayCaption);
    for (int i = 0; i < 3; ++i) text(delayModes_[i], kTextDelayDefault + i);
    text(insertCaption_, kTextInsertCaption);
    for (int i = 0; i < 4; ++i) text(insertKinds_[i], kTextInsertKey + i);
    text(insert_, kTextInsert);
    if (insertWhere_) {
        insertWhere_->SetItemText(0, host_.Text(kTextBefore));
        insertWhere_->SetItemText(1, host_.Text(kTextAfter));
        insertWhere_->SetFontName(host_.FontName1());
    }
    if (buttonChoice_) {
        for (int i = 0; i < static_cast<int>(std::size(kButtonChoices)); ++i)
            buttonChoice_->SetItemText(i, host_.Text(kButtonChoices[i].text));
        buttonChoice_->SetFontName(host_.FontName1());
    }
    if (wheelChoice_) {
        wheelChoice_->SetItemText(0, host_.Text(kTextWheelUp));
        wheelChoice_->SetItemText(1, host_.Text(kTextWheelDown));
        wheelChoice_->SetFontName(host_.FontName1());
    }
    if (keyField_) keyField_->SetTipInfo(host_.Text(kTextKeyPlaceholder));
    if (fixedEdit_) fixedEdit_->SetTooltip(host_.Text(kTextFixedDelayRange));
    if (pauseField_) pauseField_->SetTooltip(host_.Text(kTextPauseRange));
    // These controls have no title from the language, only a font name.
    for (ui::MControlFont* c :
         std::initializer_list<ui::MControlFont*>{list_, events_, counter_, fixedEdit_, keyField_, pauseField_})
        if (c) c->SetFontName(host_.FontName1());
    // The shown names follow the language's word for a macro.
    if (list_ && !list_->IsEditVisible()) {
        const std::string word = host_.Text(kTextMacroWord);
        for (int row = 0; row < list_->GetItemCount(); ++row) {
            store::MacroRecord m;
            if (host_.Store().GetMacro(static_cast<int>(list_->GetItemData(row)), m))
                list_->ModifyItemString(row, store::ShownMacroName(m.name, word));
        }
        list_->UpdateControl(true);
    }
}

void MacrosPage::CloseTransient()
{
    // A running recording is stopped first, so it is stored before the fields close.
    if (recording_) StopRecording(false);
    if (list_ && list_->IsEditVisible()) list_->HideEdit();
    if (events_ && events_->IsEditVisible()) events_->HideEdit();
    // The key field loses focus only when it is open; the pause and fixed delay fields always lose
    // focus.
    if (keyField_ && keyField_->IsOpen()) keyField_->OnFocus(false);
    if (pauseField_) pauseField_->OnFocus(false);
    if (fixedEdit_) fixedEdit_->OnFocus(false);
}

}  // namespace kestry::app
