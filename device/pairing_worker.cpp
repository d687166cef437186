#include "device/pairing_worker.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "device/commands.h"
#include "platform/core/trace.h"

namespace kestry::device {
namespace {

constexpr uint32_t kBeforeRebuildMs = 100;
constexpr uint32_t kAfterSuccessMs = 100;
// The text that names a receiver's vendor interface in an interface path.
constexpr char kReceiverInterface[] = "MI_01";

bool IsReceiverInterface(const std::string& interfacePath)
{
    std::string upper = interfacePath;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper.find(kReceiverInterface) != std::string::npos;
}

bool HasReceiver(const std::vector<DeviceSnapshot>& records)
{
    return std::any_of(records.begin(), records.end(),
                       [](const DeviceSnapshot& r) { return r.deviceMode != kModeCable; });
}

}  // namespace

PairingWorker::PairingWorker(HidDeviceManager& manager, IPairingListener& listener, platform::IClock& clock)
    : CThreadBasic(clock), manager_(manager), listener_(listener)
{
}

PairingWorker::~PairingWorker()
{
    Stop();
}

void PairingWorker::QueueTask(int code)
{
    {
        std::lock_guard lock(tasksMutex_);
        tasks_.push_back(code);
    }
    Wake();
}

size_t PairingWorker::PendingTasks() const
{
    std::lock_guard lock(tasksMutex_);
    return tasks_.size();
}

void PairingWorker::OnDeviceArrival(const std::string& interfacePath)
{
    if (IsReceiverInterface(interfacePath)) QueueTask(kPairingCheckLink);
}

void PairingWorker::OnDeviceRemoval(const std::string& interfacePath)
{
    if (IsReceiverInterface(interfacePath)) QueueTask(kPairingCheckGone);
}

void PairingWorker::RunTurn()
{
    // The main worker may still be in the middle of a turn on the device manager.
    if (!deviceFree_) {
        if (waitForDevice_ && !waitForDevice_()) return;
        deviceFree_ = true;
    }
    std::optional<int> task;
    {
        std::lock_guard lock(tasksMutex_);
        if (!tasks_.empty()) {
            task = tasks_.front();
            tasks_.pop_front();
        }
    }
    if (!task) {
        WatchForConnection();
        return;
    }
    switch (*task) {
        case kPairingStart:
            StartPairing();
            break;
        case kPairingCheckLink:
            CheckLink();
            break;
        case kPairingCheckGone:
            CheckGone();
            break;
        default:
            break;
    }
}

std::vector<DeviceSnapshot> PairingWorker::RebuildDeviceList()
{
    manager_.ClearCurrentInterface();
    manager_.CloseAll();
    manager_.Enumerate();
    manager_.SetOpen(true);
    std::vector<DeviceSnapshot> records;
    manager_.CollectDevices(records);
    return records;
}

void PairingWorker::StartPairing()
{
    if (!Pause(kBeforeRebuildMs)) return;
    // Without a device nothing is sent; a receiver that arrives later is started then.
    if (RebuildDeviceList().empty()) {
        startPending_ = true;
        return;
    }
    SendStart();
}

void PairingWorker::SendStart()
{
    Report command = MakeCommand(Command::StartPairing);
    ++startsSent_;
    // The answer's content is not looked at; without one the start waits for a receiver to arrive.
    startPending_ = !manager_.SendReport(command, true);
    if (startPending_) platform::TraceF("km: the start-pairing command got no answer");
}

void PairingWorker::CheckLink()
{
    if (!Pause(kBeforeRebuildMs)) return;
    RebuildDeviceList();
    // A receiver answers the identification itself and tells right after when
    // its mouse is away; that report decides, not the answer alone.
    manager_.PollLinkState();
    std::vector<DeviceSnapshot> records;
    manager_.CollectDevices(records);
    for (const DeviceSnapshot& r : records) {
        if (r.deviceMode != kModeCable && r.linkState == kLinkConnected) {
            Succeed();
            Pause(kAfterSuccessMs);
            return;
        }
    }
    if (!HasReceiver(records)) return;
    if (receiverGone_) {
        receiverGone_ = false;
        listener_.ReceiverBack();
    }
    // A receiver without its mouse that never took the start command gets it now.
    if (startPending_) {
        platform::Trace("km: pairing: a receiver arrived; pairing starts");
        // Opened afresh, as for the first start: the link report just read keeps a receiver
        // without its mouse from being the current interface.
        RebuildDeviceList();
        SendStart();
    }
}

void PairingWorker::CheckGone()
{
    if (!Pause(kBeforeRebuildMs)) return;
    if (HasReceiver(RebuildDeviceList())) return;
    // A pairing under way ends with its receiver; it starts again when one is back.
    platform::Trace("km: pairing: the receiver is gone");
    startPending_ = true;
    if (!receiverGone_) {
        receiverGone_ = true;
        listener_.ReceiverGone();
    }
}

void PairingWorker::WatchForConnection()
{
    // Watched while a receiver is open, also one whose mouse is away: that is
    // the receiver being paired, and its connection event is the success.
    std::vector<DeviceSnapshot> records;
    manager_.CollectDevices(records);
    if (!HasReceiver(records)) return;
    Report buffer{};
    int deviceType = 0;
    auto interrupted = [this] { return StopRequested() || PendingTasks() > 0; };
    if (!manager_.PollNotify(buffer, deviceType, interrupted)) return;
    if (buffer[1] == kNotificationMark && buffer[5] == kNotifyConnected && buffer[6] == 1) {
        Succeed();
        Pause(kAfterSuccessMs);
    }
}

void PairingWorker::Succeed()
{
    succeeded_ = true;
    listener_.PairingSucceeded();
}

}  // namespace kestry::device
