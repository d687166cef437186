// Receiver pairing from the main window: the confirmation, the pairing dialog
// with the main worker stepped aside, and the refresh afterwards.
#include "app/dialogs/dongle_pair_dlg.h"
#include "app/dialogs/message_box.h"
#include "app/main_window/device_main_dlg.h"
#include "device/abort_scope.h"
#include "device/task_codes.h"

namespace kestry::app {

using namespace platform;

LResult DeviceMainDlg::OnPairingButton()
{
    if (ShowMessage(Text(723), Text(700), kMessageQuestion) != kMessageConfirmed) return 1;
    RunPairingDialog();
    return 1;
}

void DeviceMainDlg::RunPairingDialog()
{
    if (!worker_ || pairDlg_ || exiting_) return;
    device::DeviceWorker* main = worker_.get();
    // The two workers never use the device manager at once: the main worker
    // drops its tasks from now on, and the pairing worker waits until the
    // main worker's turn in progress has ended.
    main->SetPaused(true);
    {
        auto mainStepsAside = [main] { return main->WaitUntilPaused([] { return device::AbortRequested(); }); };
        DonglePairDlg dialog(*env_.manager, *env_.clock, mainStepsAside, env_.workerThread);
        if (dialog.CreateCentredOn(m_hWnd)) {
            pairDlg_ = &dialog;
            dialog.ShowModal(SW_SHOW);
            pairDlg_ = nullptr;
        }
        // Joined before the main worker takes the device back.
        dialog.StopWorker();
    }
    main->SetPaused(false);
    QueueTask(device::kTaskRefreshAfterArrival);
}

}  // namespace kestry::app
