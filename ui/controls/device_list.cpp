/*
 * Keeps device records under one mutex shared by the setters, layout, drawing and mouse handlers,
 * and draws a card for each record with a nonzero state. Changes are made under the lock, and the
 * repaint is requested after it is released. Layout is recomputed on every paint and hit test from
 * the states, the control size and the horizontal scroll position. The scrollable width is the
 * record count times the card pitch, set by the record calls and by resizing.
 */
#include "ui/controls/device_list.h"

#include <algorithm>

#include "platform/gfx/text_renderer.h"
#include "ui/controls/device_draw.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

// Card size used when fewer than two records have a card; kMultiCard otherwise.
constexpr Size kSingleCard{770, 530};
constexpr Size kMultiCard{500, 400};
constexpr int kCardGap = 30;
constexpr double kCardRadius = 6.0;
constexpr char kCardFont[] = "黑体";
const Color kWhite{0xFFFFFFFF};

}  // namespace

CDeviceList::CDeviceList(MObject* parent, uint32_t id, const Rect& rect, bool visible)
    : MPanel(parent, id, rect, visible, true)
{
}

// ---------------------------------------------------------------- records

int CDeviceList::AddDevice(const std::string& name, int type, const std::string& pictureFile)
{
    Device d;
    d.name = name;
    d.type = type;
    // The picture is read before the lock is taken, so a slow load does not block drawing.
    d.picture = LoadSkinPicture(pictureFile);
    int index;
    {
        std::lock_guard lock(m_lock);
        m_devices.push_back(std::move(d));
        index = static_cast<int>(m_devices.size()) - 1;
    }
    // The scrollable width grows with each record: the third one makes it 600.
    SetVirtualWidth((index + 1) * kCardPitch);
    Repaint();
    return index;
}

void CDeviceList::ClearList()
{
    {
        std::lock_guard lock(m_lock);
        m_devices.clear();
        m_hover = -1;
        // The selection returns to 0 rather than -1, and both scroll bars go back to the start.
        m_select = 0;
    }
    m_vbar->SetScrollCurrentPos(0);
    m_hbar->SetScrollCurrentPos(0);
    SetVirtualWidth(0);
    Repaint();
}

CDeviceList::Device* CDeviceList::FindLocked(int type)
{
    for (Device& d : m_devices)
        if (d.type == type) return &d;
    return nullptr;
}

const CDeviceList::Device* CDeviceList::FindLocked(int type) const
{
    for (const Device& d : m_devices)
        if (d.type == type) return &d;
    return nullptr;
}

void CDeviceList::SetDeviceState(int type, int mode, int state)
{
    {
        std::lock_guard lock(m_lock);
        Device* d = FindLocked(type);
        if (!d) return;
        // Only a state of exactly 1 blocks a non-wired update; a record with state 2 still takes
        // one.
        if (d->state == 1 && mode != 0) return;
        d->mode = mode;
        d->state = state;
    }
    Repaint();
}

void CDeviceList::SetAllDeviceState(int state)
{
    {
        std::lock_guard lock(m_lock);
        for (Device& d : m_devices) d.state = state;
    }
    Repaint();
}

void CDeviceList::SetDeviceVersion(int type, int version)
{
    {
        std::lock_guard lock(m_lock);
        Device* d = FindLocked(type);
        if (!d) return;
        d->version = version;
    }
    Repaint();
}

void CDeviceList::SetDeviceBattery(int type, int charging, int level)
{
    {
        std::lock_guard lock(m_lock);
        Device* d = FindLocked(type);
        if (!d) return;
        d->charging = charging;
        d->battery = level;
    }
    Repaint();
}

int CDeviceList::GetDeviceState(int type) const
{
    std::lock_guard lock(m_lock);
    const Device* d = FindLocked(type);
    return d ? d->state : 0;
}

int CDeviceList::GetOnlineDevCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(
        std::count_if(m_devices.begin(), m_devices.end(), [](const Device& d) { return d.state > 0; }));
}

void CDeviceList::SetSelectDevice(int type)
{
    {
        std::lock_guard lock(m_lock);
        m_select = -1;
        // Example: for records (type 5 offline, type 3 online, type 5 online), type 5 selects
        // index 2. Type 7 falls to the second pass and selects index 1. If all are offline, the
        // selection is -1.
        for (size_t i = 0; i < m_devices.size() && m_select < 0; ++i)
            if (m_devices[i].type == type && m_devices[i].state > 0) m_select = static_cast<int>(i);
        for (size_t i = 0; i < m_devices.size() && m_select < 0; ++i)
            if (m_devices[i].state > 0) m_select = static_cast<int>(i);
    }
    Repaint();
}

int CDeviceList::GetSelectDevice() const
{
    std::lock_guard lock(m_lock);
    if (m_devices.empty()) return 0;
    // A selection of -1 reads record 0, so the first record's type comes back even when that
    // record is offline.
    const size_t index = static_cast<size_t>(std::max(m_select, 0));
    return index < m_devices.size() ? m_devices[index].type : 0;
}

int CDeviceList::GetSelectIndex() const
{
    std::lock_guard lock(m_lock);
    return m_select;
}

int CDeviceList::GetHoverIndex() const
{
    std::lock_guard lock(m_lock);
    return m_hover;
}

std::vector<CDeviceList::Device> CDeviceList::Devices() const
{
    std::lock_guard lock(m_lock);
    return m_devices;
}

// ---------------------------------------------------------------- skin

bool CDeviceList::SetBatteryBkg(const std::string& file)
{
    auto image = LoadSkinPicture(file);
    // A file that does not load keeps the previous background.
    if (!image) return false;
    {
        std::lock_guard lock(m_lock);
        m_batteryBkg = std::move(image);
    }
    Repaint();
    return true;
}

bool CDeviceList::SetBatteryIcon(const std::string& valueFile, const std::string& chargeFile)
{
    auto value = LoadSkinPicture(valueFile);
    auto charge = LoadSkinPicture(chargeFile);
    {
        std::lock_guard lock(m_lock);
        // Each image replaces the old one only if it loaded; the result is true only when both
        // loaded.
        if (value) m_batteryValue = value;
        if (charge) m_charge = charge;
    }
    Repaint();
    return value && charge;
}

bool CDeviceList::SetDevModeImage(const std::string& file)
{
    auto image = LoadSkinPicture(file);
    if (!image) return false;
    std::lock_guard lock(m_lock);
    m_modeImage = std::move(image);
    return true;
}

void CDeviceList::SetDevModeDesc(const std::string& wiredText, const std::string& wirelessText)
{
    {
        std::lock_guard lock(m_lock);
        m_wiredText = wiredText;
        m_wirelessText = wirelessText;
    }
    Repaint();
}

// ---------------------------------------------------------------- scrolling

int CDeviceList::GetScrollRange() const
{
    return m_hbar->GetScrollMaxRange();
}

int CDeviceList::GetScrollPos() const
{
    return m_hbar->GetScrollCurrentPos();
}

int CDeviceList::OnControlScroll(int, bool down, Point)
{
    int count;
    {
        std::lock_guard lock(m_lock);
        count = static_cast<int>(m_devices.size());
    }
    // When all records fit (count times 200 not wider than the control), the wheel is not handled
    // and 0 is returned.
    if (count * kCardPitch <= m_rect.Width()) return 0;
    // A repaint is requested only when the bar reports that its position moved. The bar itself is
    // redrawn only when it is visible.
    if (m_hbar->ScrollRow(down ? kWheelSteps : -kWheelSteps)) {
        Repaint();
        if (m_hbar->IsVisible()) m_hbar->UpdateControl(true);
    }
    return 1;
}

void CDeviceList::SetControlRect(const Rect& rect)
{
    MPanel::SetControlRect(rect);
    int count;
    {
        std::lock_guard lock(m_lock);
        count = static_cast<int>(m_devices.size());
    }
    // The panel measures its children; the cards are the content here.
    SetVirtualWidth(count * kCardPitch);
}

// ---------------------------------------------------------------- layout and drawing

void CDeviceList::LayoutLocked()
{
    // Cards go to every record with a nonzero state, including negative ones. The card size
    // depends on how many there are.
    const int online = static_cast<int>(
        std::count_if(m_devices.begin(), m_devices.end(), [](const Device& d) { return d.state != 0; }));
    const Size card = online < 2 ? kSingleCard : kMultiCard;
    // Content wider than the control scrolls as a panel's content does.
    const int range = static_cast<int>(m_devices.size()) * kCardPitch;
    const int pos = m_hbar ? m_hbar->GetScrollCurrentPos() : 0;
    // Example: six records give a range of 1200. In a control 1000 wide at bar position 600, the
    // cards shift left by 200*600/1200 = 100.
    const int shift = range > m_rect.Width() ? (range - m_rect.Width()) * pos / range : 0;
    // Example: one card in a control 1000 wide starts (1000 - 770 - 60)/2 = 85 pixels in. Each
    // further card starts card width plus kCardGap after the previous one.
    int left = m_rect.left + (m_rect.Width() - online * card.cx - 60) / 2 - shift;
    const int top = m_rect.top + (m_rect.Height() - card.cy) / 2;
    for (Device& d : m_devices) {
        if (d.state == 0) {
            // An empty rectangle marks a record without a card; HitLocked also skips such records
            // by their state.
            d.card = Rect{};
            continue;
        }
        d.card = Rect::FromXywh(left, top, card.cx, card.cy);
        left += card.cx + kCardGap;
    }
}

int CDeviceList::HitLocked(Point p)
{
    // Layout runs first so hits follow the current states and scroll position even before the next
    // paint.
    LayoutLocked();
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i].state != 0 && m_devices[i].card.Contains(p)) return static_cast<int>(i);
    return -1;
}

void CDeviceList::DrawControl(Painter& dc, const Rect&)
{
    // Drawn straight into the back buffer, without a render cache: every change
    // of the list (hover, battery, state) redraws it anyway, and a cache of a
    // control this large would hold megabytes for the rare repaint of an
    // overlapping window. The paint's clip limits the work to what is shown.
    Render(dc, m_rect);
}

void CDeviceList::Render(Painter& dc, const Rect& r)
{
    // The lock is held for the whole paint, so a setter on the worker thread waits until drawing
    // ends.
    std::lock_guard lock(m_lock);
    LayoutLocked();
    const std::string family = GetFontFamily(kCardFont);
    const FontSpec modeFont{family, 16, kFontRegular};
    const FontSpec nameFont{family, 20, kFontBold};
    TextFormat centred;
    centred.hAlign = HAlign::Center;
    centred.vAlign = VAlign::Center;
    centred.singleLine = true;
    TextFormat nameFormat = centred;
    nameFormat.hAlign = HAlign::Near;

    dc.PushClip(r);
    for (size_t i = 0; i < m_devices.size(); ++i) {
        const Device& d = m_devices[i];
        if (d.state == 0) continue;
        // Cards are kept in control coordinates. Offsetting by r minus m_rect moves them to
        // wherever r is; the offset is zero when r is the control's rectangle.
        const Rect c = d.card.Offset(r.left - m_rect.left, r.top - m_rect.top);
        const RectF cf{c.left + 1.0, c.top + 1.0, c.Width() - 2.0, c.Height() - 2.0};
        dc.FillRoundRect(cf, kCardRadius, kCardColour);
        dc.StrokeRoundRect(cf, kCardRadius, static_cast<int>(i) == m_hover ? Manager::m_select_color : kCardColour,
                           kOutlineWidth);

        if (d.picture && !d.picture->Empty()) {
            const Surface& pic = d.picture->Frame(0);
            // The picture fits a box 50 pixels in from the left, top and right and 20 from the
            // bottom, and is never enlarged.
            const Rect box{c.left + 50, c.top + 50, c.right - 50, c.bottom - 20};
            const Rect at = FitPicture({pic.Width(), pic.Height()}, box);
            if (!at.IsEmpty()) dc.StretchBlit(pic, Rect{0, 0, pic.Width(), pic.Height()}, at, BlendMode::SourceOver);
        }

        // The gauge needs both the background and value images. The charging icon is drawn only
        // for a charging wired record, one pixel right of the background.
        if (m_batteryBkg && m_batteryValue) {
            const Point bk{c.right - 230, c.top + 20};
            DrawBatteryGauge(dc, m_batteryBkg.get(), m_batteryValue.get(), bk, d.battery);
            if (d.charging == 1 && d.mode == 0 && m_charge && !m_charge->Empty()) {
                const Surface& ch = m_charge->Frame(0);
                dc.Blit(ch, Rect{0, 0, ch.Width(), ch.Height()}, {bk.x + m_batteryBkg->Width() + 1, c.top + 26},
                        BlendMode::SourceOver);
            }
        }

        const Rect modeBox = Rect::FromXywh(c.right - 150, c.top + 20, 80, 30);
        dc.Frame(modeBox, kWhite);
        // Mode 0 shows the wired text; every other mode shows the wireless text.
        TextRenderer::Draw(dc, modeBox, d.mode == 0 ? m_wiredText : m_wirelessText, modeFont, kWhite, centred);

        TextRenderer::Draw(dc, Rect::FromXywh(c.left + 20, c.bottom - 40, 200, 30), d.name, nameFont, kWhite,
                           nameFormat);
    }
    dc.PopClip();
}

// ---------------------------------------------------------------- mouse

void CDeviceList::SetCursorFor(bool overCard)
{
    if (m_manager) m_manager->SetControlCursor(overCard ? CursorKind::Hand : CursorKind::Arrow);
}

int CDeviceList::OnControlMouseMove(uint32_t, Point p)
{
    bool changed;
    int hit;
    {
        std::lock_guard lock(m_lock);
        // A pointer outside the control clears the hover. The cursor is set on every move, the
        // repaint is requested only when the hovered card changes, and 1 is returned only over a
        // card.
        hit = PtInRect(p) ? HitLocked(p) : -1;
        changed = hit != m_hover;
        m_hover = hit;
    }
    SetCursorFor(hit >= 0);
    if (changed) Repaint();
    return hit >= 0 ? 1 : 0;
}

int CDeviceList::OnControlLButtonDown(uint32_t, Point p)
{
    int hit;
    {
        std::lock_guard lock(m_lock);
        hit = HitLocked(p);
    }
    // A press only sets the cursor; selection waits for the release.
    if (hit >= 0) SetCursorFor(true);
    return 1;
}

int CDeviceList::OnControlLButtonUp(uint32_t, Point p)
{
    bool notify = false;
    {
        std::lock_guard lock(m_lock);
        const int hit = HitLocked(p);
        // The release must land on the card hovered at the last move; otherwise nothing changes.
        if (hit < 0 || hit != m_hover) return 1;
        m_select = hit;
        // A record with a negative state has a card and can be selected, but sends no
        // notification.
        notify = m_devices[static_cast<size_t>(hit)].state > 0;
    }
    Repaint();
    // The message is sent after the lock is released, so code handling it may call getters such as
    // GetSelectDevice, which take the same non-recursive lock.
    if (notify) SendMessageW(2, 0, 0);
    return 1;
}

}  // namespace kestry::ui
