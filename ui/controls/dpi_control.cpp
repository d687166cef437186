#include "ui/controls/dpi_control.h"

#include <cstdlib>

#include "platform/gfx/text_renderer.h"
#include "platform/window/keys.h"
#include "ui/controls/device_draw.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"
#include "ui/window/mwindow.h"

namespace kestry::ui {

using namespace platform;

namespace {

constexpr double kItemRadius = 10.0;
constexpr int kBandDrawHeight = 30;
const Color kLabelColour{0xFF050505};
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

// The in-place edit window of the DPI levels: an "Edit" super-class that
// closes the edit when it loses the keyboard focus or takes Enter.
class DpiValueEdit : public MWindow {
public:
    explicit DpiValueEdit(DPIControl& owner) : owner_(owner) {}
    const char* GetWindowClassName() const override { return "ValueEditWnd2"; }
    const char* GetSuperClassName() const override { return "Edit"; }
    LResult OnWindowMessage(uint32_t message, WParam wParam, LParam lParam) override
    {
        switch (message) {
            case WM_KILLFOCUS:
                owner_.HideEdit();
                break;
            case WM_KEYDOWN:
                if (wParam == VK_RETURN) {
                    owner_.HideEdit();
                    return 0;
                }
                break;
            case WM_CTLCOLOREDIT + kReflectOffset:
                if (auto* colours = reinterpret_cast<EditColours*>(wParam)) {
                    colours->textColour = kEditText;
                    colours->backColour = kEditBack;
                    return 1;
                }
                break;
            default:
                break;
        }
        return MWindow::OnWindowMessage(message, wParam, lParam);
    }

private:
    DPIControl& owner_;
};

DPIControl::DPIControl(MObject* parent, uint32_t id, const Rect& rect, bool visible)
    : MControlFont(parent, id, rect, std::string(), visible, true, true)
{
}

DPIControl::~DPIControl()
{
    if (m_edit) {
        m_closing = true;  // no notifications from a control being destroyed
        m_edit->DestroyWindow();
    }
}

bool DPIControl::OnUiThread() const
{
    IWindowSystem* ws = Manager::GetWindowSystem();
    return !ws || ws->IsUiThread();
}

// ---------------------------------------------------------------- items

DPIControl::Item DPIControl::MakeItem(int index, int dpi, ColorRef colour, int height)
{
    Item item;
    item.dpi = dpi;
    item.colour = colour;
    const int x = kItemPitch * index;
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
    if (index < 0) return kLowestDpi;
    if (index >= static_cast<int>(m_items.size())) return kHighestDpi;
    return m_items[static_cast<size_t>(index)].dpi;
}

void DPIControl::SetSelectItem(int index)
{
    if (OnUiThread()) {
        HideEdit();
    } else if (m_manager) {
        // The edit is a window: it is closed on the UI thread.
        if (IWindowSystem* ws = Manager::GetWindowSystem())
            ws->PostMessage(m_manager->GetPaintWnd(), kMsgCloseEdit, 0, reinterpret_cast<LParam>(this));
    }
    {
        std::lock_guard lock(m_lock);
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
    if (IsEditVisible()) {
        std::string text;
        m_edit->GetWindowTextW(text);
        return text;
    }
    return m_editText;
}

void DPIControl::SetEditText(const std::string& text)
{
    m_editText = text;
    if (m_edit && m_edit->IsLive()) m_edit->SetWindowTextW(text);
}

bool DPIControl::IsEditVisible() const
{
    return m_edit && m_edit->IsLive() && m_edit->IsWindowVisible();
}

Hwnd DPIControl::GetEditHwnd() const
{
    return m_edit ? m_edit->GetSafeHwnd() : kNoWindow;
}

void DPIControl::ShowEdit()
{
    if (!m_enabled || !m_manager) return;
    IWindowSystem* ws = Manager::GetWindowSystem();
    const Hwnd dialog = m_manager->GetPaintWnd();
    if (!ws || !ws->IsWindow(dialog)) return;
    Rect place;
    int dpi;
    {
        std::lock_guard lock(m_lock);
        if (m_select < 0 || m_select >= static_cast<int>(m_items.size())) return;
        const Item& item = m_items[static_cast<size_t>(m_select)];
        place = item.editRect.Offset(m_rect.left, m_rect.top);
        dpi = item.dpi;
    }
    if (!m_edit) m_edit = std::make_unique<DpiValueEdit>(*this);
    if (!m_edit->IsLive()) {
        if (!m_edit->Create(dialog, std::string(), WS_CHILD | ES_CENTER | ES_AUTOHSCROLL, 0, place, m_id)) return;
        if (IEmbeddedEdit* edit = ws->Edit(m_edit->GetSafeHwnd())) {
            const FontSpec font = GetDefaultFont();
            edit->SetFont(font.family, font.pixelSize, (font.style & kFontBold) != 0, (font.style & 2) != 0);
        }
    } else {
        m_edit->MoveWindow(place);
    }
    m_editText = DpiText(dpi);
    m_edit->SetWindowTextW(m_editText);
    m_edit->ShowWindow(SW_SHOW);
    if (IEmbeddedEdit* edit = ws->Edit(m_edit->GetSafeHwnd())) edit->SetSel(-1, -1);
    m_edit->SetFocus();
    m_focused = true;
    SendMessageW(30, 0, 0);
}

void DPIControl::HideEdit()
{
    m_focused = false;
    if (m_closing || !IsEditVisible()) return;
    m_closing = true;
    SendMessageW(29, 0, 0);
    std::string text;
    m_edit->GetWindowTextW(text);
    m_editText = text;
    bool changed = false;
    {
        std::lock_guard lock(m_lock);
        if (m_select >= 0 && m_select < static_cast<int>(m_items.size())) {
            Item& item = m_items[static_cast<size_t>(m_select)];
            if (text != DpiText(item.dpi)) {
                item.dpi = std::atoi(text.c_str());
                changed = true;
            }
        }
    }
    if (changed) UpdateControl(true);
    const bool hadFocus = Manager::GetWindowSystem() && Manager::GetWindowSystem()->GetFocus() == m_edit->GetSafeHwnd();
    m_edit->ShowWindow(SW_HIDE);
    // The keyboard goes back to the dialog rather than nowhere.
    if (hadFocus && m_manager) Manager::GetWindowSystem()->SetFocus(m_manager->GetPaintWnd());
    m_closing = false;
}

int DPIControl::SetControlFocus(bool focus)
{
    if (!focus) HideEdit();
    return MControlFont::SetControlFocus(focus);
}

LResult DPIControl::OnWindowMessage(uint32_t message, WParam, LParam lParam)
{
    if (message != kMsgCloseEdit || lParam != reinterpret_cast<LParam>(this)) return 0;
    HideEdit();
    return 1;
}

// ---------------------------------------------------------------- drawing

void DPIControl::DrawControl(Painter& dc, const Rect&)
{
    std::lock_guard lock(m_lock);
    const std::string family = GetFontFamily(m_fontName);
    const FontSpec labelFont{family, m_fontWidth, m_fontStyle};
    const FontSpec valueFont{family, m_fontWidth, m_fontStyle | kFontBold};
    TextFormat centred;
    centred.hAlign = HAlign::Center;
    centred.vAlign = VAlign::Center;
    centred.singleLine = true;
    const int h = m_rect.Height();
    dc.PushClip(m_rect);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        const double x = m_rect.left + item.rect.left;
        const double y = m_rect.top;
        const RectF face{x + 1, y + 1, 108, h - 2.0};
        dc.FillRoundRect(face, kItemRadius, kItemBackColour);
        FillTopRounded(dc, RectF{x + 1, y + 1, 108, kBandDrawHeight}, kItemRadius, OpaqueColour(item.colour));
        const int left = m_rect.left + item.rect.left;
        TextRenderer::Draw(dc, Rect::FromXywh(left + 1, m_rect.top + 1, 108, kBandDrawHeight),
                           "DPI " + std::to_string(i + 1), labelFont, kLabelColour, centred);
        TextRenderer::Draw(dc, Rect{left + 1, m_rect.top + 1 + kBandDrawHeight, left + 109, m_rect.bottom - 1},
                           DpiText(item.dpi), valueFont, kValueColour, centred);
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
        m_belowBand = hit >= 0 && p.y - m_rect.top >= kBandHeight;
    }
    SetCursorFor(hit >= 0);
    if (changed) UpdateControl(true);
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
        if (hit < 0) return 0;
        wasSelected = hit == m_select;
        const Point local{p.x - m_rect.left, p.y - m_rect.top};
        inEdit = m_items[static_cast<size_t>(hit)].editRect.Contains(local);
    }
    if (!wasSelected) HideEdit();
    {
        std::lock_guard lock(m_lock);
        m_select = hit;
        if (p.y - m_rect.top < kBandHeight) m_colorItem = hit;
    }
    UpdateControl(true);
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
    SendMessageW(band ? 9 : 2, 0, 0);
    return 1;
}

}  // namespace kestry::ui
