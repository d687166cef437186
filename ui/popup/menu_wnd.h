#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/colour.h"
#include "ui/popup/mpopup_wnd.h"

namespace kestry::ui {

class MenuItem;

// A context menu: a pop-up of MenuItem controls opened at a point. The
// choice of an item is posted to the owner window as (message, 0, item id)
// and closes the menu; a click elsewhere closes it without a message. The
// menu deletes itself when its window is gone: create it with new and keep
// no pointer once it is shown.
class MenuWnd : public MPopupWnd {
public:
    static constexpr int kItemHeight = 25;
    static constexpr int kTextIndent = 5;
    static constexpr int kMargin = 6;
    static constexpr uint32_t kSeparatorId = 0xFFFFFFFFu;

    explicit MenuWnd(MObject* parent = nullptr);

    const char* GetClassNameW() const override { return "MenuWnd"; }

    // Makes the (hidden) menu window at topLeft, `width` wide; its items
    // notify `owner` with `message`. False when the window cannot be made.
    bool Create(Hwnd owner, Point topLeft, uint32_t message, int width = 300);
    // Adds an item (visible, enabled, in the menu's font) with an optional
    // icon of 4 cells from the skin folder, and lays the menu out; -1.
    int AddMenu(const std::string& text, uint32_t id, const std::string& iconFile = std::string());
    // Adds a separator line; `id` is kept for the caller, the line's id is kSeparatorId.
    int AddSeparator(uint32_t id = kSeparatorId);
    // Settings of the item titled `item`: applied now when it exists, and
    // again by InitUI.
    void SetItemTitle(const std::string& item, const std::string& title);
    void SetItemVisible(const std::string& item, bool visible);
    void SetItemEnable(const std::string& item, bool enabled);
    void SetItemCheck(const std::string& item, bool check);
    // Lays the items out top to bottom and fits the window's height.
    void SetMenuPoint();
    // The highlight of hovered items: an image stretched, else the colour.
    void SetHighlight(const std::string& imageFile, platform::Color colour);
    void SetCheckImage(const std::string& imageFile);
    int GetMenuWidth() const { return m_width; }

    void InitUI(const Rect& client) override;
    LResult OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam lParam) override;
    LResult PostNcDestroy() override;

private:
    struct Pending {
        std::string item;
        enum Kind { Title, Visible, Enable, Check } kind;
        std::string title;
        bool flag;
    };
    void Apply(const Pending& p);
    MenuItem* FindItem(const std::string& title) const;

    Hwnd m_owner = platform::kNoWindow;
    uint32_t m_message = 0;
    std::string m_fontName = "Segoe UI";
    int m_fontSize = 14;
    uint32_t m_fontStyle = 0;
    int m_textIndent = kTextIndent;
    int m_itemHeight = kItemHeight;
    int m_width = 300;
    int m_frameWidth = 0;
    int m_topMargin = kMargin;
    int m_bottomMargin = kMargin;
    std::string m_highlightImage;
    platform::Color m_highlightColor{0xFFDCDCDC};
    std::string m_checkImage;
    std::vector<Pending> m_pending;
};

}  // namespace kestry::ui
