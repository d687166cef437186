#pragma once

#include <cstdint>

namespace kestry::platform {

// A key of the kernel's input layer as raw input reports it: the set-1 scan
// code (with the E0 prefix as `extended`) and the virtual key. Both Shift
// keys give 16, both Ctrl keys 17, both Alt keys 18, as raw input does.
struct EvdevKey {
    uint16_t code = 0;  // the kernel's key code (X key code − 8)
    uint16_t scanCode = 0;
    uint16_t virtualKey = 0;
    bool extended = false;
};

// The key of a kernel key code, or null for keys the program does not know.
const EvdevKey* FindEvdevKey(int code);

// Kernel key code of an X key code (the evdev driver's offset of 8).
inline int EvdevCodeOfX(int xKeycode)
{
    return xKeycode - 8;
}

}  // namespace kestry::platform
