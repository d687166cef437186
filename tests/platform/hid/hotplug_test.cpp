/*
 * Tests the hotplug side of the HID layer: a fake monitor that hands events to a callback only
 * between Start and Stop, the udev-backed monitor's start and stop rules, parsing of ids and
 * interface numbers from sysfs hidraw paths and HID_ID values, and a builder that turns udev
 * actions into arrival and removal events. The builder keeps state across calls: ids it reported
 * for an arrival are reused by the matching removal, even when the sysfs path says otherwise. Both
 * monitors are expected to start again after Stop.
 */
#include "platform/hid/hotplug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/hid/hidraw_devpath.h"
#include "platform/hid/hotplug_event_builder.h"

using namespace kestry::platform;

TEST(FakeHotplug, DeliversEventsOnlyWhileStarted)
{
    FakeHotplugMonitor monitor;
    std::vector<HotplugEvent> seen;
    // Emit before Start is refused and delivers nothing, so this event never reaches seen and the
    // later size check stays at two.
    EXPECT_FALSE(monitor.Emit(HotplugEventKind::Arrival, "/dev/hidraw0", 0x4B4D, 0x0101));

    ASSERT_TRUE(monitor.Start([&](const HotplugEvent& e) { seen.push_back(e); }));
    // The refused second Start must not replace the first callback, or the events below would go
    // to this no-op lambda and seen would be short.
    EXPECT_FALSE(monitor.Start([](const HotplugEvent&) {}));  // already running
    EXPECT_TRUE(monitor.Running());
    // The trailing 1 is the interface number; the removal below omits it, and the check on seen[1]
    // shows the default is -1.
    EXPECT_TRUE(monitor.Emit(HotplugEventKind::Arrival, "/dev/hidraw4", 0x4B4D, 0x0102, 1));
    EXPECT_TRUE(monitor.Emit(HotplugEventKind::Removal, "/dev/hidraw4", 0x4B4D, 0x0102));
    monitor.Stop();
    // After Stop, Emit returns false and the event is dropped, which is why seen holds exactly two
    // entries.
    EXPECT_FALSE(monitor.Emit(HotplugEventKind::Arrival, "/dev/hidraw5", 0x4B4D, 0x0101));

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, HotplugEventKind::Arrival);
    EXPECT_EQ(seen[0].path, "/dev/hidraw4");
    EXPECT_EQ(seen[0].vendorId, 0x4B4D);
    EXPECT_EQ(seen[0].productId, 0x0102);
    EXPECT_EQ(seen[0].interfaceNumber, 1);
    EXPECT_EQ(seen[1].kind, HotplugEventKind::Removal);
    EXPECT_EQ(seen[1].interfaceNumber, -1);

    // The new callback appends to the same vector, so one more delivery takes it from two to
    // three.
    EXPECT_TRUE(monitor.Start([&](const HotplugEvent& e) { seen.push_back(e); }));  // restartable
    EXPECT_TRUE(monitor.Emit(HotplugEventKind::Arrival, "/dev/hidraw6", 1, 2));
    EXPECT_EQ(seen.size(), 3u);
}

// Checks that Stop blocks until a callback already running on another thread has returned.
TEST(FakeHotplug, StopWaitsForADeliveryOnAnotherThread)
{
    FakeHotplugMonitor monitor;
    std::atomic<bool> inCallback{false}, release{false}, finished{false};
    ASSERT_TRUE(monitor.Start([&](const HotplugEvent&) {
        inCallback = true;
        while (!release) std::this_thread::yield();
        finished = true;
    }));
    // The emitter enters the callback and spins there until release is set, keeping a delivery in
    // flight.
    std::thread emitter([&] { monitor.Emit(HotplugEventKind::Arrival, "/dev/hidraw0", 1, 2); });
    while (!inCallback) std::this_thread::yield();
    std::thread stopper([&] {
        monitor.Stop();
        EXPECT_TRUE(finished.load());  // Stop returned only after the callback ended
    });
    release = true;
    stopper.join();
    emitter.join();
}

// Runs against the real udev monitor and is skipped where Start cannot open one.
TEST(UdevHotplug, StartsAndStopsCleanly)
{
    auto monitor = CreateUdevHotplugMonitor();
    monitor->Stop();  // harmless before Start
    // A null callback is expected to be refused in every environment, including those where the
    // later Start skips the test.
    EXPECT_FALSE(monitor->Start(nullptr));
    if (!monitor->Start([](const HotplugEvent&) {}))
        GTEST_SKIP() << "no udev monitor in this environment: " << monitor->LastError();
    EXPECT_FALSE(monitor->Start([](const HotplugEvent&) {}));
    // A refused Start leaves its reason in LastError.
    EXPECT_NE(monitor->LastError().find("already running"), std::string::npos);
    monitor->Stop();
    // A second Stop in a row is expected to do nothing.
    monitor->Stop();
    ASSERT_TRUE(monitor->Start([](const HotplugEvent&) {})) << monitor->LastError();
    // Destruction stops it.
}

// Each devpath gives the ids from its "bus:vendor:product.instance" component and the interface
// from the number after the dot in a USB interface component, so "1-2:1.1" gives 1 and "3-1:2.11"
// gives 11; lowercase hex is accepted.
TEST(HidrawDevpath, ReadsIdsAndInterfaceFromSysfsPaths)
{
    struct Case {
        const char* devpath;
        bool hasIds;
        uint16_t vid, pid;
        int interfaceNumber;
    };
    // The uhid and Bluetooth paths have ids but no USB interface component, so their interface
    // stays -1; a product with two hex digits or a non-hex digit gives no ids at all, with the ids
    // 0 and the interface -1.
    const Case cases[] = {
        {"/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:4B4D:0101.0005/hidraw/hidraw3", true, 0x4B4D, 0x0101,
         1},
        {"/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.4/1-2.4:1.0/0003:4b4d:0102.000A/hidraw/hidraw12", true, 0x4B4D,
         0x0102, 0},
        {"/devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1:2.11/0003:046D:C52B.0001/hidraw/hidraw0", true, 0x046D, 0xC52B,
         11},
        {"/devices/virtual/misc/uhid/0003:4B4D:0F0F.0008/hidraw/hidraw5", true, 0x4B4D, 0x0F0F, -1},
        {"/devices/pci0000:00/0000:00:14.0/usb1/1-5/1-5:1.0/bluetooth/hci0/hci0:256/0005:054C:09CC.0007/hidraw/"
         "hidraw4",
         true, 0x054C, 0x09CC, -1},
        {"/devices/virtual/misc/hidraw7", false, 0, 0, -1},
        {"/devices/x/0003:4B4D:01.0005/hidraw/hidraw1", false, 0, 0, -1},
        {"/devices/x/0003:4B4D:0G01.0005/hidraw/hidraw1", false, 0, 0, -1},
        {"", false, 0, 0, -1},
    };
    for (const auto& c : cases) {
        const auto info = ParseHidrawDevpath(c.devpath);
        EXPECT_EQ(info.hasIds, c.hasIds) << c.devpath;
        EXPECT_EQ(info.vendorId, c.vid) << c.devpath;
        EXPECT_EQ(info.productId, c.pid) << c.devpath;
        EXPECT_EQ(info.interfaceNumber, c.interfaceNumber) << c.devpath;
    }
}

TEST(HidrawDevpath, ParsesHidIdProperty)
{
    uint16_t vid = 0, pid = 0;
    // HID_ID holds bus, vendor and product in hex; the vendor and product fields are eight digits
    // wide but must fit in 16 bits.
    EXPECT_TRUE(ParseHidId("0003:00004B4D:00000102", &vid, &pid));
    EXPECT_EQ(vid, 0x4B4D);
    EXPECT_EQ(pid, 0x0102);
    EXPECT_TRUE(ParseHidId("0005:0000054c:000009cc", &vid, &pid));
    EXPECT_EQ(vid, 0x054C);
    // In order: empty, no product field, a vendor above 16 bits, a non-hex digit, an empty vendor
    // field, and an extra fourth field.
    for (const char* bad :
         {"", "0003:00004B4D", "0003:00014B4D:00000102", "0003:4B4D:01X2", "0003::0102", "0003:00004B4D:00000102:1"})
        EXPECT_FALSE(ParseHidId(bad, &vid, &pid)) << bad;
}

TEST(HotplugEventBuilder, RemovalReportsWhatItsArrivalSaid)
{
    HotplugEventBuilder builder;
    const char* receiver = "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:4B4D:0102.0005/hidraw/hidraw3";
    const char* odd = "/devices/platform/i2c-1/1-002c/0018:06CB:7E7E.0002/hidraw/hidraw1";

    // The arguments are the udev action, the device node, the node name, the sysfs path and the
    // HID_ID value; the interface number 1 comes from "1-2:1.1" in the path, since HID_ID has
    // none.
    auto arrival = builder.Build("add", "/dev/hidraw3", "hidraw3", receiver, "0003:00004B4D:00000102");
    ASSERT_TRUE(arrival);
    EXPECT_EQ(arrival->kind, HotplugEventKind::Arrival);
    EXPECT_EQ(arrival->path, "/dev/hidraw3");
    EXPECT_EQ(arrival->vendorId, 0x4B4D);
    EXPECT_EQ(arrival->productId, 0x0102);
    EXPECT_EQ(arrival->interfaceNumber, 1);

    // HID_ID wins over the sysfs path while the device is there; removal reuses it.
    ASSERT_TRUE(builder.Build("add", nullptr, "hidraw1", odd, "0018:00001234:00005678"));
    auto removal = builder.Build("remove", "/dev/hidraw1", "hidraw1", odd, nullptr);
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->kind, HotplugEventKind::Removal);
    // The removal carries no HID_ID, yet it reports the ids its arrival took from HID_ID.
    EXPECT_EQ(removal->vendorId, 0x1234);
    EXPECT_EQ(removal->productId, 0x5678);

    // A removal never seen arriving falls back to the sysfs path.
    removal = builder.Build("remove", nullptr, "hidraw1", odd, nullptr);
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->path, "/dev/hidraw1");
    EXPECT_EQ(removal->vendorId, 0x06CB);
    EXPECT_EQ(removal->productId, 0x7E7E);

    // Only "add" and "remove" produce events; a null action, or an arrival with neither a node nor
    // a name, gives nothing.
    EXPECT_FALSE(builder.Build("change", "/dev/hidraw3", "hidraw3", receiver, nullptr));
    EXPECT_FALSE(builder.Build("bind", "/dev/hidraw3", "hidraw3", receiver, nullptr));
    EXPECT_FALSE(builder.Build(nullptr, "/dev/hidraw3", "hidraw3", receiver, nullptr));
    EXPECT_FALSE(builder.Build("add", nullptr, nullptr, receiver, nullptr));
}
