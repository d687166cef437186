/*
 * Lays out one fixed-width item per DPI level from left to right and paints them through the
 * render cache, each with a coloured band, a 1-based label and its value. The items, hover,
 * selection and colour item are held under m_lock because the device worker changes them from its
 * own thread. The in-place edit is touched only on the UI thread: SetSelectItem called from
 * elsewhere posts a deferred call, and OnWindowMessage turns it into HideEdit. A press on an
 * item's value area opens the edit with the current value, and HideEdit parses the typed text back
 * into the item the edit was opened for.
 */
#include "ui/controls/dpi_control.h"

#include "platform/gfx/text_renderer.h"
#include "ui/controls/deferred_call.h"
#include "ui/controls/device_draw.h"
#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

constexpr double kItemRadius = 10.0;
constexpr int kBandDrawHeight = 30;
const Color kLabelColour{0xFF050505};
const Color kLabelOnDarkColour{0xFFFFFFFF};

// The label's colour on a band: near-black on light bands, white on dark ones
// (relative luminance of the band's colour, red in the low byte).
Color LabelColourOn(ColorRef band)
{
    // A pure red band (0x0000FF) gives 0.299 * 255 ≈ 76, which is under 110, so its label is
    // white. Yellow (0x00FFFF) gives about 226 and gets the near-black label.
    const double r = band.value & 0xFF, g = (band.value >> 8) & 0xFF, b = (band.value >> 16) & 0xFF;
    return 0.299 * r + 0.587 * g + 0.114 * b < 110 ? kLabelOnDarkColour : kLabelColour;
}
const Color kValueColour{0xFFFFFFFF};
constexpr char kEditFont[] = "Arial";
// The edit is drawn on the item's own face colour, in white.
constexpr uint32_t kEditBack = 0x141C23;  // COLORREF of the item face
constexpr uint32_t kEditText = 0xFFFFFF;

std::string DpiText(int dpi)
{
    return std::to_string(dpi);
}

}  // namespace

DPIControl::DPIControl(MObject* parent, uint32_t id, const Rect& rect, bool visible)
    : MPanel(parent, id, rect, visible, true), m_edit(*this)
{
    InplaceEditStyle& style = m_edit.Style();
    style.className = kValueEditWnd2;
    style.style = ES_AUTOHSCROLL | ES_CENTER;
    // Drawn on the item's face in white, so that the value stays readable.
    style.textColour = kEditText;
    style.backColour = kEditBack;
    // Closing notifies code 29 itself, once.
    style.notifyOnKillFocus = false;
    InplaceEditHooks hooks;
    hooks.onKillFocus = [this] { HideEdit(); };
    // Enter keeps the typed value, as leaving the field does.
    hooks.onEnter = [this] { HideEdit(); };
    m_edit.SetHooks(std::move(hooks));
}

DPIControl::~DPIControl()
{
    // No notifications from a control being destroyed.
    m_closing = true;
    m_edit.SetHooks({});
}

bool DPIControl::OnUiThread() const
{
    IWindowSystem* ws = Manager::GetWindowSystem();
    // Without a window system, every caller counts as the UI thread.
    return !ws || ws->IsUiThread();
}

// ---------------------------------------------------------------- items

DPIControl::Item DPIControl::MakeItem(int index, int dpi, ColorRef colour, int height)
{
    Item item;
    item.dpi = dpi;
    item.colour = colour;
    // Items sit kItemPitch apart, leaving a 20-pixel gap after each 110-pixel item. Item 2 spans x
    // 260..370, and its edit area spans 284..349 by 46..66.
    const int x = kItemPitch * index;
    // The height is the control's height at the moment the item is added.
    item.rect = Rect{x, 0, x + kItemWidth, height};
    item.editRect = Rect{x + 24, 46, x + 89, 66};
    return item;
}

int DPIControl::AddItem(int dpi, ColorRef colour)
{
    int index;
    {
        std::lock_guard lock(m_lock);
        index = static_cast<int>(m_items.size());
        m_items.push_back(MakeItem(index, dpi, colour, m_rect.Height()));
    }
    UpdateControl(true);
    return index;
}

void DPIControl::ClearList()
{
    {
        std::lock_guard lock(m_lock);
        m_items.clear();
        m_hover = -1;
        // The selection returns to item 0, not -1, as it is at construction.
        m_select = 0;
    }
    UpdateControl(true);
}

int DPIControl::GetItemCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_items.size());
}

void DPIControl::SetDPIValue(int index, int dpi)
{
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return;
        m_items[static_cast<size_t>(index)].dpi = dpi;
    }
    UpdateControl(true);
}

void DPIControl::SetDPIColorValue(int index, ColorRef colour)
{
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return;
        m_items[static_cast<size_t>(index)].colour = colour;
    }
    UpdateControl(true);
}

ColorRef DPIControl::GetDPIColorValue(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return ColorRef{0};
    return m_items[static_cast<size_t>(index)].colour;
}

int DPIControl::GetDPIValue(int index) const
{
    std::lock_guard lock(m_lock);
    // Out-of-range indexes get the bounds instead of failing: -1 gives 50, and an index equal to
    // the count gives 26000.
    if (index < 0) return kLowestDpi;
    if (index >= static_cast<int>(m_items.size())) return kHighestDpi;
    return m_items[static_cast<size_t>(index)].dpi;
}

void DPIControl::SetSelectItem(int index)
{
    // On the UI thread the edit is closed directly. From another thread a deferred call is posted,
    // and only when an edit is recorded as open, so the window is never touched off the UI thread.
    if (OnUiThread()) {
        HideEdit();
    } else if (m_manager && m_editOpen) {
        // The edit is a window: it is closed on the UI thread.
        PostDeferred(*this, kDeferCloseEdit);
    }
    {
        std::lock_guard lock(m_lock);
        // The index is stored as given; an index outside the list outlines no item.
        m_select = index;
    }
    UpdateControl(true);
}

int DPIControl::GetSelectItem() const
{
    std::lock_guard lock(m_lock);
    return m_select;
}

int DPIControl::GetHoverItem() const
{
    std::lock_guard lock(m_lock);
    return m_hover;
}

int DPIControl::GetColorItem() const
{
    std::lock_guard lock(m_lock);
    return m_colorItem;
}

// ---------------------------------------------------------------- in-place edit

FontSpec DPIControl::GetDefaultFont() const
{
    return FontSpec{GetFontFamily(kEditFont), m_fontWidth, m_fontStyle};
}

std::string DPIControl::GetEditText() const
{
    // Returns the live window text while the edit is open, otherwise the text kept at the last
    // open, close or SetEditText.
    return m_edit.IsOpen() ? m_edit.GetText() : m_editText;
}

void DPIControl::SetControlTitle(const std::string& title)
{
    MPanel::SetControlTitle(title);
    SetEditText(title);
}

void DPIControl::SetEditText(const std::string& text)
{
    m_editText = text;
    // The text is kept even when no window exists, and it is pushed into the window when one does.
    if (m_edit.Exists()) m_edit.SetText(text);
}

bool DPIControl::IsEditVisible() const
{
    return m_edit.IsOpen();
}

Hwnd DPIControl::GetEditHwnd() const
{
    return m_edit.GetHwnd();
}

void DPIControl::ShowEdit()
{
    if (!m_enabled) return;
    Rect place;
    int dpi;
    int index;
    {
        std::lock_guard lock(m_lock);
        // Nothing opens unless the selected item is in the list.
        if (m_select < 0 || m_select >= static_cast<int>(m_items.size())) return;
        const Item& item = m_items[static_cast<size_t>(m_select)];
        // Item geometry is in control coordinates, and the edit needs dialog coordinates: item 1
        // in a control at x 20 gets its edit at x 174.
        place = item.editRect.Offset(m_rect.left, m_rect.top);
        dpi = item.dpi;
        index = m_select;
    }
    m_edit.Style().font = GetDefaultFont();
    // The edit starts from the item's current value, not from m_editText.
    const std::string text = DpiText(dpi);
    // The state is recorded, and code 30 sent, only when the window really opened.
    if (!m_edit.Open(place, text)) return;
    m_editText = text;
    m_editItem = index;
    m_editOpen = true;
    m_focused = true;
    SendMessageW(30, 0, 0);
}

void DPIControl::HideEdit()
{
    m_focused = false;
    // m_closing makes the method return at once if it is reached again while closing, for instance
    // through the edit's kill-focus hook during Close, and also during destruction.
    if (m_closing || !m_edit.IsOpen()) return;
    m_closing = true;
    // Code 29 goes out before the text is read. A handler can therefore put a corrected value into
    // the edit through SetControlTitle, and that value is the one taken.
    SendMessageW(29, 0, 0);
    std::string text = m_edit.GetText();
    m_editText = text;
    bool changed = false;
    {
        std::lock_guard lock(m_lock);
        // The item the edit was opened for, even when the selection moved since.
        if (m_editItem >= 0 && m_editItem < static_cast<int>(m_items.size())) {
            Item& item = m_items[static_cast<size_t>(m_editItem)];
            // Only text that differs from the item's printed value is parsed: typing 800 over 800
            // changes nothing.
            if (text != DpiText(item.dpi)) {
                item.dpi = SaturatingAtoi(text);
                changed = true;
            }
        }
    }
    if (changed) UpdateControl(true);
    // Focus is read before Close, since after Close the edit cannot hold it.
    const bool hadFocus = m_edit.HasFocus();
    m_edit.Close();
    m_editOpen = false;
    // The keyboard goes back to the dialog rather than nowhere.
    IWindowSystem* ws = Manager::GetWindowSystem();
    if (hadFocus && ws && m_manager) ws->SetFocus(m_manager->GetPaintWnd());
    m_closing = false;
}

int DPIControl::SetControlFocus(bool focus)
{
    // The edit is closed and committed before the base class handles the focus change.
    if (!focus) HideEdit();
    return MPanel::SetControlFocus(focus);
}

LResult DPIControl::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    uint32_t what = 0;
    // Only this control's own deferred calls are handled here; every other message goes to the
    // base class.
    if (!IsDeferredFor(*this, message, wParam, lParam, what)) return MPanel::OnWindowMessage(message, wParam, lParam);
    if (what == kDeferCloseEdit) HideEdit();
    return 1;
}

// ---------------------------------------------------------------- drawing

void DPIControl::DrawControl(Painter& dc, const Rect&)
{
    // One face, rendered again only when the control asked for a redraw.
    DrawCachedFaces(*this, dc, 1, 0, [this](Painter& p, int, const Rect& face) { Render(p, face); });
}

void DPIControl::Render(Painter& dc, const Rect& r)
{
    // The lock is held for the whole paint, so the items cannot change in the middle of a frame.
    std::lock_guard lock(m_lock);
    const std::string family = GetFontFamily(m_fontName);
    const FontSpec labelFont{family, m_fontWidth, m_fontStyle};
    const FontSpec valueFont{family, m_fontWidth, m_fontStyle | kFontBold};
    TextFormat centred;
    centred.hAlign = HAlign::Center;
    centred.vAlign = VAlign::Center;
    centred.singleLine = true;
    const int h = r.Height();
    dc.PushClip(r);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        const double x = r.left + item.rect.left;
        const double y = r.top;
        // Each face is 108 pixels wide, inset one pixel inside its 110-pixel slot. The band is
        // drawn 30 pixels high, while presses up to 40 pixels down count as band presses.
        const RectF face{x + 1, y + 1, 108, h - 2.0};
        dc.FillRoundRect(face, kItemRadius, kItemBackColour);
        FillTopRounded(dc, RectF{x + 1, y + 1, 108, kBandDrawHeight}, kItemRadius, OpaqueColour(item.colour));
        const int left = r.left + item.rect.left;
        TextRenderer::Draw(dc, Rect::FromXywh(left + 1, r.top + 1, 108, kBandDrawHeight),
                           "DPI " + std::to_string(i + 1), labelFont, LabelColourOn(item.colour), centred);
        TextRenderer::Draw(dc, Rect{left + 1, r.top + 1 + kBandDrawHeight, left + 109, r.bottom - 1}, DpiText(item.dpi),
                           valueFont, kValueColour, centred);
        // Both the hovered and the selected item get the outline.
        if (static_cast<int>(i) == m_hover || static_cast<int>(i) == m_select)
            dc.StrokeRoundRect(face, kItemRadius, Manager::m_select_color, kOutlineWidth);
    }
    dc.PopClip();
}

// ---------------------------------------------------------------- mouse

int DPIControl::HitLocked(Point p) const
{
    if (!m_rect.Contains(p)) return -1;
    const Point local{p.x - m_rect.left, p.y - m_rect.top};
    for (size_t i = 0; i < m_items.size(); ++i)
        if (local.x >= m_items[i].rect.left && local.x < m_items[i].rect.right) return static_cast<int>(i);
    return -1;
}

void DPIControl::SetCursorFor(bool overItem)
{
    if (m_manager) m_manager->SetControlCursor(overItem ? CursorKind::Hand : CursorKind::Arrow);
}

int DPIControl::OnControlMouseMove(uint32_t, Point p)
{
    bool changed;
    int hit;
    {
        std::lock_guard lock(m_lock);
        hit = HitLocked(p);
        changed = hit != m_hover;
        m_hover = hit;
        // Records whether the pointer is over an item's lower part, below the band.
        m_belowBand = hit >= 0 && p.y - m_rect.top >= kBandHeight;
    }
    SetCursorFor(hit >= 0);
    if (changed) UpdateControl(true);
    // The move is consumed only over an item.
    return hit >= 0 ? 1 : 0;
}

int DPIControl::OnControlLButtonDown(uint32_t, Point p)
{
    int hit;
    bool wasSelected;
    bool inEdit = false;
    {
        std::lock_guard lock(m_lock);
        hit = HitLocked(p);
        // Presses outside every item are not consumed.
        if (hit < 0) return 0;
        wasSelected = hit == m_select;
        const Point local{p.x - m_rect.left, p.y - m_rect.top};
        inEdit = m_items[static_cast<size_t>(hit)].editRect.Contains(local);
    }
    // HideEdit takes m_lock itself and the mutex is not recursive, so it runs between the two
    // locked sections. It closes the edit only when a different item is pressed.
    if (!wasSelected) HideEdit();
    {
        std::lock_guard lock(m_lock);
        m_select = hit;
        // A press in the top 40 pixels also makes the item the colour item.
        if (p.y - m_rect.top < kBandHeight) m_colorItem = hit;
    }
    UpdateControl(true);
    // The edit opens after the repaint, and only for presses inside the value area.
    if (inEdit) ShowEdit();
    return 1;
}

int DPIControl::OnControlLButtonUp(uint32_t, Point p)
{
    bool band;
    {
        std::lock_guard lock(m_lock);
        const int hit = HitLocked(p);
        if (hit < 0) return 0;
        m_select = hit;
        band = p.y - m_rect.top < kBandHeight;
        if (band) m_colorItem = hit;
    }
    UpdateControl(true);
    // A release on the band reports code 9; any other release reports code 2.
    SendMessageW(band ? 9 : 2, 0, 0);
    return 1;
}

}  // namespace kestry::ui
