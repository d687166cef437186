/*
 * Runs the texts page: a list of stored texts on the left and an editor for the selected text's
 * content on the right, both backed by the config store. The page tracks which text id the editor
 * shows (shownId_) and the content it last loaded or saved (shownContent_). Comparing the editor
 * with shownContent_ tells whether there are unsaved edits, which LoadTextList then keeps.
 * Creating, deleting and renaming a text refresh the keys page's text choices and captions. Until
 * Build has created the list and the editor, OnMessage and LoadTextList do nothing.
 */
#include "app/pages/texts_page.h"

#include <algorithm>

#include "app/dialogs/message_box.h"
#include "app/pages/keys_page.h"
#include "app/pages/page_host.h"
#include "app/pages/page_widgets.h"
#include "app/pages/text_examples.h"
#include "platform/core/trace.h"
#include "platform/core/utf16.h"
#include "store/config_store.h"
#include "ui/controls/macro_list.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/medit.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtext.h"
#include "ui/window/mdialog.h"

namespace kestry::app {

using namespace platform;

namespace {

constexpr uint32_t kContainer = 54;
constexpr int kTitleSize = 18;
constexpr int kCaptionSize = 16;
constexpr int kFontSize = 14;
constexpr int kTextNewName = 455;
constexpr int kTextNotice = 750;
constexpr int kTextNotSaved = 1018;

// Where things go for a client rectangle (dialog coordinates): one framed
// area with the list panel at the left and the content panel at the right,
// each with its caption, its framed control and a row of buttons at its foot.
struct TextsLayout {
    Rect area, strip, title;
    Rect listPanel, listCaption, listFrame, list, newButton, deleteButton;
    Rect contentPanel, contentCaption, contentFrame, content, characterMap, counter, clear, save;
};

TextsLayout LayoutTexts(const Rect& c)
{
    TextsLayout l;
    // Fixed margins: the area starts 230 from the left and 75 from the top and keeps 30 free at
    // the right and 65 at the bottom; e.g. a 1000x700 client gives an area from 230,75 to 970,635.
    const int left = 230, right = c.right - 30, top = 75, bottom = c.bottom - 65;
    l.area = Rect{left, top, right, bottom};
    l.strip = Rect::FromXywh(left + 1, top + 4, 260, 40);
    l.title = Rect{left + 15, top, right - 15, top + 40};

    const int panelTop = top + 55, panelBottom = bottom - 15;
    // Buttons are 36 high and end 16 above the panel's bottom, and the frames stop 14 above the
    // buttons; e.g. a panelBottom of 620 gives buttons from 568 to 604 and frames ending at 554.
    const int buttonsTop = panelBottom - 52, buttonsBottom = buttonsTop + 36;
    const int framesBottom = buttonsTop - 14;
    constexpr int kButton = 130;

    // The list panel has a fixed width of 300; the content panel takes the rest of the area to its
    // right.
    l.listPanel = Rect{left + 15, panelTop, left + 315, panelBottom};
    l.listCaption = Rect{l.listPanel.left + 15, panelTop, l.listPanel.right - 15, panelTop + 40};
    l.listFrame = Rect{l.listPanel.left + 15, panelTop + 40, l.listPanel.right - 15, framesBottom};
    l.list = Rect{l.listFrame.left + 6, l.listFrame.top + 6, l.listFrame.right - 6, l.listFrame.bottom - 6};
    l.newButton = Rect{l.listFrame.left, buttonsTop, l.listFrame.left + kButton, buttonsBottom};
    l.deleteButton = Rect{l.listFrame.right - kButton, buttonsTop, l.listFrame.right, buttonsBottom};

    l.contentPanel = Rect{l.listPanel.right + 15, panelTop, right - 15, panelBottom};
    l.contentCaption = Rect{l.contentPanel.left + 15, panelTop, l.contentPanel.right - 60, panelTop + 40};
    l.characterMap = Rect::FromXywh(l.contentPanel.right - 15 - 32, panelTop + 4, 32, 32);
    l.contentFrame = Rect{l.contentPanel.left + 15, panelTop + 40, l.contentPanel.right - 15, framesBottom};
    l.content =
        Rect{l.contentFrame.left + 8, l.contentFrame.top + 8, l.contentFrame.right - 8, l.contentFrame.bottom - 8};
    l.save = Rect{l.contentFrame.right - kButton, buttonsTop, l.contentFrame.right, buttonsBottom};
    // Clear sits one button width plus a 10 gap left of Save, and the counter fills the space
    // remaining left of Clear.
    l.clear = l.save.Offset(-(kButton + 10), 0);
    l.counter = Rect{l.contentFrame.left, buttonsTop, l.clear.left - 10, buttonsBottom};
    return l;
}

std::string Counter(size_t length)
{
    // e.g. a content of 12 units gives "12/" followed by kMaxTextLength.
    return std::to_string(length) + "/" + std::to_string(kMaxTextLength);
}

std::string Trimmed(const std::string& s)
{
    // Empty or whitespace-only input gives an empty string, which OnRename treats as a cancelled
    // rename.
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace

// ---------------------------------------------------------------- building

void TextsPage::Build(const Rect&)
{
    ui::MPanel* page = host_.Container(kContainer);
    if (!page) return;
    const Color white = host_.TextColour();
    auto picture = [&](uint32_t id, const char* image, int mode, int value) {
        auto* p = dynamic_cast<ui::MPicture*>(page->CreateArea("MPicture", id, Rect{}));
        if (p) {
            p->SetImage(image, 1);
            p->SetShowMode(mode, value);
        }
        return p;
    };
    auto button = [&](uint32_t id, int text) {
        auto* b = dynamic_cast<ui::MButton*>(page->CreateControl("MButton", id, Rect{}, host_.Text(text)));
        if (b) {
            b->SetImage("img_button.png", 4);
            b->SetFont(host_.FontName1(), kFontSize, kFontRegular);
            b->SetTextColor(white);
        }
        return b;
    };

    area_ = MakeFramedArea(*page, kIdTextsArea);
    captionStrip_ = picture(kIdTextsCaptionStrip, "img_area_caption.png", ui::SHOW_MODE_ALIGN, 0);
    title_ = MakeLabel(*page, host_, kIdTextsTitle, host_.Text(450), kTitleSize);

    listPanel_ = MakeTile(*page, kIdTextListPanel);
    listCaption_ = MakeLabel(*page, host_, kIdTextListCaption, host_.Text(451), kCaptionSize);
    listFrame_ = picture(kIdTextListFrame, "img_area2.png", ui::SHOW_MODE_NINE_GRID, 30);
    list_ = dynamic_cast<ui::MacroList*>(page->CreateControl("MacroList", kIdTextList, Rect{}));
    if (list_) {
        list_->SetImage("img_list_bkg.png", 2);
        list_->SetEditImage("btn_more.png", 4);
        list_->EnableShowEdit(true);
        list_->SetFont(host_.FontName1(), kFontSize, kFontRegular);
    }
    new_ = button(kIdNewText, 353);
    delete_ = button(kIdDeleteText, 354);

    contentPanel_ = MakeTile(*page, kIdContentPanel);
    contentCaption_ = MakeLabel(*page, host_, kIdContentCaption, host_.Text(452), kCaptionSize);
    contentFrame_ = picture(kIdContentFrame, "img_area2.png", ui::SHOW_MODE_NINE_GRID, 30);
    content_ = dynamic_cast<ui::MEdit*>(page->CreateControl("MEdit", kIdTextContent, Rect{}));
    if (content_) {
        content_->EnableMultLine(true);
        // The same maximum the counter shows after the slash.
        content_->SetLimitText(kMaxTextLength);
        content_->SetFont(host_.FontName1(), kFontSize, kFontRegular);
        content_->SetTextColor(Color{0xFFFFFFFF});
        content_->SetEditBKColor(0x0A0A0A);
    }
    characterMap_ = dynamic_cast<ui::CImageButton*>(page->CreateControl("CImageButton", kIdCharacterMap, Rect{}));
    if (characterMap_) {
        characterMap_->SetImage("img_btn_abc.png", 4);
        characterMap_->SetTooltip(host_.Text(453));
    }
    clear_ = button(kIdClearText, 404);
    save_ = button(kIdSaveText, 38);
    // Shows "0/0" until a text is shown and SetCounter writes the real count.
    counter_ = MakeLabel(*page, host_, kIdTextCounter, "0/0", kFontSize);
}

void TextsPage::Layout(const Rect& client)
{
    const TextsLayout l = LayoutTexts(client);
    // Skips any control that was not created.
    auto place = [](ui::MControl* c, const Rect& r) {
        if (c) c->SetRect(r);
    };
    place(area_, l.area);
    place(captionStrip_, l.strip);
    place(title_, l.title);
    place(listPanel_, l.listPanel);
    place(listCaption_, l.listCaption);
    place(listFrame_, l.listFrame);
    place(list_, l.list);
    place(new_, l.newButton);
    place(delete_, l.deleteButton);
    place(contentPanel_, l.contentPanel);
    place(contentCaption_, l.contentCaption);
    place(contentFrame_, l.contentFrame);
    place(content_, l.content);
    place(characterMap_, l.characterMap);
    place(counter_, l.counter);
    place(clear_, l.clear);
    place(save_, l.save);
}

// ---------------------------------------------------------------- the list

void TextsPage::LoadTextList()
{
    if (!list_ || !content_) return;
    // A rename being typed keeps the list as it is.
    if (list_->IsEditVisible()) return;
    // The selected id is remembered before the rebuild so the same text can be found again by its
    // item data rather than its row.
    const int chosen = SelectedId();
    // Unsaved edits or an open inline editor mean the editor's content is kept, provided the same
    // text ends up selected.
    const bool keepContent = content_->GetInplaceEdit().IsOpen() || ContentChanged();

    store::ConfigStore& store = host_.Store();
    std::vector<store::TextRecord> texts;
    // An empty list in an open store is seeded with the two examples in the current language and
    // then read again so their new ids are known; a store that is not open stays empty.
    if (store.ListTexts(texts) == 0 && store.IsOpen()) {
        const int examples[][2] = {{kExampleName1, kExampleContent1}, {kExampleName2, kExampleContent2}};
        for (const auto& e : examples) {
            store::TextRecord r;
            r.name = host_.Text(e[0]);
            r.content = host_.Text(e[1]);
            store.AddText(r);
        }
        store.ListTexts(texts);
    }
    list_->DeleteAllItems();
    // Names pass through ShownTextName so example names follow the language; each item's data is
    // its text id.
    for (const store::TextRecord& t : texts) list_->AddString(ShownTextName(t.name, host_), t.textId, -1);
    int row = chosen ? list_->FindItemData(chosen) : -1;
    // If the earlier text is gone or nothing was selected, the first row is chosen; an empty list
    // leaves the selection at -1.
    if (row < 0 && list_->GetItemCount() > 0) row = 0;
    list_->SetCurSel(row);
    // Returns before clearing only when the content is to be kept and the row still holds the
    // shown id; otherwise the editor and counter are reset and the row is loaded afresh.
    if (keepContent && row >= 0 && list_->GetItemData(row) == shownId_) return;
    content_->SetEditText("");
    shownContent_.clear();
    shownId_ = 0;
    SetCounter("");
    if (row >= 0) ShowText(row);
}

void TextsPage::ShowText(int row)
{
    const int id = static_cast<int>(list_->GetItemData(row));
    std::string stored;
    // For an id below 1 nothing is read, so the editor shows empty content.
    if (id >= 1) host_.Store().GetTextContent(id, stored);
    // shownContent_ holds the language form of an example content rather than the stored string,
    // so ContentChanged compares against what the user sees.
    shownContent_ = ShownTextContent(stored, host_);
    shownId_ = id;
    content_->SetEditText(shownContent_);
    // An open inline editor has its own text and is given the same content.
    if (content_->GetInplaceEdit().IsOpen()) content_->GetInplaceEdit().SetText(shownContent_);
    content_->UpdateControl(true);
    SetCounter(shownContent_);
}

void TextsPage::SetCounter(const std::string& content)
{
    // Counts UTF-16 units rather than bytes, so a Chinese character counts as one.
    if (counter_) counter_->SetTitle(Counter(Utf16Length(content)));
}

int TextsPage::SelectedId() const
{
    const int row = list_ ? list_->GetCurSel() : -1;
    // Returns 0 when there is no list or no selected row; callers treat any id of 0 or less as
    // nothing selected.
    return row >= 0 ? static_cast<int>(list_->GetItemData(row)) : 0;
}

bool TextsPage::ContentChanged() const
{
    // Returns false when there is no editor.
    return content_ && content_->GetEditText() != shownContent_;
}

void TextsPage::RefreshTextChoices()
{
    // Runs only when the keys page exists; that page's text choices and captions are rebuilt so
    // they match the store.
    if (auto* keys = dynamic_cast<KeysPage*>(host_.GetPage(PageId::Keys))) {
        keys->RefreshTextChoices();
        keys->RefreshCaptions();
    }
}

// ---------------------------------------------------------------- events

LResult TextsPage::OnMessage(uint32_t id, uint32_t code, WParam, LParam lParam)
{
    if (!list_ || !content_) return 0;
    switch (id) {
        case kIdTextList:
            // A click on a row shows it straight away, replacing any unsaved edits in the editor.
            if (code == ui::kNotifyClick && list_->GetCurSel() >= 0) ShowText(list_->GetCurSel());
            // For the edit-close notice, lParam carries the row that was renamed.
            if (code == ui::kNotifyEditClose) OnRename(static_cast<int>(lParam));
            return 1;
        case kIdNewText:
            OnNew();
            return 1;
        case kIdDeleteText:
            OnDelete();
            return 1;
        case kIdTextContent:
            // The counter follows typing live, while shownContent_ changes only on a save.
            if (code == ui::kNotifyEditChange) SetCounter(content_->GetEditText());
            return 1;
        case kIdClearText:
            OnClear();
            return 1;
        case kIdSaveText:
            OnSave();
            return 1;
        default:
            // Ids that do not belong to this page return 0, so the caller goes on handling them.
            return 0;
    }
}

void TextsPage::OnNew()
{
    store::TextRecord r;
    // The default name is the next row number followed by the language's new-name text; e.g. with
    // 2 texts it begins "3 ".
    r.name = std::to_string(list_->GetItemCount() + 1) + " " + host_.Text(kTextNewName);
    const int id = host_.Store().AddText(r);
    // A failed insert (id 0 or below) adds no row, but the keys page is refreshed anyway.
    if (id > 0) {
        TraceF("km: text %d made", id);
        list_->AddString(r.name, id, -1);
        list_->SetCurSel(list_->GetItemCount() - 1);
        shownContent_.clear();
        // The new text's content is empty, so recording it as shown leaves ContentChanged false.
        shownId_ = id;
        content_->SetEditText("");
        if (content_->GetInplaceEdit().IsOpen()) content_->GetInplaceEdit().SetText("");
        content_->UpdateControl(true);
        SetCounter("");
    }
    RefreshTextChoices();
}

void TextsPage::OnDelete()
{
    const int row = list_->GetCurSel();
    if (row < 0) return;
    const int id = static_cast<int>(list_->GetItemData(row));
    // The row is removed only after the store has deleted the text; a failed delete leaves the
    // list and editor as they were.
    if (id > 0 && host_.Store().DeleteText(id)) {
        list_->DeleteItem(row);
        list_->SetCurSel(row - 1);  // the row above; none when the first went
        shownContent_.clear();
        shownId_ = 0;
        content_->SetEditText("");
        if (content_->GetInplaceEdit().IsOpen()) content_->GetInplaceEdit().SetText("");
        content_->UpdateControl(true);
        SetCounter("");
        // While a row is still selected, its stored content is loaded; otherwise the editor stays
        // empty.
        if (list_->GetCurSel() >= 0) ShowText(list_->GetCurSel());
    }
    RefreshTextChoices();
}

void TextsPage::OnRename(int row)
{
    // The row comes from the notification, so it is checked against the list before use.
    if (row < 0 || row >= list_->GetItemCount()) return;
    const int id = static_cast<int>(list_->GetItemData(row));
    // The typed name is trimmed first; e.g. "  Hi " is stored as "Hi".
    const std::string name = Trimmed(list_->GetItemText(row));
    store::ConfigStore& store = host_.Store();
    auto showStored = [&] {
        std::string stored;
        store.GetTextName(id, stored);
        list_->ModifyItemString(row, ShownTextName(stored, host_));
        list_->UpdateControl(true);
    };
    // An empty name, or a row without a stored id, puts the stored name back into the list, so a
    // blank rename undoes itself.
    if (name.empty() || id <= 0) {
        showStored();
        return;
    }
    // The current profile's buttons that type this text take its new name, in one step with the text.
    const int profile = host_.CurrentProfile();
    const bool renamed = store.RunInTransaction([&] {
        std::vector<store::KeyAssignmentRecord> rows;
        // Only assignments with macro type 11 and this text's id are updated; a single failed
        // update returns false before the rename runs.
        store.ListKeyAssignments(profile, 0, rows);
        for (const store::KeyAssignmentRecord& k : rows)
            if (k.macroType == 11 && k.macroValue == id && !store.SetKeyDescription(profile, 0, k.keyCode, name))
                return false;
        return store.RenameText(id, name);
    });
    // On failure the list shows the name still stored, so it never displays a rename that was not
    // written.
    if (!renamed) {
        showStored();
        return;
    }
    // The list shows the trimmed name as typed, not the language form from ShownTextName.
    list_->ModifyItemString(row, name);
    list_->UpdateControl(true);
    RefreshTextChoices();
}

void TextsPage::OnClear()
{
    // The editor is emptied first; if the store write then fails, shownContent_ keeps the previous
    // content, so ContentChanged reports the empty editor as changed.
    content_->SetEditText("");
    if (content_->GetInplaceEdit().IsOpen()) content_->GetInplaceEdit().SetText("");
    content_->UpdateControl(true);
    const int id = SelectedId();
    // With no selection, only the editor and counter are cleared and nothing is written.
    if (id > 0) {
        if (!host_.Store().SetTextContent(id, "")) {
            host_.ShowMessage(host_.Text(kTextNotSaved), host_.Text(kTextNotice), kMessageInfo);
            return;
        }
        shownContent_.clear();
        shownId_ = id;
    }
    SetCounter("");
}

void TextsPage::OnSave()
{
    const int id = SelectedId();
    // With no text selected there is nowhere to store the content, so Save does nothing.
    if (id <= 0) return;
    const std::string text = content_->GetEditText();
    if (!host_.Store().SetTextContent(id, text)) {
        host_.ShowMessage(host_.Text(kTextNotSaved), host_.Text(kTextNotice), kMessageInfo);
        return;
    }
    // After a successful write the saved text becomes the comparison base, so ContentChanged stays
    // false until the next edit.
    shownContent_ = text;
    shownId_ = id;
    SetCounter(text);
    TraceF("km: text %d saved", id);
}

// ---------------------------------------------------------------- language and pop-ups

void TextsPage::ApplyLanguageTexts()
{
    // Sets a control's title to the language text and updates its font name; a control that was
    // not created is skipped.
    auto text = [this](ui::MControlFont* c, int id) {
        if (!c) return;
        c->SetTitle(host_.Text(id));
        c->SetFontName(host_.FontName1());
    };
    text(title_, 450);
    text(listCaption_, 451);
    text(contentCaption_, 452);
    text(new_, 353);
    text(delete_, 354);
    text(clear_, 404);
    text(save_, 38);
    if (characterMap_) characterMap_->SetTooltip(host_.Text(453));
    // These three get only the font name, because their text is user content or the counter.
    for (ui::MControlFont* c : {static_cast<ui::MControlFont*>(list_), static_cast<ui::MControlFont*>(content_),
                                static_cast<ui::MControlFont*>(counter_)})
        if (c) c->SetFontName(host_.FontName1());
    // The examples follow the language: the list again, and an unchanged content in the new language.
    LoadTextList();
}

void TextsPage::CloseTransient()
{
    // Hides the list's rename editor if it is open and takes focus away from the content editor.
    if (list_ && list_->IsEditVisible()) list_->HideEdit();
    if (content_) content_->OnFocus(false);
}

}  // namespace kestry::app
