#pragma once

namespace kestry::app {

// The display scale in percent for an effective DPI: 96 or less → 100,
// 120 → 125, 144, 168 and 192 → the DPI itself, anything else → 100.
int DisplayScaleFromDpi(int dpi);

// Whether the program draws at the screen's own pixels (true) or lets the
// window system scale its fixed-size windows: small screens, and a
// 1920 × 1080 screen at more than 125 %, get the program's own pixels.
bool ShouldBeDpiAware(int screenWidth, int screenHeight, int displayScale);

}  // namespace kestry::app
