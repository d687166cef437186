#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/colour.h"
#include "ui/controls/mobject.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/mwindow.h"

namespace kestry::ui {

class MControl;

// Results a dialog's modal loop returns for DoOK .. DoNo.
inline constexpr uint32_t IDOK = 1;
inline constexpr uint32_t IDCANCEL = 2;
inline constexpr uint32_t IDYES = 6;
inline constexpr uint32_t IDNO = 7;

// Control notification codes (OnMessage's `code`).
enum ControlNotify : uint32_t {
    kNotifyPress = 1,         // pressed (button-like), item pressed, tab selected
    kNotifyClick = 2,         // click completed, item chosen, value committed, state toggled
    kNotifyItemRClick = 5,    // right click on a list item
    kNotifyKeyCheck = 7,      // check state changed by the keyboard
    kNotifyScroll = 8,        // scroll position or slider value changed
    kNotifyExtraImage = 9,    // extra image of an item, tab close button, edit icon pressed
    kNotifyEditChange = 26,   // in-place edit text changed
    kNotifyColour = 27,       // colour picked
    kNotifySpin = 28,         // spin value changed
    kNotifyEditClose = 29,    // in-place edit closed
    kNotifyEditOpen = 30,     // in-place edit opened
    kNotifyIconRelease = 31,  // release on the icon of an edit
    kNotifyLongPress = 32,    // repeat tick of a held long-press button
};

// The window every dialog derives from: an MWindow with a paint manager
// that holds, paints and feeds its windowless controls. Subclasses create
// their controls in InitUI, lay them out in UISize and receive every control
// notification in OnMessage(id, code, wParam, lParam). UI thread only,
// except where a function says otherwise.
class MDialog : public MWindow, public MObject {
public:
    MDialog() = default;
    ~MDialog() override;

    // ---- MObject ----
    const char* GetClassNameW() const override { return "MDialog"; }
    // A control's notification: OnMessage with the same values.
    LResult OnBaseMessage(uint32_t id, uint32_t code, WParam wParam, LParam lParam) override;
    LResult OnControlUpdate(const Rect& rect, bool redraw, MControl* control) override;

    // ---- MWindow ----
    LResult OnWindowMessage(uint32_t message, WParam wParam, LParam lParam) override;
    int PreTranslateMessage(Msg* msg) override;
    // Initialises the paint manager, reads the client rectangle, calls InitUI; 1.
    int OnInitDialog() override;
    // Releases the paint manager's data, then PostNcDestroy.
    void OnDestroyMessage(Hwnd hwnd) override;

    // ---- Overridables ----
    // A screen point on the bottom edge of the control: left end (0), middle
    // (1) or right end (2); (0, 0) for a null control.
    virtual Point GetAirBladderPoint(MControl* control, uint32_t where);
    virtual void OnMinimize();
    virtual void OnMaximize();
    virtual void InitUI(const Rect& client) { (void)client; }
    virtual void UISize(const Rect& client) { (void)client; }
    virtual LResult OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam lParam);
    // The close request: posts WM_CLOSE with the same parameters; 1.
    virtual LResult OnUserCloseWindow(WParam wParam, LParam lParam);
    // Drops the caption and sizing frame, adds clipping; 1.
    virtual LResult OnCreate(platform::CreateStruct* cs);
    virtual LResult OnSize(uint32_t type, int cx, int cy);
    virtual LResult OnMouseMove(uint32_t, Point) { return 0; }
    virtual LResult OnMouseLeave(WParam, LParam) { return 0; }
    virtual LResult OnMouseHover(WParam, LParam) { return 0; }
    virtual LResult OnMouseWheel(WParam, LParam) { return 0; }
    virtual LResult OnLButtonDown(uint32_t, Point) { return 0; }
    virtual LResult OnLButtonUp(uint32_t, Point) { return 0; }
    virtual LResult OnLButtonDblClk(uint32_t, Point) { return 0; }
    virtual LResult OnRButtonDown(uint32_t, Point) { return 0; }
    virtual LResult OnRButtonUp(uint32_t, Point) { return 0; }
    virtual LResult OnRButtonDblClk(uint32_t, Point) { return 0; }
    // Hooks that the dispatch never calls; subclasses call them from their
    // own OnWindowMessage.
    virtual LResult OnKeyDown(uint32_t, uint32_t, uint32_t) { return 0; }
    virtual LResult OnNcHitTest(Point) { return 0; }
    virtual LResult OnGetMinMaxInfo(platform::MinMaxInfo*) { return 0; }
    virtual LResult OnNcCalcSize(bool, void*) { return 0; }
    virtual LResult OnNcPaint() { return 0; }
    virtual LResult OnNcActivate(bool) { return 0; }
    virtual LResult OnWindowPosChanging(platform::WindowPos*) { return 1; }
    virtual LResult OnWindowPosChanged(platform::WindowPos*) { return 1; }
    virtual LResult OnPaint() { return 0; }
    virtual void OnTimer(uint32_t) {}
    virtual LResult OnClose() { return 1; }
    virtual LResult OnDestroy() { return 0; }
    virtual LResult PostNcDestroy() { return 0; }

    // ---- Controls ----
    // Makes a control of a class the dialog factory lists, with this dialog
    // as parent, appended to the control list (or the area list: painted,
    // never given input). Null for an unknown or empty class name.
    MControl* CreateControl(const std::string& className, uint32_t id, const Rect& rect,
                            const std::string& title = std::string(), bool visible = true, bool enabled = true);
    MControl* CreateArea(const std::string& className, uint32_t id, const Rect& rect,
                         const std::string& title = std::string(), bool visible = true, bool enabled = true);
    // Adds a control made elsewhere (parent and manager are set here).
    MControl* AddControl(std::unique_ptr<MControl> control);
    MControl* AddArea(std::unique_ptr<MControl> control);
    // The control list, then the area list, in creation order, each control
    // before its children; null when no control has the id.
    MControl* GetControl(uint32_t id) const;
    const std::vector<MControl*>& GetControls() const { return m_pm.GetControls(); }
    void SetFocusControl(MControl* control) { m_pm.SetFocusControl(control); }
    PaintManager& GetPaintManager() { return m_pm; }

    // ---- Look ----
    bool LoadBKImage(const std::string& fileName) { return m_pm.LoadBKImage(fileName); }
    void SetBackMode(int mode, int value) { m_pm.SetBackMode(mode, value); }
    void SetLayeredWindow(bool layered) { m_pm.SetLayeredWindow(layered); }

    // ---- Behaviour ----
    void EnableWndDrag(bool enable) { m_pm.EnableWndDrag(enable); }
    // The area where a press that no control takes moves the window (every
    // resize sets it to the whole client area).
    void SetCaptionRect(const Rect& rect) { m_pm.SetCaptionRect(rect); }
    // The dialog's multimedia timer; its ticks reach registered controls.
    uint32_t SetMTimer(uint32_t elapseMs) { return m_pm.SetMTimer(elapseMs); }
    void KillMTimer(uint32_t id);
    // Post the close request with IDOK, IDCANCEL, IDCANCEL, IDYES, IDNO.
    void DoOK() { PostCloseRequest(IDOK); }
    void DoCancel() { PostCloseRequest(IDCANCEL); }
    void DoClose() { PostCloseRequest(IDCANCEL); }
    void DoYes() { PostCloseRequest(IDYES); }
    void DoNo() { PostCloseRequest(IDNO); }
    void SetTooltip(const std::string& text, const Rect& rect) { m_pm.SetTooltip(text, rect); }
    void ClearTooltip() { m_pm.ClearTooltip(); }
    int SetAirBladderMsg(const std::string& text, Point anchor, int type, int mode)
    {
        return m_pm.SetAirBladderMsg(text, anchor, type, mode);
    }
    const Rect& GetClientRectCached() const { return m_rcClient; }

protected:
    void PostCloseRequest(uint32_t result);

    PaintManager m_pm;
    Rect m_rcClient;
    platform::ColorRef m_colorKey{0xFFFFFF};  // none
    uint8_t m_alpha = 255;
};

}  // namespace kestry::ui
