#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "upgrade/self_update.h"
#include "upgrade/upgrade_flow.h"
#include "upgrade/upgrade_service.h"
#include "upgrade/upgrade_tasks.h"

namespace kestry::app {

class DeviceMainDlg;

// The main window's side of the firmware upgrade: the worker's upgrade tasks
// post their results and progress to the window, and the result handling on
// the UI thread asks through the window's message box, device state and
// worker. Owns the upgrade service, and the program's own update that its
// software download task (28) runs.
class UpgradeHost : public upgrade::IUpgradeTaskHost, public upgrade::IUpgradeFlowHost {
public:
    UpgradeHost(DeviceMainDlg& window, upgrade::UpgradeOptions options);
    ~UpgradeHost() override;

    upgrade::UpgradeService& Service() { return *service_; }

    // The software download task's result reached the window (UI thread):
    // the user learns it; a started installer ends the program in order.
    void OnSoftwareHandedOver();

    // ---- IUpgradeTaskHost (device worker) ----
    std::string SoftwareVersion() override;
    std::string MouseVersionText() override;
    std::string ReceiverVersionText() override;
    void PostUpgradeResult(int kind, int result) override;
    void PostDownloadProgress(int value) override;
    void QueueTask(int taskCode) override;

    // ---- IUpgradeFlowHost (UI thread) ----
    int ShowMessageBox(const std::string& message, const std::string& title, int kind) override;
    bool IsMessageBoxOpen() override;
    upgrade::BurnReport RunUpgradeDialog(const std::string& commandLine) override;
    std::string LanguageText(int id) override;
    int CurrentDeviceMode() override;
    int CurrentDeviceType() override;
    bool IsDevicePresent(int productId) override;
    bool TaskListEmpty() override;
    void SetUpgrading(bool upgrading) override;

private:
    // Task 28 on the device worker: the package of the latest version, unpacked and handed on.
    void DownloadSoftware();

    DeviceMainDlg& window_;
    std::unique_ptr<upgrade::IUpdateSource> softwareSource_;
    std::unique_ptr<upgrade::SelfUpdate> selfUpdate_;
    std::unique_ptr<upgrade::UpgradeService> service_;
    std::mutex outcomeMutex_;
    upgrade::InstallOutcome softwareOutcome_;
};

}  // namespace kestry::app
