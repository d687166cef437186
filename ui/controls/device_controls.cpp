// The factories' makers of the device and setting controls.

#include "ui/controls/battery_ctrl.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/device_list.h"
#include "ui/controls/device_state.h"
#include "ui/controls/dpi_control.h"
#include "ui/controls/dpi_slider.h"
#include "ui/controls/reporte_ctrl.h"

namespace kestry::ui {
namespace {

// make_unique throws rather than returning null. This maker passes only parent, id, rectangle and
// visibility, dropping the title and enabled values, as do the battery, DPI control and report
// makers.
std::unique_ptr<MControl> MakeCDeviceList(const ControlArgs& a)
{
    return std::make_unique<CDeviceList>(a.parent, a.id, a.rect, a.visible);
}

std::unique_ptr<MControl> MakeCDeviceState(const ControlArgs& a)
{
    // Of these makers, only this one passes the title on.
    return std::make_unique<CDeviceState>(a.parent, a.id, a.rect, a.title, a.visible);
}

std::unique_ptr<MControl> MakeBatteryCtrl(const ControlArgs& a)
{
    return std::make_unique<BatteryCtrl>(a.parent, a.id, a.rect, a.visible);
}

std::unique_ptr<MControl> MakeDPIControl(const ControlArgs& a)
{
    return std::make_unique<DPIControl>(a.parent, a.id, a.rect, a.visible);
}

std::unique_ptr<MControl> MakeDPISlider(const ControlArgs& a)
{
    // Of these makers, only this one passes the enabled value on.
    return std::make_unique<DPISlider>(a.parent, a.id, a.rect, a.visible, a.enabled);
}

std::unique_ptr<MControl> MakeReporteCtrl(const ControlArgs& a)
{
    return std::make_unique<ReporteCtrl>(a.parent, a.id, a.rect, a.visible);
}

// clang-format off
const ControlMakerRegistration kRegistrations[] = {
    {"CDeviceList",  MakeCDeviceList},
    {"CDeviceState", MakeCDeviceState},
    {"BatteryCtrl",  MakeBatteryCtrl},
    {"DPIControl",   MakeDPIControl},
    {"DPISlider",    MakeDPISlider},
    {"ReporteCtrl",  MakeReporteCtrl},
};
// clang-format on

}  // namespace
}  // namespace kestry::ui
