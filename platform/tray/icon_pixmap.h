#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestry::platform {

// One size of a notification-area icon as hosts take it: ARGB32 with
// straight alpha, in network byte order (A, R, G, B per pixel), rows top-down.
struct IconPixmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> argb;
};

// The sizes the tray icon is offered at.
inline constexpr int kTrayIconSizes[] = {16, 22, 32};

// The image file decoded at each of kTrayIconSizes. A file that cannot be
// decoded gives the generic program icon, so the item never goes invisible
// (a hidden window could not be brought back from the tray otherwise).
std::vector<IconPixmap> TrayIconPixmaps(const std::string& path);

}  // namespace kestry::platform
