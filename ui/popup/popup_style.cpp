/*
 * Applies the caption-less tool-window style every pop-up takes when its window is created.
 */
#include "ui/popup/popup_style.h"

#include "ui/window/mwindow.h"

namespace kestry::ui {

using namespace platform;

void ApplyPopupStyle(MWindow& window, const CreateStruct*)
{
    window.ModifyStyle(WS_CAPTION | WS_THICKFRAME, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    window.ModifyExStyle(~0u, WS_EX_TOOLWINDOW);
}

}  // namespace kestry::ui
