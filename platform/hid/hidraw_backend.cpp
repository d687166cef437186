#include "platform/hid/hidraw_backend.h"

#include <dlfcn.h>
#include <hidapi/hidapi.h>

#include <mutex>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/core/clock.h"
#include "platform/core/trace.h"
#include "platform/hid/filtered_read.h"
#include "platform/hid/hidraw_node.h"
#include "platform/hid/report_descriptor.h"

namespace kestry::platform {

namespace {

// hidapi loaded with dlopen: the handle, the entry points used here, and the
// library's init/exit. Shared by the backend and every device it opened, so the
// library stays loaded until the last of them is gone.
// hidapi keeps one process-wide error text that enumeration and opening
// replace; globalMutex serialises those calls across threads.
class HidapiLibrary {
public:
    using InitFn = int (*)();
    using ExitFn = int (*)();
    using EnumerateFn = hid_device_info* (*)(unsigned short, unsigned short);
    using FreeEnumerationFn = void (*)(hid_device_info*);
    using OpenPathFn = hid_device* (*)(const char*);
    using CloseFn = void (*)(hid_device*);
    using WriteFn = int (*)(hid_device*, const unsigned char*, size_t);
    using ReadTimeoutFn = int (*)(hid_device*, unsigned char*, size_t, int);

    static std::shared_ptr<HidapiLibrary> Load(const char* soname, std::string* error)
    {
        auto lib = std::shared_ptr<HidapiLibrary>(new HidapiLibrary());
        lib->handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (lib->handle_ == nullptr) {
            const char* why = ::dlerror();
            *error =
                std::string("the HID library ") + soname + " could not be loaded: " + (why ? why : "unknown error");
            return nullptr;
        }
        std::string missing;
        auto bind = [&](auto& fn, const char* name) {
            ::dlerror();
            void* sym = ::dlsym(lib->handle_, name);
            if (sym == nullptr && missing.empty()) missing = name;
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(sym);
        };
        bind(lib->init, "hid_init");
        bind(lib->exit, "hid_exit");
        bind(lib->enumerate, "hid_enumerate");
        bind(lib->freeEnumeration, "hid_free_enumeration");
        bind(lib->openPath, "hid_open_path");
        bind(lib->close, "hid_close");
        bind(lib->write, "hid_write");
        bind(lib->readTimeout, "hid_read_timeout");
        if (!missing.empty()) {
            *error = std::string("the HID library ") + soname + " could not be loaded: it has no " + missing;
            return nullptr;
        }
        if (lib->init() != 0) {
            *error = std::string("the HID library ") + soname + " could not be initialised";
            return nullptr;
        }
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
    OpenPathFn openPath = nullptr;
    CloseFn close = nullptr;
    WriteFn write = nullptr;
    ReadTimeoutFn readTimeout = nullptr;
    std::mutex globalMutex;

private:
    HidapiLibrary() = default;
    void* handle_ = nullptr;
    bool initialised_ = false;
};

class HidrawDevice : public IHidDevice {
public:
    HidrawDevice(std::shared_ptr<HidapiLibrary> lib, hid_device* dev, InputReportFilter filter,
                 size_t outputReportLength)
        : lib_(std::move(lib)), dev_(dev), filter_(filter), outputReportLength_(outputReportLength)
    {
    }
    ~HidrawDevice() override { lib_->close(dev_); }

    int Write(const uint8_t* data, size_t length) override
    {
        if (data == nullptr || length == 0) return -1;
        const int n = lib_->write(dev_, data, length);
        return n < 0 ? -1 : n;
    }

    int Read(uint8_t* buf, size_t length, int timeoutMs) override
    {
        auto readOnce = [this](uint8_t* b, size_t len, int ms) { return lib_->readTimeout(dev_, b, len, ms); };
        return ReadFilteredReport(readOnce, filter_, buf, length, timeoutMs, SystemClock());
    }

    size_t OutputReportLength() const override { return outputReportLength_; }

private:
    std::shared_ptr<HidapiLibrary> lib_;
    hid_device* dev_;
    InputReportFilter filter_;
    size_t outputReportLength_;
};

class HidrawBackend : public IHidBackend {
public:
    explicit HidrawBackend(const char* soname) { lib_ = HidapiLibrary::Load(soname, &loadError_); }

    bool Available() const override { return lib_ != nullptr; }
    std::string LoadError() const override { return loadError_; }

    std::vector<HidDeviceInfo> Enumerate() override
    {
        if (!lib_) return {};
        std::vector<HidDeviceInfo> entries;
        std::lock_guard lock(lib_->globalMutex);
        hid_device_info* list = lib_->enumerate(0, 0);
        for (const hid_device_info* d = list; d != nullptr; d = d->next) {
            HidDeviceInfo info;
            info.vendorId = d->vendor_id;
            info.productId = d->product_id;
            info.path = d->path ? d->path : "";
            info.releaseNumber = d->release_number;
            info.usagePage = d->usage_page;
            info.usage = d->usage;
            info.interfaceNumber = d->interface_number;
            entries.push_back(std::move(info));
        }
        if (list != nullptr) lib_->freeEnumeration(list);
        return DeduplicateCollections(std::move(entries));
    }

    std::unique_ptr<IHidDevice> Open(const std::string& path, uint16_t usagePage, uint16_t usage,
                                     HidOpenError* error) override
    {
        HidOpenError ignored;
        HidOpenError& err = error ? *error : ignored;
        err = HidOpenError::Failed;
        if (!lib_) return nullptr;

        // The collection's report ids and output length come from the node's
        // report descriptor; without them reads could not be kept to the collection.
        std::vector<uint8_t> descriptor;
        int errnoValue = 0;
        if (!ReadHidrawReportDescriptor(path, &descriptor, &errnoValue)) {
            err = OpenErrorFromErrno(errnoValue);
            TraceF("km: hid: cannot read the report descriptor of %s (errno %d)", path.c_str(), errnoValue);
            return nullptr;
        }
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

        hid_device* dev = nullptr;
        {
            std::lock_guard lock(lib_->globalMutex);
            dev = lib_->openPath(path.c_str());
        }
        if (dev == nullptr) {
            err = DiagnoseNode(path);
            return nullptr;
        }
        const InputReportFilter filter = parse.summary.usesReportIds
                                             ? InputReportFilter::OnlyIds(collection->inputReportIds)
                                             : InputReportFilter::AcceptAll();
        err = HidOpenError::None;
        return std::make_unique<HidrawDevice>(lib_, dev, filter, collection->outputReportLength);
    }

private:
    std::shared_ptr<HidapiLibrary> lib_;
    std::string loadError_;
};

}  // namespace

std::vector<HidDeviceInfo> DeduplicateCollections(std::vector<HidDeviceInfo> entries)
{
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
    return CreateHidrawBackendFrom(kHidrawLibraryName);
}

}  // namespace kestry::platform
