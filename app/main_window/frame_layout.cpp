/*
 * Turns a client rectangle into the rectangles of the main window's frame controls and of the
 * settings page's five rows. Most frame rectangles sit at fixed offsets from the client's right
 * and bottom edges, so they follow resizing without being scaled. The no-device box and the whole
 * settings page are scaled by client height over 780, through Scaled. Both functions recompute
 * everything from their arguments and keep no state.
 */
#include "app/main_window/frame_layout.h"

namespace kestry::app {

namespace {

// ⌊v · s⌋, truncated towards zero as the integer conversion does.
int Scaled(int v, float s)
{
    // Truncation makes scaled sizes round down: Scaled(44, 0.9) is 39.6, which becomes 39.
    return static_cast<int>(static_cast<float>(v) * s);
}

float VerticalScale(const Rect& c)
{
    return static_cast<float>(c.bottom - c.top) / 780.0f;
}

}  // namespace

FrameLayout LayoutFrame(const Rect& c, Size logo)
{
    FrameLayout f;
    const int l = c.left, t = c.top, r = c.right, b = c.bottom;
    (void)t;
    f.scale = VerticalScale(c);
    f.background = c;
    f.captionBar = {1, 1, r - 1, 50};
    f.bottomBar = {1, b - 50, r - 1, b - 1};
    f.logo = Rect::FromXywh(30, 30, logo.cx, logo.cy);
    f.close = {r - 50, 10, r - 20, 40};
    f.minimise = {r - 81, 10, r - 51, 40};
    f.settings = {r - 112, 10, r - 82, 40};
    const int titleX = (r - l - 260) / 2;
    f.title = {titleX, 10, titleX + 260, 40};
    f.versionLine = {25, b - 38, 185, b - 12};
    const int lineX = (r - l) / 2 - 275;
    f.bottomLine = {lineX, b - 38, lineX + 550, b - 12};
    f.battery = {r - 110, 50, r - 15, 80};
    f.profileButton = {r - 150, b - 38, r - 20, b - 12};
    f.tabBackground = {1, 1, 201, b - 1};
    f.tabBar = {1, 120, 191, 480};
    f.pages = {200, 75, r - 1, b - 50};
    f.home = {10, 75, r - 10, b - 1};
    f.deviceList = {90, 130, r - 60, b - 100};
    // For a 1000×780 client the scale is 1, so noDevice is {250, 200, 750, 280}; a 390-high client
    // halves its width, top and height.
    const int w = Scaled(500, f.scale);
    const int x = (r - l - w) / 2;
    const int top = Scaled(200, f.scale);
    f.noDevice = {x, top, x + w, top + Scaled(80, f.scale)};
    f.pairing = {r - 170, b - 40, r - 20, b - 10};
    return f;
}

Rect MousePictureRect(const Rect& c, Size picture)
{
    if (picture.cx <= 1) return {};
    return {c.right - 150 - picture.cx, 145, c.right - 150, 145 + picture.cy};
}

SettingsLayout LayoutSettingsPage(const Rect& c)
{
    SettingsLayout s;
    const float k = VerticalScale(c);
    s.area = {230, 75, 230 + Scaled(450, k), 75 + Scaled(595, k)};
    s.heading = {230 + Scaled(15, k), 75, 230 + Scaled(255, k), 75 + Scaled(40, k)};
    s.fontSize = Scaled(14, k);
    for (size_t i = 0; i < s.rows.size(); ++i) {
        // At k 1 the rows start at y 125, 215, 305, 395 and 485, and each row's label and control
        // start 22 below that.
        const int y = 75 + Scaled(50, k) + static_cast<int>(i) * Scaled(90, k);
        const int m = y + Scaled(44, k) / 2;
        s.rows[i].picture = {240 + Scaled(15, k), y, 240 + Scaled(415, k), y + Scaled(80, k)};
        s.rows[i].label = {240 + Scaled(30, k), m, 240 + Scaled(210, k), m + Scaled(36, k)};
        s.rows[i].control = {240 + Scaled(260, k), m, 240 + Scaled(390, k), m + Scaled(36, k)};
    }
    return s;
}

}  // namespace kestry::app
