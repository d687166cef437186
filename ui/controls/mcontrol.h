#pragma once

#include <atomic>
#include <cstdint>

#include "platform/gfx/colour.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/painter.h"
#include "platform/gfx/surface.h"
#include "ui/controls/mobject.h"

namespace kestry::ui {

class PaintManager;

// A windowless control: a rectangle in the dialog's client coordinates, a
// few state flags and a render cache, drawn by the dialog's paint manager.
// This is the part the paint manager relies on (geometry, visibility, the
// cache flag, drawing); input routing and children build on it.
class MControl : public MObject {
public:
    MControl(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled, bool response);
    ~MControl() override = default;

    const char* GetClassNameW() const override { return "MControl"; }

    // Called once the manager is known.
    virtual void InitControl(PaintManager*) {}
    // Inside the rectangle and visible.
    virtual bool PtInRect(platform::Point p) const;
    // The control's face, drawn into the dialog's back buffer `dc`, limited to `clip`.
    virtual void DrawControl(platform::Painter& dc, const platform::Rect& clip);
    // Marks the render cache valid (true) or stale (false).
    virtual void SetUpdate(bool update, platform::ColorRef back);
    virtual void SetControlRect(const platform::Rect& rect) { m_rect = rect; }
    virtual void SetControlVisible(bool visible) { m_visible = visible; }
    virtual void SetControlEnabled(bool enabled) { m_enabled = enabled; }

    // Draws the control when it is visible and meets `clip`.
    void Draw(platform::Painter& dc, const platform::Rect& clip);
    // Asks the parent to repaint the control's rectangle (when visible or forced).
    void UpdateControl(bool redraw, bool force = false);
    void UpdateControl(const platform::Rect& rect, bool force, bool redraw);
    // Moves the control; a visible one has its old and new places repainted.
    void SetRect(const platform::Rect& rect);
    void SetVisible(bool visible);
    void SetEnabled(bool enabled);
    // The render cache of cx x cy pixels, recreated when the size changed;
    // marks the cache valid.
    platform::Surface& UpdateMemDC(int cx, int cy);

    void SetManager(PaintManager* manager);
    PaintManager* GetManager() const { return m_manager; }
    void SetParent(MObject* parent) { m_parent = parent; }
    MObject* GetParantObject() const { return m_parent; }
    uint32_t GetControlID() const { return m_id; }
    const platform::Rect& GetRect() const { return m_rect; }
    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    bool GetRresponse() const { return m_response; }
    bool GetUpdate() const { return m_update; }

protected:
    MObject* m_parent = nullptr;
    PaintManager* m_manager = nullptr;
    uint32_t m_id = 0;
    platform::Rect m_rect;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_response = true;
    // Whether the render cache is valid; cleared from any thread by repaint requests.
    std::atomic<bool> m_update{false};
    platform::Surface m_memDC;  // the render cache
};

}  // namespace kestry::ui
