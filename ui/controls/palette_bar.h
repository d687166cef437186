#pragma once

#include <cstdint>

#include "platform/gfx/colour.h"
#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// A hue bar: a strip of every hue at full saturation and half lightness,
// with a marker (the skin image) at the chosen hue. A press or drag sets
// the hue; a release reports code 2.
class PaletteBar : public MControlFont {
public:
    static constexpr int kMargin = 5;
    static constexpr int kMarkerWidth = 10;

    PaletteBar(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "PaletteBar"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    int OnControlScroll(int type, bool down, platform::Point p) override;

    // The colour at the hue position (COLORREF with a top byte of 0xFF).
    uint32_t GetSelectColor() const { return m_selectColour; }
    void SetSelectColor(uint32_t colour);
    // The hue position in pixels (0 .. width - 10).
    int GetCurrentHue() const { return m_huePos; }
    void SetCurrentHue(int position);
    // The colour of the current hue at saturation s / 200 and lightness 0.5,
    // as COLORREF (red in the low byte) with a top byte of 0xFF.
    uint32_t PaletteHSLToRGB(int saturation) const;

    // HSL (each 0 .. 1) to COLORREF (no top byte); grey when s is 0.
    static uint32_t HslToColorRef(double h, double s, double l);

private:
    // Pixels of the hue span (width - 10); at least 1.
    int HueSpan() const;
    void MoveHue(int position);

    int m_huePos = 180;
    uint32_t m_selectColour = 0;
    bool m_dragging = false;
};

}  // namespace kestry::ui
