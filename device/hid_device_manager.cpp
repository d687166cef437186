/*
 * Keeps one process-wide set of opened vendor HID interfaces, built lazily with a backend and
 * clock that UseBackend can supply before the first GetInstance. Enumerate keeps only interfaces
 * that are on the allow-list and carry the vendor usage, opens them and asks each to identify
 * itself. The resulting records own the handles and feed the device snapshots, the choice of
 * current interface and the report exchange. ioMutex_ serializes device I/O and record rebuilding,
 * and when both locks are held it is taken before stateMutex_, which guards the records, the
 * allow-list and the flags. Threads blocked in WaitForInput register as waiters; CloseAll,
 * Enumerate and SetOpen signal them, and CloseAll waits until no waiter watches a handle before
 * destroying the records.
 */
#include "device/hid_device_manager.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "device/abort_scope.h"

namespace kestry::device {
namespace {

std::mutex g_instanceMutex;
std::unique_ptr<HidDeviceManager> g_instance;
std::unique_ptr<platform::IHidBackend> g_pendingBackend;
// Used only by the first GetInstance. The clock is kept by reference, so the clock pointed to must
// outlive the instance.
platform::IClock* g_pendingClock = nullptr;

}  // namespace

HidDeviceManager::HidDeviceManager(std::unique_ptr<platform::IHidBackend> backend, platform::IClock& clock)
    : backend_(std::move(backend)), clock_(clock)
{
}

HidDeviceManager::~HidDeviceManager()
{
    CloseAll();
}

HidDeviceManager& HidDeviceManager::GetInstance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance) {
        // A backend or clock given through UseBackend is used once; otherwise the hidraw backend
        // and the system clock are used.
        auto backend = g_pendingBackend ? std::move(g_pendingBackend) : platform::CreateHidrawBackend();
        platform::IClock& clock = g_pendingClock ? *g_pendingClock : platform::SystemClock();
        g_instance = std::make_unique<HidDeviceManager>(std::move(backend), clock);
    }
    return *g_instance;
}

bool HidDeviceManager::UseBackend(std::unique_ptr<platform::IHidBackend> backend, platform::IClock* clock)
{
    std::lock_guard lock(g_instanceMutex);
    // Refused once the instance exists, since the backend is fixed at construction. A null clock
    // leaves the system clock in use.
    if (g_instance) return false;
    g_pendingBackend = std::move(backend);
    g_pendingClock = clock;
    return true;
}

// ---- allow-list ----

void HidDeviceManager::ClearAllowedDevices()
{
    std::lock_guard lock(stateMutex_);
    allowed_.clear();
}

void HidDeviceManager::AddAllowedDevice(int vendorId, int productId, int deviceType, int deviceMode)
{
    std::lock_guard lock(stateMutex_);
    // Duplicates are not rejected; lookups by vendor and product take the first matching entry.
    allowed_.push_back({vendorId, productId, deviceType, deviceMode});
}

std::vector<AllowedDevice> HidDeviceManager::AllowedDevices() const
{
    std::lock_guard lock(stateMutex_);
    return allowed_;
}

const AllowedDevice* HidDeviceManager::FindAllowed(int vendorId, int productId) const
{
    // Callers hold stateMutex_. The returned pointer points into allowed_ and is valid only while
    // that lock is held and the list is unchanged.
    for (const auto& a : allowed_)
        if (a.vendorId == vendorId && a.productId == productId) return &a;
    return nullptr;
}

bool HidDeviceManager::IsAllowed(int vendorId, int productId) const
{
    std::lock_guard lock(stateMutex_);
    return FindAllowed(vendorId, productId) != nullptr;
}

int HidDeviceManager::TypeOf(int vendorId, int productId) const
{
    std::lock_guard lock(stateMutex_);
    const AllowedDevice* a = FindAllowed(vendorId, productId);
    return a ? a->deviceType : 0;
}

int HidDeviceManager::ModeOf(int vendorId, int productId) const
{
    std::lock_guard lock(stateMutex_);
    const AllowedDevice* a = FindAllowed(vendorId, productId);
    return a ? a->deviceMode : 0;
}

// ---- records ----

void HidDeviceManager::CloseAll()
{
    // The I/O lock keeps sends and polls off the handles while they are torn down.
    std::lock_guard io(ioMutex_);
    std::vector<std::unique_ptr<HidDeviceRecord>> closing;
    {
        std::unique_lock lock(stateMutex_);
        open_ = 0;
        currentInterface_ = nullptr;
        // A thread waiting on these handles leaves its wait before they close;
        // with the open flag cleared, it watches none when it waits again.
        SignalWaitersLocked();
        // wait releases stateMutex_, which lets each waiter remove itself in WaitForInput; a
        // waiter that watches no handles does not hold this up.
        waitersLeft_.wait(lock, [this] {
            return std::none_of(waiters_.begin(), waiters_.end(), [](const Waiter& w) { return w.watchesHandles; });
        });
        closing.swap(records_);
    }
    // Handles close as the records go, outside the state lock; pending reads
    // die with their handle.
    closing.clear();
}

void HidDeviceManager::Enumerate()
{
    std::lock_guard io(ioMutex_);
    std::vector<AllowedDevice> allowed;
    // Existing records are not closed here. New ones are appended with indices that continue after
    // them, so two existing records and three new interfaces give indices 2, 3 and 4.
    size_t existing = 0;
    {
        std::lock_guard lock(stateMutex_);
        allowed = allowed_;
        existing = records_.size();
    }
    auto findAllowed = [&](int vid, int pid) -> const AllowedDevice* {
        for (const auto& a : allowed)
            if (a.vendorId == vid && a.productId == pid) return &a;
        return nullptr;
    };

    std::vector<std::unique_ptr<HidDeviceRecord>> found;
    std::vector<OpenFailure> failures;
    // Opening and identification run with only ioMutex_ held, so readers of the state are not
    // blocked during the identification rounds.
    for (const auto& info : backend_->Enumerate()) {
        const AllowedDevice* a = findAllowed(info.vendorId, info.productId);
        if (!a) continue;
        // Only the vendor collection is kept; the device's mouse and keyboard collections are not ours.
        if (info.usagePage != kVendorUsagePage || info.usage != kVendorUsage) continue;
        platform::HidOpenError error = platform::HidOpenError::None;
        auto handle = backend_->Open(info.path, kVendorUsagePage, kVendorUsage, &error);
        if (!handle) {
            failures.push_back({info.path, error});
            continue;
        }
        auto record = std::make_unique<HidDeviceRecord>();
        record->index = static_cast<int>(existing + found.size());
        record->vendorId = info.vendorId;
        record->productId = info.productId;
        record->handle = std::move(handle);
        record->version = info.releaseNumber;
        record->deviceType = a->deviceType;
        record->deviceMode = a->deviceMode;
        // Identify may reset deviceType to 0, so it runs after the allow-list type has been
        // copied.
        Identify(*record);
        record->path = info.path;
        found.push_back(std::move(record));
    }

    std::lock_guard lock(stateMutex_);
    for (auto& r : found) records_.push_back(std::move(r));
    currentInterface_ = nullptr;
    // The failure list is replaced on each Enumerate, and the cached interface is cleared because
    // the records it is chosen from have changed.
    openFailures_ = std::move(failures);
    SignalWaitersLocked();
}

void HidDeviceManager::Identify(HidDeviceRecord& record)
{
    // Each round writes a request and then reads up to kAnswerReadAttempts times. A read error
    // ends that round's reads, and an abort ends all rounds.
    record.linkState = kLinkUnidentified;
    Report buffer{};
    bool answered = false;
    for (int round = 0; round < kIdentifyRounds && !answered && !AbortRequested(); ++round) {
        Report request{};
        request[0] = kReportId;
        request[1] = 0x05;
        buffer = request;
        if (WriteReport(*record.handle, buffer) > 0) {
            buffer.fill(0);
            for (int attempt = 0; attempt < kAnswerReadAttempts && !AbortRequested(); ++attempt) {
                int n = ReadInto(*record.handle, buffer, kAnswerReadTimeoutMs);
                if (n > 0) {
                    answered = true;
                    break;
                }
                if (n < 0) break;  // the interface is gone; nothing more will arrive
                clock_.Sleep(kEmptyReadPauseMs);
            }
        }
        if (!answered) clock_.Sleep(kIdentifyRoundPauseMs);
    }
    // An answer counts only when byte 9 or 10 is non-zero, and then bytes 13 and 14 give battery
    // level and charge flag. Otherwise the type is set to 0, so the record never matches a chosen
    // device type, though a collection made with type 0 still includes it.
    if (answered && (buffer[9] != 0 || buffer[10] != 0)) {
        record.batteryLevel = buffer[13];
        record.chargeFlag = buffer[14];
        record.linkState = kLinkConnected;
    } else {
        record.deviceType = 0;
        record.linkState = kLinkUnidentified;
    }
}

void HidDeviceManager::SetOpen(bool open)
{
    std::lock_guard lock(stateMutex_);
    open_ = open ? 1 : 0;
    // Signalling lets an idle waiter start or stop watching the handles.
    SignalWaitersLocked();
}

bool HidDeviceManager::IsOpen() const
{
    std::lock_guard lock(stateMutex_);
    return open_ != 0;
}

namespace {
DeviceSnapshot Snap(const HidDeviceRecord& r)
{
    return {r.index,      r.vendorId,   r.productId, r.path,       r.version,
            r.deviceType, r.deviceMode, r.linkState, r.chargeFlag, r.batteryLevel};
}
}  // namespace

bool HidDeviceManager::CollectDevices(std::vector<DeviceSnapshot>& out) const
{
    std::lock_guard lock(stateMutex_);
    // Returns false only when there are no records at all; with records but none of the current
    // type it returns true and adds nothing. Snapshots are appended to whatever out already holds.
    if (records_.empty()) return false;
    for (const auto& r : records_)
        if (currentDeviceType_ == 0 || r->deviceType == currentDeviceType_) out.push_back(Snap(*r));
    return true;
}

std::vector<DeviceSnapshot> HidDeviceManager::Records() const
{
    std::lock_guard lock(stateMutex_);
    std::vector<DeviceSnapshot> out;
    for (const auto& r : records_) out.push_back(Snap(*r));
    return out;
}

int HidDeviceManager::GetCurrentDeviceType() const
{
    std::lock_guard lock(stateMutex_);
    return currentDeviceType_;
}

void HidDeviceManager::SetCurrentDeviceType(int deviceType)
{
    std::lock_guard lock(stateMutex_);
    currentDeviceType_ = deviceType;
    currentInterface_ = nullptr;
}

void HidDeviceManager::ClearCurrentInterface()
{
    std::lock_guard lock(stateMutex_);
    currentInterface_ = nullptr;
}

int HidDeviceManager::GetCurrentDevMode() const
{
    std::lock_guard lock(stateMutex_);
    // Only connected records count, and a cable wins over a receiver: a connected cable with a
    // connected receiver gives kModeCable, a receiver alone gives kModeReceiver, and neither gives
    // -1.
    if (currentDeviceType_ == 0) return -1;
    bool receiver = false;
    for (const auto& r : records_) {
        if (r->deviceType != currentDeviceType_ || r->linkState != kLinkConnected) continue;
        if (r->deviceMode == kModeCable) return kModeCable;
        if (r->deviceMode == kModeReceiver) receiver = true;
    }
    return receiver ? kModeReceiver : -1;
}

platform::IHidDevice* HidDeviceManager::GetCurrentHandle()
{
    std::lock_guard lock(stateMutex_);
    // The chosen handle stays cached until SetCurrentDeviceType, ClearCurrentInterface, Enumerate
    // or CloseAll clears it.
    if (currentInterface_) return currentInterface_;
    // Type 0 means no device is chosen; it is also the type of records that failed identification.
    if (currentDeviceType_ == 0) return nullptr;
    // The cable is preferred; the receiver only while the mouse behind it is reachable.
    for (const auto& r : records_) {
        // A cable record is taken whatever its link state.
        if (r->deviceType == currentDeviceType_ && r->deviceMode == kModeCable) {
            currentInterface_ = r->handle.get();
            return currentInterface_;
        }
    }
    for (const auto& r : records_) {
        // Only the first receiver record of the type is considered. When it is not connected,
        // nothing is cached and null is returned, so the next call looks again.
        if (r->deviceType == currentDeviceType_ && r->deviceMode == kModeReceiver) {
            if (r->linkState == kLinkConnected) currentInterface_ = r->handle.get();
            return currentInterface_;
        }
    }
    return nullptr;
}

int HidDeviceManager::FindDevice(int vendorId, int productId, int deviceMode) const
{
    std::lock_guard lock(stateMutex_);
    for (const auto& r : records_)
        if (r->vendorId == vendorId && r->productId == productId && r->deviceMode == deviceMode) return r->index;
    return -1;
}

void HidDeviceManager::SetLinkStateByIds(int vendorId, int productId, int linkState)
{
    std::lock_guard lock(stateMutex_);
    SetLinkStateLocked(vendorId, productId, linkState);
}

void HidDeviceManager::SetLinkStateLocked(int vendorId, int productId, int linkState)
{
    // Applies to every record with these ids, whatever its type or mode.
    for (auto& r : records_)
        if (r->vendorId == vendorId && r->productId == productId) r->linkState = linkState;
}

bool HidDeviceManager::IsDevicePresent(int productId)
{
    std::lock_guard io(ioMutex_);
    // Checks the allow-list first, then enumerates afresh without touching the records.
    if (!IsAllowed(kMakerVendorId, productId)) return false;
    bool present = false;
    for (const auto& info : backend_->Enumerate()) {
        if (info.vendorId != kMakerVendorId || info.productId != productId) continue;
        if (info.usagePage != kVendorUsagePage || info.usage != kVendorUsage) continue;
        // Opened only to prove it can be; closed again at once.
        if (backend_->Open(info.path, kVendorUsagePage, kVendorUsage)) present = true;
    }
    return present;
}

bool HidDeviceManager::IsVendorInterface(const std::string& path)
{
    // Enumerates the backend on each call without taking either lock; the path must match exactly.
    for (const auto& info : backend_->Enumerate())
        if (info.path == path && info.usagePage == kVendorUsagePage && info.usage == kVendorUsage) return true;
    return false;
}

// ---- report exchange ----

int HidDeviceManager::WriteReport(platform::IHidDevice& device, const Report& buffer)
{
    size_t length = device.OutputReportLength();
    // Returns what Write returns; callers treat zero or less as failure.
    if (length <= kReportSize) return device.Write(buffer.data(), buffer.size());
    // The interface wants a longer report: send the command zero-padded to that length.
    std::vector<uint8_t> padded(length, 0);
    std::memcpy(padded.data(), buffer.data(), buffer.size());
    return device.Write(padded.data(), padded.size());
}

int HidDeviceManager::ReadInto(platform::IHidDevice& device, Report& buffer, int timeoutMs, size_t maxBytes)
{
    // The read lands in a scratch array. On an error or timeout, buffer keeps its contents, and on
    // a short read only its first n bytes are replaced. maxBytes caps the read below the Report
    // size.
    Report incoming{};
    int n = device.Read(incoming.data(), std::min(maxBytes, incoming.size()), timeoutMs);
    if (n > 0) std::memcpy(buffer.data(), incoming.data(), static_cast<size_t>(n));
    return n;
}

bool HidDeviceManager::SendReport(Report& buffer, bool wantAnswer)
{
    std::lock_guard io(ioMutex_);
    // IsOpen and GetCurrentHandle take stateMutex_ while ioMutex_ is held. When an answer is
    // wanted, it overwrites the command in buffer. False covers closed interfaces, no current
    // handle, a failed write, a read error, an abort and running out of attempts.
    if (!IsOpen()) return false;
    platform::IHidDevice* device = GetCurrentHandle();
    if (!device) return false;
    if (WriteReport(*device, buffer) <= 0) return false;
    if (!wantAnswer) return true;
    for (int attempt = 0; attempt < kAnswerReadAttempts && !AbortRequested(); ++attempt) {
        int n = ReadInto(*device, buffer, kAnswerReadTimeoutMs);
        if (n > 0) return true;
        if (n < 0) return false;  // the interface is gone
        clock_.Sleep(kEmptyReadPauseMs);
    }
    return false;
}

int HidDeviceManager::ReadInterruptible(platform::IHidDevice& device, Report& buffer, int timeoutMs,
                                        const std::function<bool()>& interrupted)
{
    // Without an interrupt test this is a single read over the whole timeout.
    if (!interrupted) return ReadInto(device, buffer, timeoutMs);
    // Long enough to keep an idle worker cheap, short enough that a queued task starts at once.
    constexpr int kSliceMs = 5;
    const uint64_t deadline = clock_.NowMs() + static_cast<uint64_t>(timeoutMs);
    for (;;) {
        const uint64_t now = clock_.NowMs();
        // Each slice is 5 ms or whatever is left before the deadline, so a 12 ms timeout reads for
        // 5, 5 and 2 ms. The loop returns on data or an error, when interrupted says true, or with
        // 0 at the deadline.
        const int slice = static_cast<int>(std::min<uint64_t>(kSliceMs, deadline > now ? deadline - now : 0));
        int n = ReadInto(device, buffer, slice);
        if (n != 0 || interrupted() || clock_.NowMs() >= deadline) return n;
    }
}

bool HidDeviceManager::PollNotify(Report& buffer, int& deviceType, const std::function<bool()>& interrupted)
{
    std::lock_guard io(ioMutex_);
    struct Target {
        platform::IHidDevice* device;
        int deviceType;
        int vendorId;
        int productId;
    };
    std::vector<Target> targets;
    {
        std::lock_guard lock(stateMutex_);
        // Handles are copied out under the state lock and read with only ioMutex_ held; CloseAll
        // also takes ioMutex_, so the handles stay valid meanwhile.
        if (!open_) return false;
        for (const auto& r : records_)
            if (r->handle) targets.push_back({r->handle.get(), r->deviceType, r->vendorId, r->productId});
    }
    // Every target is read in turn, and a later report overwrites an earlier one in buffer and
    // deviceType; the result is true even when nothing arrived. A link-status report also sets the
    // link state of all records with the sender's ids: 1 means connected, and anything else means
    // mouse away.
    for (const auto& t : targets) {
        if (interrupted && interrupted()) break;
        Report incoming{};
        if (ReadInterruptible(*t.device, incoming, kPollReadTimeoutMs, interrupted) <= 0) continue;
        buffer = incoming;
        deviceType = t.deviceType;
        if (incoming[0] == kLinkStatusReport)
            SetLinkStateByIds(t.vendorId, t.productId, incoming[1] == 1 ? kLinkConnected : kLinkMouseAway);
    }
    return true;
}

void HidDeviceManager::PollLinkState()
{
    std::lock_guard io(ioMutex_);
    struct Target {
        platform::IHidDevice* device;
        int vendorId;
        int productId;
    };
    std::vector<Target> targets;
    {
        std::lock_guard lock(stateMutex_);
        // Only receiver interfaces of the current type are read, with reads capped at
        // kLinkReportMaxBytes and no interrupt test.
        for (const auto& r : records_)
            if (r->deviceType == currentDeviceType_ && r->deviceMode == kModeReceiver && r->handle)
                targets.push_back({r->handle.get(), r->vendorId, r->productId});
    }
    for (const auto& t : targets) {
        Report incoming{};
        if (ReadInto(*t.device, incoming, kPollReadTimeoutMs, kLinkReportMaxBytes) <= 0) continue;
        if (incoming[0] == kLinkStatusReport)
            SetLinkStateByIds(t.vendorId, t.productId, incoming[1] == 1 ? kLinkConnected : kLinkMouseAway);
    }
}

// ---- waiting for input ----

std::unique_ptr<platform::IHidWakeup> HidDeviceManager::CreateWakeup()
{
    return backend_->CreateWakeup();
}

platform::HidWaitResult HidDeviceManager::WaitForInput(platform::IHidWakeup& wake, bool watchRecords, int timeoutMs)
{
    std::vector<platform::IHidDevice*> devices;
    {
        std::lock_guard lock(stateMutex_);
        // No handles are watched while closed or when watchRecords is false, but the waiter is
        // still registered so that signals reach it.
        if (watchRecords && open_)
            for (const auto& r : records_)
                if (r->handle) devices.push_back(r->handle.get());
        waiters_.push_back({&wake, !devices.empty()});
    }
    // The backend wait runs without the lock, so CloseAll can signal it. The waiter is removed
    // afterwards, and CloseAll is woken to check again.
    const platform::HidWaitResult result = backend_->WaitForInput(devices, wake, timeoutMs);
    {
        std::lock_guard lock(stateMutex_);
        // Waiters are found by their wakeup, and only the first match is erased.
        auto it = std::find_if(waiters_.begin(), waiters_.end(), [&](const Waiter& w) { return w.wake == &wake; });
        if (it != waiters_.end()) waiters_.erase(it);
    }
    waitersLeft_.notify_all();
    return result;
}

void HidDeviceManager::SignalWaitersLocked()
{
    // The caller holds stateMutex_.
    for (const Waiter& w : waiters_) w.wake->Signal();
}

// ---- diagnostics ----

bool HidDeviceManager::TransportAvailable() const
{
    return backend_->Available();
}
std::string HidDeviceManager::TransportError() const
{
    return backend_->LoadError();
}

std::vector<OpenFailure> HidDeviceManager::LastOpenFailures() const
{
    std::lock_guard lock(stateMutex_);
    return openFailures_;
}

}  // namespace kestry::device
