/*
 * Builds a context menu from MenuItem controls and keeps it laid out. Each change to the items or
 * their look re-runs SetMenuPoint, which stacks the items and resizes the window. Item settings
 * are stored by title in m_pending, applied at once when the item exists and replayed by InitUI.
 * Item notifications are posted to the owner window, a completed click closes the menu, and the
 * object deletes itself once its window is gone.
 */
#include "ui/popup/menu_wnd.h"

#include "ui/popup/menu_item.h"

namespace kestry::ui {

using namespace platform;

namespace {
// The menu's colours without a background image (COLORREF): fill and frame.
constexpr ColorRef kMenuFill{0x515151};
constexpr ColorRef kMenuBorder{0x35291E};
// The library's default window style.
constexpr uint32_t kMenuStyle = 0x0000080B;
}  // namespace

MenuWnd::MenuWnd(MObject* parent)
{
    m_parentObject = parent;
}

bool MenuWnd::Create(Hwnd owner, Point topLeft, uint32_t message, int width)
{
    m_width = width;
    m_message = message;
    m_owner = owner;
    m_pm.SetBackColor(kMenuFill, kMenuBorder);
    // The window starts `width` by `width`; SetMenuPoint later fits the height to the items.
    return MWindow::Create(owner, "Menu Window", kMenuStyle, 0, Rect::FromXywh(topLeft.x, topLeft.y, width, width)) !=
           kNoWindow;
}

int MenuWnd::AddMenu(const std::string& text, uint32_t id, const std::string& iconFile)
{
    // Items are made with an empty rectangle; SetMenuPoint gives them their real one once the
    // window is live.
    auto* item = static_cast<MenuItem*>(CreateControl("MenuItem", id, Rect{}, text, true, true));
    if (item) {
        item->SetFont(m_fontName, m_fontSize, m_fontStyle);
        if (!iconFile.empty()) item->SetImage(iconFile, 4);
    }
    SetMenuPoint();
    return -1;
}

int MenuWnd::AddSeparator(uint32_t)
{
    auto* line = static_cast<MenuItem*>(CreateControl("MenuItem", kSeparatorId, Rect{}, std::string(), true, true));
    if (line) line->SetSeparator(true);
    SetMenuPoint();
    return -1;
}

MenuItem* MenuWnd::FindItem(const std::string& title) const
{
    for (MControl* c : GetControls()) {
        auto* item = dynamic_cast<MenuItem*>(c);
        if (item && item->GetTitle() == title) return item;
    }
    return nullptr;
}

void MenuWnd::Apply(const Pending& p)
{
    // Lookup is by title, so with duplicate titles only the first item in creation order changes;
    // no match does nothing.
    MenuItem* item = FindItem(p.item);
    if (!item) return;
    switch (p.kind) {
        case Pending::Title:
            item->SetTitle(p.title);
            break;
        case Pending::Visible:
            item->SetVisible(p.flag);
            break;
        case Pending::Enable:
            item->SetEnabled(p.flag);
            break;
        case Pending::Check:
            // A disabled item is left as it is; an enabled one is made checkable first so that
            // SetCheck accepts the value.
            if (item->IsEnabled()) {
                item->SetCheckable(true);
                item->SetCheck(p.flag);
            }
            break;
    }
}

void MenuWnd::SetItemTitle(const std::string& item, const std::string& title)
{
    // Every call appends, so InitUI replays all settings in call order and the last one for an
    // item wins.
    m_pending.push_back({item, Pending::Title, title, false});
    Apply(m_pending.back());
}

void MenuWnd::SetItemVisible(const std::string& item, bool visible)
{
    m_pending.push_back({item, Pending::Visible, {}, visible});
    Apply(m_pending.back());
    SetMenuPoint();
}

void MenuWnd::SetItemEnable(const std::string& item, bool enabled)
{
    m_pending.push_back({item, Pending::Enable, {}, enabled});
    Apply(m_pending.back());
}

void MenuWnd::SetItemCheck(const std::string& item, bool check)
{
    m_pending.push_back({item, Pending::Check, {}, check});
    Apply(m_pending.back());
}

void MenuWnd::SetHighlight(const std::string& imageFile, Color colour)
{
    m_highlightImage = imageFile;
    m_highlightColor = colour;
    SetMenuPoint();
}

void MenuWnd::SetCheckImage(const std::string& imageFile)
{
    m_checkImage = imageFile;
    SetMenuPoint();
}

void MenuWnd::InitUI(const Rect&)
{
    for (const Pending& p : m_pending) Apply(p);
    SetMenuPoint();
}

void MenuWnd::SetMenuPoint()
{
    // Before the window exists there is nothing to size; InitUI calls this again.
    if (!IsLive()) return;
    const ImgResInfo* highlight = m_highlightImage.empty() ? nullptr : m_pm.AddImgResInfo(m_highlightImage, 1);
    const ImgResInfo* check = m_checkImage.empty() ? nullptr : m_pm.AddImgResInfo(m_checkImage, 1);
    int y = m_topMargin ? m_topMargin : 2;
    for (MControl* c : GetControls()) {
        auto* item = dynamic_cast<MenuItem*>(c);
        if (!item) continue;
        // Lines with kSeparatorId are tested before visibility, so they take space even when
        // hidden.
        if (item->GetControlID() == kSeparatorId) {
            item->SetRect(Rect{m_textIndent + 4, y + 1, m_width - 9, y + 2});
            y += 4;
        } else if (!item->IsVisible()) {
            // A hidden item gets an empty rectangle and adds no height.
            item->SetControlRect(Rect{});
        } else if (item->IsSeparator()) {
            item->SetRect(Rect{m_textIndent + 1, y + 1, m_width - 1, y + 2});
            y += 4;
        } else {
            item->SetRect(Rect{2, y, m_width - 2, y + m_itemHeight});
            y += m_itemHeight;
            item->SetTextIndent(m_textIndent);
            item->SetFrameWidth(m_frameWidth);
            item->SetHighlightImage(highlight);
            item->SetHighlightColor(m_highlightColor);
            item->SetCheckImage(check);
        }
    }
    // Example with both margins 6 and item height 25: item, separator, item give rows 6 to 31, a
    // line at 32 to 33, then 35 to 60, and a window height of 66.
    const int height = y + (m_bottomMargin ? m_bottomMargin : 2);
    SetWindowPos(kNoWindow, 0, 0, m_width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_pm.Invalidate();
}

LResult MenuWnd::OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam)
{
    IWindowSystem* ws = Ws();
    if (ws && m_owner != kNoWindow && ws->IsWindow(m_owner))
        ws->PostMessage(m_owner, m_message, wParam, static_cast<LParam>(id));
    // Only code 2, a completed click, closes the menu.
    if (code == 2) CloseWindow();
    return 0;
}

LResult MenuWnd::PostNcDestroy()
{
    // Called last from OnDestroyMessage, after the paint data is released.
    delete this;
    return 0;
}

}  // namespace kestry::ui
