#pragma once

#include <mutex>
#include <string>

#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// The connection-state label: its image stretched over the control and its
// title (the state text) centred on one line. The title may be set from the
// device worker: it is kept under the control's lock.
class CDeviceState : public MControlFont {
public:
    CDeviceState(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible);

    const char* GetClassNameW() const override { return "CDeviceState"; }
    void SetControlTitle(const std::string& title) override;
    const std::string& GetControlTitle() const override;
    // A copy of the title, safe on any thread.
    std::string TitleCopy() const;

    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;

private:
    // The face at r (the control's rectangle, or its place in the render cache).
    void Render(platform::Painter& dc, const platform::Rect& r);
    mutable std::mutex m_lock;
};

}  // namespace kestry::ui
