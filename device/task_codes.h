#pragma once

namespace kestry::device {

// Task codes of the main window's device worker.
enum TaskCode : int {
    kTaskInitialRead = 1,
    kTaskRefreshAfterArrival = 2,
    kTaskRefreshAfterRemoval = 3,
    kTaskReadSelectedDevice = 4,
    kTaskWriteEverything = 5,
    kTaskMacroDownload = 6,
    kTaskButtonAssignments = 7,
    kTaskLightingIgnored = 9,
    kTaskRestorePage = 20,
    kTaskRestoreEverything = 21,
    kTaskCheckMouseFirmwareAuto = 26,
    kTaskCheckReceiverFirmwareAuto = 27,
};

}  // namespace kestry::device
