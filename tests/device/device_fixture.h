#pragma once

#include <memory>

#include "device/hid_device_manager.h"
#include "platform/core/clock.h"
#include "sim/sim_bus.h"

namespace kestry::devtest {

inline constexpr int kMouseType = 102;

// A device manager over a simulated bus on a fake clock, with the mouse's two
// interface kinds allowed. The bus stays reachable through `bus`.
struct SimManager {
    platform::FakeClock clock;
    sim::SimBus* bus = nullptr;
    std::unique_ptr<device::HidDeviceManager> manager;

    SimManager()
    {
        auto owned = std::make_unique<sim::SimBus>(clock);
        bus = owned.get();
        manager = std::make_unique<device::HidDeviceManager>(std::move(owned), clock);
        manager->AddAllowedDevice(sim::kVendorId, sim::kCablePid, kMouseType, device::kModeCable);
        manager->AddAllowedDevice(sim::kVendorId, sim::kReceiverPid, kMouseType, device::kModeReceiver);
    }

    // What the device refresh does: close, enumerate, open, choose the type.
    void Refresh(int deviceType = kMouseType)
    {
        manager->CloseAll();
        manager->Enumerate();
        manager->SetOpen(true);
        manager->SetCurrentDeviceType(deviceType);
    }
};

}  // namespace kestry::devtest
