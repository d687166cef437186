#pragma once

#include <memory>

#include "ui/controls/control_factory.h"

namespace kestry::ui {

// Makers of the device and setting controls for the factories' class table.
std::unique_ptr<MControl> MakeCDeviceList(const ControlArgs& args);
std::unique_ptr<MControl> MakeCDeviceState(const ControlArgs& args);
std::unique_ptr<MControl> MakeBatteryCtrl(const ControlArgs& args);
std::unique_ptr<MControl> MakeDPIControl(const ControlArgs& args);
std::unique_ptr<MControl> MakeDPISlider(const ControlArgs& args);
std::unique_ptr<MControl> MakeReporteCtrl(const ControlArgs& args);

}  // namespace kestry::ui
