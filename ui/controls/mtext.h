#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// Static text: the title in the control's font and colour, aligned as set,
// on one line (clipped) or several.
class MText : public MControlFont {
public:
    MText(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible,
          bool enabled);

    const char* GetClassNameW() const override { return "MText"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    void SetControlRect(const platform::Rect& rect) override { m_rect = rect; }
    void EnableMultiLine(bool multiLine);
    bool IsMultiLine() const { return m_multiLine; }

private:
    bool m_multiLine = false;
};

}  // namespace kestry::ui
