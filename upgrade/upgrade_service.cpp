/*
 * Builds the upgrade parts from the options in the order they depend on one another. The transfer
 * layer and process launcher come first; then come the tasks, the repair script and the flow,
 * which hold references to them and to state_.
 */
#include "upgrade/upgrade_service.h"

#include <cstdlib>

namespace kestry::upgrade {

UpgradeService::UpgradeService(IUpgradeTaskHost& taskHost, IUpgradeFlowHost& flowHost, UpgradeOptions options)
    : options_(std::move(options))
{
    // A mode set in the environment (tests choose failures) is left as it is.
    if (options_.simulate && !std::getenv("KM_FWFLASH_SIMULATE"))
        toolEnvironment_.environment.emplace_back("KM_FWFLASH_SIMULATE", "ok");
    // The folder is passed on only in simulation, and, like the mode, only when the environment
    // does not already set it.
    if (options_.simulate && !options_.simulatedFlashFolder.empty() && !std::getenv("KM_FWFLASH_SIM_FOLDER"))
        toolEnvironment_.environment.emplace_back("KM_FWFLASH_SIM_FOLDER", options_.simulatedFlashFolder);
    platform::NetOptions net;
    net.caFile = options_.caFile;
    net_ = platform::MakeCurlNet(net);
    launcher_ = platform::MakePosixLauncher();
    // The tasks get the release folders (debugFolder false) and unpack into the user data folder's
    // "temp/".
    tasks_ = std::make_unique<UpgradeTasks>(
        taskHost, state_, *net_,
        UpgradeTaskConfig{ServerLayout{options_.serverAddress, false}, options_.userDataFolder + "temp/"});
    repair_ = std::make_unique<RepairScript>(*launcher_, options_.programFolder);
    repair_->SetOptions(toolEnvironment_);
    flow_ = std::make_unique<UpgradeFlow>(flowHost, state_, *repair_,
                                          UpgradeFlowConfig{ChecksEnabled(), options_.programFolder});
}

UpgradeService::~UpgradeService()
{
    // Stops a running transfer before the members it uses are destroyed.
    tasks_->Cancel();
}

BurnToolContext UpgradeService::BurnContext(platform::IClock& clock, std::function<std::string(int)> text) const
{
    return BurnToolContext{*launcher_, clock, std::move(text), options_.programFolder, toolEnvironment_};
}

}  // namespace kestry::upgrade
