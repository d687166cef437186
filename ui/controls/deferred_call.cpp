/*
 * Carries a deferred request as a message posted to the dialog's paint window. PostDeferred puts
 * the request code in wParam and the control's own address in lParam. IsDeferredFor recognises the
 * message by comparing lParam with the receiving control's address.
 */
#include "ui/controls/deferred_call.h"

#include "platform/window/window_system.h"
#include "ui/controls/mcontrol.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

bool PostDeferred(const MControl& control, uint32_t what)
{
    PaintManager* pm = control.GetManager();
    IWindowSystem* ws = Manager::GetWindowSystem();
    if (!pm || !ws || pm->GetPaintWnd() == kNoWindow) return false;
    return ws->PostMessage(pm->GetPaintWnd(), kMsgControlDeferred, static_cast<WParam>(what),
                           reinterpret_cast<LParam>(&control));
}

bool IsDeferredFor(const MControl& control, uint32_t message, WParam wParam, LParam lParam, uint32_t& what)
{
    if (message != kMsgControlDeferred || lParam != reinterpret_cast<LParam>(&control)) return false;
    what = static_cast<uint32_t>(wParam);
    return true;
}

}  // namespace kestry::ui
