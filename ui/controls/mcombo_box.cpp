/*
 * Implements the combo box, its drop-down pop-up window and the scrolling list inside that pop-up.
 * MComboBox keeps its items under a recursive lock and draws four cached faces showing the
 * selected item's text. A release inside the combo calls OpenPopup, which copies the items, font,
 * colour and alignment into a new CComboBoxWnd placed just below the control in screen
 * coordinates. The list reports a release on its selected row as code 2 to the pop-up, which
 * forwards it to the combo's OnBaseMessage. The combo then selects the row, reports code 2 itself,
 * hides the pop-up and frees it only when its deferred message arrives in OnWindowMessage; a
 * pop-up that closes on its own reports code 22 from PostNcDestroy.
 */
#include "ui/controls/mcombo_box.h"

#include <algorithm>

#include "ui/controls/deferred_call.h"
#include "ui/controls/skin_draw.h"
#include "ui/paint/mrender.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

namespace {
// kAlignCenter maps to centred text, kAlignRight to the far edge, and every other value to the
// near edge.
TextFormat RowFormat(uint32_t hAlign)
{
    TextFormat f;
    f.hAlign = hAlign == kAlignCenter ? HAlign::Center : hAlign == kAlignRight ? HAlign::Far : HAlign::Near;
    f.vAlign = VAlign::Center;
    f.singleLine = true;
    f.endEllipsis = true;
    return f;
}
}  // namespace

// ================================================================ CComboBoxList

CComboBoxList::CComboBoxList(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MPanel(parent, id, rect, visible, enabled)
{
}

// The items are swapped in under the lock, and the scroll calls run after it is released. The
// virtual height and scroll range are count × 30 pixels; for example, 12 items give 360 pixels and
// show the bar because 12 > 8. Hover is reset, and a selection past the new end is dropped.
void CComboBoxList::SetItems(std::vector<ComboItem> items)
{
    int count = 0;
    {
        std::lock_guard lock(m_itemLock);
        m_items = std::move(items);
        count = static_cast<int>(m_items.size());
        m_hovered = -1;
        if (m_selected >= count) m_selected = -1;
    }
    SetVirtualHeight(count * kRowHeight);
    m_vbar->SetScrollMaxRange(count * kRowHeight);
    m_vbar->SetControlVisible(count > kVisibleRows);
    UpdateControl(true);
}

int CComboBoxList::GetItemCount() const
{
    std::lock_guard lock(m_itemLock);
    return static_cast<int>(m_items.size());
}

void CComboBoxList::SetSelectItem(int index)
{
    // Neither the index nor the item count is checked here; the call only repaints when the
    // selection changes.
    if (index == m_selected) return;
    m_selected = index;
    UpdateControl(true);
}

// The scroll position is scaled onto the hidden height. Example: content 360 and list 240 give
// extra 120; with range 360 and position 180 the offset is 120 × 180 / 360 = 60. The product is
// computed in 64 bits.
int CComboBoxList::ScrollOffset() const
{
    const int extra = m_contentHeight - m_rect.Height();
    const int range = m_vbar->GetScrollMaxRange();
    if (extra <= 0 || range <= 0) return 0;
    return static_cast<int>(static_cast<int64_t>(extra) * m_vbar->GetScrollCurrentPos() / range);
}

// The scroll offset is added before dividing by the row height. With an offset of 60, a point 10
// pixels below the top is row (10 + 60) / 30 = 2. Points outside the list or below the last row
// give -1.
int CComboBoxList::RowAt(Point p) const
{
    if (!m_rect.Contains(p)) return -1;
    const int row = (p.y - m_rect.top + ScrollOffset()) / kRowHeight;
    return row >= 0 && row < GetItemCount() ? row : -1;
}

void CComboBoxList::DrawControl(Painter& dc, const Rect&)
{
    std::lock_guard lock(m_itemLock);
    // The bar's width is taken off each row only while the bar is visible, so the text never runs
    // under it.
    const int offset = ScrollOffset();
    const int barWidth = m_vbar->IsVisible() ? m_barWidth : 0;
    dc.PushClip(m_rect);
    // Drawing starts at the first row that is at least partly visible; an offset of 60 starts at
    // row 2, whose top lands on the list's top.
    const int first = offset / kRowHeight;
    for (int i = first; i < static_cast<int>(m_items.size()); ++i) {
        const Rect row =
            Rect::FromXywh(m_rect.left, m_rect.top + i * kRowHeight - offset, m_rect.Width() - barWidth, kRowHeight);
        // Drawing stops at the first row that begins below the list; the clip cuts the partly
        // visible last row.
        if (row.top >= m_rect.bottom) break;
        // The hovered and the selected row are both filled and drawn in the dark highlight text;
        // the text is padded 8 pixels on each side.
        const bool lit = i == m_hovered || i == m_selected;
        if (lit) dc.Fill(row, Manager::GetSelectColor());
        const Rect text{row.left + 8, row.top, row.right - 8, row.bottom};
        TextRenderer::Draw(dc, text, m_items[static_cast<size_t>(i)].text, GetGDIFont(),
                           lit ? kHighlightText : m_textColor, RowFormat(m_hAlign));
    }
    dc.PopClip();
}

int CComboBoxList::OnControlMouseMove(uint32_t, Point p)
{
    const int row = RowAt(p);
    if (row != m_hovered) {
        m_hovered = row;
        UpdateControl(true);
    }
    return 1;
}

int CComboBoxList::OnControlLButtonDown(uint32_t, Point p)
{
    const int row = RowAt(p);
    // A press selects the row at once, but the choice is reported only on release.
    if (row >= 0) SetSelectItem(row);
    return 1;
}

int CComboBoxList::OnControlLButtonUp(uint32_t, Point p)
{
    // The release must land on the same row that is selected, so dragging off it before letting go
    // reports nothing.
    if (m_selected >= 0 && RowAt(p) == m_selected) SendMessageW(2, static_cast<WParam>(m_selected), kChoiceMark);
    return 1;
}

int CComboBoxList::OnControlScroll(int, bool down, Point)
{
    // The wheel is left unhandled (returns 0) when all rows fit; otherwise it moves 6 steps and
    // repaints only when the position actually changed.
    if (GetItemCount() <= kVisibleRows) return 0;
    const int before = m_vbar->GetScrollCurrentPos();
    m_vbar->ScrollRow(down ? kWheelSteps : -kWheelSteps);
    if (m_vbar->GetScrollCurrentPos() != before) UpdateControl(true);
    return 1;
}

// ================================================================ CComboBoxWnd

void CComboBoxWnd::InitUI(const Rect& client)
{
    m_pm.SetLayeredWindow(true);
    // The background comes from the resource id when one is set, otherwise from the file.
    // Nine-grid mode with 6-pixel corners is set only when the load succeeds.
    if (m_backId != 0 ? m_pm.LoadBKImage(m_backId, m_backType) : m_pm.LoadBKImage(m_backFile))
        m_pm.SetBackMode(BACK_MODE_NINE_GRID, kBackCorner);
    // The list is inset 3 pixels horizontally and 6 vertically, leaving room for the background's
    // border.
    m_list = static_cast<CComboBoxList*>(
        CreateControl("CComboBoxList", kListId, Rect{3, 6, client.Width() - 3, client.Height() - 6}));
}

LResult CComboBoxWnd::OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam lParam)
{
    // Only code 2 from the list is passed on, with the row and the mark unchanged; everything else
    // returns 0.
    if (id == kListId && code == 2) return SendMessageToParent(2, wParam, lParam);
    return 0;
}

LResult CComboBoxWnd::PostNcDestroy()
{
    // The list pointer is cleared because the list belonged to the window that is now gone.
    m_list = nullptr;
    SendMessageToParent(MComboBox::kPopupClosed, 0, 0);
    return 0;
}

// ================================================================ MComboBox

MComboBox::MComboBox(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true)
{
    m_hAlign = 4;  // treated as left
    m_state = enabled ? kNormal : kDisabled;
}

MComboBox::~MComboBox()
{
    // The pop-ups must not report to a combo that is going away.
    if (m_popup) m_popup->SetParent(nullptr);
    if (m_closing) m_closing->SetParent(nullptr);
}

// ---------------------------------------------------------------- items

int MComboBox::AddItem(const std::string& text, long data, const std::string& icon, Color colour)
{
    std::lock_guard lock(m_itemLock);
    m_items.push_back({text, icon, colour, data, Rect{}});
    return static_cast<int>(m_items.size()) - 1;
}

int MComboBox::InsertItem(int index, const std::string& text, long data, const std::string& icon, Color colour)
{
    std::lock_guard lock(m_itemLock);
    const int count = static_cast<int>(m_items.size());
    // An empty list accepts any non-negative index and appends; a non-empty list rejects an index
    // below -1 or at or past the count.
    if (index < -1 || index >= count) {
        if (!(index >= 0 && count == 0)) return -1;
    }
    ComboItem item{text, icon, colour, data, Rect{}};
    if (index == -1 || count == 0)
        m_items.push_back(std::move(item));
    else
        m_items.insert(m_items.begin() + index, std::move(item));
    // The selection keeps pointing at the same item: with selection 2, inserting at 1 moves it to
    // 3. An append (-1) leaves it unchanged.
    if (m_selected >= index && index >= 0 && count > 0) ++m_selected;
    return static_cast<int>(m_items.size()) - 1;
}

bool MComboBox::SetItemData(int index, long data)
{
    std::lock_guard lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
    m_items[static_cast<size_t>(index)].data = data;
    return true;
}

long MComboBox::GetItemData(int index) const
{
    std::lock_guard lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[static_cast<size_t>(index)].data;
}

bool MComboBox::SetItemText(int index, const std::string& text)
{
    {
        std::lock_guard lock(m_itemLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
        std::string& t = m_items[static_cast<size_t>(index)].text;
        if (t == text) return true;
        t = text;
    }
    // The control repaints only when the edited item is the one shown; an unchanged text returns
    // true without repainting.
    if (index == m_selected) UpdateControl(true);
    return true;
}

std::string MComboBox::GetItemText(int index) const
{
    std::lock_guard lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return std::string();
    return m_items[static_cast<size_t>(index)].text;
}

std::string MComboBox::GetShownText() const
{
    return GetItemText(m_selected);
}

void MComboBox::SetCurSel(int index)
{
    const int count = GetItemCount();
    // Example: with 3 items, index 7 becomes 0. With no items, 7 becomes 0, and since 0 < 0 is
    // false the selection becomes -1.
    if (index < -1 || index >= count) index = 0;
    m_selected = index < count ? index : -1;
    UpdateControl(true);
}

bool MComboBox::DeleteItem(int index)
{
    {
        std::lock_guard lock(m_itemLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
        m_items.erase(m_items.begin() + index);
        // Deleting the selected item clears the selection, and deleting an item above it shifts it
        // down by one, so it stays on the same item.
        if (m_selected == index)
            m_selected = -1;
        else if (m_selected > index)
            --m_selected;
    }
    UpdateControl(true);
    return true;
}

void MComboBox::DelAllItems()
{
    {
        std::lock_guard lock(m_itemLock);
        m_items.clear();
        m_selected = -1;
    }
    UpdateControl(true);
}

long MComboBox::GetCurData() const
{
    return GetItemData(m_selected);
}

int MComboBox::FindData(long data) const
{
    std::lock_guard lock(m_itemLock);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].data == data) return static_cast<int>(i);
    return -1;
}

int MComboBox::SelectData(long data)
{
    const int index = FindData(data);
    if (index < 0) return 0;
    SetCurSel(index);
    return 1;
}

int MComboBox::GetItemCount() const
{
    std::lock_guard lock(m_itemLock);
    return static_cast<int>(m_items.size());
}

void MComboBox::SetTextColorEx(Color normal, Color hovered)
{
    SetTextColor(normal);
    m_hoverColour = hovered;
    // Hover and pressed faces share one text colour.
    m_pressedColour = hovered;
    UpdateControl(true);
}

void MComboBox::SetBackImage(const std::string& file)
{
    // Choosing a file clears the id, because a non-zero id takes precedence over the file in
    // OpenPopup.
    m_backFile = file;
    m_backId = 0;
}

void MComboBox::SetBackImage(uint32_t id, const std::string& type)
{
    m_backId = id;
    m_backType = type;
}

void MComboBox::SetScrollResID(uint32_t vertical, uint32_t horizontal)
{
    m_scrollV = vertical;
    m_scrollH = horizontal;
}

void MComboBox::SetTextRect(const Rect& rect)
{
    m_textRect = rect;
    UpdateControl(true);
}

void MComboBox::SetShowModeMID(int left, int top, int right, int bottom)
{
    m_mid[0] = left;
    m_mid[1] = top;
    m_mid[2] = right;
    m_mid[3] = bottom;
}

Rect MComboBox::TextRect() const
{
    if (!m_textRect.IsEmpty()) return m_textRect;
    // m_textRect is in dialog coordinates, like m_rect.
    return Rect{m_rect.left + 3, m_rect.top + 3, m_rect.right - 3, m_rect.bottom - 3};
}

// ---------------------------------------------------------------- pop-up

bool MComboBox::OpenPopup()
{
    const bool existed = m_popup != nullptr;
    // Any existing pop-up, open or still closing, is destroyed first.
    m_popup.reset();
    m_closing.reset();
    // If a pop-up existed or the open flag was still set, this click only closes. The flag can
    // still be set by kPopupClosed when the cursor was over the combo, so the click that made the
    // pop-up lose activation does not reopen it.
    if (m_popupOpen || existed) return false;
    IWindowSystem* ws = Manager::GetWindowSystem();
    if (!ws || !m_manager) return false;
    const Hwnd dialog = m_manager->GetPaintWnd();
    if (!ws->IsWindow(dialog)) return false;

    const int rows = std::min(GetItemCount(), CComboBoxList::kVisibleRows);
    const Point at = ws->ClientToScreen(dialog, {m_rect.left, m_rect.bottom + kPopupGap});
    // Example: 12 items are capped at 8 rows, so the pop-up is 8 × 30 + 12 = 252 pixels high, as
    // wide as the control and 2 pixels below it.
    const Rect place = Rect::FromXywh(at.x, at.y, m_rect.Width(), rows * CComboBoxList::kRowHeight + kPopupMargin);
    auto popup = std::make_unique<CComboBoxWnd>(this);
    if (m_backId != 0)
        popup->SetBackImage(m_backId, m_backType);
    else
        popup->SetBackImage(m_backFile);
    if (m_scrollV || m_scrollH) popup->SetScrollResID(m_scrollV, m_scrollH);
    if (popup->Create(dialog, "ComboWnd", WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW,
                      place) == kNoWindow)
        return false;
    if (CComboBoxList* list = popup->GetList()) {
        std::vector<ComboItem> items;
        {
            std::lock_guard lock(m_itemLock);
            // The items are copied under the lock so the list is filled without holding the
            // combo's lock.
            items = m_items;
        }
        list->SetFont(m_fontName, m_fontWidth, m_fontStyle);
        list->SetTextColor(m_textColor);
        list->SetAlignment(m_hAlign);
        list->SetItems(std::move(items));
        list->SetSelectItem(m_selected);
    }
    // The pop-up is shown without activation, and the open flag makes DrawControl show the pressed
    // face.
    popup->ShowWindow(SW_SHOWNOACTIVATE);
    m_popup = std::move(popup);
    m_popupOpen = true;
    UpdateControl(false);
    return true;
}

LResult MComboBox::OnBaseMessage(uint32_t, uint32_t code, WParam wParam, LParam)
{
    if (code == 2 && m_popup) {
        // A choice in the pop-up. The pop-up is in one of its own handlers:
        // its window closes now and the object is freed a little later.
        const int row = static_cast<int>(wParam);
        SetCurSel(row);
        SendMessageW(2, static_cast<WParam>(row), 0);
        m_popupOpen = false;
        // Moving the pop-up to m_closing keeps the object alive while its own handler is still on
        // the stack; OnWindowMessage frees it once the deferred message arrives.
        m_closing = std::move(m_popup);
        m_closing->SetParent(nullptr);
        m_closing->ShowWindow(SW_HIDE);
        PostDeferred(*this, kDeferredFree);
        UpdateControl(false);
        return 1;
    }
    if (code == kPopupClosed) {
        // The pop-up closed by itself (it lost the activation). When the
        // cursor is over the combo, the click that closed it must not open
        // it again.
        m_popupOpen = false;
        IWindowSystem* ws = Manager::GetWindowSystem();
        if (ws && m_manager) {
            const Point p = ws->ScreenToClient(m_manager->GetPaintWnd(), ws->GetCursorPos());
            if (PtInRect(p)) m_popupOpen = true;
        }
        UpdateControl(false);
        return 1;
    }
    return 0;
}

LResult MComboBox::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    uint32_t what = 0;
    // Only deferred messages addressed to this combo are handled; any other message returns 0.
    if (!IsDeferredFor(*this, message, wParam, lParam, what)) return 0;
    if (what == kDeferredFree) m_closing.reset();
    return 1;
}

// ---------------------------------------------------------------- input

void MComboBox::SetState(int state)
{
    if (state == m_state) return;
    m_state = state;
    UpdateControl(false);
}

void MComboBox::SetControlEnabled(bool enabled)
{
    m_enabled = enabled;
    m_state = enabled ? kNormal : kDisabled;
    UpdateControl(false);
}

void MComboBox::SetControlRect(const Rect& rect)
{
    m_rect = rect;
}

int MComboBox::OnControlMouseMove(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    // While pressed, moves do not change the state, so the pressed face stays until the release.
    if (m_state != kPressed) SetState(PtInRect(p) ? kHover : kNormal);
    return 1;
}

int MComboBox::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled || !PtInRect(p)) return 0;
    SetState(kPressed);
    return 1;
}

int MComboBox::OnControlLButtonUp(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    bool opened = false;
    if (PtInRect(p)) {
        SetState(kHover);
        // OpenPopup returns false when it only closed an existing pop-up, and the open flag is
        // then cleared below.
        opened = OpenPopup();
    } else {
        SetState(kNormal);
    }
    // The open flag lasts while the pop-up this release opened is up.
    if (!opened && m_popupOpen) {
        m_popupOpen = false;
        UpdateControl(false);
    }
    return 1;
}

// ---------------------------------------------------------------- drawing

void MComboBox::RenderFace(Painter& p, int face, const Rect& faceRect)
{
    if (HasSkin(m_image)) DrawSkinNineGrid(p, m_image, face, faceRect, Insets{6, 6, 32, 6});
    const Color colours[4] = {m_textColor, m_hoverColour, m_pressedColour, m_disabledColour};
    // The text rectangle is shifted from dialog into face-cache coordinates. Example: a control at
    // (100, 50) with its face at (0, 40) shifts by (-100, -10).
    const Rect text = TextRect().Offset(faceRect.left - m_rect.left, faceRect.top - m_rect.top);
    TextRenderer::Draw(p, text, GetShownText(), GetGDIFont(), colours[std::clamp(face, 0, 3)], RowFormat(m_hAlign));
}

void MComboBox::DrawControl(Painter& dc, const Rect&)
{
    // Disabled takes precedence, then an open pop-up shows the pressed face, and otherwise the
    // mouse state is used.
    const int face = !m_enabled ? kDisabled : m_popupOpen ? kPressed : m_state;
    DrawCachedFaces(*this, dc, 4, face, [this](Painter& p, int f, const Rect& r) { RenderFace(p, f, r); });
}

}  // namespace kestry::ui
