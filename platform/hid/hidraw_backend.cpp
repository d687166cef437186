/*
 * Gives the machine's HID interfaces through hidraw: hidapi, loaded at run time, is used only to
 * enumerate collections, while devices are opened as raw nodes whose report descriptor decides
 * which input reports a read keeps and how long output reports are. HidrawBackend owns a shared
 * HidapiLibrary whose mutex serialises enumeration. Open builds a HidrawDevice from the descriptor
 * parse. WaitForInput hands the descriptors of its nodes plus the eventfd of an EventFdWakeup to
 * WaitForReadable and marks nodes that reported failure as gone; any other wake-up falls back to
 * the base wait.
 */
#include "platform/hid/hidraw_backend.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/core/clock.h"
#include "platform/core/trace.h"
#include "platform/hid/fd_wait.h"
#include "platform/hid/filtered_read.h"
#include "platform/hid/hidraw_node.h"
#include "platform/hid/report_descriptor.h"

namespace kestry::platform {

namespace {

// hidapi loaded with dlopen: the handle, the entry points used here (its
// enumeration) and the library's init/exit. hidapi keeps process-wide state
// that enumeration replaces; globalMutex serialises those calls across threads.
//
// Devices are not opened through hidapi: its handles hide their descriptor,
// and the worker must wait on the descriptors of all open interfaces at once
// (poll) instead of polling each with short read time-outs. A hidraw node
// needs nothing more than open, write and poll + read, which is what hidapi
// does on it too.
class HidapiLibrary {
public:
    using InitFn = int (*)();
    using ExitFn = int (*)();
    using EnumerateFn = hid_device_info* (*)(unsigned short, unsigned short);
    using FreeEnumerationFn = void (*)(hid_device_info*);

    // Returns null with *error filled when the library cannot be opened, lacks an entry point or
    // fails to initialise; the partly built object is then destroyed, which closes the handle and
    // calls exit only if init had succeeded.
    static std::shared_ptr<HidapiLibrary> Load(const char* soname, std::string* error)
    {
        // The constructor is private, so make_shared cannot reach it and the object is built with
        // new.
        auto lib = std::shared_ptr<HidapiLibrary>(new HidapiLibrary());
        lib->handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (lib->handle_ == nullptr) {
            const char* why = ::dlerror();
            *error =
                std::string("the HID library ") + soname + " could not be loaded: " + (why ? why : "unknown error");
            return nullptr;
        }
        std::string missing;
        // Every entry point is looked up even after one is missing, and only the first missing
        // name is kept for the message; dlerror is cleared before each lookup.
        auto bind = [&](auto& fn, const char* name) {
            ::dlerror();
            void* sym = ::dlsym(lib->handle_, name);
            if (sym == nullptr && missing.empty()) missing = name;
            // Casts the symbol to the exact pointer type of the member passed in, so one lambda
            // serves all four signatures.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(sym);
        };
        bind(lib->init, "hid_init");
        bind(lib->exit, "hid_exit");
        bind(lib->enumerate, "hid_enumerate");
        bind(lib->freeEnumeration, "hid_free_enumeration");
        if (!missing.empty()) {
            *error = std::string("the HID library ") + soname + " could not be loaded: it has no " + missing;
            return nullptr;
        }
        // Reached only when all four symbols were found, so init is never called through a null
        // pointer.
        if (lib->init() != 0) {
            *error = std::string("the HID library ") + soname + " could not be initialised";
            return nullptr;
        }
        // Set only after a successful init, so the destructor pairs exit with it.
        lib->initialised_ = true;
        return lib;
    }

    ~HidapiLibrary()
    {
        if (initialised_) exit();
        if (handle_ != nullptr) ::dlclose(handle_);
    }

    HidapiLibrary(const HidapiLibrary&) = delete;
    HidapiLibrary& operator=(const HidapiLibrary&) = delete;

    InitFn init = nullptr;
    ExitFn exit = nullptr;
    EnumerateFn enumerate = nullptr;
    FreeEnumerationFn freeEnumeration = nullptr;
    // Locked by Enumerate across enumerate, the copy of the list and freeEnumeration.
    std::mutex globalMutex;

private:
    HidapiLibrary() = default;
    void* handle_ = nullptr;
    bool initialised_ = false;
};

// An open hidraw node. Reads hand out only the reports of the opened
// collection. Once the node reports a hang-up or an I/O error the device is
// gone: reads and writes fail and waits leave it out.
class HidrawDevice : public IHidDevice {
public:
    HidrawDevice(int fd, InputReportFilter filter, size_t outputReportLength)
        : fd_(fd), filter_(filter), outputReportLength_(outputReportLength)
    {
    }
    // The device owns fd from construction on and closes it on destruction.
    ~HidrawDevice() override { ::close(fd_); }

    int Write(const uint8_t* data, size_t length) override
    {
        // Once the node is gone, writes fail without touching the descriptor.
        if (data == nullptr || length == 0 || gone_) return -1;
        ssize_t n;
        // A write interrupted by a signal is retried; ENODEV or EIO mark the node gone, other
        // errors fail only this call.
        while ((n = ::write(fd_, data, length)) < 0 && errno == EINTR) {
        }
        if (n < 0) {
            if (errno == ENODEV || errno == EIO) gone_ = true;
            return -1;
        }
        return static_cast<int>(n);
    }

    int Read(uint8_t* buf, size_t length, int timeoutMs) override
    {
        // Reads go through ReadFilteredReport, so reports of other collections on the same node
        // are dropped until one of this collection arrives or the deadline passes.
        auto readOnce = [this](uint8_t* b, size_t len, int ms) { return ReadOnce(b, len, ms); };
        return ReadFilteredReport(readOnce, filter_, buf, length, timeoutMs, SystemClock());
    }

    size_t OutputReportLength() const override { return outputReportLength_; }

    int Fd() const { return fd_; }
    bool Gone() const { return gone_; }
    void MarkGone() { gone_ = true; }

private:
    // One report of any collection, waiting at most ms (negative: no limit).
    int ReadOnce(uint8_t* buf, size_t length, int ms)
    {
        if (gone_) return -1;
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, ms);
        if (ready == 0) return 0;
        // An interrupted poll counts as a time-out of this attempt; ReadFilteredReport decides
        // whether time is left for another.
        if (ready < 0) return errno == EINTR ? 0 : -1;
        // Checked before reading, so a hang-up or error marks the node gone instead of reading
        // from it.
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            gone_ = true;
            return -1;
        }
        const ssize_t n = ::read(fd_, buf, length);
        if (n < 0) {
            // The node is non-blocking, so EAGAIN means another reader emptied the queue between
            // poll and read; that is a time-out, not a failure.
            if (errno == EAGAIN || errno == EINTR) return 0;
            gone_ = true;
            return -1;
        }
        return static_cast<int>(n);
    }

    int fd_;
    InputReportFilter filter_;
    size_t outputReportLength_;
    // Set by ReadOnce, Write and WaitForInput through MarkGone; nothing here clears it.
    std::atomic<bool> gone_{false};
};

class EventFdWakeup : public IHidWakeup {
public:
    void Signal() override { event_.Signal(); }
    EventFd& Event() { return event_; }

private:
    EventFd event_;
};

class HidrawBackend : public IHidBackend {
public:
    // The backend is built even when loading fails: lib_ stays null and loadError_ holds the
    // reason, so Available() is false and Enumerate and Open return nothing.
    explicit HidrawBackend(const char* soname) { lib_ = HidapiLibrary::Load(soname, &loadError_); }

    bool Available() const override { return lib_ != nullptr; }
    std::string LoadError() const override { return loadError_; }

    std::vector<HidDeviceInfo> Enumerate() override
    {
        if (!lib_) return {};
        std::vector<HidDeviceInfo> entries;
        std::lock_guard lock(lib_->globalMutex);
        // Zero vendor and product ask hidapi for every device.
        hid_device_info* list = lib_->enumerate(0, 0);
        for (const hid_device_info* d = list; d != nullptr; d = d->next) {
            HidDeviceInfo info;
            info.vendorId = d->vendor_id;
            info.productId = d->product_id;
            // A null path becomes an empty string.
            info.path = d->path ? d->path : "";
            info.releaseNumber = d->release_number;
            info.usagePage = d->usage_page;
            info.usage = d->usage;
            info.interfaceNumber = d->interface_number;
            entries.push_back(std::move(info));
        }
        if (list != nullptr) lib_->freeEnumeration(list);
        // hidapi may list a (path, usage page, usage) more than once; only the first of each is
        // kept.
        return DeduplicateCollections(std::move(entries));
    }

    std::unique_ptr<IHidDevice> Open(const std::string& path, uint16_t usagePage, uint16_t usage,
                                     HidOpenError* error) override
    {
        HidOpenError ignored;
        // err refers to the caller's variable or a local one, so later assignments need no null
        // checks; it starts as Failed so every early return reports failure.
        HidOpenError& err = error ? *error : ignored;
        err = HidOpenError::Failed;
        if (!lib_) return nullptr;

        // The collection's report ids and output length come from the node's
        // report descriptor; without them reads could not be kept to the collection.
        std::vector<uint8_t> descriptor;
        int errnoValue = 0;
        // The descriptor is read through its own handle before the read-write open; its errno
        // becomes NotFound, PermissionDenied or Failed.
        if (!ReadHidrawReportDescriptor(path, &descriptor, &errnoValue)) {
            err = OpenErrorFromErrno(errnoValue);
            TraceF("km: hid: cannot read the report descriptor of %s (errno %d)", path.c_str(), errnoValue);
            return nullptr;
        }
        // A rejected descriptor or a missing collection leaves the error at Failed.
        const HidReportDescriptorParse parse = ParseReportDescriptor(descriptor.data(), descriptor.size());
        if (!parse.ok) {
            TraceF("km: hid: report descriptor of %s rejected: %s", path.c_str(), parse.error.c_str());
            return nullptr;
        }
        const HidCollectionSummary* collection = parse.summary.Find(usagePage, usage);
        if (collection == nullptr) {
            TraceF("km: hid: %s has no collection %04X/%04X", path.c_str(), usagePage, usage);
            return nullptr;
        }

        // Non-blocking: a read finds the queue empty instead of hanging when
        // another reader took the report that poll announced.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            err = OpenErrorFromErrno(errno);
            return nullptr;
        }
        // When the descriptor uses report ids, only input reports whose first byte is one of this
        // collection's ids pass; otherwise every report is accepted.
        const InputReportFilter filter = parse.summary.usesReportIds
                                             ? InputReportFilter::OnlyIds(collection->inputReportIds)
                                             : InputReportFilter::AcceptAll();
        // None is set only once the descriptor is open and the device is about to be returned.
        err = HidOpenError::None;
        return std::make_unique<HidrawDevice>(fd, filter, collection->outputReportLength);
    }

    std::unique_ptr<IHidWakeup> CreateWakeup() override { return std::make_unique<EventFdWakeup>(); }

    HidWaitResult WaitForInput(const std::vector<IHidDevice*>& devices, IHidWakeup& wake, int timeoutMs) override
    {
        // A wake-up not made by this backend has no eventfd, so the base wait handles it: a short
        // pause, then Input when there are devices.
        auto* event = dynamic_cast<EventFdWakeup*>(&wake);
        if (event == nullptr) return IHidBackend::WaitForInput(devices, wake, timeoutMs);
        std::vector<HidrawDevice*> nodes;
        std::vector<int> fds;
        for (IHidDevice* d : devices) {
            auto* node = dynamic_cast<HidrawDevice*>(d);
            // Devices of other types and gone nodes are left out; nodes and fds stay index-aligned
            // so failed[i] maps back to nodes[i].
            if (node == nullptr || node->Gone()) continue;
            nodes.push_back(node);
            fds.push_back(node->Fd());
        }
        std::vector<bool> failed;
        // WaitForReadable assigns failed to fds.size() entries, so indexing it over nodes stays in
        // range.
        const HidWaitResult result = WaitForReadable(fds, event->Event(), timeoutMs, &failed);
        // A node that hung up stays ready for ever; marking it gone keeps later waits from polling
        // it.
        for (size_t i = 0; i < nodes.size(); ++i)
            if (failed[i]) nodes[i]->MarkGone();
        return result;
    }

private:
    std::shared_ptr<HidapiLibrary> lib_;
    std::string loadError_;
};

}  // namespace

std::vector<HidDeviceInfo> DeduplicateCollections(std::vector<HidDeviceInfo> entries)
{
    // Keyed on path, usage page and usage; vendor, product and interface number play no part.
    std::set<std::tuple<std::string, uint16_t, uint16_t>> seen;
    std::vector<HidDeviceInfo> unique;
    unique.reserve(entries.size());
    for (auto& e : entries)
        if (seen.emplace(e.path, e.usagePage, e.usage).second) unique.push_back(std::move(e));
    return unique;
}

std::unique_ptr<IHidBackend> CreateHidrawBackendFrom(const char* soname)
{
    return std::make_unique<HidrawBackend>(soname);
}

std::unique_ptr<IHidBackend> CreateHidrawBackend()
{
    // Uses the default hidapi hidraw library name.
    return CreateHidrawBackendFrom(kHidrawLibraryName);
}

}  // namespace kestry::platform
