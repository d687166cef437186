#pragma once

#include <memory>

#include "platform/core/clock.h"
#include "platform/window/edit_text.h"
#include "platform/window/window_system.h"

namespace kestry::platform {

class IDisplay;

// The window system over a display backend. The display and the clock must
// outlive it. The calling thread becomes the UI thread. `text` measures and
// draws edit text (nullptr: CreateDefaultEditText()).
std::unique_ptr<IWindowSystem> CreateWindowSystem(IDisplay& display, IClock& clock,
                                                  std::unique_ptr<IEditText> text = nullptr);

}  // namespace kestry::platform
