#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/clock.h"
#include "platform/net/net.h"
#include "platform/process/process.h"
#include "upgrade/burn_tool.h"
#include "upgrade/repair_script.h"
#include "upgrade/upgrade_flow.h"
#include "upgrade/upgrade_state.h"
#include "upgrade/upgrade_tasks.h"

namespace kestry::upgrade {

struct UpgradeOptions {
    std::string serverAddress;   // as ResolveDownloadServer gave it; empty turns every check off
    std::string caFile;          // certificates to trust instead of the system's (empty: the system's)
    std::string programFolder;   // FwFlash/ and DfuRepair.sh are here (ends in "/")
    std::string userDataFolder;  // downloads go to its "temp/" (ends in "/")
    // The program runs on simulated devices: the flash tool burns into a
    // simulated device and the repair script has nothing to prepare.
    bool simulate = false;
    // With simulate: the folder the simulated devices watch for the images the
    // flash tool writes into them (empty: the tool keeps the image to itself).
    std::string simulatedFlashFolder;
};

// Everything of the firmware upgrade that the main window owns, made from the
// options: the transfer layer, the latest versions and packages, the worker's
// tasks, the repair script and the result handling. The window implements the
// two host interfaces and routes to Tasks() (device worker) and Flow() (UI thread).
class UpgradeService {
public:
    UpgradeService(IUpgradeTaskHost& taskHost, IUpgradeFlowHost& flowHost, UpgradeOptions options);
    ~UpgradeService();

    bool ChecksEnabled() const { return !options_.serverAddress.empty(); }
    UpgradeTasks& Tasks() { return *tasks_; }
    UpgradeFlow& Flow() { return *flow_; }
    UpgradeState& State() { return state_; }

    // What the upgrade dialog needs to run the flash tool.
    BurnToolContext BurnContext(platform::IClock& clock, std::function<std::string(int)> text) const;

private:
    UpgradeOptions options_;
    platform::ProcessOptions toolEnvironment_;
    std::unique_ptr<platform::INet> net_;
    std::unique_ptr<platform::IProcessLauncher> launcher_;
    UpgradeState state_;
    std::unique_ptr<UpgradeTasks> tasks_;
    std::unique_ptr<RepairScript> repair_;
    std::unique_ptr<UpgradeFlow> flow_;
};

}  // namespace kestry::upgrade
