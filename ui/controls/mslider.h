#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// A horizontal slider: a line between the track ends, a lit part up to the
// thumb and the thumb image. The value is kept relative to the minimum
// (0 .. maximum - minimum). Moving the thumb reports code 8 with the
// absolute value; every release reports code 2.
class MSlider : public MControlFont {
public:
    enum { kIdle = 0, kOverThumb = 1, kDragging = 2 };
    static constexpr platform::Color kLineColour{0xFF394451};
    static constexpr uint32_t kAutoTrackMs = 60;

    MSlider(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "MSlider"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    void SetControlRect(const platform::Rect& rect) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    // Auto-tracking while dragging (multimedia-timer thread).
    int OnControlTimer() override;
    // Only while a drag is tracked.
    bool NeedsTicks() const override { return m_autoTrack; }
    // The auto-tracking step, posted from the timer thread.
    platform::LResult OnWindowMessage(uint32_t message, platform::WParam w, platform::LParam l) override;

    // The track image; also registers the slider for multimedia ticks.
    bool SetImage(const std::string& file, int states) override;
    using MControlFont::SetImage;
    // The thumb image (its first cell); the thumb takes the cell's size.
    bool SetThumbImage(const std::string& file);
    // Takes v - minimum (at most the range) when it lies in the range and
    // differs; returns the relative value now held.
    int SetProgress(int value);
    int GetProgress() const { return m_value; }
    void SetMinProgress(int minimum);
    int GetMinProgress() const { return m_min; }
    void SetMaxProgress(int maximum);
    int GetMaxProgress() const { return m_max; }
    void SetShowText(bool show);
    void SetScale(int scale);
    // Moves the thumb to x (dialog coordinates): code 8 when the value changed.
    void MoveThumbPos(platform::Point p);
    int GetState() const { return m_state; }
    platform::Rect GetTrackRect() const { return m_track; }
    platform::Rect GetThumbRect() const { return m_thumb; }

protected:
    static constexpr uint32_t kDeferredTrack = 1;
    int Range() const { return m_max - m_min; }
    void PlaceThumb();
    void SetState(int state);

    int m_min = 0;
    int m_max = 10;
    std::atomic<int> m_value{0};
    int m_state = kIdle;
    const ImgResInfo* m_thumbImage = nullptr;
    int m_thumbWidth = 30;
    int m_thumbHeight = 30;
    platform::Rect m_track;
    platform::Rect m_thumb;
    bool m_showText = false;
    int m_scale = 1;
    std::atomic<bool> m_autoTrack{false};
    std::atomic<uint32_t> m_lastTrack{0};
};

}  // namespace kestry::ui
