/*
 * Turns the dialog's client rectangle into fixed-pixel rectangles for the keys page, and fits the
 * mouse picture into its callout control. LayoutKeysPage pins the 465 px editor against the right
 * margin and gives the mouse area the width left from x = 230. It also stores the column's four
 * edges, from which Row, ListFrameFrom and Toggles derive control rects later. PlaceMousePicture
 * works on its own, from the callouts rectangle.
 */
#include "app/pages/keys_page_layout.h"

#include <algorithm>
#include <cmath>

namespace kestry::app {

namespace {

constexpr int kLeft = 230;         // the pages' areas start here
constexpr int kMarginRight = 30;   // from the client's right edge
constexpr int kMarginBottom = 65;  // from the client's bottom edge
constexpr int kTop = 75;
constexpr int kInset = 15;        // of titles and contents inside an area
constexpr int kCaptionBand = 50;  // "img_area_bkg.png"'s caption
constexpr int kTitleHeight = 40;
constexpr int kAreaGap = 15;
constexpr int kEditorWidth = 465;  // the kinds list and the column
constexpr int kKindsWidth = 200;
constexpr int kButtonHeight = 36;
constexpr int kButtonWidth = 105;
constexpr int kListInset = 5;  // of a list inside its frame

// The title band is the area's top 40 px, indented 15 px on each side.
KeysPageLayout::Area AreaAt(int left, int top, int right, int bottom)
{
    return {Rect{left, top, right, bottom}, Rect{left + kInset, top, right - kInset, top + kTitleHeight}};
}

}  // namespace

Rect KeysPageLayout::Row(int n, int h) const
{
    // Rows step 42 px (32 high plus a 10 gap), so row 2 starts at columnTop + 84.
    const int top = columnTop + n * (kRowHeight + kRowGap);
    return Rect{columnLeft, top, columnRight, top + h};
}

Rect KeysPageLayout::ListFrameFrom(int n) const
{
    return Rect{columnLeft, Row(n).top, columnRight, columnBottom};
}

std::array<Rect, 4> KeysPageLayout::Toggles(int n) const
{
    std::array<Rect, 4> r;
    const Rect row = Row(n);
    constexpr int gap = 6;
    // In the 220 px column, w = (220 - 18) / 4 = 50, so the toggles start 0, 56, 112 and 168 px
    // in, and the last one ends 2 px short of the right edge.
    const int w = (row.Width() - 3 * gap) / 4;
    for (int i = 0; i < 4; ++i) r[i] = Rect::FromXywh(row.left + i * (w + gap), row.top, w, row.Height());
    return r;
}

KeysPageLayout LayoutKeysPage(const Rect& c)
{
    KeysPageLayout l;
    const int right = c.right - kMarginRight;
    const int bottom = c.bottom - kMarginBottom;

    const int editorLeft = right - kEditorWidth;
    l.mouse = AreaAt(kLeft, kTop, editorLeft - kAreaGap, bottom);
    l.callouts = Rect{l.mouse.frame.left + 2, kTop + kCaptionBand, l.mouse.frame.right - 2, bottom - 2};

    l.editor = AreaAt(editorLeft, kTop, right, bottom);
    const int contentTop = kTop + kCaptionBand + 10;
    l.apply = Rect{right - kInset - kButtonWidth, bottom - kInset - kButtonHeight, right - kInset, bottom - kInset};
    l.revert = l.apply.Offset(-(kButtonWidth + 10), 0);
    const int listsBottom = l.apply.top - 14;
    l.kindsFrame = Rect{editorLeft + kInset, contentTop, editorLeft + kInset + kKindsWidth, listsBottom};
    l.kinds = Rect{l.kindsFrame.left + kListInset, l.kindsFrame.top + kListInset, l.kindsFrame.right - kListInset,
                   l.kindsFrame.bottom - kListInset};
    // The column gets what the editor has left: 465 - 15 - 200 - 15 - 15 = 220 px.
    l.columnLeft = l.kindsFrame.right + kInset;
    l.columnRight = right - kInset;
    l.columnTop = contentTop;
    l.columnBottom = listsBottom;
    return l;
}

MousePicturePlace PlaceMousePicture(const Rect& callouts, Size picture, int minX, int maxX, int labelRoom)
{
    MousePicturePlace p;
    if (picture.cx <= 1 || picture.cy <= 1) return p;
    // A span of at least 1 keeps the division defined when minX is not below maxX.
    const int span = std::max(1, maxX - minX);
    const double byWidth = static_cast<double>(callouts.Width() - 2 * labelRoom) / span;
    const double byHeight = static_cast<double>(callouts.Height() - 16) / picture.cy;
    // For 500×300 callouts, labelRoom 120, span 200 and a picture 400 high: byWidth is 1.3,
    // byHeight is 0.71, and the scale is 0.71.
    p.scale = std::clamp(std::min(byWidth, byHeight), 0.1, 1.0);
    const int w = static_cast<int>(std::lround(picture.cx * p.scale));
    const int h = static_cast<int>(std::lround(picture.cy * p.scale));
    // The callouts' middle at the control's middle.
    const double middle = (minX + maxX) / 2.0 * p.scale;
    // With minX 50, maxX 250 and scale 0.5, the midpoint is 75, so on a 500 px control the picture
    // starts 175 px in.
    const int left = callouts.left + static_cast<int>(std::lround(callouts.Width() / 2.0 - middle));
    const int top = callouts.top + (callouts.Height() - h) / 2;
    p.picture = Rect::FromXywh(left, top, w, h);
    return p;
}

}  // namespace kestry::app
