#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/mcontrol_font.h"
#include "ui/controls/mscroll.h"

namespace kestry::ui {

// A control that holds child controls and scrolls them: the base of pages
// (MTabLayout) and of the list controls. Its first two children are its
// scroll bars (ids 1 and 2), made by the constructor. The content extent is
// that of the last other child (or SetVirtualHeight/Width); a bar shows when
// the content exceeds the panel. Notifications of the children pass through
// unchanged to the panel's parent, so a control in a page reports to the
// dialog as if it were placed on it.
class MPanel : public MControlFont {
public:
    static constexpr uint32_t kVerticalBarId = 1;
    static constexpr uint32_t kHorizontalBarId = 2;
    static constexpr int kBarWidth = 5;

    MPanel(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "MPanel"; }

    // ---- MObject: the children's notifications and repaint requests ----
    platform::LResult OnBaseMessage(uint32_t id, uint32_t code, platform::WParam w, platform::LParam l) override;
    platform::LResult OnControlUpdate(const platform::Rect& rect, bool redraw, MControl* child) override;

    // ---- MControl ----
    void InitControl(PaintManager* manager) override;
    void DrawControl(platform::Painter&, const platform::Rect&) override {}
    int DrawSubControls(platform::Painter& dc, const platform::Rect& clip) override;
    int OnMousePointChange(platform::Point& p) override;
    int OnCheckMouseResponse(uint32_t, platform::Point) override { return 1; }
    // Offered to each child in order; the first that takes it ends it (1).
    platform::LResult OnWindowMessage(uint32_t msg, platform::WParam w, platform::LParam l) override;
    // Passes (id, code, wParam, lParam) unchanged to the parent.
    platform::LResult OnMessage(uint32_t id, uint32_t code, platform::WParam w, platform::LParam l) override;
    void SetControlRect(const platform::Rect& rect) override;
    void SetControlWndVisible(bool) override {}
    // The panel's flag and that of every child whose flag differs.
    void SetControlEnabled(bool enabled) override;
    // One wheel step of the vertical bar.
    int OnControlScroll(int type, bool down, platform::Point p) override;
    // A panel has no animation of its own: it needs ticks while a visible
    // child that runs timers does.
    bool NeedsTicks() const override;

    // ---- Factories (the panel factory) ----
    // kind 0: the lower list (drawn before the children, never hit-tested);
    // kind 1: the child list. Null for a class the panel factory does not make.
    virtual MControl* CreateControl(int kind, MObject* parent, const std::string& className, uint32_t id,
                                    const platform::Rect& rect, const std::string& title, bool visible, bool enabled);
    virtual MControl* CreateArea(const std::string& className, uint32_t id, const platform::Rect& rect,
                                 const std::string& title = std::string(), bool visible = true, bool enabled = true);
    virtual MControl* CreateControl(const std::string& className, uint32_t id, const platform::Rect& rect,
                                    const std::string& title = std::string(), bool visible = true, bool enabled = true);
    virtual int OnControlKeyUp(uint32_t, uint32_t, uint32_t) { return 0; }
    // Adds a control made elsewhere to the child list (parent and manager set here).
    MControl* AddPanelControl(std::unique_ptr<MControl> control);

    // ---- Scrolling ----
    CScrollVertical* GetScrollVertical() const { return m_vbar; }
    CScrollHorizontal* GetScrollHorizontal() const { return m_hbar; }
    void SetVirtualHeight(int height);
    void SetVirtualWidth(int width);
    int GetVirtualHeight() const { return m_contentHeight; }
    int GetVirtualWidth() const { return m_contentWidth; }
    void SetEnableScroll(bool enable) { m_scrollEnabled = enable; }
    bool GetEnableScroll() const { return m_scrollEnabled; }
    bool IsInitialised() const { return m_initialised; }

protected:
    // Shows or hides the bars for the content size and gives them their ranges.
    void UpdateBars();
    static bool IsBar(const MControl* c);

    CScrollVertical* m_vbar = nullptr;
    CScrollHorizontal* m_hbar = nullptr;
    int m_barWidth = kBarWidth;
    bool m_scrollEnabled = true;
    int m_contentHeight = 0;
    int m_contentWidth = 0;
    bool m_initialised = false;
};

// A page of a window: a panel that never scrolls and is transparent to the
// mouse wherever none of its children is, so controls under it still get
// clicks. Its children get the multimedia-timer ticks through it.
class MTabLayout : public MPanel {
public:
    MTabLayout(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "MTabLayout"; }
    // Inside only where a visible child is.
    bool PtInRect(platform::Point p) const override;
    int OnCheckMouseResponse(uint32_t keys, platform::Point p) override;
    // Only stores the rectangle: pages keep no content size and show no bars.
    void SetControlRect(const platform::Rect& rect) override { m_rect = rect; }
};

}  // namespace kestry::ui
