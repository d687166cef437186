#pragma once

#include <memory>
#include <string>

#include "platform/gfx/colour.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"
#include "platform/gfx/painter.h"

namespace kestry::ui {

// Drawing shared by the device and setting controls (device cards, battery
// gauges, DPI levels, report rates).

// Face of a level or rate item and of a device card's outline when not hovered.
inline constexpr platform::Color kItemBackColour{0xFF231C14};
inline constexpr platform::Color kCardColour{0x82050505};
inline constexpr platform::Color kLowBatteryColour{0xFFFF0000};
// Width of the hover and selection outline.
inline constexpr double kOutlineWidth = 2.0;

// A colour the program gives as COLORREF, made opaque.
constexpr platform::Color OpaqueColour(platform::ColorRef c)
{
    return platform::ToColor(c, 255);
}

// A skin image loaded from the skin folder at its own size; null when the
// file does not load. `file` may use '\' as a separator.
std::shared_ptr<const platform::Image> LoadSkinPicture(const std::string& file);

// Number of lit gauge segments for a battery level: 5 at 95 % and above, 4
// from 75, 3 from 50, 2 from 25; 1 (the red bar) below 25; 0 for a negative level.
int BatterySegments(int level);

// The battery gauge: the background at `at`, then the lit segments cut from
// the value image (segment width (value width - 6) / 5, pitch width + 2, the
// first 4 pixels in, 4 pixels down), or a red bar of one segment below 25 %.
// `litOverride` >= 0 replaces the number of lit segments (the charging
// animation); it never turns the red bar into segments. Missing images draw nothing.
void DrawBatteryGauge(platform::Painter& dc, const platform::Image* background, const platform::Image* value,
                      platform::Point at, int level, int litOverride = -1);

// A rounded rectangle filled with `fill` whose top corners only are rounded
// (the colour band of a DPI level), or whose left corners only are (the
// colour strip of a report rate).
void FillTopRounded(platform::Painter& dc, const platform::RectF& r, double radius, platform::Color fill);
void FillLeftRounded(platform::Painter& dc, const platform::RectF& r, double radius, platform::Color fill);

// `picture` scaled to fit inside box keeping its aspect ratio, never
// enlarged, centred.
platform::Rect FitPicture(platform::Size picture, const platform::Rect& box);

}  // namespace kestry::ui
