// The factory makers of the text fields, lists, tabs, sliders and bars.

#include "ui/controls/control_factory.h"
#include "ui/controls/ctab_ctrl1.h"
#include "ui/controls/dlist_box.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/medit.h"
#include "ui/controls/mprogress.h"
#include "ui/controls/mslider.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/palette_bar.h"

namespace kestry::ui {
namespace {

// Classes without a title: (parent, id, rect, visible, enabled).
template <typename T>
std::unique_ptr<MControl> MakeUntitled(const ControlArgs& a)
{
    return std::make_unique<T>(a.parent, a.id, a.rect, a.visible, a.enabled);
}

// Classes with a title.
template <typename T>
std::unique_ptr<MControl> MakeTitled(const ControlArgs& a)
{
    return std::make_unique<T>(a.parent, a.id, a.rect, a.title, a.visible, a.enabled);
}

// clang-format off
const ControlMakerRegistration kRegistrations[] = {
    {"MProgress",  MakeUntitled<MProgress>},
    {"MSlider",    MakeUntitled<MSlider>},
    {"MTabCtrl",   MakeUntitled<MTabCtrl>},
    {"CTabCtrl1",  MakeUntitled<CTabCtrl1>},
    {"PaletteBar", MakeUntitled<PaletteBar>},
    {"MEdit",      MakeTitled<MEdit>},
    {"NumberEdit", MakeUntitled<NumberEdit>},
    {"MComboBox",  MakeUntitled<MComboBox>},
    {"CComboBoxList", MakeUntitled<CComboBoxList>},
    {"DListBox",   MakeUntitled<DListBox>},
};
// clang-format on

}  // namespace
}  // namespace kestry::ui
