#pragma once

#include <array>

#include "platform/gfx/geometry.h"

namespace kestry::app {

using platform::Rect;
using platform::Size;

// Where the keys page's controls go for a client rectangle (dialog
// coordinates). Two framed areas side by side: the mouse picture with its
// callouts at the left, the editor at the right, made of the kinds list and
// a column of the kind's controls, with Revert and Apply at its foot.
struct KeysPageLayout {
    struct Area {
        Rect frame, title;
    };
    Area mouse;
    Rect callouts;  // the mouse control: the picture and the labels around it

    Area editor;
    Rect kindsFrame, kinds;
    // The column of the kind's controls: its left and right edges, the first
    // row's top and the bottom the lists end at.
    int columnLeft = 0, columnRight = 0, columnTop = 0, columnBottom = 0;
    Rect revert, apply;

    // Rows of the column, from its top.
    static constexpr int kRowHeight = 32;
    static constexpr int kRowGap = 10;
    // The column's row `n` (0 at the top), `h` high.
    Rect Row(int n, int h = kRowHeight) const;
    // A list frame from row `n` down to the column's bottom.
    Rect ListFrameFrom(int n) const;
    // The four modifier toggles side by side in row `n`.
    std::array<Rect, 4> Toggles(int n) const;
};

KeysPageLayout LayoutKeysPage(const Rect& client);

// The mouse picture inside the callout control: scaled down (never up) so
// that the callouts' ends, which run from x = `minX` to `maxX` in picture
// coordinates, leave `labelRoom` pixels for the labels on each side, and so
// that the picture fits the control's height; centred on the callouts.
struct MousePicturePlace {
    Rect picture;  // dialog coordinates
    double scale = 1.0;
};
MousePicturePlace PlaceMousePicture(const Rect& callouts, Size picture, int minX, int maxX, int labelRoom);

}  // namespace kestry::app
