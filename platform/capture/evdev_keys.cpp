#include "platform/capture/evdev_keys.h"

#include <algorithm>
#include <iterator>

namespace kestry::platform {

namespace {

constexpr bool E0 = true;

// Sorted by kernel key code.
// clang-format off
constexpr EvdevKey kKeys[] = {
    {1, 0x01, 0x1B},        // Esc
    {2, 0x02, '1'},
    {3, 0x03, '2'},
    {4, 0x04, '3'},
    {5, 0x05, '4'},
    {6, 0x06, '5'},
    {7, 0x07, '6'},
    {8, 0x08, '7'},
    {9, 0x09, '8'},
    {10, 0x0A, '9'},
    {11, 0x0B, '0'},
    {12, 0x0C, 0xBD},       // -
    {13, 0x0D, 0xBB},       // =
    {14, 0x0E, 0x08},       // Backspace
    {15, 0x0F, 0x09},       // Tab
    {16, 0x10, 'Q'},
    {17, 0x11, 'W'},
    {18, 0x12, 'E'},
    {19, 0x13, 'R'},
    {20, 0x14, 'T'},
    {21, 0x15, 'Y'},
    {22, 0x16, 'U'},
    {23, 0x17, 'I'},
    {24, 0x18, 'O'},
    {25, 0x19, 'P'},
    {26, 0x1A, 0xDB},       // [
    {27, 0x1B, 0xDD},       // ]
    {28, 0x1C, 0x0D},       // Enter
    {29, 0x1D, 0x11},       // left Ctrl
    {30, 0x1E, 'A'},
    {31, 0x1F, 'S'},
    {32, 0x20, 'D'},
    {33, 0x21, 'F'},
    {34, 0x22, 'G'},
    {35, 0x23, 'H'},
    {36, 0x24, 'J'},
    {37, 0x25, 'K'},
    {38, 0x26, 'L'},
    {39, 0x27, 0xBA},       // ;
    {40, 0x28, 0xDE},       // '
    {41, 0x29, 0xC0},       // `
    {42, 0x2A, 0x10},       // left Shift
    {43, 0x2B, 0xDC},       // backslash
    {44, 0x2C, 'Z'},
    {45, 0x2D, 'X'},
    {46, 0x2E, 'C'},
    {47, 0x2F, 'V'},
    {48, 0x30, 'B'},
    {49, 0x31, 'N'},
    {50, 0x32, 'M'},
    {51, 0x33, 0xBC},       // ,
    {52, 0x34, 0xBE},       // .
    {53, 0x35, 0xBF},       // /
    {54, 0x36, 0x10},       // right Shift
    {55, 0x37, 0x6A},       // keypad *
    {56, 0x38, 0x12},       // left Alt
    {57, 0x39, 0x20},       // Space
    {58, 0x3A, 0x14},       // Caps Lock
    {59, 0x3B, 0x70},       // F1
    {60, 0x3C, 0x71},       // F2
    {61, 0x3D, 0x72},       // F3
    {62, 0x3E, 0x73},       // F4
    {63, 0x3F, 0x74},       // F5
    {64, 0x40, 0x75},       // F6
    {65, 0x41, 0x76},       // F7
    {66, 0x42, 0x77},       // F8
    {67, 0x43, 0x78},       // F9
    {68, 0x44, 0x79},       // F10
    {69, 0x45, 0x90},       // Num Lock
    {70, 0x46, 0x91},       // Scroll Lock
    {71, 0x47, 0x67},       // keypad 7
    {72, 0x48, 0x68},       // keypad 8
    {73, 0x49, 0x69},       // keypad 9
    {74, 0x4A, 0x6D},       // keypad -
    {75, 0x4B, 0x64},       // keypad 4
    {76, 0x4C, 0x65},       // keypad 5
    {77, 0x4D, 0x66},       // keypad 6
    {78, 0x4E, 0x6B},       // keypad +
    {79, 0x4F, 0x61},       // keypad 1
    {80, 0x50, 0x62},       // keypad 2
    {81, 0x51, 0x63},       // keypad 3
    {82, 0x52, 0x60},       // keypad 0
    {83, 0x53, 0x6E},       // keypad .
    {86, 0x56, 0xE2},       // the key left of Z on 102-key keyboards
    {87, 0x57, 0x7A},       // F11
    {88, 0x58, 0x7B},       // F12
    {96, 0x1C, 0x0D, E0},   // keypad Enter
    {97, 0x1D, 0x11, E0},   // right Ctrl
    {98, 0x35, 0x6F, E0},   // keypad /
    {99, 0x37, 0x2C, E0},   // Print Screen
    {100, 0x38, 0x12, E0},  // right Alt
    {102, 0x47, 0x24, E0},  // Home
    {103, 0x48, 0x26, E0},  // Up
    {104, 0x49, 0x21, E0},  // Page Up
    {105, 0x4B, 0x25, E0},  // Left
    {106, 0x4D, 0x27, E0},  // Right
    {107, 0x4F, 0x23, E0},  // End
    {108, 0x50, 0x28, E0},  // Down
    {109, 0x51, 0x22, E0},  // Page Down
    {110, 0x52, 0x2D, E0},  // Insert
    {111, 0x53, 0x2E, E0},  // Delete
    {113, 0x20, 0xAD, E0},  // mute
    {114, 0x2E, 0xAE, E0},  // volume down
    {115, 0x30, 0xAF, E0},  // volume up
    {119, 0x45, 0x13},      // Pause
    {125, 0x5B, 0x5B, E0},  // left Windows
    {126, 0x5C, 0x5C, E0},  // right Windows
    {127, 0x5D, 0x5D, E0},  // Application
    {128, 0x68, 0xA9, E0},  // browser stop
    {140, 0x21, 0xB7, E0},  // calculator
    {155, 0x6C, 0xB4, E0},  // mail
    {156, 0x66, 0xAB, E0},  // favourites
    {157, 0x6B, 0xB6, E0},  // computer
    {158, 0x6A, 0xA6, E0},  // browser back
    {159, 0x69, 0xA7, E0},  // browser forward
    {163, 0x19, 0xB0, E0},  // next track
    {164, 0x22, 0xB3, E0},  // play/pause
    {165, 0x10, 0xB1, E0},  // previous track
    {166, 0x24, 0xB2, E0},  // stop
    {172, 0x32, 0xAC, E0},  // browser home
    {173, 0x67, 0xA8, E0},  // refresh
    {183, 0x64, 0x7C},      // F13
    {184, 0x65, 0x7D},      // F14
    {185, 0x66, 0x7E},      // F15
    {186, 0x67, 0x7F},      // F16
    {187, 0x68, 0x80},      // F17
    {188, 0x69, 0x81},      // F18
    {189, 0x6A, 0x82},      // F19
    {190, 0x6B, 0x83},      // F20
    {191, 0x6C, 0x84},      // F21
    {192, 0x6D, 0x85},      // F22
    {193, 0x6E, 0x86},      // F23
    {194, 0x76, 0x87},      // F24
    {217, 0x65, 0xAA, E0},  // search
    {226, 0x6D, 0xB5, E0},  // media
};
// clang-format on

static_assert(std::is_sorted(std::begin(kKeys), std::end(kKeys),
                             [](const EvdevKey& a, const EvdevKey& b) { return a.code < b.code; }));

}  // namespace

const EvdevKey* FindEvdevKey(int code)
{
    const auto* it =
        std::lower_bound(std::begin(kKeys), std::end(kKeys), code, [](const EvdevKey& k, int c) { return k.code < c; });
    return it != std::end(kKeys) && it->code == code ? it : nullptr;
}

}  // namespace kestry::platform
