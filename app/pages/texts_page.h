#pragma once

#include <string>

#include "app/pages/page.h"

namespace kestry::ui {
class CImageButton;
class MacroList;
class MButton;
class MEdit;
class MPicture;
class MText;
}  // namespace kestry::ui

namespace kestry::app {

// Control ids of the texts page.
enum TextsPageControlId : uint32_t {
    kIdTextsArea = 156,
    kIdTextsCaptionStrip = 157,
    kIdTextsTitle = 158,
    kIdTextListPanel = 159,
    kIdTextListCaption = 160,
    kIdTextListFrame = 161,
    kIdTextList = 162,
    kIdNewText = 163,
    kIdDeleteText = 164,
    kIdContentPanel = 165,
    kIdContentCaption = 166,
    kIdContentFrame = 167,
    kIdTextContent = 168,
    kIdCharacterMap = 169,
    kIdClearText = 170,
    kIdSaveText = 171,
    kIdTextCounter = 172,
};

// Most characters (UTF-16 units) a text holds.
inline constexpr int kMaxTextLength = 500;

// The texts tab: the short texts a mouse button can type, listed by name, with
// the chosen one's content to edit. New, rename, delete and clear change the
// store at once; an edited content is stored by Save. Two example texts are
// made when the store holds none.
class TextsPage : public Page {
public:
    using Page::Page;

    void Build(const platform::Rect& client) override;
    void Layout(const platform::Rect& client) override;
    platform::LResult OnMessage(uint32_t id, uint32_t code, platform::WParam wParam, platform::LParam lParam) override;
    // LoadTextList, keeping the chosen text, an open rename and a changed content.
    void Refresh() override { LoadTextList(); }
    void ApplyLanguageTexts() override;
    // Closes an open rename or content edit (each takes what was typed).
    void CloseTransient() override;

    // Fills the list from the store (with the examples when it holds no text).
    void LoadTextList();
    // The keys page's choice of texts again.
    void RefreshTextChoices();

private:
    void ShowText(int row);
    void SetCounter(const std::string& content);
    int SelectedId() const;
    bool ContentChanged() const;

    void OnNew();
    void OnDelete();
    void OnRename(int row);
    void OnClear();
    void OnSave();

    // The content as last shown from the store, and the text it belongs to.
    std::string shownContent_;
    int shownId_ = 0;

    ui::MPicture* area_ = nullptr;
    ui::MPicture* captionStrip_ = nullptr;
    ui::MText* title_ = nullptr;
    ui::MPicture* listPanel_ = nullptr;
    ui::MText* listCaption_ = nullptr;
    ui::MPicture* listFrame_ = nullptr;
    ui::MacroList* list_ = nullptr;
    ui::MButton* new_ = nullptr;
    ui::MButton* delete_ = nullptr;
    ui::MPicture* contentPanel_ = nullptr;
    ui::MText* contentCaption_ = nullptr;
    ui::MPicture* contentFrame_ = nullptr;
    ui::MEdit* content_ = nullptr;
    ui::CImageButton* characterMap_ = nullptr;
    ui::MButton* clear_ = nullptr;
    ui::MButton* save_ = nullptr;
    ui::MText* counter_ = nullptr;
};

}  // namespace kestry::app
