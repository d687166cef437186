#pragma once

#include <atomic>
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
#include "ui/paint/cmtimer.h"
#include "ui/paint/img_res_info.h"

namespace kestry::platform {
class Painter;
class IWindowSystem;
class Tooltip;
}  // namespace kestry::platform

namespace kestry::ui {

class MAirBladder;
class MControl;
class MWindow;

// How the background image is drawn.
enum enumBackMode {
    BACK_MODE_IMAGE = 0,      // once at (0, 0) in its own size
    BACK_MODE_NINE_GRID = 1,  // stretched over the client area, corners `value` pixels square
};

// The engine of a dialog: its skin images, background, fonts and control
// lists; the paint of the whole client area into a back buffer that is then
// presented (with per-pixel alpha for a layered window); the routing of
// mouse and keyboard input to the controls; their timers (the multimedia
// timer it derives from, and window timers per control); the tooltip and
// the bubble. One per dialog; everything but the timer ticks and repaint
// requests runs on the dialog's thread.
class PaintManager : public CMTimer {
public:
    // Resource ids of the library's scroll-bar images.
    static constexpr uint32_t kScrollVerticalId = 102;
    static constexpr uint32_t kScrollHorizontalId = 101;
    // The library's embedded font.
    static constexpr uint32_t kFontResourceId = 106;
    // Pause after each paint; caps the paint rate.
    static constexpr uint32_t kPaintPauseMs = 15;
    // Window timer ids of the manager itself (caret blink, message overlay);
    // control timers never use them.
    static constexpr uint32_t kCaretTimerId = 6553;
    static constexpr uint32_t kOverlayTimerIds[] = {66, 88, 99};
    // Control timer ids cycle through 1 .. kControlTimerIds - 1.
    static constexpr uint32_t kControlTimerIds = 240;
    // Mouse hover time asked for when tracking starts.
    static constexpr uint32_t kHoverTimeMs = 400;
    // The tooltip's maximum width and background (COLORREF).
    static constexpr int kTooltipMaxWidth = 256;
    static constexpr uint32_t kTooltipBackColour = 0xF5F5F5;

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

    // The dialog's messages after the dialog's own handlers. The controls see
    // each first (one that takes it ends the walk and 0 is returned); then
    // painting, size limits, activation, keys, timers, mouse routing and the
    // reflection of WM_COMMAND / WM_CTLCOLOR* to the window in lParam.
    // Non-zero: handled (the dialog returns it); 0: the default procedure runs.
    virtual platform::LResult OnWindowMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);
    // Called by the modal loop: Tab and Shift+Tab move the focus among the
    // visible, enabled tab stops (1: consumed); mouse messages are relayed
    // to the tooltip. Otherwise 0.
    int PreTranslateMessage(platform::Msg* msg);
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
    // A control is going away: nothing here may reach it any more (hover,
    // focus, tooltip owner, timer ticks, timer records). Waits for a
    // multimedia tick in progress.
    void ForgetControl(MControl* control);

    // ---- Input state ----
    // The control under the mouse that takes mouse input; null when none.
    MControl* GetHoverControl() const { return m_hover; }
    MControl* GetFocusControl() const { return m_focus; }
    // When it differs from the focus control: the old one loses the focus,
    // the new one gets it.
    void SetFocusControl(MControl* control);
    // A pressed control takes the focus: the old focus control (when another)
    // loses it, `control` gets SetControlFocus(1).
    void TakeFocus(MControl* control);
    // Whether a press that no control takes moves the window (on by default).
    void EnableWndDrag(bool enable) { m_wndDrag = enable; }
    bool IsWndDrag() const { return m_wndDrag; }
    // Window size limits applied at WM_GETMINMAXINFO; 0 = none.
    void SetMinInfo(int cx, int cy) { m_minSize = {cx, cy}; }
    void SetMaxInfo(int cx, int cy) { m_maxSize = {cx, cy}; }
    platform::Size GetMinInfo() const { return m_minSize; }
    platform::Size GetMaxInfo() const { return m_maxSize; }
    // A control's cursor for the move being routed; over no such control
    // the arrow comes back.
    void SetControlCursor(platform::CursorKind kind);

    // ---- Timers ----
    using CMTimer::KillTimer;
    using CMTimer::SetTimer;
    // Starts the dialog's multimedia timer (a running one is replaced);
    // returns its id (0 on failure). Every tick calls OnTimer of each
    // registered control that runs timers and is visible with its parents.
    //
    // The timer ticks only while it has work: a tick after which no such
    // control needs ticks (MControl::NeedsTicks), or whose window is hidden
    // or minimised, suspends it, and the timer thread sleeps. A control that
    // starts to need ticks, or showing the window, resumes it at once
    // (RequestMTimerTicks); it then ticks again one period later.
    uint32_t SetMTimer(uint32_t elapseMs);
    void KillMTimer();
    uint32_t GetMTimerId() const { return m_mtimerId; }
    // Whether the multimedia timer is running now (not suspended, not killed).
    bool IsMTimerTicking() const { return m_mtimerTicking; }
    // Resumes a suspended multimedia timer. Any thread, any locks held; a
    // request that turns out to need nothing costs one tick.
    void RequestMTimerTicks();
    // Registers a control for the multimedia-timer ticks / removes it.
    void AddMTimer(MControl* control);
    void RemoveMTimer(MControl* control);
    void OnMTimer(uint32_t id) override;
    // A window timer for (control, key): a new record takes the next free id
    // (1 .. 239, skipping ids in use and the manager's own), a killed record
    // restarts with its old id, a running one is left alone (0). Returns the
    // window timer id, 0 when nothing was started.
    uint32_t SetTimer(MControl* control, uint32_t key, uint32_t elapseMs);
    // Stops it and marks the record killed; false when there is no running record.
    bool KillTimer(MControl* control, uint32_t key);
    // The window timer id of (control, key); 0 when there is no record.
    uint32_t GetTimerId(const MControl* control, uint32_t key) const;

    // ---- Tooltip ----
    // Shows `text` as the dialog's tooltip (the tool is the dialog's client
    // area); an empty text hides it. The first call makes the tip window.
    void SetTooltip(const std::string& text, const platform::Rect& rect);
    // Hides the tooltip and forgets whose it is.
    void ClearTooltip();
    // Whose tooltip is shown (set by the control that showed it).
    bool IsTooltipOf(const MControl* control) const { return control && m_tooltipOwner == control; }
    void SetTooltipOwner(const MControl* control) { m_tooltipOwner = control; }
    // The tip window; null before the first SetTooltip.
    platform::Tooltip* GetTooltipWindow() const { return m_tooltip.get(); }

    // ---- Bubble (MAirBladder) ----
    // Sets the bubble's text, anchor (screen), type and mode (AIRBLADDER_*),
    // making the bubble on first use. 1 and nothing else when all four are
    // unchanged.
    int SetAirBladderMsg(const std::string& text, platform::Point anchor, int type, int mode);
    // Shows (cmd != 0) or hides the bubble. With an owner id, showing makes
    // it the owner and hiding happens only for the current owner; with 0
    // the command always runs. Nothing without a bubble.
    void ShowAirBladder(int cmd, uint32_t ownerId);
    MAirBladder* GetAirBladder() const { return m_airBladder.get(); }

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
    // Installs font resource `id` of the library for the process (once) and
    // returns its family; empty when it cannot.
    static std::string LibraryFontFamily(uint32_t id, const std::string& type);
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
    // Input routing (the dialog's mouse and key messages).
    platform::LResult OnMouseMove(uint32_t keys, platform::Point p);
    platform::LResult OnMouseLeave();
    platform::LResult OnButtonDown(bool left, uint32_t keys, platform::Point p);
    platform::LResult OnButtonUp(bool left, uint32_t keys, platform::Point p);
    platform::LResult OnButtonDblClk(bool left, uint32_t keys, platform::Point p);
    platform::LResult OnMouseWheel(platform::WParam wParam, platform::LParam lParam);
    platform::LResult OnNcActivate(bool active);
    // Shown, hidden, minimised or restored: the multimedia timer follows.
    void OnWindowState(uint32_t message, platform::WParam wParam);
    platform::LResult OnKeyDown(uint32_t vk);
    platform::LResult OnGetMinMaxInfo(platform::MinMaxInfo* info);
    platform::LResult OnTimerMessage(uint32_t id);
    // Moves the focus to the next (or previous) tab stop; false when none.
    bool MoveTabFocus(bool backwards);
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
    // Guards the two lists' contents alone and is held while nothing else is
    // taken, so a control updating itself from any thread, with its own child
    // locks held, can read them without the locks that painting and input hold.
    std::mutex m_listLock;

    mutable std::mutex m_imageLock;
    std::map<std::string, std::unique_ptr<ImgResInfo>> m_images;         // by file name
    std::map<std::string, std::unique_ptr<ImgResInfo>> m_programImages;  // by "id/TYPE"
    std::map<std::string, std::unique_ptr<ImgResInfo>> m_libraryImages;  // by "id/TYPE"

    mutable std::mutex m_fontLock;
    std::map<std::string, std::string> m_tempFonts;  // name -> family
    std::vector<std::string> m_memFonts;             // families installed from resources

    platform::Surface m_back;  // the back buffer, kept between paints

    // Input state.
    MControl* m_hover = nullptr;
    MControl* m_focus = nullptr;
    bool m_captured = false;
    bool m_buttonHeld = false;
    bool m_tracking = false;
    bool m_dblClick = false;
    bool m_wndDrag = true;
    bool m_cursorSet = false;
    platform::Size m_minSize;
    platform::Size m_maxSize;

    // Multimedia timer: the registered controls.
    std::mutex m_mtimerLock;
    std::vector<MControl*> m_mtimerControls;
    std::atomic<uint32_t> m_mtimerId{0};
    // Whether it runs or is suspended. The demand lock (taken last, never
    // held while calling out except into the timer service) orders requests
    // against a tick's decision to suspend: a request counted after the tick
    // began keeps the timer running.
    std::mutex m_demandLock;
    std::atomic<bool> m_mtimerTicking{false};
    std::atomic<uint64_t> m_demandRequests{0};
    // The window's state as its messages told it (ticks stop while it is hidden or minimised).
    std::atomic<bool> m_windowVisible{true};
    std::atomic<bool> m_windowMinimized{false};

    // Window timers of controls.
    struct TimerRecord {
        platform::Hwnd hwnd;
        uint32_t key;
        uint32_t id;
        bool killed;
        MControl* control;
    };
    mutable std::mutex m_timerLock;
    std::vector<TimerRecord> m_timers;
    uint32_t m_lastTimerId = 4096;

    std::unique_ptr<platform::Tooltip> m_tooltip;
    const MControl* m_tooltipOwner = nullptr;
    std::unique_ptr<MAirBladder> m_airBladder;
    uint32_t m_airBladderOwner = 0;
};

}  // namespace kestry::ui
