// The keys page: its controls, the mouse picture and its captions, the refresh, the events and the texts.
#include "app/pages/keys_page.h"

#include <algorithm>

#include "app/dialogs/message_box.h"
#include "app/pages/key_capture_field.h"
#include "app/pages/key_page_tables.h"
#include "app/pages/key_usages.h"
#include "app/pages/keys_page_parts.h"
#include "app/pages/page_host.h"
#include "app/pages/page_widgets.h"
#include "platform/core/trace.h"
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

namespace {

}  // namespace

// Builds both halves, shows the default kind, then records the editor's state as shown_, the
// baseline Refresh and ApplyLanguageTexts compare against to tell whether the user changed the
// editor.
void KeysPage::Build(const Rect& client)
{
    client_ = client;
    BuildMouse();
    BuildEditor();
    ShowKind(kKindDefault);
    shown_ = ReadEditor();
}

// Build adds no buttons to the MouseCtrl; PlaceMouseItems adds them once Layout has computed where
// the picture goes.
void KeysPage::BuildMouse()
{
    ui::MPanel* page = host_.Container(kContainer);
    // Without the container nothing is made and every pointer stays null; Refresh and OnMessage
    // return early when kinds_ or mouse_ is null.
    if (!page) return;
    mouseArea_ = MakeFramedArea(*page, 0);
    mouseTitle_ = MakeLabel(*page, host_, 0, host_.Text(kTextMouseTitle), kTitleSize);
    mouseImage_ = dynamic_cast<ui::MPicture*>(page->CreateArea("MPicture", kIdMouseImage, Rect{}));
    if (mouseImage_) mouseImage_->SetShowMode(ui::SHOW_MODE_STRETCH, 0);
    mouse_ = Make<ui::MouseCtrl>(*page, "MouseCtrl", kIdMousePicture);
    if (mouse_) {
        mouse_->SetImage("img_mouse_label.png", 2);
        mouse_->SetFontName(host_.FontName1());
    }
}

// Every editor control is made here, whatever the kind; Layout places the frame, kinds list and
// the two buttons itself, and ArrangeKind handles the rest for the chosen kind.
void KeysPage::BuildEditor()
{
    ui::MPanel* page = host_.Container(kContainer);
    if (!page) return;
    const Color white = host_.TextColour();
    // The three helpers share skin, font and colour setup and return null when creation failed,
    // which each caller checks.
    auto button = [&](uint32_t id, int text) {
        auto* b = Make<ui::MButton>(*page, "MButton", id, host_.Text(text));
        if (b) {
            b->SetImage("img_button.png", 4);
            b->SetFont(host_.FontName1(), kFontSize, kFontRegular);
            b->SetTextColor(white);
        }
        return b;
    };
    auto edit = [&](uint32_t id, int placeholder) {
        auto* e = Make<ui::MEdit>(*page, "MEdit", id);
        if (e) {
            e->SetImage("img_edit.png", 4);
            e->SetFont(host_.FontName1(), kFontSize, kFontRegular);
            e->SetTextColor(white);
            e->SetEditBKColor(0x0A0A0A);
            if (placeholder) e->SetTipInfo(host_.Text(placeholder));
        }
        return e;
    };
    auto note = [&](uint32_t id) {
        ui::MText* t = MakeLabel(*page, host_, id, "", kNoteFontSize);
        if (t) {
            t->SetTextColor(Color{kNoteColour});
            t->SetVAlignment(ui::kAlignTop);
            t->EnableMultiLine(true);
        }
        return t;
    };

    editorArea_ = MakeFramedArea(*page, 0);
    editorTitle_ = MakeLabel(*page, host_, 0, "", kTitleSize);

    kindsFrame_ = dynamic_cast<ui::MPicture*>(page->CreateArea("MPicture", 0, Rect{}));
    if (kindsFrame_) {
        kindsFrame_->SetImage("img_area2.png", 1);
        kindsFrame_->SetShowMode(ui::SHOW_MODE_NINE_GRID, 10);
    }
    kinds_ = Make<ui::KeyFuncType>(*page, "KeyFuncType", kIdKinds);
    if (kinds_) {
        kinds_->SetFont(host_.FontName1(), kKindFontSize, kFontRegular);
        kinds_->SetTextColor(white);
        for (const KindChoice& k : KindChoices()) kinds_->AddItem(host_.Text(k.text), k.kind, k.icon);
    }

    mode_ = Make<ui::MComboBox>(*page, "MComboBox", kIdKeyMode);
    if (mode_) {
        mode_->SetImage("img_combobox.png", 4);
        mode_->SetFont(host_.FontName1(), kFontSize, kFontRegular);
        mode_->SetTextColor(white);
    }
    valuesFrame_ = dynamic_cast<ui::MPicture*>(page->CreateArea("MPicture", 0, Rect{}));
    if (valuesFrame_) {
        valuesFrame_->SetImage("img_area2.png", 1);
        valuesFrame_->SetShowMode(ui::SHOW_MODE_NINE_GRID, 10);
    }
    values_ = Make<ui::KeyFuncValue>(*page, "KeyFuncValue", kIdKeyValues);
    if (values_) {
        values_->SetFont(host_.FontName1(), kFontSize, kFontRegular);
        values_->SetTextColor(white);
    }

    for (size_t i = 0; i < toggles_.size(); ++i) {
        toggles_[i] = Make<ui::MButton3>(*page, "MButton3", kToggles[i].id);
        if (!toggles_[i]) continue;
        toggles_[i]->SetTitle(host_.Text(kToggles[i].text));  // the class takes no title when made
        toggles_[i]->SetImage("img_button.png", 4);
        toggles_[i]->SetFont(host_.FontName1(), 13, kFontRegular);
        toggles_[i]->SetTextColor(white);
    }
    auto field =
        std::make_unique<KeyCaptureField>(page, kIdKeyField, Rect{}, host_.Text(kTextKeyPlaceholder), true, true);
    keyField_ = dynamic_cast<KeyCaptureField*>(page->AddPanelControl(std::move(field)));
    if (keyField_) {
        keyField_->SetImage("img_edit.png", 4);
        keyField_->SetFont(host_.FontName1(), kFontSize, kFontRegular);
        keyField_->SetTextColor(white);
        keyField_->SetEditBKColor(0x0A0A0A);
        keyField_->SetAlignment(ui::kAlignCenter);
    }
    keyHint_ = note(kIdKeyHint);

    for (size_t i = 0; i < repeats_.size(); ++i) {
        // Ids and texts run consecutively, so repeats_[i] has id kIdRepeatMode1 + i; OnRepeatCount
        // relies on index 3 being the option that goes with the count edit.
        repeats_[i] = Make<ui::CRadioButton>(*page, "CRadioButton", kIdRepeatMode1 + static_cast<uint32_t>(i),
                                             host_.Text(kTextRepeatMode1 + static_cast<int>(i)));
        if (!repeats_[i]) continue;
        repeats_[i]->SetImage("btn_radiobox.png", 8);
        repeats_[i]->SetGroupName(kRepeatGroup);
        repeats_[i]->SetFont(host_.FontName1(), kFontSize, kFontRegular);
        repeats_[i]->SetTextColor(white);
    }
    // At most three digits; OnRepeatCount clamps the number further when the edit closes.
    count_ = edit(kIdRepeatCountEdit, 0);
    if (count_) {
        count_->SetNumberOnly(true);
        count_->SetLimitText(3);
        count_->SetAlignment(ui::kAlignCenter);
    }

    entry_ = edit(kIdKeyEntry, kTextProgramName);
    pick_ = Make<ui::CImageButton>(*page, "CImageButton", kIdPickProgram);
    if (pick_) {
        pick_->SetImage("btn_openfile.png", 4);
        pick_->SetTooltip(host_.Text(kTextPickTitle));
    }
    pathLabel_ = note(kIdProgramPath);
    if (pathLabel_) pathLabel_->EnableMultiLine(false);
    note_ = note(kIdKindNote);
    editTexts_ = button(kIdEditTexts, kTextEditTexts);
    revert_ = button(kIdKeyRevert, kTextRevert);
    apply_ = button(kIdKeyApply, kTextApply);
}

// Besides placing the fixed controls, this rebuilds the mouse items, whose positions scale with
// the picture, and rearranges the controls of the kind currently chosen.
void KeysPage::Layout(const Rect& client)
{
    client_ = client;
    layout_ = LayoutKeysPage(client);
    const KeysPageLayout& l = layout_;
    Place(mouseArea_, l.mouse.frame);
    Place(mouseTitle_, l.mouse.title);
    Place(mouse_, l.callouts);
    PlaceMouseItems();
    Place(editorArea_, l.editor.frame);
    Place(editorTitle_, l.editor.title);
    Place(kindsFrame_, l.kindsFrame);
    Place(kinds_, l.kinds);
    Place(revert_, l.revert);
    Place(apply_, l.apply);
    if (kinds_) ArrangeKind(kinds_->GetCurData());
}

void KeysPage::PlaceMouseItems()
{
    if (!mouse_ || !mouseImage_) return;
    const resources::DeviceLayout& device = host_.DeviceLayout();
    // The image is reloaded only when the device's image name is not part of the current path, so
    // repeated layouts keep the loaded one.
    if (device.hasImage && mouseImage_->GetImagePath().find(device.mouseImage) == std::string::npos)
        mouseImage_->SetImage(device.mouseImage, 1);
    // The horizontal extent of all keys' line ends in device-image coordinates, seeded from the
    // first key; keys spanning 40 to 300 and 60 to 280 give minX 40 and maxX 300. With no keys it
    // stays 0 to 1.
    int minX = 0, maxX = 1;
    if (!device.keys.empty()) {
        minX = device.keys.front().rect.x1;
        maxX = device.keys.front().rect.x2;
        for (const resources::DeviceKey& k : device.keys) {
            minX = std::min({minX, k.rect.x1, k.rect.x2});
            maxX = std::max({maxX, k.rect.x1, k.rect.x2});
        }
    }
    const Size image = mouseImage_->HasImage() ? mouseImage_->GetImageSize() : Size{};
    const MousePicturePlace place = PlaceMousePicture(layout_.callouts, image, minX, maxX, kLabelRoom);
    mouseImage_->SetRect(place.picture);
    // An empty picture rectangle hides the image.
    mouseImage_->SetVisible(!place.picture.IsEmpty());

    // The buttons again at their places, keeping their captions and the selection.
    const Rect c = layout_.callouts;
    // Maps a device-image point into MouseCtrl-local coordinates: with the picture at left 300,
    // the callouts at left 250 and scale 0.5, x 100 becomes 50 + 50 = 100.
    auto at = [&](int x, int y) {
        return Point{place.picture.left - c.left + static_cast<int>(x * place.scale),
                     place.picture.top - c.top + static_cast<int>(y * place.scale)};
    };
    // Items are deleted and re-added, so captions_, which holds each label's full text by index,
    // restores the labels; resizing keeps entries already there.
    mouse_->DeleteAllItems();
    captions_.resize(device.keys.size());
    for (size_t i = 0; i < device.keys.size(); ++i) {
        const resources::DeviceKey& k = device.keys[i];
        mouse_->AddItem("", k.keyValue, k.direction, at(k.rect.x1, k.rect.y), at(k.rect.x2, k.rect.y));
        // Each caption is elided afresh for the item's new position.
        mouse_->SetItemText(static_cast<int>(i), ShownCaption(static_cast<int>(i), captions_[i]));
    }
    // The selection is set again from currentKey_ after the items were replaced.
    SelectCurrentOnPicture();
}

// Marks the item whose key value equals currentKey_, or none (-1); with duplicate key values the
// last match is marked.
void KeysPage::SelectCurrentOnPicture()
{
    if (!mouse_) return;
    int index = -1;
    for (int i = 0; i < mouse_->GetItemCount(); ++i)
        if (mouse_->GetItemKeyValue(i) == currentKey_) index = i;
    mouse_->SetSelectItem(index);
}

// Shortens text to the room beside its callout: a side-1 label goes right of the second point,
// others left of the first. With a control 600 wide, side 1 and second.x 450, the room is 600 -
// 450 - 4 = 146 and the text is elided to 134 pixels.
std::string KeysPage::ShownCaption(int index, const std::string& text) const
{
    const std::vector<ui::MouseCtrl::Item> items = mouse_->Items();
    // An index with no item yet returns the text unshortened.
    if (index < 0 || index >= static_cast<int>(items.size())) return text;
    const ui::MouseCtrl::Item& item = items[static_cast<size_t>(index)];
    // The label may use the room between the line's end and the control's edge.
    const int room = item.side == 1 ? layout_.callouts.Width() - item.second.x - 4 : item.first.x - 4;
    const FontSpec font{mouse_->GetFontFamily(mouse_->GetFontName()), ui::MouseCtrl::kLabelFontSize,
                        mouse_->GetFontStyle()};
    return Elided(text, font, room - 12);
}

// Only the first item with that key is updated; captions_ keeps the full text, the item shows the
// shortened one, and keys with no item are ignored.
void KeysPage::SetCaption(int key, const std::string& text)
{
    if (!mouse_) return;
    for (int i = 0; i < mouse_->GetItemCount(); ++i) {
        if (mouse_->GetItemKeyValue(i) != key) continue;
        if (static_cast<size_t>(i) < captions_.size()) captions_[static_cast<size_t>(i)] = text;
        mouse_->SetItemText(i, ShownCaption(i, text));
        return;
    }
}

// Every device key first gets its default caption, then keys with a stored row in the current
// profile are overwritten with its description, so unassigned keys show the device's default.
void KeysPage::RefreshCaptions()
{
    for (const resources::DeviceKey& k : host_.DeviceLayout().keys) SetCaption(k.keyValue, DefaultCaption(k.keyValue));
    std::vector<store::KeyAssignmentRecord> rows;
    host_.Store().ListKeyAssignments(host_.CurrentProfile(), 0, rows);
    for (const store::KeyAssignmentRecord& r : rows) SetCaption(r.keyCode, r.macroDesc);
}

// The assignment a key has when nothing is stored, built from the device description; false when
// the device has no such key.
bool KeysPage::DefaultRecord(int key, store::KeyAssignmentRecord& r) const
{
    for (const resources::DeviceKey& k : host_.DeviceLayout().keys) {
        if (k.keyValue != key) continue;
        r = store::KeyAssignmentRecord{};
        r.profile = host_.CurrentProfile();
        r.keyCode = key;
        r.layoutValue = key;
        r.layoutDesc = k.label;
        r.macroType = k.funcType;
        r.macroValue = k.funcValue;
        r.macroDesc = DefaultCaption(key);
        return true;
    }
    return false;
}

std::string KeysPage::DefaultCaption(int key) const
{
    for (const resources::DeviceKey& k : host_.DeviceLayout().keys) {
        if (k.keyValue != key) continue;
        // Usually the number of a language text; otherwise the text itself.
        char* end = nullptr;
        // The whole non-empty string must be a number (end reaches the terminator): "123" becomes
        // language text 123, while "12a" is shown as written.
        const long id = std::strtol(k.funcDesc.c_str(), &end, 10);
        return !k.funcDesc.empty() && end && *end == '\0' ? host_.Text(static_cast<int>(id)) : k.funcDesc;
    }
    return std::string();
}

// The same rule on nameId, but a non-number falls back to the key's label instead of nameId.
std::string KeysPage::ButtonLabel(int key) const
{
    for (const resources::DeviceKey& k : host_.DeviceLayout().keys) {
        if (k.keyValue != key) continue;
        char* end = nullptr;
        const long id = std::strtol(k.nameId.c_str(), &end, 10);
        return !k.nameId.empty() && end && *end == '\0' ? host_.Text(static_cast<int>(id)) : k.label;
    }
    return std::string();
}

void KeysPage::Refresh()
{
    if (!mouse_ || !kinds_) return;
    const resources::DeviceLayout& device = host_.DeviceLayout();
    // Another device description brings other buttons.
    bool sameButtons = mouse_->GetItemCount() == static_cast<int>(device.keys.size());
    for (size_t i = 0; sameButtons && i < device.keys.size(); ++i)
        sameButtons = mouse_->GetItemKeyValue(static_cast<int>(i)) == device.keys[i].keyValue;
    if (!sameButtons) PlaceMouseItems();
    // The button being edited stays, unless this mouse has no such button.
    auto has = [&](int key) {
        return key != 0 && std::any_of(device.keys.begin(), device.keys.end(),
                                       [key](const resources::DeviceKey& k) { return k.keyValue == key; });
    };
    // Key 0 never counts as present. A missing current key becomes 1 if the device has key 1;
    // otherwise the keys are walked from the last, so the earliest nonzero key wins: keys 0, 3, 5
    // give 5 then 3, ending at 3. With no nonzero keys it stays 1.
    if (!has(currentKey_)) {
        currentKey_ = 1;
        for (auto it = device.keys.rbegin(); it != device.keys.rend() && !has(1); ++it)
            if (it->keyValue != 0) currentKey_ = it->keyValue;
    }
    RefreshCaptions();
    SelectCurrentOnPicture();
    UpdateTitle();

    // An editor the user changed (or the open key field) stays as it is;
    // otherwise the store's row is shown.
    const bool editing = (keyField_ && keyField_->IsOpen()) || !(ReadEditor() == shown_);
    if (!editing) {
        ShowKeyAssignment();
        return;
    }
    // While editing, only the macro and text choices are refreshed, and the rest of the editor
    // stays as the user left it.
    const int kind = kinds_->GetCurData();
    if (kind == kKindMacro) RefreshMacroChoices();
    if (kind == kKindText) RefreshTextChoices();
}

void KeysPage::UpdateTitle()
{
    if (editorTitle_) editorTitle_->SetTitle(ButtonLabel(currentKey_));
}

// Routes notifications by control id, returning 1 for the page's own ids and 0 for any other;
// nothing is handled until the editor exists.
LResult KeysPage::OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam)
{
    if (!kinds_) return 0;
    switch (id) {
        case kIdMousePicture:
            // For a click wParam is the item's index; a press reporting a negative index re-marks
            // the button being edited.
            if (code == ui::kNotifyClick)
                OnButtonChosen(static_cast<int>(static_cast<intptr_t>(wParam)));
            else if (code == ui::kNotifyPress && static_cast<intptr_t>(wParam) < 0)
                SelectCurrentOnPicture();  // the button being edited stays marked
            return 1;
        case kIdKinds:
            OnKindChosen();
            return 1;
        case kIdKeyMode:
            OnModeChosen();
            return 1;
        case kIdKeyField:
            OnKeyField(code);
            return 1;
        case kIdRepeatCountEdit:
            OnRepeatCount(code);
            return 1;
        case kIdPickProgram:
            OnPickProgram();
            return 1;
        case kIdKeyApply:
            Apply();
            return 1;
        case kIdKeyRevert:
            Revert();
            return 1;
        default:
            return 0;
    }
}

// Any open key field is closed first. A negative index means no item was hit, and key 0 is the
// button that cannot be reassigned.
void KeysPage::OnButtonChosen(int index)
{
    CloseKeyField();
    const int key = index >= 0 ? mouse_->GetItemKeyValue(index) : -1;
    if (key == 0) {
        // The first button keeps its function: the picture shows the button being edited again.
        SelectCurrentOnPicture();
        host_.ShowMessage(host_.Text(kTextFirstButton), host_.Text(kTextNotice), kMessageInfo);
        return;
    }
    if (key < 0) {
        SelectCurrentOnPicture();
        return;
    }
    // The new key becomes current and its assignment is shown in the editor.
    currentKey_ = key;
    ShowKeyAssignment();
}

void KeysPage::OnKindChosen()
{
    CloseKeyField();
    const int kind = kinds_->GetCurData();
    ShowKind(kind);
    // Back at the stored kind: its stored values again.
    if (kind == stored_.macroType) FillEditor(stored_);
    TraceF("km: kind %d chosen", kind);
}

// The mode list serves two kinds: its item data holds keyboard mode numbers for the keyboard kind
// and shortcut group numbers for the shortcut kind; other kinds ignore its changes.
void KeysPage::OnModeChosen()
{
    const int kind = kinds_->GetCurData();
    if (kind == kKindKeyboard) {
        ShowKeyboardMode(static_cast<int>(mode_->GetCurData()));
    } else if (kind == kKindShortcut) {
        FillValues(kind, mode_->GetCurData());
    }
}

void KeysPage::OnRepeatCount(uint32_t code)
{
    // Opening the count edit checks the fourth repeat option, so typing a count selects
    // play-by-count.
    if (code == ui::kNotifyEditOpen) {
        if (repeats_[3]) repeats_[3]->SetCheck(true);
        return;
    }
    if (code != ui::kNotifyEditClose) return;
    const std::string text = count_->GetEditText();
    if (text.empty()) return;  // Apply takes the default count
    // A non-empty entry is clamped to 1..kMaxRepeatCount and written back only when the text
    // changes, e.g. a value read as 0 is shown as 1.
    const std::string kept = std::to_string(std::clamp(ui::SaturatingAtoi(text), 1, kMaxRepeatCount));
    if (kept != text) {
        count_->SetEditText(kept);
        count_->UpdateControl(true);
    }
}

// Retitles the fixed controls, then the shown kind's list entries by their item data, then the
// note, hint, editor title and captions.
void KeysPage::ApplyLanguageTexts()
{
    auto text = [this](ui::MControlFont* c, int id) {
        if (!c) return;
        c->SetTitle(host_.Text(id));
        c->SetFontName(host_.FontName1());
    };
    text(mouseTitle_, kTextMouseTitle);
    text(revert_, kTextRevert);
    text(apply_, kTextApply);
    text(editTexts_, kTextEditTexts);
    for (size_t i = 0; i < toggles_.size(); ++i) text(toggles_[i], kToggles[i].text);
    for (size_t i = 0; i < repeats_.size(); ++i) text(repeats_[i], kTextRepeatMode1 + static_cast<int>(i));
    if (keyField_) keyField_->SetTipInfo(host_.Text(kTextKeyPlaceholder));
    if (pick_) pick_->SetTooltip(host_.Text(kTextPickTitle));
    if (kinds_) {
        int i = 0;
        // Relies on the kinds list holding the KindChoices entries in the same order, as
        // BuildEditor added them.
        for (const KindChoice& k : KindChoices()) kinds_->SetItemText(i++, host_.Text(k.text));
        kinds_->SetFontName(host_.FontName1());
    }
    if (mouse_) mouse_->SetFontName(host_.FontName1());
    // The lists of the shown kind in the new language, keeping what is chosen.
    const EditorState before = ReadEditor();
    const bool untouched = before == shown_;
    const int kind = kinds_ ? kinds_->GetCurData() : kKindDefault;
    if (mode_) {
        for (int i = 0; i < mode_->GetItemCount(); ++i) {
            const long data = mode_->GetItemData(i);
            // Item data is a mode or group number, turned into its text id; the item data itself
            // is unchanged, so the choice is kept.
            if (kind == kKindKeyboard) mode_->SetItemText(i, host_.Text(KeyboardModeText(static_cast<int>(data))));
            if (kind == kKindShortcut) mode_->SetItemText(i, host_.Text(ShortcutGroupText(static_cast<int>(data))));
        }
        if (kind == kKindMacro) RefreshMacroChoices();
        if (kind == kKindText) RefreshTextChoices();
        mode_->UpdateControl(true);
    }
    if (values_ && (kind == kKindMouse || kind == kKindMultimedia || kind == kKindShortcut)) {
        for (int i = 0; i < values_->GetItemCount(); ++i) {
            const int value = values_->GetItemData(i);
            int id = 0;
            // For shortcuts this scans the multimedia table too, but the id is then replaced by
            // ShortcutText; an id of 0 leaves the item's text as it was.
            for (const ValueChoice& v : kind == kKindMouse ? MouseFunctions() : MultimediaFunctions())
                if (v.value == value) id = v.text;
            if (kind == kKindShortcut) id = ShortcutText(value);
            if (id) values_->SetItemText(i, host_.Text(id));
        }
    }
    // A noteText_ of 0 means no note is shown.
    if (note_ && noteText_) note_->SetTitle(host_.Text(noteText_));
    // The hint shows the no-capture text while captureFailed_ is set.
    if (keyHint_) keyHint_->SetTitle(host_.Text(captureFailed_ ? kTextNoCapture : kTextKeyHint));
    UpdateTitle();
    RefreshCaptions();
    if (untouched) shown_ = ReadEditor();
}

}  // namespace kestry::app
