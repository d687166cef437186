/*
 * Simulates a HID bus for the platform layer. Devices live in a vector; each has a generation
 * counter that unplugging or flashing bumps, which invalidates every handle opened before. A Write
 * runs the device's MouseFirmware at once and pushes any answer into a per-device inbox ordered by
 * due time on the injected clock. Read and WaitForInput sleep on the arrived_ condition variable
 * through that clock until a report is due or something changes. All state is guarded by mutex_.
 * Hotplug events are emitted after the lock is released. Enumerate also picks up images the flash
 * tool wrote and applies their versions.
 */
#include "sim/sim_bus.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "sim/flash_target.h"

namespace kestry::sim {
namespace {

// The vendor collection: only handles opened on this page and usage receive reports or count as
// vendor handles.
constexpr uint16_t kVendorUsagePage = 0xFFB2;
constexpr uint16_t kVendorUsage = 0x0001;
// Report id of the two-byte link message; byte 1 is 1 for up and 0 for down.
constexpr uint8_t kLinkReport = 0xC0;
constexpr uint8_t kNotification = 0xFA;
// A button record of this kind makes the mouse report the press (as this notification event).
constexpr uint8_t kHostAction = 0x50;
constexpr uint8_t kNotifyConnected = 0x01;
// The log keeps the most recent reports only, so a long simulated session does not grow without bound.
constexpr size_t kLogCapacity = 8192;

// The version of a simulated image ("KMFW 1.2.8\n..."), as the status answer's bytes 10 and 9
// carry it: two hex digits, then a number. Nothing for any other image.
std::optional<std::pair<uint8_t, uint8_t>> ImageVersion(const std::string& image)
{
    // For "KMFW 1.2.8\n" the text between the magic and the newline is "1.2.8". The first and
    // middle digits are read as hex nibbles, giving 0x12, and the last number gives 8, so the
    // result is (0x12, 8). "a.b.10" would give (0xAB, 10).
    const size_t magic = sizeof kImageMagic - 1;
    const size_t end = image.find('\n');
    if (image.compare(0, magic, kImageMagic) != 0 || end == std::string::npos) return std::nullopt;
    const std::string v = image.substr(magic, end - magic);
    unsigned major = 0, minor = 0, last = 0;
    char tail = 0;
    // sscanf must return exactly 1, so nothing may follow the last number. The size check of at
    // least 5 guarantees that number has at least one character.
    if (v.size() < 5 || v[1] != '.' || v[3] != '.' || !std::isxdigit(static_cast<unsigned char>(v[0])) ||
        !std::isxdigit(static_cast<unsigned char>(v[2])) || std::sscanf(v.c_str() + 4, "%u%c", &last, &tail) != 1 ||
        last > 255)
        return std::nullopt;
    std::sscanf(v.substr(0, 1).c_str(), "%x", &major);
    std::sscanf(v.substr(2, 1).c_str(), "%x", &minor);
    return std::make_pair(static_cast<uint8_t>(major << 4 | minor), static_cast<uint8_t>(last));
}

}  // namespace

// An open handle on one collection of a simulated device. The bus must outlive it.
class SimHandle : public platform::IHidDevice {
public:
    // The generation captured at open ties the handle to one plug-in; once the device is unplugged
    // or restarted, Write and Read on the handle return -1.
    SimHandle(SimBus& bus, size_t index, uint64_t generation, bool vendor, size_t outputLength)
        : bus_(bus), index_(index), generation_(generation), vendor_(vendor), outputLength_(outputLength)
    {
    }
    // Keeps the bus's count of open vendor handles, which Open uses to decide whether to drop
    // stale reports.
    ~SimHandle() override { bus_.HandleClosed(index_, vendor_); }
    size_t OutputReportLength() const override { return outputLength_; }
    int Write(const uint8_t* data, size_t length) override { return bus_.Write(index_, generation_, data, length); }
    int Read(uint8_t* buf, size_t length, int timeoutMs) override
    {
        return bus_.Read(index_, generation_, vendor_, buf, length, timeoutMs);
    }
    const SimBus& Bus() const { return bus_; }
    size_t Index() const { return index_; }
    uint64_t Generation() const { return generation_; }
    bool Vendor() const { return vendor_; }

private:
    SimBus& bus_;
    size_t index_;
    uint64_t generation_;
    bool vendor_;
    size_t outputLength_;
};

// A wake-up of one bus: the flag lives under the bus lock, so that a wait
// cannot miss a signal given between its check and its sleep.
class SimWakeup : public platform::IHidWakeup {
public:
    // Signal also bumps changes_; that is what WaitForInput's wait predicate watches.
    explicit SimWakeup(SimBus& bus) : bus_(bus) {}
    void Signal() override
    {
        std::lock_guard lock(bus_.mutex_);
        signalled_ = true;
        ++bus_.changes_;
        bus_.arrived_.notify_all();
    }

private:
    friend class SimBus;
    SimBus& bus_;
    bool signalled_ = false;  // under the bus lock
};

SimBus::SimBus(platform::IClock& clock) : clock_(clock)
{
}
SimBus::~SimBus() = default;

// Returns false and adds nothing for an unknown name. In "both", the cable and the receiver share
// one MouseFirmware, so a setting made over either link shows through the other.
bool SimBus::Setup(const std::string& name)
{
    if (name == "cable") {
        AddDevice(DeviceKind::Cable, std::make_shared<MouseFirmware>());
    } else if (name == "receiver") {
        AddDevice(DeviceKind::Receiver, std::make_shared<MouseFirmware>());
    } else if (name == "receiver-off") {
        size_t i = AddDevice(DeviceKind::Receiver, std::make_shared<MouseFirmware>());
        WithDevice(i, [](SimDevice& d) { d.linkUp = false; });
    } else if (name == "both") {
        auto mouse = std::make_shared<MouseFirmware>();
        AddDevice(DeviceKind::Cable, mouse);
        AddDevice(DeviceKind::Receiver, mouse);
    } else if (name == "two-receivers") {
        AddDevice(DeviceKind::Receiver, std::make_shared<MouseFirmware>());
        AddDevice(DeviceKind::Receiver, std::make_shared<MouseFirmware>());
    } else {
        return false;
    }
    return true;
}

// The path embeds the index, so devices get "sim:hidraw0", "sim:hidraw1" and so on. Each starts at
// generation 0.
size_t SimBus::AddDevice(DeviceKind kind, std::shared_ptr<MouseFirmware> mouse)
{
    std::lock_guard lock(mutex_);
    auto d = std::make_unique<SimDevice>();
    d->kind = kind;
    d->productId = kind == DeviceKind::Cable ? kCablePid : kReceiverPid;
    d->releaseNumber = kind == DeviceKind::Cable ? 0x0127 : 0x0213;
    d->mouse = std::move(mouse);
    d->path = "sim:hidraw" + std::to_string(devices_.size());
    devices_.push_back(std::move(d));
    generations_.push_back(0);
    return devices_.size() - 1;
}

// fn runs with the bus lock held, so it must not call any bus method that locks again; std::mutex
// is not recursive. An out-of-range index is silently ignored.
void SimBus::WithDevice(size_t index, const std::function<void(SimDevice&)>& fn)
{
    std::lock_guard lock(mutex_);
    if (index < devices_.size()) fn(*devices_[index]);
}

size_t SimBus::DeviceCount() const
{
    std::lock_guard lock(mutex_);
    return devices_.size();
}

// Clearing the inbox drops answers still on their way. The generation bump makes every open handle
// fail, and the notify wakes a blocked Read so it returns -1 at once.
void SimBus::Unplug(size_t index)
{
    {
        std::lock_guard lock(mutex_);
        if (index >= devices_.size()) return;
        devices_[index]->plugged = false;
        devices_[index]->inbox.clear();
        devices_[index]->pairedAtMs = 0;  // a pairing under way ends with the receiver
        ++generations_[index];
        ++changes_;
        arrived_.notify_all();
    }
    Announce(platform::HotplugEventKind::Removal, index);
}

// The generation is not reset, so handles from before the unplug stay dead and the host has to
// open new ones.
void SimBus::Replug(size_t index)
{
    {
        std::lock_guard lock(mutex_);
        if (index >= devices_.size()) return;
        devices_[index]->plugged = true;
    }
    Announce(platform::HotplugEventKind::Arrival, index);
}

void SimBus::SetHotplug(platform::FakeHotplugMonitor* monitor)
{
    std::lock_guard lock(mutex_);
    hotplug_ = monitor;
}

// Called without the bus lock: the receiver of the event may come straight back to the bus.
void SimBus::Announce(platform::HotplugEventKind kind, size_t index)
{
    // There is no bounds check here; Unplug and Replug have already validated the index. Only a
    // snapshot is taken under the lock.
    platform::FakeHotplugMonitor* monitor;
    std::string path;
    uint16_t vid, pid;
    {
        std::lock_guard lock(mutex_);
        monitor = hotplug_;
        path = devices_[index]->path;
        vid = devices_[index]->vendorId;
        pid = devices_[index]->productId;
    }
    if (monitor) monitor->Emit(kind, path, vid, pid, 1);
}

void SimBus::SetLink(size_t index, bool up)
{
    std::lock_guard lock(mutex_);
    if (index >= devices_.size()) return;
    SimDevice& d = *devices_[index];
    d.linkUp = up;
    // The link report is queued immediately with no delay, whether or not the state actually
    // changed.
    Push(d, {kLinkReport, static_cast<uint8_t>(up ? 1 : 0)}, 0);
}

void SimBus::QueueInput(size_t index, std::vector<uint8_t> report, uint32_t delayMs)
{
    std::lock_guard lock(mutex_);
    if (index < devices_.size()) Push(*devices_[index], std::move(report), delayMs);
}

// Notification layout: id 0x06, command 0xFA, event in byte 5, data in bytes 6 and 7, the rest
// zero.
void SimBus::QueueNotification(size_t index, uint8_t event, uint8_t data6, uint8_t data7, uint32_t delayMs)
{
    std::vector<uint8_t> r(64, 0);
    r[0] = 0x06;
    r[1] = kNotification;
    r[5] = event;
    r[6] = data6;
    r[7] = data7;
    QueueInput(index, std::move(r), delayMs);
}

bool SimBus::PressButton(size_t index, int keyCode, uint32_t delayMs)
{
    std::lock_guard lock(mutex_);
    // keyCode selects one of the nine 4-byte records, so only 0..8 are valid.
    if (index >= devices_.size() || keyCode < 0 || keyCode >= 9) return false;
    SimDevice& d = *devices_[index];
    if (!d.mouse || (d.kind == DeviceKind::Receiver && !d.linkUp)) return false;
    // Only a record whose first byte is kHostAction produces a report; its bytes 1 and 2 become
    // notification bytes 6 and 7.
    const uint8_t* record = &d.mouse->buttonRecords[4 * static_cast<size_t>(keyCode)];
    if (record[0] != kHostAction) return false;
    std::vector<uint8_t> r(64, 0);
    r[0] = 0x06;
    r[1] = kNotification;
    r[5] = kHostAction;
    r[6] = record[1];
    r[7] = record[2];
    Push(d, std::move(r), delayMs);
    return true;
}

std::vector<SimBus::LoggedReport> SimBus::Log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

void SimBus::ClearLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

void SimBus::SetLogSink(LogSink sink)
{
    std::lock_guard lock(mutex_);
    logSink_ = std::move(sink);
}

void SimBus::SetFlashFolder(std::string folder)
{
    // A trailing slash is ensured so the image file name can be appended directly; an empty folder
    // turns the feature off.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::lock_guard lock(mutex_);
    flashFolder_ = std::move(folder);
}

std::string SimBus::FlashFolder() const
{
    std::lock_guard lock(mutex_);
    return flashFolder_;
}

void SimBus::TakeFlashedImages()
{
    // Reads flashFolder_ and the devices without locking, so the caller must already hold mutex_,
    // as Enumerate does.
    if (flashFolder_.empty()) return;
    for (size_t i = 0; i < devices_.size(); ++i) {
        SimDevice& d = *devices_[i];
        const std::string path = flashFolder_ + FlashedImageName(d.vendorId, d.productId);
        std::ifstream in(path, std::ios::binary);
        // Devices with no file under their vendor and product id are left untouched.
        if (!in) continue;
        const std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        ::unlink(path.c_str());
        // The restart: what was open before is gone, and so is what was on its way.
        ++generations_[i];
        // The file has already been deleted, so each flashed image is taken once. The restart
        // happens even when the image's version cannot be read.
        d.inbox.clear();
        ++changes_;
        arrived_.notify_all();
        // A receiver stores the version in its own bytes; a cable device or a receiver's mouse
        // updates the MouseFirmware, which a "both" setup shares.
        const auto version = ImageVersion(image);
        if (!version) continue;  // not an image this device knows: it keeps its firmware
        if (d.kind == DeviceKind::Receiver) {
            d.receiverVersionFirstTwo = version->first;
            d.receiverVersionLast = version->second;
        } else if (d.mouse) {
            d.mouse->versionFirstTwo = version->first;
            d.mouse->versionLast = version->second;
        }
    }
}

std::vector<platform::HidDeviceInfo> SimBus::Enumerate()
{
    std::lock_guard lock(mutex_);
    std::vector<platform::HidDeviceInfo> out;
    // Flashed images are applied before listing, so a restart shows up on the first enumeration
    // after flashing. Progress lets a pairing that has come due complete.
    TakeFlashedImages();
    for (const auto& d : devices_) {
        Progress(*d);
        if (!d->plugged) continue;
        // The ordinary mouse collection first and the keyboard last, as real hardware lists them.
        const std::pair<uint16_t, uint16_t> collections[] = {
            {0x0001, 0x0002}, {kVendorUsagePage, kVendorUsage}, {0x0001, 0x0006}};
        // Each plugged device yields three entries with the same path; they differ only in usage
        // page and usage.
        for (auto [page, usage] : collections) {
            platform::HidDeviceInfo info;
            info.vendorId = d->vendorId;
            info.productId = d->productId;
            info.path = d->path;
            info.releaseNumber = d->releaseNumber;
            info.usagePage = page;
            info.usage = usage;
            info.interfaceNumber = 1;
            out.push_back(std::move(info));
        }
    }
    return out;
}

std::unique_ptr<platform::IHidDevice> SimBus::Open(const std::string& path, uint16_t usagePage, uint16_t usage,
                                                   platform::HidOpenError* error)
{
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < devices_.size(); ++i) {
        const SimDevice& d = *devices_[i];
        if (d.path != path || !d.plugged) continue;
        if (d.permissionDenied) {
            if (error) *error = platform::HidOpenError::PermissionDenied;
            return nullptr;
        }
        if (error) *error = platform::HidOpenError::None;
        // Any collection other than the vendor one opens but never receives reports.
        bool vendor = usagePage == kVendorUsagePage && usage == kVendorUsage;
        if (vendor) {
            SimDevice& device = *devices_[i];
            Progress(device);
            // Like a freshly opened device node, a first handle gets only the
            // reports that come from now on: what came while none was open is gone.
            if (device.openVendorHandles == 0) {
                const uint64_t now = clock_.NowMs();
                // Only reports that are already due are dropped; answers still scheduled for later
                // survive the open.
                std::erase_if(device.inbox, [now](const SimDevice::Pending& p) { return p.dueMs <= now; });
            }
            ++device.openVendorHandles;
        }
        // The handle carries the current generation, so an unplug or restart after this point
        // invalidates it.
        return std::make_unique<SimHandle>(*this, i, generations_[i], vendor, d.outputReportLength);
    }
    if (error) *error = platform::HidOpenError::NotFound;
    return nullptr;
}

void SimBus::HandleClosed(size_t index, bool vendorCollection)
{
    std::lock_guard lock(mutex_);
    if (vendorCollection && index < devices_.size() && devices_[index]->openVendorHandles > 0)
        --devices_[index]->openVendorHandles;
}

// Pairing completes lazily: whichever bus call next sees the clock past pairedAtMs brings the link
// up. A value of 0 means no pairing is pending.
void SimBus::Progress(SimDevice& d)
{
    if (d.pairedAtMs != 0 && clock_.NowMs() >= d.pairedAtMs) {
        d.pairedAtMs = 0;
        d.linkUp = true;
    }
}

void SimBus::Push(SimDevice& d, std::vector<uint8_t> bytes, uint32_t delayMs)
{
    // Reports leave in the order they become due; equal times keep their order.
    const uint64_t due = clock_.NowMs() + delayMs;
    // Finds the first entry due strictly later. With dues [100, 200, 300], a new report due at 200
    // goes between 200 and 300, so equal times keep arrival order.
    auto at =
        std::find_if(d.inbox.begin(), d.inbox.end(), [due](const SimDevice::Pending& p) { return p.dueMs > due; });
    d.inbox.insert(at, {due, std::move(bytes)});
    ++changes_;
    arrived_.notify_all();
}

void SimBus::Answer(SimDevice& d, const MouseFirmware::Report& request)
{
    // With neverAnswers set, or a report id other than 0x06, the request is swallowed without any
    // answer.
    if (d.faults.neverAnswers || request[0] != 0x06) return;
    if (d.faults.ignoresSettings && request[1] == 0x13) return;
    std::optional<MouseFirmware::Report> answer;
    bool linkDownAfter = false;
    bool pairingStarted = false;
    if (d.kind == DeviceKind::Cable) {
        if (request[1] == 0x07) {
            // Over the cable the mouse itself answers the receiver query, and that answer never
            // reaches MouseFirmware.
            answer = MouseFirmware::Report{0x06, 0x07};  // no receiver on the cable: byte 5 stays 0
        } else {
            answer = d.mouse->Handle(request);
        }
    } else {
        switch (request[1]) {
            case 0x05:
                // The receiver answers the status request itself; with the mouse away the online
                // byte is 0 and it tells the host about the lost link right after.
                answer = d.mouse->StatusAnswer(d.receiverModeByte, d.linkUp ? 1 : 0);
                // With the link down, the version bytes come from the receiver rather than the
                // mouse.
                if (!d.linkUp) {
                    (*answer)[9] = d.receiverVersionLast;
                    (*answer)[10] = d.receiverVersionFirstTwo;
                    linkDownAfter = true;
                }
                break;
            case 0x07:
                answer = MouseFirmware::Report{0x06, 0x07};
                (*answer)[5] = 1;
                (*answer)[9] = d.receiverVersionLast;
                (*answer)[10] = d.receiverVersionFirstTwo;
                break;
            default:
                // Pairing is counted even while the link is up, but it only starts when the link
                // is down, the mouse is ready and no pairing is already pending.
                if (request[1] == 0x13 && request[5] == 0x09) {
                    ++d.mouse->pairingRequests;  // pairing is the receiver's own command
                    answer = MouseFirmware::Report{0x06, 0x13};
                    // A receiver without its mouse finds one that is ready after a
                    // moment: the link comes up and it sends the connection event.
                    if (!d.linkUp && d.mouseReadyToPair && d.pairedAtMs == 0) {
                        // The link comes up through Progress at this time, and the connection
                        // event below is due at the same moment.
                        d.pairedAtMs = clock_.NowMs() + d.pairingDelayMs;
                        pairingStarted = true;
                    }
                } else if (d.linkUp) {
                    answer = d.mouse->Handle(request);
                }
                break;
        }
    }
    if (!answer) return;
    // The fault is applied after the answer is built, so it covers both the cable and the receiver
    // status answers.
    if (request[1] == 0x05 && d.faults.zeroVersion) (*answer)[9] = (*answer)[10] = 0;
    Push(d, std::vector<uint8_t>(answer->begin(), answer->end()), d.faults.answerDelayMs);
    // The link-down report is pushed after the status answer with the same delay, so the two
    // arrive in that order.
    if (linkDownAfter) Push(d, {kLinkReport, 0}, d.faults.answerDelayMs);
    if (pairingStarted) {
        std::vector<uint8_t> connected(64, 0);
        connected[0] = 0x06;
        connected[1] = kNotification;
        connected[5] = kNotifyConnected;
        connected[6] = 1;
        Push(d, std::move(connected), d.pairingDelayMs);
    }
}

int SimBus::Write(size_t index, uint64_t generation, const uint8_t* data, size_t length)
{
    {
        std::lock_guard lock(mutex_);
        // Writes to a stale handle or an unplugged device fail with -1 and are not logged.
        if (index >= devices_.size() || generations_[index] != generation || !devices_[index]->plugged) return -1;
        SimDevice& d = *devices_[index];
        Progress(d);
        std::vector<uint8_t> bytes(data, data + length);
        // When the log is full, the oldest half is dropped at once rather than one entry per
        // write.
        if (log_.size() >= kLogCapacity) log_.erase(log_.begin(), log_.begin() + kLogCapacity / 2);
        log_.push_back({d.path, bytes});
        if (logSink_) logSink_(d.path, bytes);
        // unplugOn is matched as a prefix of the written bytes, and it fires once because it is
        // cleared afterwards.
        const bool pulled = !d.unplugOn.empty() && bytes.size() >= d.unplugOn.size() &&
                            std::equal(d.unplugOn.begin(), d.unplugOn.end(), bytes.begin());
        if (!pulled) {
            MouseFirmware::Report request{};
            // Requests longer than 64 bytes are truncated; shorter ones are zero-padded.
            std::memcpy(request.data(), data, std::min(length, request.size()));
            Answer(d, request);
            return static_cast<int>(length);
        }
        // Unplug is called after the lock is released because it locks the bus itself and then
        // announces the removal.
        d.unplugOn.clear();
    }
    // The cable comes out just as the report went over it: no answer follows.
    Unplug(index);
    return static_cast<int>(length);
}

int SimBus::Read(size_t index, uint64_t generation, bool vendorCollection, uint8_t* buf, size_t length, int timeoutMs)
{
    // A negative timeout counts as 0, which makes the call a single poll.
    const uint64_t deadline = clock_.NowMs() + static_cast<uint64_t>(std::max(timeoutMs, 0));
    std::unique_lock lock(mutex_);
    for (;;) {
        if (index >= devices_.size() || generations_[index] != generation || !devices_[index]->plugged) return -1;
        SimDevice& d = *devices_[index];
        Progress(d);
        const uint64_t now = clock_.NowMs();
        // Handles on other collections never receive data; they only wait until the deadline and
        // then return 0.
        if (vendorCollection && !d.inbox.empty() && d.inbox.front().dueMs <= now) {
            std::vector<uint8_t> report = std::move(d.inbox.front().bytes);
            d.inbox.pop_front();
            // A report longer than buf is cut to fit, and the rest is lost.
            size_t n = std::min(length, report.size());
            std::memcpy(buf, report.data(), n);
            return static_cast<int>(n);
        }
        if (now >= deadline) return 0;
        uint64_t wait = deadline - now;
        // The front report is not yet due here, so the subtraction is positive. The wait ends when
        // that report becomes due.
        if (vendorCollection && !d.inbox.empty()) wait = std::min(wait, d.inbox.front().dueMs - now);
        const size_t queued = d.inbox.size();
        const uint64_t gen = generations_[index];
        // Wakes early only when the inbox size changes or the generation moves. An unplug does
        // both, and the next pass then returns -1.
        clock_.WaitFor(arrived_, lock, static_cast<uint32_t>(wait),
                       [&] { return d.inbox.size() != queued || generations_[index] != gen; });
    }
}

std::unique_ptr<platform::IHidWakeup> SimBus::CreateWakeup()
{
    return std::make_unique<SimWakeup>(*this);
}

platform::HidWaitResult SimBus::WaitForInput(const std::vector<platform::IHidDevice*>& devices,
                                             platform::IHidWakeup& wake, int timeoutMs)
{
    auto* own = dynamic_cast<SimWakeup*>(&wake);
    // A wakeup from another backend or another bus falls back to the base implementation.
    if (own == nullptr || &own->bus_ != this) return IHidBackend::WaitForInput(devices, wake, timeoutMs);
    struct Watched {
        size_t index;
        uint64_t generation;
    };
    std::vector<Watched> watched;
    for (platform::IHidDevice* d : devices) {
        // Handles from other backends, other buses or non-vendor collections are ignored.
        auto* handle = dynamic_cast<SimHandle*>(d);
        // Only vendor handles ever receive reports here.
        if (handle && &handle->Bus() == this && handle->Vendor())
            watched.push_back({handle->Index(), handle->Generation()});
    }
    const uint64_t deadline = clock_.NowMs() + static_cast<uint64_t>(std::max(timeoutMs, 0));
    std::unique_lock lock(mutex_);
    for (;;) {
        // A pending signal takes priority over due input and is consumed by this return.
        if (own->signalled_) {
            own->signalled_ = false;
            return platform::HidWaitResult::Woken;
        }
        const uint64_t now = clock_.NowMs();
        std::optional<uint64_t> nextDue;
        for (const Watched& w : watched) {
            // An unplugged device's handles are dead: nothing to wait for on them.
            if (w.index >= devices_.size() || generations_[w.index] != w.generation || !devices_[w.index]->plugged)
                continue;
            const auto& inbox = devices_[w.index]->inbox;
            if (inbox.empty()) continue;
            // Returns as soon as any watched inbox has a due report; it does not say which one.
            if (inbox.front().dueMs <= now) return platform::HidWaitResult::Input;
            if (!nextDue || inbox.front().dueMs < *nextDue) nextDue = inbox.front().dueMs;
        }
        // A negative timeout means no limit, so it never times out.
        if (timeoutMs >= 0 && now >= deadline) return platform::HidWaitResult::TimedOut;
        // Without a limit, wake now and then anyway: a fake clock cannot wait for ever.
        constexpr uint64_t kUnlimitedSliceMs = 60000;
        // The wait is capped at the next due report, so that report is noticed when it becomes
        // due.
        uint64_t wait = timeoutMs < 0 ? kUnlimitedSliceMs : deadline - now;
        if (nextDue) wait = std::min(wait, *nextDue - now);
        const uint64_t seen = changes_;
        // Any Push, Unplug, flash restart or Signal bumps changes_ and ends the wait early.
        clock_.WaitFor(arrived_, lock, static_cast<uint32_t>(wait), [&] { return changes_ != seen; });
    }
}

// Uppercase bytes separated by single spaces; {0x06, 0x05} gives "06 05".
std::string HexBytes(const std::vector<uint8_t>& bytes)
{
    std::string out;
    out.reserve(bytes.size() * 3);
    char cell[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, i ? " %02X" : "%02X", bytes[i]);
        out += cell;
    }
    return out;
}

}  // namespace kestry::sim
