#pragma once

#include <cstdint>

#include "platform/gfx/geometry.h"
#include "platform/window/messages.h"

namespace kestry::ui {

class MControl;

// The root of everything that can be a control's parent: dialogs, panels and
// composite controls. Notifications and repaint requests go up through it.
class MObject {
public:
    virtual ~MObject() = default;
    // 1 when GetClassNameW names exactly `name`.
    virtual int IsClass(const char* name) const;
    virtual const char* GetClassNameW() const { return nullptr; }
    virtual const char* GetObjectClass() const { return nullptr; }
    virtual const char* BaseObjectClassName() const { return nullptr; }
    // A child's notification (control id, code, parameters).
    virtual platform::LResult OnBaseMessage(uint32_t, uint32_t, platform::WParam, platform::LParam) { return 0; }
    // A child's repaint request for `rect`; `redraw` marks its render cache stale.
    virtual platform::LResult OnControlUpdate(const platform::Rect&, bool, MControl*) { return 0; }
};

}  // namespace kestry::ui
