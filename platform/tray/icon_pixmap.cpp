/*
 * Turns an image file into the pixmaps a tray host reads. Each size in kTrayIconSizes is decoded
 * as a thumbnail, with the generic program icon as fallback, and each surface is copied pixel by
 * pixel into straight-alpha A, R, G, B bytes. A size that yields no image is skipped.
 */
#include "platform/tray/icon_pixmap.h"

#include "platform/gfx/colour.h"
#include "platform/gfx/image.h"

namespace kestry::platform {
namespace {

IconPixmap FromSurface(const Surface& s)
{
    IconPixmap out;
    out.width = s.Width();
    out.height = s.Height();
    out.argb.reserve(static_cast<size_t>(out.width) * out.height * 4);
    s.Flush();
    for (int y = 0; y < s.Height(); ++y) {
        const Argb* row = s.Row(y);
        for (int x = 0; x < s.Width(); ++x) {
            // Surface pixels are premultiplied, so they are unpremultiplied first to give the
            // straight alpha that hosts expect.
            const Color c = Unpremultiply(row[x]);
            out.argb.insert(out.argb.end(), {c.A(), c.R(), c.G(), c.B()});
        }
    }
    return out;
}

}  // namespace

std::vector<IconPixmap> TrayIconPixmaps(const std::string& path)
{
    std::vector<IconPixmap> out;
    for (const int size : kTrayIconSizes) {
        Image image = ImageLoader::ThumbnailFromFile(path, size, size);
        if (image.Empty()) image = ImageLoader::GenericProgramIcon(size);
        if (!image.Empty()) out.push_back(FromSurface(image.Frame()));
    }
    return out;
}

}  // namespace kestry::platform
