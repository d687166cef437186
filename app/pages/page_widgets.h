#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/geometry.h"
#include "ui/controls/mpanel.h"

namespace kestry::ui {
class MControlFont;
class MPanel;
class MPicture;
class MText;
}  // namespace kestry::ui

namespace kestry::app {

class IPageHost;

// Small builders the pages share, in the look of the settings page: framed
// areas with a caption band, tiles, and white labels in the page font.

// A framed area ("img_area_bkg.png", caption band 50 px) as an area of the page.
ui::MPicture* MakeFramedArea(ui::MPanel& page, uint32_t id);
// A tile ("img_area_content.png") as an area of the page.
ui::MPicture* MakeTile(ui::MPanel& page, uint32_t id);
// A single-line label in the text colour and font name 1, vertically centred.
ui::MText* MakeLabel(ui::MPanel& page, IPageHost& host, uint32_t id, const std::string& text, int size);

// A control of the page's factory, as its class (null for an unknown class).
template <typename T>
T* Make(ui::MPanel& page, const char* cls, uint32_t id, const std::string& title = std::string())
{
    return dynamic_cast<T*>(page.CreateControl(cls, id, platform::Rect{}, title));
}

// The width the control's title takes in its font.
int TitleWidth(const ui::MControlFont& control);

}  // namespace kestry::app
