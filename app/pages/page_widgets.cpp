/*
 * Builds the pieces pages share in their containers: framed areas and tiles as skinned pictures,
 * labels in the host's font and text colour, and a title's measured width. Each builder creates
 * its area with an empty rect for the page's Layout to place. When the created area is not of the
 * expected class, the builder returns null and applies no styling.
 */
#include "app/pages/page_widgets.h"

#include "app/pages/page_host.h"
#include "platform/gfx/text_renderer.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtext.h"

namespace kestry::app {

ui::MPicture* MakeFramedArea(ui::MPanel& page, uint32_t id)
{
    auto* area = dynamic_cast<ui::MPicture*>(page.CreateArea("MPicture", id, platform::Rect{}));
    if (area) {
        area->SetImage("img_area_bkg.png", 1);
        // The caption band of the framed area is 50 px.
        area->SetShowModeMID(10, 50, 260, 10);
    }
    return area;
}

ui::MPicture* MakeTile(ui::MPanel& page, uint32_t id)
{
    auto* tile = dynamic_cast<ui::MPicture*>(page.CreateArea("MPicture", id, platform::Rect{}));
    if (tile) {
        tile->SetImage("img_area_content.png", 1);
        tile->SetShowMode(3, 10);
    }
    return tile;
}

ui::MText* MakeLabel(ui::MPanel& page, IPageHost& host, uint32_t id, const std::string& text, int size)
{
    auto* label = dynamic_cast<ui::MText*>(page.CreateArea("MText", id, platform::Rect{}, text));
    if (label) {
        label->SetFont(host.FontName1(), size, platform::kFontRegular);
        label->SetTextColor(host.TextColour());
        label->SetVAlignment(ui::kAlignVCenter);
    }
    return label;
}

// Measured in the control's own font; pages use it to set a help mark just after a label's text.
int TitleWidth(const ui::MControlFont& control)
{
    return platform::TextRenderer::Measure(control.GetTitle(), control.GetGDIFont()).cx;
}

}  // namespace kestry::app
