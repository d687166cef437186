#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gfx/image.h"
#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// The DPI bar: a track with 43 tick marks between the labels "50" and the
// highest value, and a thumb the user drags. Values are in units of 50 DPI.
// Dragging notifies code 8 (wParam = value) for every change and code 2 on
// release; while the thumb is dragged the dialog's multimedia timer keeps it
// following the mouse outside the control.
//
// SetProgress may be called from the device worker (position under the
// control's lock, repaint requested). The timer tick only schedules the
// tracking step; the step itself runs on the UI thread because it notifies
// the dialog.
class DPISlider : public MControlFont {
public:
    static constexpr int kTrackLeft = 80;
    static constexpr int kTrackRight = 836;
    static constexpr int kTrackTop = 30;
    static constexpr int kTrackBottom = 60;
    static constexpr int kThumbTop = 50;
    static constexpr int kTicks = 43;
    static constexpr int kTickPitch = 18;
    static constexpr uint32_t kAutoMoveMs = 60;
    // The deferred call (ui/controls/deferred_call.h) of a tracking step.
    static constexpr uint32_t kDeferTrack = 1;

    enum State { kNormal = 0, kOverThumb = 1, kDragging = 2 };

    DPISlider(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "DPISlider"; }

    // Position = min(value - minimum, maximum - minimum); nothing for a value
    // below the minimum or an unchanged position. Returns the stored
    // position. Any thread.
    int SetProgress(int value);
    // The value (position + minimum) and the position.
    int GetProgress() const;
    int GetPosition() const;
    void SetRange(int minimum, int maximum);
    void SetMaxValue(int maximum) { SetRange(GetMinValue(), maximum); }
    int GetMinValue() const;
    int GetMaxValue() const;
    int GetState() const;
    // Dialog client coordinates.
    platform::Rect GetThumbRect() const;

    // The background, a nine-grid with 10-pixel corners. False when it does not load.
    bool SetBkgImage(const std::string& file);
    // The thumb (through the image cache, one state); also registers the
    // control for the multimedia-timer ticks.
    bool SetImage(const std::string& file, int states) override;
    using MControlFont::SetImage;

    // ---- MControl ----
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    int OnControlScroll(int type, bool down, platform::Point p) override;
    int OnControlTimer() override;
    // Only while the thumb is dragged.
    bool NeedsTicks() const override { return m_state == kDragging; }
    platform::LResult OnWindowMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam) override;

private:
    // The face at r (the control's rectangle, or its place in the render cache).
    void Render(platform::Painter& dc, const platform::Rect& r);
    // The thumb rectangle in control coordinates (lock held).
    platform::Rect ThumbLocked() const;
    // Moves the thumb to a mouse x (dialog coordinates); notifies code 8 on a change.
    void MoveThumbTo(int x);
    bool OverThumb(platform::Point p) const;
    void SetState(int state);

    mutable std::mutex m_lock;
    int m_min = 1;
    int m_max = 240;
    int m_pos = 0;
    platform::Size m_thumbSize{16, 13};
    std::atomic<int> m_state{kNormal};
    bool m_pressed = false;
    std::atomic<uint32_t> m_lastAutoMove{0};
    std::atomic<bool> m_trackPosted{false};
    std::shared_ptr<const platform::Image> m_background;
};

}  // namespace kestry::ui
