#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/gfx/image.h"
#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// The small battery indicator of the current device: a five-segment gauge on
// its background image and, while charging, the charge symbol beside it with
// the gauge filling up segment by segment on the dialog's multimedia timer.
//
// SetBatteryInfo may be called from the device worker: the level and the
// charge flag live under the control's lock and only a repaint is requested.
class BatteryCtrl : public MControlFont {
public:
    // Multimedia ticks per step of the charging animation (500 ms at 10 ms).
    static constexpr int kChargeStepTicks = 50;

    BatteryCtrl(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible);

    const char* GetClassNameW() const override { return "BatteryCtrl"; }

    // The background, loaded from the skin folder at its own size (not
    // through the image cache). False when it does not load (the previous stays).
    bool SetImage(const std::string& file, int states) override;
    using MControlFont::SetImage;
    // The lit gauge and the charge symbol; false when either does not load.
    bool SetBatteryIcon(const std::string& valueFile, const std::string& chargeFile);
    // Any thread. Repaints only when the level or the flag changed.
    void SetBatteryInfo(int level, int charging);
    int GetBatteryLevel() const;
    int GetCharging() const;
    // The number of gauge segments shown now (animation included).
    int ShownSegments() const;

    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    // The charging animation (multimedia-timer thread).
    int OnControlTimer() override;
    // Only while the animation runs: charging, between 25 and 95 %.
    bool NeedsTicks() const override;

private:
    // The face at r (the control's rectangle, or its place in the render cache).
    void Render(platform::Painter& dc, const platform::Rect& r);
    int ShownSegmentsLocked() const;
    // Whether the charging animation runs (lock held).
    bool Animates() const { return m_charging == 1 && m_level >= 25 && m_level < 95; }

    mutable std::mutex m_lock;
    std::shared_ptr<const platform::Image> m_background;
    std::shared_ptr<const platform::Image> m_value;
    std::shared_ptr<const platform::Image> m_charge;
    int m_level = 100;
    int m_charging = 0;
    int m_ticks = 0;
    int m_animStep = 0;  // extra segments lit by the charging animation
};

}  // namespace kestry::ui
