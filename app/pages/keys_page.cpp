#include "app/pages/keys_page.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/dialogs/message_box.h"
#include "app/pages/key_capture_field.h"
#include "app/pages/key_page_tables.h"
#include "app/pages/key_usages.h"
#include "app/pages/page_host.h"
#include "app/pages/page_widgets.h"
#include "app/pages/text_examples.h"
#include "device/task_codes.h"
#include "platform/filedialog/file_dialog.h"
#include "platform/gfx/text_renderer.h"
#include "resources/device_file_reader.h"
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

namespace {

constexpr uint32_t kContainer = 50;
constexpr int kTitleSize = 18;
constexpr int kFontSize = 14;
constexpr int kKindFontSize = 15;
constexpr int kNoteFontSize = 13;
constexpr int kMaxRepeatCount = 255;
constexpr int kLabelRoom = 120;  // beside the callouts' ends, for their labels
const Color kNoteColour{0xFFB3B3B3};
constexpr const char* kRepeatGroup = "KEY_MACRO_REPEAT";

// Language texts of the page that have no number of their own elsewhere.
enum PageText : int {
    kTextMouseTitle = 1000,
    kTextKeyPlaceholder = 1001,
    kTextKeyHint = 1002,
    kTextUnsupportedKey = 1003,
    kTextNoKey = 1004,
    kTextNoProgram = 1005,
    kTextNoAddress = 1006,
    kTextNoMacro = 1007,
    kTextNoText = 1008,
    kTextNoValue = 1009,
    kTextNotSaved = 1010,
    kTextProgramsFilter = 1011,
    kTextAllFilesFilter = 1012,
    kTextPickTitle = 1013,
    kTextEditTexts = 1014,
    kTextNoCapture = 1015,
    kTextDefaultNote = 1016,
    kTextDisableNote = 1017,
};
constexpr int kTextNotice = 750;
constexpr int kTextFirstButton = 751;
constexpr int kTextRestoreQuestion = 752;
constexpr int kTextRestoreTitle = 753;
constexpr int kTextDisabled = 139;
constexpr int kTextMacroWord = 351;
constexpr int kTextNoChooser = 977;
constexpr int kTextChooserFailed = 978;

// Modifier toggles in screen order: control id, language text, bit, and the
// keys that switch it while the key field captures.
struct Toggle {
    uint32_t id;
    int text;
    int bit;
    const char* name;
    int leftKey, rightKey;
};
constexpr Toggle kToggles[] = {{kIdShiftToggle, 912, kModShift, "Shift", 160, 161},
                               {kIdCtrlToggle, 913, kModCtrl, "Ctrl", 162, 163},
                               {kIdWinToggle, 914, kModWin, "Win", 91, 92},
                               {kIdAltToggle, 915, kModAlt, "Alt", 164, 165}};

template <typename T>
T* Make(ui::MPanel& page, const char* cls, uint32_t id, const std::string& title = std::string())
{
    return dynamic_cast<T*>(page.CreateControl(cls, id, Rect{}, title));
}

void Place(ui::MControl* c, const Rect& r)
{
    if (c) c->SetRect(r);
}

void Show(ui::MControl* c, bool visible)
{
    if (c) c->SetVisible(visible);
}

std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// "%s" of a language text filled in; a missing reason drops the ": %s".
std::string Fill(const std::string& text, const std::string& reason)
{
    std::string out = text;
    const size_t at = out.find("%s");
    if (at == std::string::npos) return out;
    if (reason.empty()) {
        const size_t colon = out.rfind(':', at);
        return colon == std::string::npos ? out.erase(at, 2) : out.erase(colon);
    }
    return out.replace(at, 2, reason);
}

// The name a picked program is offered under: a desktop entry's Name, else
// the file's name without the ".desktop" ending.
std::string ProgramName(const std::string& path)
{
    const std::filesystem::path p(path);
    if (p.extension() == ".desktop") {
        std::ifstream in(path);
        std::string line;
        bool entry = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] == '[') entry = line.rfind("[Desktop Entry]", 0) == 0;
            if (entry && line.rfind("Name=", 0) == 0) return Trimmed(line.substr(5));
        }
        return p.stem().string();
    }
    return p.filename().string();
}

// The longest start of `text` that fits `width` pixels with "…" after it.
std::string Elided(const std::string& text, const FontSpec& font, int width)
{
    if (width <= 0 || TextRenderer::Measure(text, font).cx <= width) return text;
    std::string cut = text;
    while (!cut.empty()) {
        do {
            cut.pop_back();
        } while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
        if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0xC0) cut.pop_back();
        const std::string candidate = Trimmed(cut) + "\xE2\x80\xA6";
        if (TextRenderer::Measure(candidate, font).cx <= width) return candidate;
    }
    return "\xE2\x80\xA6";
}

}  // namespace

// ---------------------------------------------------------------- building

void KeysPage::Build(const Rect& client)
{
    client_ = client;
    BuildMouse();
    BuildEditor();
    ShowKind(kKindDefault);
    shown_ = ReadEditor();
}

void KeysPage::BuildMouse()
{
    ui::MPanel* page = host_.Container(kContainer);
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

void KeysPage::BuildEditor()
{
    ui::MPanel* page = host_.Container(kContainer);
    if (!page) return;
    const Color white = host_.TextColour();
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
            t->SetTextColor(kNoteColour);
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
        repeats_[i] = Make<ui::CRadioButton>(*page, "CRadioButton", kIdRepeatMode1 + static_cast<uint32_t>(i),
                                             host_.Text(916 + static_cast<int>(i)));
        if (!repeats_[i]) continue;
        repeats_[i]->SetImage("btn_radiobox.png", 8);
        repeats_[i]->SetGroupName(kRepeatGroup);
        repeats_[i]->SetFont(host_.FontName1(), kFontSize, kFontRegular);
        repeats_[i]->SetTextColor(white);
    }
    count_ = edit(kIdRepeatCountEdit, 0);
    if (count_) {
        count_->SetNumberOnly(true);
        count_->SetLimitText(3);
        count_->SetAlignment(ui::kAlignCenter);
    }

    entry_ = edit(kIdKeyEntry, 920);
    pick_ = Make<ui::CImageButton>(*page, "CImageButton", kIdPickProgram);
    if (pick_) {
        pick_->SetImage("btn_openfile.png", 4);
        pick_->SetTooltip(host_.Text(kTextPickTitle));
    }
    pathLabel_ = note(kIdProgramPath);
    if (pathLabel_) pathLabel_->EnableMultiLine(false);
    note_ = note(kIdKindNote);
    editTexts_ = button(kIdEditTexts, kTextEditTexts);
    revert_ = button(kIdKeyRevert, 911);
    apply_ = button(kIdKeyApply, 910);
}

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
    if (kinds_) ShowKind(kinds_->GetCurData());
}

// ---------------------------------------------------------------- the picture

void KeysPage::PlaceMouseItems()
{
    if (!mouse_ || !mouseImage_) return;
    const resources::DeviceLayout& device = host_.DeviceLayout();
    if (device.hasImage && mouseImage_->GetImagePath().find(device.mouseImage) == std::string::npos)
        mouseImage_->SetImage(device.mouseImage, 1);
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
    mouseImage_->SetVisible(!place.picture.IsEmpty());

    // The buttons again at their places, keeping their captions and the selection.
    const Rect c = layout_.callouts;
    auto at = [&](int x, int y) {
        return Point{place.picture.left - c.left + static_cast<int>(x * place.scale),
                     place.picture.top - c.top + static_cast<int>(y * place.scale)};
    };
    mouse_->DeleteAllItems();
    captions_.resize(device.keys.size());
    for (size_t i = 0; i < device.keys.size(); ++i) {
        const resources::DeviceKey& k = device.keys[i];
        mouse_->AddItem("", k.keyValue, k.direction, at(k.rect.x1, k.rect.y), at(k.rect.x2, k.rect.y));
        mouse_->SetItemText(static_cast<int>(i), ShownCaption(static_cast<int>(i), captions_[i]));
    }
    SelectCurrentOnPicture();
}

void KeysPage::SelectCurrentOnPicture()
{
    if (!mouse_) return;
    int index = -1;
    for (int i = 0; i < mouse_->GetItemCount(); ++i)
        if (mouse_->GetItemKeyValue(i) == currentKey_) index = i;
    mouse_->SetSelectItem(index);
}

std::string KeysPage::ShownCaption(int index, const std::string& text) const
{
    const std::vector<ui::MouseCtrl::Item> items = mouse_->Items();
    if (index < 0 || index >= static_cast<int>(items.size())) return text;
    const ui::MouseCtrl::Item& item = items[static_cast<size_t>(index)];
    // The label may use the room between the line's end and the control's edge.
    const int room = item.side == 1 ? layout_.callouts.Width() - item.second.x - 4 : item.first.x - 4;
    const FontSpec font{mouse_->GetFontFamily(mouse_->GetFontName()), ui::MouseCtrl::kLabelFontSize,
                        mouse_->GetFontStyle()};
    return Elided(text, font, room - 12);
}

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

void KeysPage::RefreshCaptions()
{
    for (const resources::DeviceKey& k : host_.DeviceLayout().keys) SetCaption(k.keyValue, DefaultCaption(k.keyValue));
    std::vector<store::KeyAssignmentRecord> rows;
    host_.Store().ListKeyAssignments(host_.CurrentProfile(), 0, rows);
    for (const store::KeyAssignmentRecord& r : rows) SetCaption(r.keyCode, r.macroDesc);
}

// ---------------------------------------------------------------- the description's defaults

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
        const long id = std::strtol(k.funcDesc.c_str(), &end, 10);
        return !k.funcDesc.empty() && end && *end == '\0' ? host_.Text(static_cast<int>(id)) : k.funcDesc;
    }
    return std::string();
}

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

// ---------------------------------------------------------------- refresh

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
    const int kind = kinds_->GetCurData();
    if (kind == kKindMacro) RefreshMacroChoices();
    if (kind == kKindText) RefreshTextChoices();
}

void KeysPage::UpdateTitle()
{
    if (editorTitle_) editorTitle_->SetTitle(ButtonLabel(currentKey_));
}

// ---------------------------------------------------------------- the editor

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
}

void KeysPage::FillEditor(const store::KeyAssignmentRecord& r)
{
    kinds_->SetCurData(r.macroType);
    ShowKind(r.macroType);
    switch (r.macroType) {
        case kKindMouse:
        case kKindMultimedia:
            values_->SetCurData(r.macroValue);
            break;
        case kKindKeyboard:
            SetModifiers(r.macroValue2);
            ShowKey(r.macroValue, KeyUsageName(r.macroValue));
            break;
        case kKindMacro:
            mode_->SelectData(r.macroValue);
            if (r.macroValue3 >= 1 && r.macroValue3 <= 3)
                SetRepeat(r.macroValue3, kDefaultRepeatCount);
            else
                SetRepeat(kRepeatByCount, r.macroValue2 > 0 ? r.macroValue2 : kDefaultRepeatCount);
            break;
        case kKindShortcut: {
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
            if (host_.Store().GetKeyExtra(r.macroValue, caption, param, type)) {
                entry_->SetEditText(caption);
                if (r.macroType == kKindProgram) {
                    programPath_ = param;
                    programName_ = caption;
                }
            }
            ShowProgramPath();
            break;
        }
        case kKindText:
            mode_->SelectData(r.macroValue);
            break;
        default:
            break;
    }
    for (ui::MControl* c : std::initializer_list<ui::MControl*>{entry_, count_, mode_, values_})
        if (c) c->UpdateControl(true);
}

void KeysPage::ShowKind(int kind)
{
    if (!mode_ || !values_ || !keyField_) return;
    const KeysPageLayout& l = layout_;
    const bool keyboard = kind == kKindKeyboard, macro = kind == kKindMacro;
    const bool withMode = keyboard || macro || kind == kKindShortcut || kind == kKindText;
    Show(mode_, withMode);
    Place(mode_, l.Row(0, 30));
    if (mode_) mode_->SetTextRect(Rect{l.columnLeft + 8, l.Row(0).top, l.columnRight - 32, l.Row(0, 30).bottom});

    // Everything of the other kinds goes.
    Show(valuesFrame_, false);
    Show(values_, false);
    Show(keyField_, false);
    Show(keyHint_, false);
    for (ui::MButton3* t : toggles_) Show(t, false);
    for (ui::CRadioButton* r : repeats_) Show(r, false);
    Show(count_, false);
    Show(entry_, false);
    Show(pick_, false);
    Show(pathLabel_, false);
    Show(note_, false);
    noteText_ = 0;
    Show(editTexts_, false);
    if (kind != kKindKeyboard) CloseKeyField();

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
            Place(valuesFrame_, l.ListFrameFrom(0));
            FillValues(kind, 0);
            break;
        case kKindKeyboard: {
            for (int m = 1; m <= kKeyboardModes; ++m) mode_->AddItem(host_.Text(KeyboardModeText(m)), m);
            mode_->SetCurSel(0);
            const auto toggles = l.Toggles(1);
            for (size_t i = 0; i < toggles_.size(); ++i) {
                Place(toggles_[i], toggles[i]);
                Show(toggles_[i], true);
            }
            ShowKeyboardMode(kKeyboardModeCaptured);
            break;
        }
        case kKindMacro: {
            FillMacroChoices();
            for (size_t i = 0; i < repeats_.size(); ++i) {
                const Rect row = l.Row(1 + static_cast<int>(i), 28);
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
            for (int g = 1; g <= kShortcutGroups; ++g) mode_->AddItem(host_.Text(ShortcutGroupText(g)), g);
            mode_->SetCurSel(0);
            Place(valuesFrame_, l.ListFrameFrom(1));
            FillValues(kind, 1);
            break;
        case kKindProgram:
        case kKindWeb: {
            const Rect row = l.Row(0);
            const bool program = kind == kKindProgram;
            Place(entry_, program ? Rect{row.left, row.top, row.right - row.Height() - 8, row.bottom} : row);
            if (entry_) entry_->SetTipInfo(host_.Text(program ? 920 : 921));
            Show(entry_, true);
            if (program) {
                Place(pick_, Rect{row.right - row.Height(), row.top, row.right, row.bottom});
                Show(pick_, true);
                Place(pathLabel_, l.Row(1, 24));
                Show(pathLabel_, true);
                ShowProgramPath();
            }
            break;
        }
        case kKindText:
            FillTextChoices();
            Place(editTexts_, Rect{l.columnRight - 130, l.Row(1).top, l.columnRight, l.Row(1).top + 34});
            Show(editTexts_, true);
            if (mode_->GetItemCount() == 0) ShowNote(kTextNoText, l.Row(2, 60));
            break;
        case kKindDefault:
        case kKindDisabled: {
            const Rect row = l.Row(0, 60);
            ShowNote(kind == kKindDefault ? kTextDefaultNote : kTextDisableNote, row.Offset(0, 6));
            break;
        }
        default:
            break;
    }
    if (values_ && valuesFrame_) {
        const bool list = kind == kKindMouse || kind == kKindMultimedia || kind == kKindShortcut;
        Show(valuesFrame_, list);
        Show(values_, list);
        const Rect f = valuesFrame_->GetRect();
        Place(values_, Rect{f.left + 5, f.top + 5, f.right - 5, f.bottom - 5});
        values_->UpdateControl(true);
    }
}

void KeysPage::ShowKeyboardMode(int mode)
{
    const KeysPageLayout& l = layout_;
    const bool captured = mode == kKeyboardModeCaptured;
    if (!captured) CloseKeyField();
    Show(keyField_, captured);
    Show(keyHint_, captured);
    Show(valuesFrame_, !captured);
    Show(values_, !captured);
    Place(keyField_, l.Row(2));
    Place(keyHint_, l.Row(3, 60));
    if (keyHint_) keyHint_->SetTitle(captureFailed_ ? host_.Text(kTextNoCapture) : host_.Text(kTextKeyHint));
    if (!captured) {
        Place(valuesFrame_, l.ListFrameFrom(2));
        const Rect f = l.ListFrameFrom(2);
        Place(values_, Rect{f.left + 5, f.top + 5, f.right - 5, f.bottom - 5});
        values_->ClearList();
        for (int usage : KeyboardModeKeys(mode)) values_->AddItem(KeyUsageName(usage), usage);
        values_->UpdateControl(true);
    }
}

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
    const long chosen = mode_->GetCurSel() >= 0 ? mode_->GetCurData() : 0;
    const bool untouched = ReadEditor() == shown_;
    mode_->DelAllItems();
    FillTextChoices();
    if (chosen) mode_->SelectData(chosen);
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
    return 1;
}

KeysPage::EditorState KeysPage::ReadEditor() const
{
    EditorState s;
    if (!kinds_ || !mode_ || !values_) return s;
    s.kind = kinds_->GetSelectItem() >= 0 ? kinds_->GetCurData() : -1;
    s.mode = mode_->GetCurSel() >= 0 ? mode_->GetCurData() : 0;
    s.value = values_->GetSelectItem() >= 0 ? values_->GetCurData() : 0;
    s.key = keyUsage_ | (keyUnsupported_ ? 0x10000 : 0);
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
    std::string shown = programPath_;
    const FontSpec font = pathLabel_->GetGDIFont();
    const int width = pathLabel_->GetRect().Width();
    while (shown.size() > 1 && TextRenderer::Measure("\xE2\x80\xA6" + shown, font).cx > width) {
        shown.erase(0, 1);
        while (!shown.empty() && (static_cast<unsigned char>(shown[0]) & 0xC0) == 0x80) shown.erase(0, 1);
    }
    pathLabel_->SetTitle(shown == programPath_ ? shown : "\xE2\x80\xA6" + shown);
    pathLabel_->SetTooltip(programPath_);
}

// ---------------------------------------------------------------- the key field's capture

void KeysPage::ShowCapturedKey(int virtualKey, const std::string& name)
{
    ShowKey(KeyUsageOfVirtualKey(virtualKey), name);
    keyUnsupported_ = keyUsage_ == 0;
    if (keyHint_) keyHint_->SetTitle(host_.Text(keyUnsupported_ ? kTextUnsupportedKey : kTextKeyHint));
}

void KeysPage::SwitchModifier(int virtualKey)
{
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
    if (code == ui::kNotifyEditOpen) {
        // A new capture: the field starts empty.
        keyUsage_ = 0;
        keyUnsupported_ = false;
        keyField_->ShowText("");
        captureFailed_ = !host_.StartInputCapture(kCaptureModeKeyField);
        if (keyHint_) keyHint_->SetTitle(host_.Text(captureFailed_ ? kTextNoCapture : kTextKeyHint));
    } else if (code == ui::kNotifyEditClose) {
        // Another program taking the focus leaves the field open: it still captures.
        if (!keyField_->IsOpen()) host_.StopInputCapture();
    }
}

// ---------------------------------------------------------------- events

LResult KeysPage::OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam)
{
    if (!kinds_) return 0;
    switch (id) {
        case kIdMousePicture:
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
}

void KeysPage::OnModeChosen()
{
    const int kind = kinds_->GetCurData();
    if (kind == kKindKeyboard) {
        ShowKeyboardMode(static_cast<int>(mode_->GetCurData()));
        keyUsage_ = 0;
        keyUnsupported_ = false;
        keyField_->ShowText("");
    } else if (kind == kKindShortcut) {
        FillValues(kind, mode_->GetCurData());
    }
}

void KeysPage::OnRepeatCount(uint32_t code)
{
    if (code == ui::kNotifyEditOpen) {
        if (repeats_[3]) repeats_[3]->SetCheck(true);
        return;
    }
    if (code != ui::kNotifyEditClose) return;
    const std::string text = count_->GetEditText();
    if (text.empty()) return;  // Apply takes the default count
    const std::string kept = std::to_string(std::clamp(ui::SaturatingAtoi(text), 1, kMaxRepeatCount));
    if (kept != text) {
        count_->SetEditText(kept);
        count_->UpdateControl(true);
    }
}

void KeysPage::OnPickProgram()
{
    CloseKeyField();
    FileDialogRequest request;
    request.mode = FileDialogMode::Open;
    request.title = host_.Text(kTextPickTitle);
    request.filters.push_back(FileFilter{host_.Text(kTextProgramsFilter),
                                         {"*.desktop", "*.AppImage", "*.sh"},
                                         {"application/x-executable", "application/x-desktop",
                                          "application/x-shellscript", "application/vnd.appimage"}});
    request.filters.push_back(FileFilter{host_.Text(kTextAllFilesFilter), {"*"}, {}});
    if (!programPath_.empty()) request.folder = std::filesystem::path(programPath_).parent_path().string();
    IFileDialog* dialog = host_.FileDialog();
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
    if (!std::filesystem::is_regular_file(result.path, error)) return;  // nothing changes
    programPath_ = result.path;
    // The entry takes the program's name unless the user wrote one of their own.
    const std::string typed = entry_->GetEditText();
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
            const bool captured = mode_->GetCurData() == kKeyboardModeCaptured;
            if (captured && keyUnsupported_) {
                Refuse(kTextUnsupportedKey);
                return false;
            }
            const int row = values_->GetSelectItem();
            const int usage = captured ? keyUsage_ : (row >= 0 ? values_->GetItemData(row) : 0);
            const int modifiers = Modifiers();
            if (usage == 0 && modifiers == 0) {
                Refuse(kTextNoKey);
                return false;
            }
            r.macroValue = usage;
            r.macroValue2 = modifiers;
            std::string desc;
            for (const Toggle& t : kToggles)
                if (modifiers & t.bit) desc += (desc.empty() ? "" : " + ") + std::string(t.name);
            const std::string key = captured ? keyField_->GetEditText() : values_->GetItemText(row);
            if (usage) desc = desc.empty() ? key : desc + " + " + key;
            r.macroDesc = desc;
            return true;
        }
        case kKindMacro: {
            if (mode_->GetCurSel() < 0) {
                Refuse(kTextNoMacro);
                return false;
            }
            r.macroValue = static_cast<int>(mode_->GetCurData());
            r.macroDesc = mode_->GetItemText(mode_->GetCurSel());
            const int repeat = RepeatMode();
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
                Refuse(kTextNoText);
                return false;
            }
            r.macroValue = static_cast<int>(mode_->GetCurData());
            r.macroDesc = mode_->GetItemText(mode_->GetCurSel());
            return true;
        default:
            return false;
    }
}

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
    SetCaption(currentKey_, r.macroDesc);
    host_.QueueTask(device::kTaskButtonAssignments);
    ShowKeyAssignment();
}

void KeysPage::Revert()
{
    CloseKeyField();
    SetCaption(currentKey_, DefaultCaption(currentKey_));
    store::KeyAssignmentRecord r;
    if (host_.Store().GetKeyAssignment(host_.CurrentProfile(), 0, currentKey_, r)) SetCaption(currentKey_, r.macroDesc);
    ShowKeyAssignment();
}

// ---------------------------------------------------------------- language

void KeysPage::ApplyLanguageTexts()
{
    auto text = [this](ui::MControlFont* c, int id) {
        if (!c) return;
        c->SetTitle(host_.Text(id));
        c->SetFontName(host_.FontName1());
    };
    text(mouseTitle_, kTextMouseTitle);
    text(revert_, 911);
    text(apply_, 910);
    text(editTexts_, kTextEditTexts);
    for (size_t i = 0; i < toggles_.size(); ++i) text(toggles_[i], kToggles[i].text);
    for (size_t i = 0; i < repeats_.size(); ++i) text(repeats_[i], 916 + static_cast<int>(i));
    if (keyField_) keyField_->SetTipInfo(host_.Text(kTextKeyPlaceholder));
    if (pick_) pick_->SetTooltip(host_.Text(kTextPickTitle));
    if (kinds_) {
        int i = 0;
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
            for (const ValueChoice& v : kind == kKindMouse ? MouseFunctions() : MultimediaFunctions())
                if (v.value == value) id = v.text;
            if (kind == kKindShortcut) id = ShortcutText(value);
            if (id) values_->SetItemText(i, host_.Text(id));
        }
    }
    if (note_ && noteText_) note_->SetTitle(host_.Text(noteText_));
    if (keyHint_) keyHint_->SetTitle(host_.Text(captureFailed_ ? kTextNoCapture : kTextKeyHint));
    UpdateTitle();
    RefreshCaptions();
    if (untouched) shown_ = ReadEditor();
}

}  // namespace kestry::app
