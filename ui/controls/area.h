#pragma once

#include <cstdint>

#include "platform/gfx/colour.h"
#include "ui/controls/mcontrol.h"

namespace kestry::ui {

// A filled area: its colour (alpha 254) faded in over the rows (direction 1)
// or columns (0) from the start to the end opacity, or, with both opacities
// 0, filled solid with an optional 1-pixel frame.
class CArea : public MControl {
public:
    CArea(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "CArea"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;

    // Opacities in percent and the fill colour; repaints.
    void SetTransparent(int from, int to, platform::ColorRef colour);
    void SetFrame(bool on, platform::Color frameColour, int unused = 0);
    // 1 vertical (rows), 0 horizontal (columns).
    void SetDirection(int direction);

private:
    void Render(platform::Painter& p, const platform::Rect& face) const;

    int m_direction = 1;
    int m_from = 80;
    int m_to = 80;
    platform::ColorRef m_colour{0xFFFFFF};
    bool m_frame = false;
    platform::Color m_frameColour{0xFE050505};
};

// A plain rectangle of an ARGB colour over what lies below.
class CRoundArea : public MControl {
public:
    CRoundArea(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "CRoundArea"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    void SetColor(platform::Color colour);
    platform::Color GetColor() const { return m_colour; }

private:
    platform::Color m_colour{0xC82B2B2B};
};

}  // namespace kestry::ui
