/*
 * Implements a control that draws one image cell in one of six modes: aligned at its own size,
 * tiled, stretched, nine-grid with square corners, nine-grid with four edges, or a chosen source
 * rectangle stretched. Both SetImage overloads go through TakeImage, which stores the image, the
 * cell count and the source, derives the cell size and repaints. Images from skin files come from
 * a process-wide table of weak references, so each is decoded once and freed when the last picture
 * drops it. DrawControl clips to the requested area and renders straight onto the target.
 */
#include "ui/controls/mpicture.h"

#include <map>
#include <mutex>

#include "platform/core/paths.h"
#include "ui/controls/skin_draw.h"
#include "ui/paint/mrender.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

// The decoded images of skin files that pictures show, by path, for as long
// as a picture holds one.
std::shared_ptr<const Image> SharedImageFromFile(const std::string& path)
{
    // These statics are built on first use. The mutex keeps callers on different threads from
    // racing on the table.
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<const Image>> images;
    std::lock_guard lock(mutex);
    if (auto it = images.find(path); it != images.end()) {
        // A live entry is shared; an expired one falls through to a fresh load.
        if (std::shared_ptr<const Image> image = it->second.lock()) return image;
    }
    std::shared_ptr<const Image> image = MRender::LoadImageFromFile(path);
    // Expired entries are swept on each load, so the table does not keep one entry per path ever
    // shown. A failed load is not recorded, so the next call for that path tries the file again.
    std::erase_if(images, [](const auto& entry) { return entry.second.expired(); });
    if (image) images[path] = image;
    return image;
}

}  // namespace

MPicture::MPicture(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true)
{
    m_imageCount = 1;
}

bool MPicture::TakeImage(std::shared_ptr<const Image> image, int cells, const std::string& path)
{
    // An image that failed to load or is empty clears the picture. The control then shows nothing,
    // and the path and sizes become empty and 0.
    const bool ok = image && !image->Empty();
    m_picture = ok ? std::move(image) : nullptr;
    // A cell count of 0 or less is taken as 1.
    m_cells = cells > 0 ? cells : 1;
    m_imagePath = ok ? path : std::string();
    m_imageWidth = ok ? CellWidth(m_picture->Width(), m_cells) : 0;
    m_imageHeight = ok ? m_picture->Height() : 0;
    UpdateControl(true);
    return ok;
}

bool MPicture::SetImage(const std::string& file, int cells)
{
    return TakeImage(SharedImageFromFile(Manager::GetSkinFolder() + FromWindows(file)), cells, file);
}

bool MPicture::SetImage(uint32_t id, const std::string& type, int cells)
{
    // The resource id as text stands in the path field.
    return TakeImage(MRender::LoadImageFromIDResource(id, type, Manager::GetInstance()), cells, std::to_string(id));
}

bool MPicture::SetShowMode(int mode, int value)
{
    if (mode == m_showMode && (mode != SHOW_MODE_NINE_GRID || value == m_showValue)) return false;
    m_showMode = mode;
    m_showValue = value;
    UpdateControl(true);
    return true;
}

void MPicture::SetShowModeMID(int left, int top, int right, int bottom)
{
    m_edges = Insets{left, top, right, bottom};
    m_showMode = SHOW_MODE_MID;
    UpdateControl(true);
}

void MPicture::SetCustomRect(const Rect& source)
{
    m_customRect = source;
    UpdateControl(true);
}

void MPicture::Render(Painter& p, const Rect& face) const
{
    // With no image or a zero-sized cell, nothing is drawn.
    if (!m_picture || m_imageWidth <= 0 || m_imageHeight <= 0) return;
    const Surface& src = m_picture->Frame(0);
    // The source is the cell at the top-left of frame 0, m_imageWidth by m_imageHeight.
    const Rect cell{0, 0, m_imageWidth, m_imageHeight};
    switch (m_showMode) {
        case SHOW_MODE_ALIGN: {
            const Point at = MRender::GetOriginPoint(face, {m_imageWidth, m_imageHeight}, m_hAlign, m_vAlign);
            p.Blit(src, cell, at, BlendMode::SourceOver);
            break;
        }
        case SHOW_MODE_TILE:
            p.PushClip(face);
            // Tiles start at the face's top-left and step by the cell size, and the clip cuts the
            // last row and column. For example, a 50-wide cell over a 120-wide face is drawn at
            // offsets 0, 50 and 100, and the last tile is cut to 20.
            for (int y = face.top; y < face.bottom; y += m_imageHeight)
                for (int x = face.left; x < face.right; x += m_imageWidth)
                    p.Blit(src, cell, {x, y}, BlendMode::SourceOver);
            p.PopClip();
            break;
        case SHOW_MODE_STRETCH:
            p.StretchBlit(src, cell, face, BlendMode::SourceOver);
            break;
        case SHOW_MODE_NINE_GRID:
            p.NineGrid(src, cell, face, m_showValue);
            break;
        case SHOW_MODE_MID:
            p.NineGrid(src, cell, face, m_edges);
            break;
        case SHOW_MODE_CUSTOM:
            // An empty custom rectangle draws nothing.
            if (!m_customRect.IsEmpty()) p.StretchBlit(src, m_customRect, face, BlendMode::SourceOver);
            break;
        // An unknown mode draws nothing.
        default:
            break;
    }
}

// A picture has one face, and drawing it is a blit or a nine-grid of its image:
// it is drawn straight onto the back buffer. A cache would only hold a second
// copy of every picture (the window backgrounds are as large as the window).
void MPicture::DrawControl(Painter& dc, const Rect& clip)
{
    const Rect r = m_rect.Intersect(clip);
    if (r.IsEmpty()) return;
    dc.PushClip(r);
    // The whole rectangle is passed as the face, so stretching and tiling keep their place while
    // only the clipped part reaches the target.
    Render(dc, m_rect);
    dc.PopClip();
    m_update = true;
}

}  // namespace kestry::ui
