// The "paint" page: the paint manager and MRender on their own — a layered
// dialog with a nine-grid background, nine-grids at other sizes, fades, text
// in the embedded font and rounded rectangles.

#include <string>

#include "platform/gfx/painter.h"
#include "ui/gallery/gallery_dialog.h"
#include "ui/paint/mrender.h"
#include "ui/window/manager.h"

namespace kestry::ui::gallery {
namespace {

using namespace platform;

// The same name is passed to AddTempFont and to ResolveFontFamily in Build, so the family that
// every label here uses is looked up under the name that the font was registered with.
constexpr char kEmbeddedFontName[] = "Ptk Sans";

// Draws one fixed string in its rectangle. The default format 0x24 combines the MRender flags for
// vertical centre (0x4) and single line (0x20).
class Label : public MControl {
public:
    Label(MObject* parent, const Rect& r, std::string text, FontSpec font, Color colour, uint32_t format = 0x24)
        : MControl(parent, 0, r, true, true, false),
          text_(std::move(text)),
          font_(std::move(font)),
          colour_(colour),
          format_(format)
    {
    }
    // The clip rectangle that is passed in is ignored; the text is always laid out over the whole
    // m_rect.
    void DrawControl(Painter& dc, const Rect&) override
    {
        MRender::DrawTextW(dc, m_rect, text_, colour_, font_, format_);
    }

private:
    std::string text_;
    FontSpec font_;
    Color colour_;
    uint32_t format_;
};

// Stretches the first cell of a skin image over the control as a nine-grid, with the same corner
// size on all four sides.
class NineGrid : public MControl {
public:
    NineGrid(MObject* parent, const Rect& r, const ImgResInfo* image, int corner)
        : MControl(parent, 0, r, true, true, false), image_(image), corner_(corner)
    {
    }
    void DrawControl(Painter& dc, const Rect&) override
    {
        // A null image draws nothing. Otherwise the source is the cell at (0, 0) that is cellWidth
        // wide and height tall.
        if (image_)
            MRender::DrawImageFrame(dc, &image_->image, m_rect, 0, 0, image_->cellWidth, image_->height, corner_);
    }

private:
    const ImgResInfo* image_;
    int corner_;
};

// Bands of colour faded in over the rows or columns of the rectangle.
class Fade : public MControl {
public:
    // Paints the four colour bands once into an off-screen surface the size of the rectangle. Each
    // later DrawControl then only fades that surface onto the screen.
    Fade(MObject* parent, const Rect& r, bool vertical, int from, int to)
        : MControl(parent, 0, r, true, true, false),
          source_(r.Width(), r.Height()),
          vertical_(vertical),
          from_(from),
          to_(to)
    {
        Painter p(source_);
        const Color bands[] = {Color{0xFFFF4B00}, Color{0xFFFFB000}, Color{0xFF3399E6}, Color{0xFF7A3DD6}};
        const int n = 4;
        for (int i = 0; i < n; ++i) {
            // Multiplying before dividing makes the last band end exactly at the edge. For a width
            // of 140 the columns split at 0, 35, 70, 105 and 140. For a height of 110 the rows
            // split at 0, 27, 55, 82 and 110. With vertical set, the bands are columns and the
            // fade runs row by row.
            Rect band = vertical ? Rect{i * r.Width() / n, 0, (i + 1) * r.Width() / n, r.Height()}
                                 : Rect{0, i * r.Height() / n, r.Width(), (i + 1) * r.Height() / n};
            p.FillSolid(band, bands[i]);
        }
    }
    void DrawControl(Painter& dc, const Rect&) override
    {
        // The source keeps its construction size. If m_rect later differs, the MRender fades draw
        // only the smaller of the two sizes.
        const Rect src{0, 0, source_.Width(), source_.Height()};
        if (vertical_)
            MRender::DrawVerticalTransition(dc, source_, m_rect, src, from_, to_);
        else
            MRender::DrawHorizontalTransition(dc, source_, m_rect, src, from_, to_);
    }

private:
    Surface source_;
    bool vertical_;
    int from_, to_;
};

// Chooses one of three MRender overloads from the alpha of the fill and of the border. The
// defaults (border Color{0}, width 0) give a fill with no outline.
class RoundRect : public MControl {
public:
    RoundRect(MObject* parent, const Rect& r, float radius, Color fill, Color border = Color{0}, float width = 0)
        : MControl(parent, 0, r, true, true, false), radius_(radius), fill_(fill), border_(border), width_(width)
    {
    }
    void DrawControl(Painter& dc, const Rect&) override
    {
        const float x = static_cast<float>(m_rect.left), y = static_cast<float>(m_rect.top);
        const float w = static_cast<float>(m_rect.Width()), h = static_cast<float>(m_rect.Height());
        // With a border, the path is inset by half the stroke width so that the centred stroke
        // stays inside m_rect. For example, 212x42 with width 3 strokes a 209x39 path starting at
        // (x+1.5, y+1.5).
        if (fill_.A() && border_.A())
            MRender::DrawRoundRectange(dc, x + width_ / 2, y + width_ / 2, w - width_, h - width_, radius_, fill_,
                                       border_, width_);
        else if (fill_.A())
            MRender::DrawRoundRectange(dc, x, y, w, h, radius_, fill_);
        else
            MRender::DrawRoundRectange(dc, x + width_ / 2, y + width_ / 2, w - width_, h - width_, radius_, border_,
                                       width_);
    }

private:
    float radius_;
    Color fill_, border_;
    float width_;
};

// The order matters here. The font is added before its family is resolved, and the background is
// loaded both as the dialog's nine-grid back and as a shared skin image for the NineGrid controls.
void Build(GalleryDialog& d)
{
    PaintManager& pm = d.Paint();
    pm.SetLayeredWindow(true);
    pm.LoadBKImage(kGalleryBackgroundId, "PNG");
    pm.SetBackMode(BACK_MODE_NINE_GRID, 30);
    pm.AddTempFont(kEmbeddedFontName, PaintManager::kFontResourceId);
    const std::string family = pm.ResolveFontFamily(kEmbeddedFontName);
    const ImgResInfo* bk = pm.AddImgResInfo(kGalleryBackgroundId, "PNG", 1, false);

    const Color white{0xFFFFFFFF}, grey{0xFFB3B3B3}, orange = Manager::GetSelectColor();
    const FontSpec caption{family, 15, kFontBold}, heading{family, 13, kFontBold};
    d.Add<Label>(&d, Rect{20, 0, 500, 29}, "Ptk gallery \xE2\x80\x94 paint", caption, white);
    // 0x26 combines right (0x2), vertical centre (0x4) and single line (0x20).
    d.Add<Label>(&d, Rect{520, 0, 620, 29}, "Esc closes", FontSpec{family, 11, kFontRegular}, grey, 0x26);

    // Nine-grids: the background image again at two sizes, the small one
    // narrower than its two corners.
    d.Add<Label>(&d, Rect{24, 40, 300, 60}, "Nine-grid (30 px corners)", heading, orange);
    d.Add<NineGrid>(&d, Rect::FromXywh(24, 66, 190, 110), bk, 30);
    // This control is 48 px wide, which is less than two 30 px corners (60). It shows the
    // overlapping-corner case with no centre.
    d.Add<NineGrid>(&d, Rect::FromXywh(228, 66, 48, 110), bk, 30);

    // Fades: rows from opaque to transparent, columns the other way.
    d.Add<Label>(&d, Rect{320, 40, 620, 60}, "Fades", heading, orange);
    // The opacity runs from 0 to 100, so the rows fade from opaque to transparent. The next
    // control uses 100 to 0, so its columns fade the other way.
    d.Add<Fade>(&d, Rect::FromXywh(320, 66, 140, 110), true, 0, 100);
    d.Add<Fade>(&d, Rect::FromXywh(476, 66, 140, 110), false, 100, 0);

    // Text in the embedded font, black on a light panel included.
    d.Add<Label>(&d, Rect{24, 196, 300, 216}, "Text in the embedded font", heading, orange);
    d.Add<Label>(&d, Rect{24, 220, 380, 250}, "Kestry Mouse 26000 DPI", FontSpec{family, 24, kFontBold}, white);
    d.Add<Label>(&d, Rect{24, 252, 380, 272}, "Polling rate 1000 Hz \xC2\xB7 lift-off 1 mm", FontSpec{family, 14, 0},
                 grey);
    // This panel has the same rectangle as the next label and is added first. The label's format
    // 0x25 centres the black text both ways on one line.
    d.Add<RoundRect>(&d, Rect::FromXywh(24, 282, 340, 40), 8.0f, Color{0xFFEDEDED});
    d.Add<Label>(&d, Rect::FromXywh(24, 282, 340, 40), "Black text on a light panel", FontSpec{family, 16, kFontBold},
                 Color{0xFF000000}, 0x25);

    // Rounded rectangles: filled, filled with a border, outline only.
    d.Add<Label>(&d, Rect{400, 196, 620, 216}, "Rounded rectangles", heading, orange);
    // Only a fill, because the default border has alpha 0.
    d.Add<RoundRect>(&d, Rect::FromXywh(400, 224, 100, 44), 12.0f, orange);
    // The radius is 22 on a 44 px tall box, so the two ends are full half circles.
    d.Add<RoundRect>(&d, Rect::FromXywh(512, 224, 100, 44), 22.0f, Color{0xFF2A2A31}, orange, 2.0f);
    // The fill Color{0} has alpha 0, so RoundRect takes the outline-only branch.
    d.Add<RoundRect>(&d, Rect::FromXywh(400, 280, 212, 42), 6.0f, Color{0}, Color{0xFF3399E6}, 3.0f);
    // 0x10 is word break, so this note wraps inside the 592 px wide rectangle.
    d.Add<Label>(&d, Rect{24, 340, 616, 400},
                 "Layered dialog: the corners of the background are transparent; the highlight colour is "
                 "Manager::m_select_color.",
                 FontSpec{family, 12, 0}, grey, 0x10);
}

// Registers the page under "paint" with a size of 640x420 and Build. Null is given in the slots
// where the tabs page passes its Script and Notify.
const GalleryPageRegistrar kRegistrar(GalleryPage{"paint", "paint manager and MRender", 640, 420, &Build, nullptr,
                                                  nullptr, nullptr});

}  // namespace
}  // namespace kestry::ui::gallery
