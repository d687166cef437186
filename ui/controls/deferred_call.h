#pragma once

#include <cstdint>

#include "platform/window/messages.h"

namespace kestry::ui {

class MControl;

// A message a control posts to its own dialog window to finish something
// on the window thread later (a step of the multimedia-timer thread, or
// freeing a pop-up from inside one of its own handlers). Every control sees
// the dialog's messages first (OnWindowMessage); the one whose address is
// lParam takes it, with wParam saying what to do. A message for a control
// that is gone reaches nobody.
inline constexpr uint32_t kMsgControlDeferred = 0x8910;

// Posts (kMsgControlDeferred, what, control) to the control's dialog window.
// Any thread. False without a manager or window.
bool PostDeferred(const MControl& control, uint32_t what);

// Whether a dialog message is the deferred message for `control`; `what` receives wParam.
bool IsDeferredFor(const MControl& control, uint32_t message, platform::WParam wParam, platform::LParam lParam,
                   uint32_t& what);

}  // namespace kestry::ui
