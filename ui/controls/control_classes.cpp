// The control classes the factories know, one row per class: whether the
// dialog and the panel factory make it, whether it takes the title, what it
// does with `enabled`, and its maker. A class whose maker is still null is
// listed but not built yet: the factories return null for it. Each file of
// controls exposes its makers in its own header; they are wired in here.

#include <array>

#include "ui/controls/control_factory.h"
#include "ui/popup/menu_item.h"

namespace kestry::ui {
namespace {

// clang-format off
const std::array kClasses = {
    //           name                dialog panel  title  enabled               maker
    ControlClass{"CArea",            true,  true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"MText",            true,  true,  true,  EnabledRule::Always0,  nullptr},
    ControlClass{"MPicture",         true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"CPhotoFrame",      true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"CSliderPicture",   true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"CGifPicture",      true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"MProgress",        true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"MSlider",          true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"LightSlider",      true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"DPISlider",        true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"MLevelCtrl",       true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"MButton",          true,  true,  true,  EnabledRule::Argument, nullptr},
    ControlClass{"CImageButton",     true,  true,  true,  EnabledRule::Argument, nullptr},
    ControlClass{"CTextButton",      true,  true,  true,  EnabledRule::Argument, nullptr},
    ControlClass{"CCheckButton",     true,  true,  true,  EnabledRule::Argument, nullptr},
    ControlClass{"CRadioButton",     true,  true,  true,  EnabledRule::Argument, nullptr},
    ControlClass{"CSelectButton",    true,  true,  true,  EnabledRule::Argument, nullptr},
    ControlClass{"CColorButton",     true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"MSpinButton",      true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"CSpinButton",      true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"CSwitchButton",    true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"CIconButton",      true,  true,  true,  EnabledRule::Argument, nullptr},
    ControlClass{"CTimerButton",     true,  true,  true,  EnabledRule::Argument, nullptr},
    ControlClass{"CHelpButton",      true,  true,  true,  EnabledRule::Argument, nullptr},
    ControlClass{"MEdit",            true,  true,  true,  EnabledRule::Argument, nullptr},
    ControlClass{"MRichEdit",        true,  true,  true,  EnabledRule::Argument, nullptr},
    ControlClass{"MEditEx",          true,  true,  true,  EnabledRule::Argument, nullptr},
    ControlClass{"MComboBox",        true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"MTabCtrl",         true,  true,  false, EnabledRule::Argument, nullptr},
    ControlClass{"MTabLayout",       true,  true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"MListBox",         true,  true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"DListBox",         true,  true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"MPalette",         true,  true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"CColorPalette",    true,  true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"CColorSelect",     true,  true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"CirclePalette",    true,  true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"CComboBoxList",    true,  false, false, EnabledRule::Always1,  nullptr},
    ControlClass{"MenuItem",         true,  true,  true,  EnabledRule::Always1,  MakeMenuItem},
    ControlClass{"TextCheckButton",  true,  false, true,  EnabledRule::Always1,  nullptr},
    ControlClass{"CDeviceState",     true,  false, true,  EnabledRule::Always1,  nullptr},
    ControlClass{"BatteryCtrl",      true,  false, false, EnabledRule::Always1,  nullptr},
    ControlClass{"CDeviceList",      true,  true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"CTabCtrl1",        true,  false, false, EnabledRule::Always1,  nullptr},
    ControlClass{"CRoundArea",       true,  true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"UpgradeButton",    false, true,  true,  EnabledRule::Always1,  nullptr},
    ControlClass{"DownloadButton",   false, true,  true,  EnabledRule::Always1,  nullptr},
    ControlClass{"MacroList",        false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"CRecordList",      false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"DPIControl",       false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"LongPressButton",  false, true,  true,  EnabledRule::Always1,  nullptr},
    ControlClass{"MouseKeyCtrl",     false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"MouseCtrl",        false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"ColorButtonEx",    false, true,  true,  EnabledRule::Always1,  nullptr},
    ControlClass{"MComboBox2",       false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"MButton2",         false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"MButton3",         false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"PaletteBar",       false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"NumberEdit",       false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"NumberEdit2",      false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"ReporteCtrl",      false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"KeyFuncType",      false, true,  false, EnabledRule::Always1,  nullptr},
    ControlClass{"KeyFuncValue",     false, true,  false, EnabledRule::Always1,  nullptr},
};
// clang-format on

}  // namespace

// Hands out the table as a span over a static array, so the ControlClass pointers that
// FindControlClass returns stay valid for the whole run. Lookups scan it in order and stop at the
// first row with a matching name, and RegisterControlMaker refuses any name absent from it. The
// dialog and panel columns gate each factory separately: CComboBoxList and BatteryCtrl are made
// only by the dialog factory, UpgradeButton and MacroList only by the panel factory. A name found
// in a row that bars the asking factory yields null, with no further search.
std::span<const ControlClass> ControlClasses()
{
    // The enabled column decides what MakeControl passes on: Argument forwards the caller's flag,
    // Always1 gives true and Always0 gives false, so an MText is built disabled even when asked to
    // be enabled. A row's own maker wins over any registered one, and MakeMenuItem is the only
    // maker set in a row here. Every other row depends on RegisterControlMaker, and without a
    // registration the factory returns null. When the title column is false, the caller's title is
    // dropped before the maker runs, for example for CColorButton.
    return kClasses;
}

}  // namespace kestry::ui
