#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// A help mark: its image (one cell) stretched over the control; while the
// mouse is over it, its title is shown in the dialog's bubble to the right
// of and below (left + 20, top).
class CHelpButton : public MControlFont {
public:
    static constexpr int kBubbleType = 5;
    static constexpr int kBubbleMode = 1;
    static constexpr int kAnchorDx = 20;

    CHelpButton(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible,
                bool enabled);

    const char* GetClassNameW() const override { return "CHelpButton"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    bool IsBubbleShown() const { return m_bubbleShown; }

private:
    bool m_bubbleShown = false;
};

}  // namespace kestry::ui
