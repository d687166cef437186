#include "ui/controls/device_controls.h"

#include "ui/controls/battery_ctrl.h"
#include "ui/controls/device_list.h"
#include "ui/controls/device_state.h"
#include "ui/controls/dpi_control.h"
#include "ui/controls/dpi_slider.h"
#include "ui/controls/reporte_ctrl.h"

namespace kestry::ui {

std::unique_ptr<MControl> MakeCDeviceList(const ControlArgs& a)
{
    return std::make_unique<CDeviceList>(a.parent, a.id, a.rect, a.visible);
}

std::unique_ptr<MControl> MakeCDeviceState(const ControlArgs& a)
{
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
    return std::make_unique<DPISlider>(a.parent, a.id, a.rect, a.visible, a.enabled);
}

std::unique_ptr<MControl> MakeReporteCtrl(const ControlArgs& a)
{
    return std::make_unique<ReporteCtrl>(a.parent, a.id, a.rect, a.visible);
}

}  // namespace kestry::ui
