/*
 * The frame count, current frame, running flag and tick counter are atomics, so the timer thread
 * can advance frames while the UI thread draws. SetImage fetches the image through the manager's
 * cache and resets a frame that is out of range, SetRunState starts or stops animation, and
 * DrawControl paints a snapshot of the current frame into one cached face.
 */
#include "ui/controls/gif_picture.h"

#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"

namespace kestry::ui {

using namespace platform;

CGifPicture::CGifPicture(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true)
{
    SetRunTimer(true);
}

bool CGifPicture::SetImage(const std::string& file, int)
{
    if (!m_manager) return false;
    const ImgResInfo* info = m_manager->AddImgResInfo(file, 4);
    m_image = info;
    m_imagePath = info ? file : std::string();
    m_imageWidth = info ? info->cellWidth : 0;
    m_imageHeight = info ? info->height : 0;
    // An image reporting no frames counts as one, which keeps the modulo below from dividing by
    // zero and makes SetRunState refuse to run it.
    m_frameCount = info && info->image.FrameCount() > 0 ? info->image.FrameCount() : 1;
    if (m_frame >= m_frameCount) m_frame = 0;
    UpdateControl(true);
    // It returns false on success too, matching the header's contract.
    return false;
}

bool CGifPicture::SetRunState(bool run, int frame)
{
    const int count = m_frameCount;
    if (count <= 1) return false;
    // A frame out of range restarts at 0; the tick counter resets so the new frame stays up for a
    // full period.
    m_frame = frame >= 0 && frame < count ? frame : 0;
    m_running = run;
    m_ticks = 0;
    UpdateControl(true);
    if (run) RequestTicks();
    return true;
}

int CGifPicture::OnControlTimer()
{
    if (!m_running || !m_visible) return 0;
    // With kTicksPerFrame 5, the frame changes on every fifth tick.
    if (++m_ticks < kTicksPerFrame) return 0;
    m_ticks = 0;
    const int count = m_frameCount;
    m_frame = count > 0 ? (m_frame + 1) % count : 0;
    UpdateControl(true);
    return 1;
}

void CGifPicture::DrawControl(Painter& dc, const Rect&)
{
    // The frame is read once, so the lambda draws one consistent frame.
    const int frame = m_frame;
    DrawCachedFaces(*this, dc, 1, 0, [this, frame](Painter& p, int, const Rect& face) {
        if (!m_image || m_image->image.Empty()) return;
        // This guards against an image holding fewer frames than m_frameCount.
        const Surface& src = m_image->image.Frame(frame < m_image->image.FrameCount() ? frame : 0);
        p.StretchBlit(src, Rect{0, 0, src.Width(), src.Height()}, face, BlendMode::SourceOver);
    });
}

}  // namespace kestry::ui
