#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// An animated picture: the current frame stretched over the control. While
// running it advances one frame every fifth multimedia tick (50 ms at the
// program's 10 ms timer), wrapping after the last. Ticks arrive on the
// timer thread; they only advance the counters and request a repaint.
class CGifPicture : public MControlFont {
public:
    static constexpr int kTicksPerFrame = 5;

    CGifPicture(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "CGifPicture"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int OnControlTimer() override;
    // Only while running.
    bool NeedsTicks() const override { return m_running; }

    // The image from the dialog's image cache; counts its frames, repaints.
    // Always false, as callers expect.
    bool SetImage(const std::string& file, int states) override;
    using MControlFont::SetImage;
    // Only for images with more than one frame (else false, nothing changes):
    // the current frame (kept within the frames) and the running flag.
    bool SetRunState(bool run, int frame);
    void SetMouseMoveActive(bool active) { m_hoverRun = active; }
    int GetFrameCount() const { return m_frameCount; }
    int GetCurrentFrame() const { return m_frame; }
    bool IsRunning() const { return m_running; }

private:
    std::atomic<int> m_frameCount{1};
    std::atomic<int> m_frame{0};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_ticks{0};
    bool m_hoverRun = false;
};

}  // namespace kestry::ui
