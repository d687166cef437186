#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/hid_device_manager.h"
#include "device/thread_basic.h"

namespace kestry::device {

// Task codes of the pairing worker.
enum PairingTask : int {
    kPairingCheckLink = 100,  // a receiver arrived: is its mouse connected?
    kPairingStart = 200,      // send the start-pairing command to the receiver
    kPairingCheckGone = 300,  // a receiver interface went away: is a receiver still there?
};

// What the pairing worker tells the one who runs it. Called on the worker's thread.
class IPairingListener {
public:
    virtual ~IPairingListener() = default;
    // The mouse is connected through the receiver: a connection event came, or
    // a receiver that arrived has its mouse linked. May come more than once.
    virtual void PairingSucceeded() = 0;
    // The receiver was unplugged while pairing; pairing goes on when it is plugged in again.
    virtual void ReceiverGone() {}
    // A receiver is there again after ReceiverGone.
    virtual void ReceiverBack() {}
};

// The worker of receiver pairing, shared by the pairing dialog and the
// command-line tool. Its first task rebuilds the device list and sends the
// start-pairing command; afterwards each turn watches the receiver for the
// connection event. A start that could not reach a receiver (none there, no
// answer, the receiver unplugged while pairing) is sent again when a receiver
// without its mouse arrives. Runs one turn every two seconds on its own
// thread, or turn by turn through RunTurn.
class PairingWorker : public CThreadBasic {
public:
    static constexpr uint32_t kPeriodMs = 2000;

    PairingWorker(HidDeviceManager& manager, IPairingListener& listener, platform::IClock& clock);
    ~PairingWorker() override;

    // Called on the worker before it first touches the device manager; returns
    // true once the manager is free for it, false to give the turn up (the
    // other user did not let go before this worker was asked to stop).
    void SetWaitForDevice(std::function<bool()> wait) { waitForDevice_ = std::move(wait); }

    // Appends a task (any thread) and ends the pause between turns.
    void QueueTask(int code);
    size_t PendingTasks() const;
    // A device-change arrival (any thread): a receiver interface ("MI_01" in its
    // interface path, any case) queues the link check.
    void OnDeviceArrival(const std::string& interfacePath);
    // A device-change removal (any thread): a receiver interface queues the check whether the
    // receiver is gone.
    void OnDeviceRemoval(const std::string& interfacePath);

    bool StartWorker() { return Start(kPeriodMs, true); }
    // One turn, callable directly by tests and tools.
    void RunTurn();

    // How many start-pairing commands went out, and whether success was seen.
    int StartsSent() const { return startsSent_; }
    bool Succeeded() const { return succeeded_; }

private:
    void ThreadBody() override { RunTurn(); }
    void StartPairing();
    void SendStart();
    void CheckLink();
    void CheckGone();
    void WatchForConnection();
    void Succeed();
    // Closes, enumerates and opens every interface again; the records of the current device type.
    std::vector<DeviceSnapshot> RebuildDeviceList();

    HidDeviceManager& manager_;
    IPairingListener& listener_;
    std::function<bool()> waitForDevice_;
    bool deviceFree_ = false;    // worker thread only
    bool startPending_ = false;  // worker thread only: no receiver has taken the start command
    bool receiverGone_ = false;  // worker thread only

    mutable std::mutex tasksMutex_;
    std::deque<int> tasks_;
    std::atomic<int> startsSent_{0};
    std::atomic<bool> succeeded_{false};
};

}  // namespace kestry::device
