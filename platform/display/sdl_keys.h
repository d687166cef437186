#pragma once

#include <cstdint>

namespace kestry::platform {

// The virtual key of an SDL key event: letters and digits by the key they
// produce (so the keyboard layout counts), everything else by position.
// 0 for keys without a virtual key.
uint32_t VirtualKeyFromSdl(int scancode, int keycode);

}  // namespace kestry::platform
