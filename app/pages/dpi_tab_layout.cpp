#include "app/pages/dpi_tab_layout.h"

namespace kestry::app {

namespace {

// The fixed parts: the caption band of the area image, the library controls' own sizes.
constexpr int kMarginLeft = 230;    // the settings page's area starts here too
constexpr int kMarginRight = 30;    // from the client's right edge
constexpr int kInset = 15;          // of titles and tiles inside an area
constexpr int kCaptionBand = 50;    // "img_area_bkg.png"'s caption
constexpr int kTitleHeight = 40;    // the title's line in the band
constexpr int kCaptionButton = 30;  // buttons and lists in the band
constexpr int kLevelsWidth = 760;   // six DPI levels of 110 at a pitch of 130
constexpr int kLevelsHeight = 86;
constexpr int kBarWidth = 910;  // labels, track and maximum of the DPI bar
constexpr int kBarHeight = 63;
constexpr int kRatesWidth = 520;  // four report rates at a pitch of 130
constexpr int kRatesHeight = 40;
constexpr int kHelpSize = 20;
constexpr int kColumnGap = 14;        // between two tiles of a row
constexpr int kLabelWidth = 190;      // of a tile's label; its controls start after it
constexpr int kControlsOffset = 220;  // from a tile's left edge

int Scaled(int v, float s)
{
    return static_cast<int>(static_cast<float>(v) * s);
}

DpiTabLayout::Area AreaAt(int left, int top, int right, int bottom)
{
    return {Rect{left, top, right, bottom}, Rect{left + kInset, top, right - kInset, top + kTitleHeight}};
}

// A caption-band control of width w ending at `right`.
Rect InBand(int top, int right, int w)
{
    const int y = top + (kTitleHeight - kCaptionButton) / 2;
    return Rect{right - w, y, right, y + kCaptionButton};
}

DpiTabLayout::Tile TileAt(int left, int top, int right, int bottom)
{
    DpiTabLayout::Tile t;
    t.picture = Rect{left, top, right, bottom};
    t.label = Rect{left + kInset, top, left + kInset + kLabelWidth, bottom};
    t.controlsLeft = left + kControlsOffset;
    t.middle = top + (bottom - top) / 2;
    return t;
}

}  // namespace

DpiTabLayout LayoutDpiTab(const Rect& c)
{
    DpiTabLayout l;
    const float s = static_cast<float>(c.bottom - c.top) / 780.0f;
    const int left = kMarginLeft, right = c.right - kMarginRight;
    const int gap = Scaled(14, s);
    l.fontSize = Scaled(14, s);

    // DPI levels: count and restore in the caption band, the levels with the
    // send button at their right, the bar below.
    int top = 75;
    l.restore = InBand(top, right - kInset, kCaptionButton);
    l.count = InBand(top, l.restore.left - kInset, 90);
    l.countLabel = Rect{l.count.left - 10 - 260, top, l.count.left - 10, top + kTitleHeight};
    const int levelsTop = top + kCaptionBand + Scaled(12, s);
    l.levels = Rect::FromXywh(left + 2 * kInset, levelsTop, kLevelsWidth, kLevelsHeight);
    const int levelsMiddle = levelsTop + kLevelsHeight / 2;
    l.send = Rect{right - kInset - 130, levelsMiddle - 18, right - kInset, levelsMiddle + 18};
    l.bar = Rect::FromXywh(left + kInset, l.levels.bottom + Scaled(12, s), kBarWidth, kBarHeight);
    l.dpi = AreaAt(left, top, right, l.bar.bottom + Scaled(12, s));

    // Report rate: restore in the band, the rates below.
    top = l.dpi.frame.bottom + gap;
    l.rateRestore = InBand(top, right - kInset, 130);
    l.rates = Rect::FromXywh(left + kInset, top + kCaptionBand + Scaled(10, s), kRatesWidth, kRatesHeight);
    l.rate = AreaAt(left, top, right, l.rates.bottom + gap);

    // Performance settings: three rows of tiles, the sensor options across the whole width.
    top = l.rate.frame.bottom + gap;
    const int tileHeight = Scaled(48, s), pitch = Scaled(56, s);
    const int tilesLeft = left + kInset, tilesRight = right - kInset;
    const int middle = (tilesLeft + tilesRight) / 2;
    const int half = kColumnGap / 2;
    int y = top + kCaptionBand + Scaled(6, s);
    l.liftoff = TileAt(tilesLeft, y, middle - half, y + tileHeight);
    l.scroll = TileAt(middle + half, y, tilesRight, y + tileHeight);
    y += pitch;
    l.sensor = TileAt(tilesLeft, y, tilesRight, y + tileHeight);
    y += pitch;
    l.highspeed = TileAt(tilesLeft, y, middle - half, y + tileHeight);
    l.responseTime = TileAt(middle + half, y, tilesRight, y + tileHeight);
    l.performance = AreaAt(left, top, right, y + tileHeight + Scaled(12, s));
    return l;
}

Rect HelpMarkAfter(const Rect& text, int textWidth)
{
    const int x = text.left + textWidth + 8;
    const int y = text.top + (text.Height() - kHelpSize) / 2;
    return Rect::FromXywh(x, y, kHelpSize, kHelpSize);
}

Rect InTile(const DpiTabLayout::Tile& tile, int left, int w, int h)
{
    return Rect::FromXywh(left, tile.middle - h / 2, w, h);
}

}  // namespace kestry::app
