#pragma once

#include <functional>

#include "platform/gfx/geometry.h"
#include "platform/gfx/painter.h"
#include "ui/paint/img_res_info.h"

namespace kestry::ui {

class MControl;

// Drawing of skin images (horizontal strips of equal state cells) and the
// render cache of controls with several faces. Every function draws nothing
// for a null or empty image: a missing skin never stops a control drawing
// the rest of its face.

// Whether the image can be drawn.
bool HasSkin(const ImgResInfo* image);
// The cell of a strip of `cells` cells that shows `face`: the face itself,
// the last cell for faces beyond the strip, cell 0 for a one-cell strip.
int SkinCell(int face, int cells);

// Cell `cell` at its own size with its top-left at `at`.
void DrawSkinCell(platform::Painter& dc, const ImgResInfo* image, int cell, platform::Point at);
// Cell `cell` stretched over dst.
void DrawSkinStretched(platform::Painter& dc, const ImgResInfo* image, int cell, const platform::Rect& dst);
// Cell `cell` as a nine-grid over dst: corners of corner x corner unscaled,
// edges and centre stretched.
void DrawSkinNineGrid(platform::Painter& dc, const ImgResInfo* image, int cell, const platform::Rect& dst, int corner);
// The same with the four edge sizes given apart.
void DrawSkinNineGrid(platform::Painter& dc, const ImgResInfo* image, int cell, const platform::Rect& dst,
                      const platform::Insets& edges);

// Renders one face of a control into `face` (a painter on the render cache);
// faceRect is where that face lies in the cache (control-sized, offset by
// index x width). The face already holds a copy of what lies under the control.
using FaceRenderer = std::function<void(platform::Painter& face, int index, const platform::Rect& faceRect)>;

// The render cache of a multi-state control. When the control's cache is
// stale (MControl::GetUpdate() false) all `faceCount` faces are rendered once,
// side by side, each starting as a copy of the back buffer under the control;
// then face `current` is copied to the back buffer. A state change only
// picks another face (a repaint with redraw 0). A control of one face keeps
// that face only, without the background slot.
//
// A stale cache is rebuilt only when the whole control lies inside the
// paint's clip, because only then is the back buffer under it fresh; a
// partial repaint of a stale control draws its current face directly and
// leaves the cache stale.
void DrawCachedFaces(MControl& control, platform::Painter& dc, int faceCount, int current, const FaceRenderer& render);

}  // namespace kestry::ui
