// The real transport end to end, against a virtual device made through
// /dev/uhid. Runs only where that node exists and is writable.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "descriptor_fixtures.h"
#include "platform/hid/hid.h"

using namespace kestry::platform;

namespace {

// The vendor id the virtual device is created with, used to pick its entries out of the
// enumeration.
constexpr uint16_t kVendor = 0x4B4D;
constexpr uint16_t kProduct = 0x0F0F;  // not a product id of a real device

// A virtual HID device: the mouse, keyboard and vendor collections. Every
// vendor request 06 05 is answered by a mouse report and then "06 05 ..." with
// version bytes, so a read that does not filter would return the wrong report.
class UhidDevice {
public:
    // Opens /dev/uhid, creates the device with the mouse, keyboard and vendor descriptor and the
    // test ids, then starts the responder; on failure it fills why and returns false.
    bool Create(std::string* why)
    {
        fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            *why = std::string("cannot open /dev/uhid: ") + std::strerror(errno);
            return false;
        }
        uhid_event ev{};
        ev.type = UHID_CREATE2;
        const auto rd = fixtures::MouseKeyboardVendor();
        // snprintf cuts the name to the size of the kernel's name field.
        std::snprintf(reinterpret_cast<char*>(ev.u.create2.name), sizeof ev.u.create2.name, "km hid test device");
        std::memcpy(ev.u.create2.rd_data, rd.data(), rd.size());
        ev.u.create2.rd_size = static_cast<__u16>(rd.size());
        ev.u.create2.bus = BUS_USB;
        ev.u.create2.vendor = kVendor;
        ev.u.create2.product = kProduct;
        ev.u.create2.version = 0x0123;
        // The kernel takes a whole uhid_event per write, so anything short of its full size counts
        // as a failure.
        if (::write(fd_, &ev, sizeof ev) != static_cast<ssize_t>(sizeof ev)) {
            *why = std::string("UHID_CREATE2 failed: ") + std::strerror(errno);
            return false;
        }
        // Reports written through hidraw arrive on this same descriptor as UHID_OUTPUT events,
        // which the responder handles.
        responder_ = std::thread([this] { Respond(); });
        return true;
    }

    // The responder is stopped and joined before UHID_DESTROY and close, so no thread still uses
    // fd_ once it is closed.
    ~UhidDevice()
    {
        stop_ = true;
        if (responder_.joinable()) responder_.join();
        if (fd_ >= 0) {
            uhid_event ev{};
            ev.type = UHID_DESTROY;
            [[maybe_unused]] ssize_t n = ::write(fd_, &ev, sizeof ev);
            ::close(fd_);
        }
    }

    // Returns a copy under the lock, since the responder appends from its own thread.
    std::vector<std::vector<uint8_t>> Received()
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    // Injects an input report as if the device had sent it; the first byte is the report id.
    void Input(const std::vector<uint8_t>& bytes)
    {
        uhid_event ev{};
        ev.type = UHID_INPUT2;
        std::copy(bytes.begin(), bytes.end(), ev.u.input2.data);
        ev.u.input2.size = static_cast<__u16>(bytes.size());
        [[maybe_unused]] ssize_t n = ::write(fd_, &ev, sizeof ev);
    }

    void Respond()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms timeout lets the loop recheck stop_ regularly, so the destructor's join
            // returns soon.
            if (::poll(&p, 1, 20) <= 0) continue;
            uhid_event ev{};
            if (::read(fd_, &ev, sizeof ev) <= 0) continue;
            // Every other event type the kernel sends is read and ignored.
            if (ev.type != UHID_OUTPUT) continue;
            const auto& out = ev.u.output;
            {
                std::lock_guard lock(mutex_);
                // Every output report is recorded, not only the vendor requests, so the test can
                // see exactly what was written.
                received_.emplace_back(out.data, out.data + out.size);
            }
            if (out.size >= 2 && out.data[0] == 0x06 && out.data[1] == 0x05) {
                Input({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});  // a mouse report (no movement) first
                // 64 bytes, id 06 included, match the vendor collection's input report length.
                std::vector<uint8_t> answer(64, 0);
                answer[0] = 0x06;
                answer[1] = 0x05;
                answer[9] = 0x01;  // version bytes
                answer[10] = 0x02;
                answer[13] = 0x55;  // battery
                Input(answer);
            }
        }
    }

    // Stays -1 when open fails, which tells the destructor there is nothing to destroy or close.
    int fd_ = -1;
    std::thread responder_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> received_;
};

}  // namespace

TEST(HidrawOnUhid, EnumerateOpenWriteReadThroughTheRealBackend)
{
    if (::access("/dev/uhid", W_OK) != 0) GTEST_SKIP() << "/dev/uhid is absent or not writable here";
    auto backend = CreateHidrawBackend();
    if (!backend->Available()) GTEST_SKIP() << backend->LoadError();

    UhidDevice device;
    std::string why;
    if (!device.Create(&why)) GTEST_SKIP() << why;

    // The kernel makes the hidraw node shortly after the device exists.
    std::vector<HidDeviceInfo> mine;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Each pass enumerates afresh from an empty list, waiting at most 5 seconds for all three
    // collections to show.
    while (mine.size() < 3 && std::chrono::steady_clock::now() < giveUp) {
        mine.clear();
        for (auto& e : backend->Enumerate())
            if (e.vendorId == kVendor && e.productId == kProduct) mine.push_back(e);
        if (mine.size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(mine.size(), 3u) << "one entry per top-level collection";
    const HidDeviceInfo* vendor = nullptr;
    for (const auto& e : mine) {
        // All three entries share one hidraw node; collections are told apart by usage page and
        // usage, not by path.
        EXPECT_EQ(e.path, mine[0].path);
        if (e.usagePage == 0xFFB2 && e.usage == 1) vendor = &e;
    }
    ASSERT_NE(vendor, nullptr);

    HidOpenError error = HidOpenError::Failed;
    // Open picks a collection on the node by its usage page and usage.
    auto dev = backend->Open(vendor->path, 0xFFB2, 1, &error);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(error, HidOpenError::None);
    // 64 is the vendor collection's output length, report id byte included.
    EXPECT_EQ(dev->OutputReportLength(), 64u);

    uint8_t request[64] = {0x06, 0x05};
    ASSERT_EQ(dev->Write(request, sizeof request), 64);
    uint8_t answer[64] = {};
    // The mouse report comes first, so getting the vendor answer on the first read shows that the
    // handle skips reports of other collections.
    ASSERT_EQ(dev->Read(answer, sizeof answer, 2000), 64);
    EXPECT_EQ(answer[0], 0x06);
    EXPECT_EQ(answer[1], 0x05);
    EXPECT_EQ(answer[9], 0x01);
    EXPECT_EQ(answer[10], 0x02);
    EXPECT_EQ(answer[13], 0x55);
    EXPECT_EQ(dev->Read(answer, sizeof answer, 50), 0) << "the mouse report was not dropped";

    const auto received = device.Received();
    ASSERT_FALSE(received.empty());
    // The device receives all 64 bytes, including the 06 id byte that was written.
    EXPECT_EQ(received[0].size(), 64u);
    EXPECT_EQ(received[0][0], 0x06);
    EXPECT_EQ(received[0][1], 0x05);

    // The mouse collection sees only mouse reports.
    auto mouse = backend->Open(vendor->path, 0x01, 0x02, &error);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->OutputReportLength(), 0u);
    // Writing through the vendor handle makes the responder send both reports again; the mouse
    // handle takes the 7-byte one with id 1.
    ASSERT_EQ(dev->Write(request, sizeof request), 64);
    ASSERT_EQ(mouse->Read(answer, sizeof answer, 2000), 7);
    EXPECT_EQ(answer[0], 0x01);

    // Waiting on the vendor handle: its queue emptied, a wait times out; the
    // device's reply ends it; a wake-up ends it too.
    while (dev->Read(answer, sizeof answer, 0) > 0) {
    }
    auto wake = backend->CreateWakeup();
    // A zero timeout returns at once, and with the queue drained there is no input to report.
    EXPECT_EQ(backend->WaitForInput({dev.get()}, *wake, 0), HidWaitResult::TimedOut);
    ASSERT_EQ(dev->Write(request, sizeof request), 64);
    EXPECT_EQ(backend->WaitForInput({dev.get()}, *wake, 2000), HidWaitResult::Input);
    // The reply is consumed here so the next wait cannot end on input and must end on the wake-up.
    ASSERT_EQ(dev->Read(answer, sizeof answer, 0), 64);
    wake->Signal();
    EXPECT_EQ(backend->WaitForInput({dev.get()}, *wake, 2000), HidWaitResult::Woken);
}
