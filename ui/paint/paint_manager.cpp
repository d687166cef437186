/*
 * Implements the dialog engine that paints a window and owns its controls, images and fonts. Init
 * binds the manager to a live window, and ReleaseData tears everything down: timers first, then
 * the window-timer records, then the controls, which are deleted outside every lock. OnPaint
 * clears a back buffer that is kept between paints, draws the background, then the areas, then the
 * controls, and presents the buffer. OnControlUpdate and the Invalidate calls only request paints.
 * Skin images and fonts are cached by key, and private fonts are cached once per process in a
 * static map shared by all managers.
 */
#include "ui/paint/paint_manager.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "platform/core/embedded_resource.h"
#include "platform/core/paths.h"
#include "platform/gfx/font_registry.h"
#include "platform/gfx/painter.h"
#include "platform/window/tooltip.h"
#include "platform/window/window_system.h"
#include "ui/controls/mcontrol.h"
#include "ui/paint/mrender.h"
#include "ui/popup/mair_bladder.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

// Alpha given to the two background colours.
constexpr uint8_t kBackAlpha = 0xFE;

// Builds the cache key "id/TYPE" with the type upper-cased: (106, "ttf") and (106, "TTF") both
// give "106/TTF", so they share one entry.
std::string ResourceKey(uint32_t id, const std::string& type)
{
    std::string key = std::to_string(id) + "/";
    for (char c : type) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Pixels left with alpha 0 but a colour (drawn by code that writes colour
// without alpha) become opaque, so a layered window shows them.
void RepairAlpha(Surface& s, const Rect& area)
{
    // The surface is flushed before its rows are read directly and marked dirty after they are
    // written.
    s.Flush();
    // Clipping to the surface keeps row and column indexes in range: an area starting at x = -5
    // starts at 0.
    const Rect r = area.Intersect({0, 0, s.Width(), s.Height()});
    // 0x00102030 becomes 0xFF102030; 0x00000000 stays fully transparent.
    for (int y = r.top; y < r.bottom; ++y) {
        Argb* row = s.Row(y);
        for (int x = r.left; x < r.right; ++x)
            if ((row[x] >> 24) == 0 && (row[x] & 0x00FFFFFFu) != 0) row[x] |= 0xFF000000u;
    }
    s.MarkDirty();
}

// Private fonts are installed once per process: every dialog initialises
// with the library's font, and installing it again would only grow the font
// set. `key` names the source (resource or file).
std::string InstallPrivateFont(const std::string& key, const std::function<std::string()>& install)
{
    // Shared by every manager in the process; maps a source key to its installed family.
    static std::mutex mutex;
    static std::map<std::string, std::string> installed;
    std::lock_guard lock(mutex);
    auto it = installed.find(key);
    if (it != installed.end()) return it->second;
    // The install runs under the mutex, so two dialogs asking for one key at once install it only
    // once.
    std::string family = install();
    // A failed install (empty family) is not cached, so a later call tries again.
    if (!family.empty()) installed.emplace(key, family);
    return family;
}

std::string InstallLibraryFont(uint32_t id, const std::string& type)
{
    // The "resource:" prefix keeps resource keys apart from the "file:" keys of AddTempFont.
    return InstallPrivateFont("resource:" + ResourceKey(id, type), [&] {
        return FontRegistry::Instance().AddPrivateResource(kLibraryModule, static_cast<int>(id), type);
    });
}

}  // namespace

PaintManager::PaintManager() = default;

PaintManager::~PaintManager()
{
    // ReleaseData kills the timers, then the controls are deleted.
    ReleaseData();
    // Ticks call this object's overrides: none may run once it is gone.
    CMTimer::KillTimer();
}

IWindowSystem* PaintManager::Ws() const
{
    return Manager::GetWindowSystem();
}

void PaintManager::Init(Hwnd hwnd, MWindow* owner)
{
    IWindowSystem* ws = Ws();
    // On an early return m_init stays false, so OnPaint does nothing.
    if (!ws || hwnd == kNoWindow || !ws->IsWindow(hwnd)) return;
    m_hwnd = hwnd;
    m_owner = owner;
    m_init = true;
    // Seeds the window-state fields from the window instead of their defaults (visible, not
    // minimised).
    m_windowVisible = ws->IsVisible(hwnd);
    m_windowMinimized = ws->IsIconic(hwnd);
    SetScrollResID(kScrollVerticalId, kScrollHorizontalId);
    // Its result is ignored: Init completes even when the font does not install.
    AddGDITempFont(kFontResourceId, "TTF");
}

void PaintManager::ReleaseData()
{
    // Safe to repeat: a second release finds everything empty.
    m_init = false;
    m_bkImage = Image();
    m_bkWidth = m_bkHeight = 0;
    // The timers first: no tick may reach a control deleted below. Killing
    // waits for a tick in progress.
    KillMTimer();
    CMTimer::KillTimer();
    {
        std::lock_guard lock(m_mtimerLock);
        m_mtimerControls.clear();
    }
    std::vector<TimerRecord> timers;
    {
        std::lock_guard lock(m_timerLock);
        // The records are swapped out under the lock and their window timers killed after it is
        // released; records already marked killed are skipped.
        timers.swap(m_timers);
    }
    if (IWindowSystem* ws = Ws())
        for (const TimerRecord& t : timers)
            if (!t.killed) ws->KillTimer(t.hwnd, t.id);
    m_tooltip.reset();
    m_tooltipOwner = nullptr;
    m_airBladder.reset();
    m_airBladderOwner = 0;
    m_hover = m_focus = nullptr;
    m_captured = m_buttonHeld = m_tracking = m_dblClick = false;
    // Deleted outside the list locks: a control's destructor takes the
    // manager's timer locks, and ticks take those before the list locks.
    std::vector<MControl*> doomed;
    {
        std::lock_guard lock(m_areaLock);
        std::lock_guard list(m_listLock);
        // Lock order matches AddArea and AddControl: the area or control lock, then the list lock.
        doomed.swap(m_areas);
    }
    {
        std::lock_guard lock(m_controlLock);
        std::lock_guard list(m_listLock);
        doomed.insert(doomed.end(), m_controls.begin(), m_controls.end());
        m_controls.clear();
    }
    for (MControl* c : doomed) delete c;
    ClearImgResInfo();
    ClearTempFont();
    // An empty buffer never matches the client size, so the next paint reallocates it.
    m_back = Surface();
}

LResult PaintManager::OnPaint()
{
    IWindowSystem* ws = Ws();
    if (!m_init || !ws || !ws->IsWindow(m_hwnd) || ws->IsIconic(m_hwnd)) return 0;
    Rect update;
    // Returns 0 without drawing when there is no update region.
    if (!ws->GetUpdateRect(m_hwnd, update)) return 0;
    const Rect client = ws->GetClientRect(m_hwnd);
    if (client.IsEmpty()) return 0;
    // A new buffer holds nothing painted, so the whole client is repainted: 300x200 growing to
    // 400x300 makes update the full 400x300.
    if (m_back.Width() != client.Width() || m_back.Height() != client.Height()) {
        m_back = Surface(client.Width(), client.Height());
        update = client;
    }
    // A layered window is presented whole, so it is painted whole.
    const Rect area = m_layered ? client : update.Intersect(client);
    {
        Painter p(m_back);
        p.PushClip(area);
        // Every pixel of the area starts transparent before drawing; the clip pushed above bounds
        // all drawing to the area.
        p.FillSolid(area, Color{0});  // as a fresh buffer: transparent
        DrawBackground(p, client);
        {
            std::lock_guard lock(m_areaLock);
            // Areas are drawn before controls, so controls land on top; the two locks are taken
            // one after the other, never nested.
            for (MControl* c : m_areas) c->Draw(p, area);
        }
        {
            std::lock_guard lock(m_controlLock);
            for (MControl* c : m_controls) c->Draw(p, area);
        }
        p.PopClip();
    }
    m_back.Flush();
    if (m_layered) {
        RepairAlpha(m_back, area);
        const uint32_t ex = ws->GetExStyle(m_hwnd);
        // The layered style is added lazily at the first layered paint, after SetLayeredWindow.
        if (!(ex & WS_EX_LAYERED)) ws->SetExStyle(m_hwnd, ex | WS_EX_LAYERED);
        ws->Present(m_hwnd, m_back, client);
    } else {
        ws->Present(m_hwnd, m_back, area);
    }
    // Sleeps on the painting thread after each paint: at 15 ms this gives at most about 66 paints
    // a second, plus paint time.
    ws->Clock().Sleep(kPaintPauseMs);
    return 0;
}

void PaintManager::DrawBackground(Painter& p, const Rect& client)
{
    if (!m_bkImage.Empty()) {
        const Surface& bk = m_bkImage.Frame(0);
        // A mode other than the two listed draws nothing with an image loaded, and the colours are
        // not used either.
        if (m_backMode == BACK_MODE_IMAGE)
            p.Blit(bk, {0, 0, m_bkWidth, m_bkHeight}, {0, 0}, BlendMode::SourceOver);
        else if (m_backMode == BACK_MODE_NINE_GRID)
            MRender::DrawImageFrame(p, &m_bkImage, client, 0, 0, m_bkWidth, m_bkHeight, m_backModeValue);
        // With an image loaded, the colours are never drawn.
        return;
    }
    // Border then fill: for a 400x300 client the whole rectangle gets the border colour, then a
    // 398x298 rectangle at (1, 1) gets the fill, both with alpha 0xFE.
    p.Fill(client, ToColor(m_borderColor, kBackAlpha));
    p.Fill(client.Inflate(-1, -1), ToColor(m_fillColor, kBackAlpha));
}

// ---------------------------------------------------------------- repaint requests

void PaintManager::Invalidate()
{
    if (IWindowSystem* ws = Ws(); ws && m_hwnd) ws->Invalidate(m_hwnd, nullptr);
}

void PaintManager::InvalidateRect(const Rect& rect, bool)
{
    IWindowSystem* ws = Ws();
    if (!ws || !m_hwnd) return;
    // Passing null repaints the whole window, as a layered window needs.
    ws->Invalidate(m_hwnd, m_layered ? nullptr : &rect);
}

void PaintManager::OnControlUpdate(const Rect& rect, bool redraw, MControl* control)
{
    if (redraw && control) control->SetUpdate(false, m_fillColor);
    Rect area = rect;
    // Stays set across both walks, so if `control` is an area, intersecting controls in m_controls
    // count as painted after it, matching OnPaint's order.
    bool after = false;
    auto walk = [&](const std::vector<MControl*>& list) {
        for (MControl* c : list) {
            // With areas [A] and controls [B, C] and control = B, only C can join: its rectangle
            // is tested against the original rect, and if it meets it, area grows to cover C.
            if (after && c->IsVisible() && c->GetRect().Intersects(rect)) {
                c->SetUpdate(false, m_fillColor);
                area = area.Union(c->GetRect());
            }
            if (c == control) after = true;
        }
    };
    // The callers may hold their own child locks: the lists are copied under
    // the list lock alone, never under the locks that painting holds while it
    // takes the controls' child locks.
    std::vector<MControl*> areas, controls;
    {
        // The lists are copied under the list lock alone; the walks then run on the copies.
        std::lock_guard list(m_listLock);
        areas = m_areas;
        controls = m_controls;
    }
    walk(areas);
    walk(controls);
    InvalidateRect(area, true);
}

void PaintManager::ForgetControl(MControl* control)
{
    if (!control) return;
    // Clears every raw pointer this manager keeps to the control.
    if (m_hover == control) m_hover = nullptr;
    if (m_focus == control) m_focus = nullptr;
    if (m_tooltipOwner == control) m_tooltipOwner = nullptr;
    RemoveMTimer(control);
    std::vector<TimerRecord> dropped;
    {
        std::lock_guard lock(m_timerLock);
        // Moves the control's records to the end while keeping the order of the others.
        auto it = std::stable_partition(m_timers.begin(), m_timers.end(),
                                        [&](const TimerRecord& t) { return t.control != control; });
        dropped.assign(it, m_timers.end());
        m_timers.erase(it, m_timers.end());
    }
    if (IWindowSystem* ws = Ws())
        for (const TimerRecord& t : dropped)
            if (!t.killed) ws->KillTimer(t.hwnd, t.id);
}

void PaintManager::AddArea(std::unique_ptr<MControl> control)
{
    if (!control) return;
    std::lock_guard lock(m_areaLock);
    std::lock_guard list(m_listLock);
    // Ownership moves to the raw list; ReleaseData deletes it.
    m_areas.push_back(control.release());
}

void PaintManager::AddControl(std::unique_ptr<MControl> control)
{
    if (!control) return;
    std::lock_guard lock(m_controlLock);
    std::lock_guard list(m_listLock);
    m_controls.push_back(control.release());
}

// ---------------------------------------------------------------- images

ImgResInfo* PaintManager::CacheImage(std::map<std::string, std::unique_ptr<ImgResInfo>>& cache, const std::string& key,
                                     Image image, int stateCount)
{
    // An empty image caches nothing and returns null, so a failed load is retried on the next
    // request.
    if (image.Empty()) return nullptr;
    auto info = std::make_unique<ImgResInfo>();
    // A strip without states is one picture: no division by zero.
    info->states = std::max(1, stateCount);
    info->cellWidth = CellWidth(image.Width(), info->states);
    info->height = image.Height();
    info->key = key;
    info->image = std::move(image);
    ImgResInfo* out = info.get();
    // Callers look the key up first; the assignment only adds new entries.
    cache[key] = std::move(info);
    return out;
}

ImgResInfo* PaintManager::AddImgResInfo(const std::string& name, int stateCount)
{
    if (name.empty()) return nullptr;
    std::lock_guard lock(m_imageLock);
    auto it = m_images.find(name);
    // A cached image keeps the state count of its first request.
    if (it != m_images.end()) return it->second.get();
    return CacheImage(m_images, name, ImageLoader::FromFile(Manager::GetSkinFolder() + FromWindows(name)), stateCount);
}

ImgResInfo* PaintManager::AddImgResInfo(uint32_t id, const std::string& type, int stateCount, bool fromLibrary)
{
    const std::string key = ResourceKey(id, type);
    std::lock_guard lock(m_imageLock);
    // Library and program resources may share an "id/TYPE" key, so each has its own cache.
    auto& cache = fromLibrary ? m_libraryImages : m_programImages;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    const std::string module = fromLibrary ? std::string(kLibraryModule) : Manager::GetInstance();
    return CacheImage(cache, key, ImageLoader::FromResource(module, static_cast<int>(id), type), stateCount);
}

void PaintManager::ClearImgResInfo()
{
    std::lock_guard lock(m_imageLock);
    m_images.clear();
    m_programImages.clear();
    m_libraryImages.clear();
}

bool PaintManager::LoadBKImage(const std::string& fileName)
{
    // On a failed load the image is empty and both sizes are 0, so DrawBackground falls back to
    // the colours.
    m_bkImage = ImageLoader::FromFile(Manager::GetSkinFolder() + FromWindows(fileName));
    m_bkWidth = m_bkImage.Width();
    m_bkHeight = m_bkImage.Height();
    return !m_bkImage.Empty();
}

bool PaintManager::LoadBKImage(uint32_t id, const std::string& type)
{
    m_bkImage = ImageLoader::FromResource(Manager::GetInstance(), static_cast<int>(id), type);
    m_bkWidth = m_bkImage.Width();
    m_bkHeight = m_bkImage.Height();
    return !m_bkImage.Empty();
}

void PaintManager::SetBackMode(int mode, int value)
{
    // Only stores the mode and value; nothing repaints until an invalidate.
    m_backMode = mode;
    m_backModeValue = value;
}

void PaintManager::SetBackColor(ColorRef fill, ColorRef border)
{
    m_fillColor = fill;
    m_borderColor = border;
}

void PaintManager::SetLayeredWindow(bool layered)
{
    // The window style follows at the next OnPaint.
    m_layered = layered;
}

// ---------------------------------------------------------------- fonts

std::string PaintManager::LibraryFontFamily(uint32_t id, const std::string& type)
{
    return InstallLibraryFont(id, type);
}

bool PaintManager::AddGDITempFont(uint32_t id, const std::string& type)
{
    std::string family = InstallLibraryFont(id, type);
    if (family.empty()) return false;
    std::lock_guard lock(m_fontLock);
    // Each success appends the family, even one already in the list.
    m_memFonts.push_back(family);
    return true;
}

bool PaintManager::AddTempFont(const std::string& name, const std::string& fontFile)
{
    std::string family =
        InstallPrivateFont("file:" + fontFile, [&] { return FontRegistry::Instance().AddPrivateFile(fontFile); });
    if (family.empty()) return false;
    std::lock_guard lock(m_fontLock);
    // A later call with the same name replaces the family kept under it.
    m_tempFonts[name] = family;
    return true;
}

bool PaintManager::AddTempFont(const std::string& name, uint32_t id)
{
    // Lower-case "ttf" maps to the same key as the "TTF" used by Init, so the library font
    // installs once.
    std::string family = InstallLibraryFont(id, "ttf");
    if (family.empty()) return false;
    std::lock_guard lock(m_fontLock);
    m_tempFonts[name] = family;
    return true;
}

std::string PaintManager::FindTempFont(const std::string& name) const
{
    std::lock_guard lock(m_fontLock);
    auto it = m_tempFonts.find(name);
    return it == m_tempFonts.end() ? std::string() : it->second;
}

std::string PaintManager::ResolveFontFamily(const std::string& name) const
{
    std::string family = FindTempFont(name);
    // Falls back to the name itself, e.g. a system family name.
    return family.empty() ? name : family;
}

void PaintManager::ClearTempFont()
{
    // The process-wide install cache is untouched, so adding the same font again finds it without
    // installing.
    std::lock_guard lock(m_fontLock);
    m_tempFonts.clear();
    m_memFonts.clear();
}

// ---------------------------------------------------------------- queries

void PaintManager::SetScrollResID(uint32_t vertical, uint32_t horizontal)
{
    m_scrollV = vertical;
    m_scrollH = horizontal;
}

bool PaintManager::GetClientRect(Rect& out) const
{
    IWindowSystem* ws = Ws();
    // Returns false before Init or once the window is gone; `out` is left unchanged.
    if (!ws || !m_hwnd || !ws->IsWindow(m_hwnd)) return false;
    out = ws->GetClientRect(m_hwnd);
    return true;
}

Size PaintManager::GetClientSize() const
{
    Rect r;
    // An unbound or dead window gives a default-constructed size.
    if (!GetClientRect(r)) return {};
    return {r.Width(), r.Height()};
}

}  // namespace kestry::ui
