#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// A progress bar: a value of 0 .. maximum drawn as a bar of
// width x value / maximum (a line and a thin bar without images). While
// running, every third multimedia tick advances the value by 1, back to 0
// at the maximum. Disabled bars take no values.
class MProgress : public MControlFont {
public:
    static constexpr platform::Color kLineColour{0xFF333333};
    static constexpr platform::Color kTextColour{0xFF808080};
    static constexpr int kEdge = 12;
    static constexpr int kBarHeight = 14;
    static constexpr int kTickDivisor = 3;

    MProgress(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "MProgress"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    // The running bar's tick (multimedia-timer thread).
    int OnControlTimer() override;
    // Only while running.
    bool NeedsTicks() const override { return m_running; }

    // v limited to the maximum; taken when 0 <= v and it differs. Returns
    // the value now held.
    int SetProgress(int value);
    int GetProgress() const { return m_value; }
    void SetMaxProgress(int maximum);
    int GetMaxProgress() const { return m_max; }
    // Starts or stops the run; v (when 0 <= v <= maximum) becomes the value.
    void SetRun(bool run, int value);
    bool IsRunning() const { return m_running; }
    void EnableShowText(bool show);
    bool SetBackGroundImage(const std::string& file);
    bool SetBackGroundImage(uint32_t id);
    bool SetForeGroundImage(const std::string& file);
    bool SetForeGroundImage(uint32_t id);
    // width x value / maximum, 0 for a maximum of 0 or less.
    int BarWidth(int width) const;

private:
    std::atomic<int> m_value{0};
    std::atomic<int> m_max{100};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_ticks{0};
    bool m_showText = false;
    platform::Color m_fillColour;
    const ImgResInfo* m_back = nullptr;
    const ImgResInfo* m_fore = nullptr;
};

}  // namespace kestry::ui
