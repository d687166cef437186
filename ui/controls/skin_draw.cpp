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
    Surface& back = dc.Target();
    Surface& cache = control.GetMemDC();
    const bool fresh = control.GetUpdate() && cache.Width() == w * faceCount && cache.Height() == h;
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
        Surface& mem = control.UpdateMemDC(w * faceCount, h);
        {
            Painter p(mem);
            for (int i = 0; i < faceCount; ++i) {
                const Rect face = Rect::FromXywh(i * w, 0, w, h);
                p.Blit(back, r, {face.left, 0}, BlendMode::SourceCopy);
                p.PushClip(face);
                render(p, i, face);
                p.PopClip();
            }
        }
        mem.Flush();
    }
    dc.Blit(control.GetMemDC(), Rect::FromXywh(current * w, 0, w, h), {r.left, r.top}, BlendMode::SourceCopy);
}

}  // namespace kestry::ui
