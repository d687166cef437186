#pragma once

#include "platform/window/window_types.h"

namespace kestry::ui {

class MWindow;

// The window changes every pop-up makes when it is created: no caption or
// sizing frame, clipping of siblings and children, and a tool window's
// extended style (no taskbar button).
void ApplyPopupStyle(MWindow& window, const platform::CreateStruct* cs);

}  // namespace kestry::ui
