/*
 * Stateless helpers for the device controls: loading skin images and drawing the battery gauge,
 * fills rounded on one side only, and pictures fitted inside a box. Images are loaded as immutable
 * shared images, and the drawing helpers only read them.
 */
#include "ui/controls/device_draw.h"

#include <algorithm>

#include "ui/paint/mrender.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

std::shared_ptr<const Image> LoadSkinPicture(const std::string& file)
{
    // An empty name gives null without touching the file system. Otherwise the name, with
    // backslashes turned into slashes, is appended directly to the skin folder path.
    if (file.empty()) return nullptr;
    std::string relative = file;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::unique_ptr<Image> image = MRender::LoadImageFromFile(Manager::GetSkinFolder() + relative);
    if (!image || image->Empty()) return nullptr;
    return std::shared_ptr<const Image>(std::move(image));
}

int BatterySegments(int level)
{
    // Example: 80 gives 4, 24 gives 1, 95 gives 5.
    if (level < 0) return 0;
    if (level >= 95) return 5;
    if (level >= 75) return 4;
    if (level >= 50) return 3;
    if (level >= 25) return 2;
    return 1;
}

void DrawBatteryGauge(Painter& dc, const Image* background, const Image* value, Point at, int level, int litOverride)
{
    if (background && !background->Empty()) {
        const Surface& bk = background->Frame(0);
        dc.Blit(bk, Rect{0, 0, bk.Width(), bk.Height()}, at, BlendMode::SourceOver);
    }
    if (!value || value->Empty() || level < 0) return;
    const Surface& lit = value->Frame(0);
    // Example: a value image 56 wide gives segments 10 wide at a pitch of 12. An image narrower
    // than 11 pixels gives no segments.
    const int w = (lit.Width() - 6) / 5;
    if (w <= 0) return;
    const int pitch = w + 2;
    const Point first{at.x + 4, at.y + 4};
    // Below 25 percent, one red bar is filled and the function returns, so litOverride has no
    // effect there.
    if (level < 25) {
        dc.Fill(Rect::FromXywh(first.x, first.y, w, lit.Height()), kLowBatteryColour);
        return;
    }
    const int segments = litOverride >= 0 ? std::min(litOverride, 5) : BatterySegments(level);
    for (int i = 0; i < segments; ++i) {
        // The value image is narrower than five pitches: the last segments are
        // cut a little further left than where they are drawn.
        const int sx = std::min(i * pitch, lit.Width() - w);
        // With width 56, segment 4 would start at 48 but is cut from 46, the last place a full
        // 10-pixel cut fits.
        dc.Blit(lit, Rect::FromXywh(sx, 0, w, lit.Height()), {first.x + i * pitch, first.y}, BlendMode::SourceOver);
    }
}

void FillTopRounded(Painter& dc, const RectF& r, double radius, Color fill)
{
    // The clip truncates the band's edges to whole pixels.
    dc.PushClip(Rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width),
                     static_cast<int>(r.y + r.height)});
    // The rounded shape extended below the band, so its lower corners fall outside.
    dc.FillRoundRect(RectF{r.x, r.y, r.width, r.height + radius * 2}, radius, fill);
    dc.PopClip();
}

void FillLeftRounded(Painter& dc, const RectF& r, double radius, Color fill)
{
    dc.PushClip(Rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width),
                     static_cast<int>(r.y + r.height)});
    // Same as above, except the shape runs past the right edge so only the left corners stay
    // rounded.
    dc.FillRoundRect(RectF{r.x, r.y, r.width + radius * 2, r.height}, radius, fill);
    dc.PopClip();
}

Rect FitPicture(Size picture, const Rect& box)
{
    if (picture.cx <= 0 || picture.cy <= 0 || box.IsEmpty()) return Rect{};
    int w = picture.cx, h = picture.cy;
    if (w > box.Width() || h > box.Height()) {
        // Scale by the tighter side (integer cross-multiplication, no rounding drift).
        if (static_cast<int64_t>(w) * box.Height() > static_cast<int64_t>(h) * box.Width()) {
            h = static_cast<int>(static_cast<int64_t>(h) * box.Width() / w);
            w = box.Width();
        } else {
            w = static_cast<int>(static_cast<int64_t>(w) * box.Height() / h);
            h = box.Height();
        }
    }
    const int x = box.left + (box.Width() - w) / 2;
    const int y = box.top + (box.Height() - h) / 2;
    return Rect::FromXywh(x, y, w, h);
}

}  // namespace kestry::ui
