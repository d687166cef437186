#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gfx/colour.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"
#include "platform/gfx/surface.h"
#include "platform/window/messages.h"
#include "platform/window/window_types.h"
#include "ui/paint/img_res_info.h"

namespace kestry::platform {
class Painter;
class IWindowSystem;
}  // namespace kestry::platform

namespace kestry::ui {

class MControl;
class MWindow;

// How the background image is drawn.
enum enumBackMode {
    BACK_MODE_IMAGE = 0,      // once at (0, 0) in its own size
    BACK_MODE_NINE_GRID = 1,  // stretched over the client area, corners `value` pixels square
};

// The drawing side of a dialog: its skin images, background, fonts, control
// lists and the paint of the whole client area into a back buffer that is
// then presented (with per-pixel alpha for a layered window). One per
// dialog; painting runs on the dialog's thread.
class PaintManager {
public:
    // Resource ids of the library's scroll-bar images.
    static constexpr uint32_t kScrollVerticalId = 102;
    static constexpr uint32_t kScrollHorizontalId = 101;
    // The library's embedded font.
    static constexpr uint32_t kFontResourceId = 106;
    // Pause after each paint; caps the paint rate.
    static constexpr uint32_t kPaintPauseMs = 15;

    PaintManager();
    virtual ~PaintManager();
    PaintManager(const PaintManager&) = delete;
    PaintManager& operator=(const PaintManager&) = delete;

    // Binds the manager to its window and dialog and installs the library's
    // font. Does nothing for a missing or dead window.
    void Init(platform::Hwnd hwnd, MWindow* owner);
    bool IsInit() const { return m_init; }
    // Frees the background, controls, images and fonts once; later calls do nothing.
    void ReleaseData();

    // WM_PAINT paints (1), WM_NCDESTROY releases the data (1); anything else 0.
    virtual platform::LResult OnWindowMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);
    // Paints the update area of the window.
    platform::LResult OnPaint();

    // ---- Repaint requests (any thread) ----
    void Invalidate();
    // A layered window always repaints whole.
    void InvalidateRect(const platform::Rect& rect, bool erase);
    // A control's request: `control` (when `redraw`) and every visible control
    // painted after it that meets rect get stale caches; their rectangles
    // join the repainted area.
    void OnControlUpdate(const platform::Rect& rect, bool redraw, MControl* control);

    // ---- Controls (owned; deleted by ReleaseData) ----
    void AddArea(std::unique_ptr<MControl> control);
    void AddControl(std::unique_ptr<MControl> control);
    const std::vector<MControl*>& GetAreas() const { return m_areas; }
    const std::vector<MControl*>& GetControls() const { return m_controls; }
    std::recursive_mutex& AreaLock() { return m_areaLock; }
    std::recursive_mutex& ControlLock() { return m_controlLock; }

    // ---- Images ----
    // The cached image `name` (relative to the skin folder); loaded on first
    // use with `stateCount` cells (the first request's count stays). Null when
    // the file does not load (nothing is cached then).
    ImgResInfo* AddImgResInfo(const std::string& name, int stateCount);
    // The same for an embedded image of the library (fromLibrary) or of the
    // program (Manager::GetInstance); the two have separate caches.
    ImgResInfo* AddImgResInfo(uint32_t id, const std::string& type, int stateCount, bool fromLibrary);
    void ClearImgResInfo();

    // ---- Background ----
    bool LoadBKImage(const std::string& fileName);
    bool LoadBKImage(uint32_t id, const std::string& type);
    void SetBackMode(int mode, int value);
    int GetBackMode() const { return m_backMode; }
    int GetBackModeValue() const { return m_backModeValue; }
    // Colours used without a background image: fill inside a 1-pixel border.
    void SetBackColor(platform::ColorRef fill, platform::ColorRef border);
    void SetLayeredWindow(bool layered);
    bool IsLayered() const { return m_layered; }
    platform::ColorRef GetDefaultEnabledColor() const { return m_defaultEnabledColor; }
    void SetDefaultEnabledColor(platform::ColorRef c) { m_defaultEnabledColor = c; }
    void SetCaptionRect(const platform::Rect& r) { m_captionRect = r; }
    const platform::Rect& GetCaptionRect() const { return m_captionRect; }

    // ---- Fonts ----
    // Installs font resource `id` of the library for this process.
    bool AddGDITempFont(uint32_t id, const std::string& type);
    // Loads a font file (or a "ttf" resource of the library) and keeps its
    // family under `name`.
    bool AddTempFont(const std::string& name, const std::string& fontFile);
    bool AddTempFont(const std::string& name, uint32_t id);
    // The family kept under `name`; empty when none.
    std::string FindTempFont(const std::string& name) const;
    // The family to draw `name` with: a kept family, else the name itself.
    std::string ResolveFontFamily(const std::string& name) const;
    // Forgets the fonts of this manager. Private fonts stay installed for the
    // process: other dialogs draw with them too.
    void ClearTempFont();

    // ---- Queries ----
    uint32_t GetScrollVID() const { return m_scrollV; }
    uint32_t GetScrollHID() const { return m_scrollH; }
    void SetScrollResID(uint32_t vertical, uint32_t horizontal);
    platform::Hwnd GetPaintWnd() const { return m_hwnd; }
    MWindow* GetMDialog() const { return m_owner; }
    bool GetClientRect(platform::Rect& out) const;
    platform::Size GetClientSize() const;
    // The back buffer of the last paint (the whole client area).
    const platform::Surface& GetBackBuffer() const { return m_back; }

protected:
    // The background: the image as the back mode says, or the two colours.
    virtual void DrawBackground(platform::Painter& p, const platform::Rect& client);
    platform::IWindowSystem* Ws() const;

private:
    ImgResInfo* CacheImage(std::map<std::string, std::unique_ptr<ImgResInfo>>& cache, const std::string& key,
                           platform::Image image, int stateCount);

    platform::Hwnd m_hwnd = platform::kNoWindow;
    MWindow* m_owner = nullptr;
    bool m_init = false;
    platform::ColorRef m_fillColor{0x060606};
    platform::ColorRef m_borderColor{0x004BFF};
    platform::Rect m_captionRect;
    platform::Image m_bkImage;
    int m_bkWidth = 0;
    int m_bkHeight = 0;
    int m_backMode = BACK_MODE_IMAGE;
    int m_backModeValue = 4;
    bool m_layered = false;
    uint32_t m_scrollV = kScrollVerticalId;
    uint32_t m_scrollH = kScrollHorizontalId;
    platform::ColorRef m_defaultEnabledColor{0x808080};

    std::recursive_mutex m_areaLock;
    std::recursive_mutex m_controlLock;
    std::vector<MControl*> m_areas;
    std::vector<MControl*> m_controls;

    mutable std::mutex m_imageLock;
    std::map<std::string, std::unique_ptr<ImgResInfo>> m_images;         // by file name
    std::map<std::string, std::unique_ptr<ImgResInfo>> m_programImages;  // by "id/TYPE"
    std::map<std::string, std::unique_ptr<ImgResInfo>> m_libraryImages;  // by "id/TYPE"

    mutable std::mutex m_fontLock;
    std::map<std::string, std::string> m_tempFonts;  // name -> family
    std::vector<std::string> m_memFonts;             // families installed from resources

    platform::Surface m_back;  // the back buffer, kept between paints
};

}  // namespace kestry::ui
