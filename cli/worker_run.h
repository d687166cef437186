#pragma once

// The device worker as kestry-mouse-cli's commands use it.

#include <memory>

#include "cli/cli_internal.h"
#include "device/device_worker.h"
#include "store/config_store.h"

namespace kestry::cli {

class CliWindow;

// The store, its current profile, and a worker over the session's device.
class WorkerRun {
public:
    WorkerRun();
    ~WorkerRun();
    WorkerRun(const WorkerRun&) = delete;
    WorkerRun& operator=(const WorkerRun&) = delete;

    // Opens the database and runs the profiles' start-up check. False (with the reason on err)
    // when the database cannot be used. `verbose` prints the device's events (watch).
    bool Open(Session& s, bool verbose);

    // Makes `profile` the current profile of the worker.
    void SetProfile(int profile);

    // Refreshes the devices; false when the mouse cannot be reached. A receiver tells about a mouse
    // that is away right after it was identified.
    bool Reachable();

    // Runs one task on this thread, as the worker's turn would; without the mouse, or when it does not
    // answer, explains that and adds `notSentNote`.
    int RunTask(int task, const char* notSentNote);
    // Task 5, which sends the current profile (task 22 for device types above 200).
    int SendProfile(const char* notSentNote);

    store::ConfigStore store;
    int profile = 0;
    std::unique_ptr<CliWindow> window;
    std::unique_ptr<device::DeviceWorker> worker;

private:
    int RunReachable(int task, const char* notSentNote);
    Session* s_ = nullptr;
};

}  // namespace kestry::cli
