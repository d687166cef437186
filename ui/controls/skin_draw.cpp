#include "ui/controls/skin_draw.h"

#include <algorithm>

#include "ui/controls/mcontrol.h"

namespace kestry::ui {

using namespace platform;

bool HasSkin(const ImgResInfo* image)
{
    return image && !image->image.Empty() && image->cellWidth > 0 && image->height > 0;
}

int SkinCell(int face, int cells)
{
    if (cells <= 1 || face <= 0) return 0;
    return std::min(face, cells - 1);
}

void DrawSkinCell(Painter& dc, const ImgResInfo* image, int cell, Point at)
{
    if (!HasSkin(image)) return;
    dc.Blit(image->Bitmap(), image->Cell(SkinCell(cell, image->states)), at, BlendMode::SourceOver);
}

void DrawSkinStretched(Painter& dc, const ImgResInfo* image, int cell, const Rect& dst)
{
    if (!HasSkin(image) || dst.IsEmpty()) return;
    dc.StretchBlit(image->Bitmap(), image->Cell(SkinCell(cell, image->states)), dst, BlendMode::SourceOver);
}

void DrawSkinNineGrid(Painter& dc, const ImgResInfo* image, int cell, const Rect& dst, int corner)
{
    DrawSkinNineGrid(dc, image, cell, dst, Insets::Uniform(corner));
}

void DrawSkinNineGrid(Painter& dc, const ImgResInfo* image, int cell, const Rect& dst, const Insets& edges)
{
    if (!HasSkin(image) || dst.IsEmpty()) return;
    dc.NineGrid(image->Bitmap(), image->Cell(SkinCell(cell, image->states)), dst, edges);
}

void DrawCachedFaces(MControl& control, Painter& dc, int faceCount, int current, const FaceRenderer& render)
{
    const Rect r = control.GetRect();
    const int w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0 || faceCount <= 0) return;
    current = std::clamp(current, 0, faceCount - 1);
    // The cache holds the faces side by side and, in the last slot, the background
    // they are drawn over. A face is drawn the first time it is shown, so opening a
    // dialog draws one face per control instead of all of them. A control of one
    // face draws it at once over the background just copied, so it keeps no
    // background slot (for a large control such as a list, that is megabytes).
    const bool keepsBackground = faceCount > 1;
    const int slots = keepsBackground ? std::min(faceCount, 32) + 1 : 1;
    const Rect backgroundSlot = Rect::FromXywh((slots - 1) * w, 0, w, h);
    Surface& back = dc.Target();
    Surface& cache = control.GetMemDC();
    const bool fresh = control.GetUpdate() && cache.Width() == w * slots && cache.Height() == h;
    if (!fresh) {
        const bool whole = dc.Clip().Intersect(r) == r;
        if (!whole) {
            // Only part of the back buffer under the control was repainted:
            // draw the current face for this paint without caching it.
            Surface one(w, h);
            {
                Painter p(one);
                p.Blit(back, r, {0, 0}, BlendMode::SourceCopy);
                render(p, current, Rect{0, 0, w, h});
            }
            one.MarkDirty();
            dc.Blit(one, Rect{0, 0, w, h}, {r.left, r.top}, BlendMode::SourceCopy);
            return;
        }
        back.Flush();
        Surface& mem = control.UpdateMemDC(w * slots, h);
        Painter p(mem);
        p.Blit(back, r, {backgroundSlot.left, 0}, BlendMode::SourceCopy);
    }
    const int slot = keepsBackground ? std::min(current, slots - 2) : 0;
    const Rect face = Rect::FromXywh(slot * w, 0, w, h);
    uint32_t& drawn = control.CachedFaces();
    if (!(drawn & (1u << slot))) {
        Surface& mem = control.GetMemDC();
        if (keepsBackground) {
            Surface background(w, h);  // a surface is not copied onto itself
            Painter(background).Blit(mem, backgroundSlot, {0, 0}, BlendMode::SourceCopy);
            background.Flush();
            Painter(mem).Blit(background, Rect{0, 0, w, h}, {face.left, 0}, BlendMode::SourceCopy);
        }
        {
            Painter p(mem);
            p.PushClip(face);
            render(p, current, face);
            p.PopClip();
        }
        mem.Flush();
        drawn |= 1u << slot;
    }
    dc.Blit(control.GetMemDC(), face, {r.left, r.top}, BlendMode::SourceCopy);
}

}  // namespace kestry::ui
