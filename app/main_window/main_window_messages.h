#pragma once

#include <cstdint>

#include "platform/window/messages.h"

namespace kestry::app {

// Messages the main window posts to itself.
inline constexpr uint32_t kMsgRunPosted = platform::WM_USER + 0x170;  // work handed over from other threads
inline constexpr uint32_t kMsgActivate = platform::WM_USER + 0x171;   // another start asked to see the window
inline constexpr uint32_t kMsgTrayMenu = platform::WM_USER + 0x172;   // the tray menu's choice (lParam = command)
inline constexpr uint32_t kMsgSoftwareHandedOver = platform::WM_USER + 0x173;  // the program's update downloaded

// The window timer that starts the devices once the window has been painted.
inline constexpr uint32_t kStartTimer = 7;

// The tray icon's id and the mouse messages its callback carries.
inline constexpr platform::WParam kTrayIconId = 109;
inline constexpr platform::LParam kTrayLeftDown = 513;
inline constexpr platform::LParam kTrayLeftDoubleClick = 515;
inline constexpr platform::LParam kTrayRightUp = 517;

// Commands and parameters the window takes.
inline constexpr platform::WParam kCommandExit = 100;
inline constexpr platform::WParam kCommandSettings = 102;
inline constexpr platform::LParam kExitRequestMagic = 610;

}  // namespace kestry::app
