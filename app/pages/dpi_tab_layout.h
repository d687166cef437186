#pragma once

#include <array>

#include "platform/gfx/geometry.h"

namespace kestry::app {

using platform::Rect;

// Where the DPI tab's controls go for a client rectangle (dialog
// coordinates). Three framed areas fill the page from the top: the DPI
// levels with the bar, the report rate, and the performance settings as
// tiles. The library's DPI, bar and report-rate controls have fixed inner
// geometry, so their sizes stay; gaps and tile heights follow the window's
// vertical scale.
struct DpiTabLayout {
    // A framed area: its picture and the title in its caption band.
    struct Area {
        Rect frame, title;
    };
    // A tile of the performance area: its picture, the label at its left and
    // the place its controls start at (left edge, vertical middle).
    struct Tile {
        Rect picture, label;
        int controlsLeft = 0;
        int middle = 0;
    };

    int fontSize = 14;  // of labels, buttons and lists

    Area dpi;
    Rect countLabel, count, restore, levels, send, bar;

    Area rate;
    Rect rateRestore, rates;

    Area performance;
    Tile liftoff, scroll, sensor, highspeed, responseTime;
};

DpiTabLayout LayoutDpiTab(const Rect& client);

// A help mark right after a title or label whose text is `textWidth` pixels wide.
Rect HelpMarkAfter(const Rect& text, int textWidth);

// A control of height `h` at `left` in a tile, `w` wide, centred on the tile's middle.
Rect InTile(const DpiTabLayout::Tile& tile, int left, int w, int h);

}  // namespace kestry::app
