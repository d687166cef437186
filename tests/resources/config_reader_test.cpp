/*
 * Tests reading the device configuration XML into a DeviceConfig, picking the current device from
 * it and filling an allow-list, along with the ToInt and HexToInt parsers from numbers.h.
 * ReadConfigXml takes devices and modes from the mouse and mode elements under device, and the
 * version and upgrade URL from software; SelectCurrentDevice and FillAllowList then work on that
 * result. FakeManager receives the allow-list and starts with one old entry, so each fill also
 * shows that it clears before adding. Bad files must leave the lists empty.
 */
#include "resources/config_reader.h"

#include <gtest/gtest.h>

#include "resources/numbers.h"
#include "tests/resources/resources_test_util.h"

namespace kestry::resources {
namespace {

using testing::TempDir;

// Offers the two methods FillAllowList calls on its manager and records each added entry; the
// starting {1, 1, 1, 1} must be gone after any fill.
struct FakeManager {
    struct Entry {
        int vid, pid, type, mode;
        // The defaulted == lets whole entry vectors be compared in one EXPECT_EQ.
        bool operator==(const Entry&) const = default;
    };
    void ClearAllowedDevices() { entries.clear(); }
    void AddAllowedDevice(int vid, int pid, int type, int mode) { entries.push_back({vid, pid, type, mode}); }
    std::vector<Entry> entries{{1, 1, 1, 1}};  // stale entry that a fill must remove
};

// ToInt skips leading blanks, takes a sign and stops at the first non-digit ("12ab" gives 12,
// "0x0101" gives 0); HexToInt accepts an optional 0x or 0X prefix; both give 0 for empty or
// digitless text and stop at 2147483647 on overflow.
TEST(Numbers, ReadLikeTheDescriptionFilesExpect)
{
    struct Case {
        const char* text;
        int dec, hex;
    } cases[] = {
        {"102", 102, 0x102},
        {" 7", 7, 7},
        {"-3", -3, -3},
        {"12ab", 12, 0x12AB},
        {"", 0, 0},
        {"x", 0, 0},
        {"4B4D", 4, 0x4B4D},
        {"0x0101", 0, 0x101},
        {"0X4b4d", 0, 0x4B4D},
        {"99999999999", 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToInt(c.text), c.dec);
        EXPECT_EQ(HexToInt(c.text), c.hex);
    }
}

// Two mice of type 102 (the first names the database), a mouse without modes,
// vid with and without "0x", missing attributes, and an upgrade element.
TEST(ConfigReader, ReadsDevicesModesAndSoftware)
{
    TempDir dir;
    const std::string path = dir.Write("config.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
  <device>
    <mouse name="First" device_type="102" device_attr="km01" image="a.png">
      <mode value="0" desc="cable" vid="4B4D" pid="0101" hid_interface="PID_0101"/>
      <mode value="1" vid="0x4b4d" pid="0x0102"/>
    </mouse>
    <mouse name="Second" device_type="102" device_attr="km02"/>
    <mouse name="Other" device_type="201" device_attr="kx">
      <mode value="0" vid="1234" pid="ABCD"/>
    </mouse>
  </device>
  <software version="1.2.3" extra="ignored"><upgrade url="https://example.com/"/></software>
</config>)");
    DeviceConfig config;
    config.version = "stale";
    // The "stale" version must be overwritten; each image path is built as the skin folder, then
    // "device/", then the image attribute.
    ASSERT_TRUE(ReadConfigXml(path, "/skins/theme1/", config));

    ASSERT_EQ(config.devices.size(), 3u);
    EXPECT_EQ(config.devices[0].name, "First");
    EXPECT_EQ(config.devices[0].image, "/skins/theme1/device/a.png");
    EXPECT_EQ(config.devices[0].mode, 0);
    // The device record keeps vid 0 and spareIndex -1: its ids stay on its modes.
    EXPECT_EQ(config.devices[0].vid, 0);
    EXPECT_EQ(config.devices[0].spareIndex, -1);
    EXPECT_EQ(config.devices[1].image, "/skins/theme1/device/");  // missing attribute reads as ""

    // Modes are gathered across all mice in file order (two from First, none from Second, one from
    // Other), each taking its mouse's name and type.
    ASSERT_EQ(config.modes.size(), 3u);
    EXPECT_EQ(config.modes[0].name, "First");
    EXPECT_EQ(config.modes[0].interfaceText, "PID_0101");
    // "0x4b4d" reads the same as "4B4D", since hex parsing takes the prefix either way.
    EXPECT_EQ(config.modes[1].vid, 0x4B4D);
    EXPECT_EQ(config.modes[1].pid, 0x0102);
    EXPECT_EQ(config.modes[1].mode, 1);
    EXPECT_EQ(config.modes[1].description, "");
    EXPECT_EQ(config.modes[1].interfaceText, "");  // not carried over from the previous mode
    EXPECT_EQ(config.modes[2].deviceType, 201);

    EXPECT_EQ(config.version, "1.2.3");
    EXPECT_EQ(config.upgradeUrl, "https://example.com/");

    // Of the two type-102 devices the first one wins, and its tag comes from device_attr.
    const CurrentDevice current = SelectCurrentDevice(config);
    EXPECT_EQ(current.name, "First");
    EXPECT_EQ(current.tag, "km01");

    FakeManager manager;
    // One entry per mode, as vid, pid, device type and mode value, and the old {1, 1, 1, 1} entry
    // is gone.
    FillAllowList(config, manager);
    EXPECT_EQ(manager.entries, (std::vector<FakeManager::Entry>{
                                   {0x4B4D, 0x0101, 102, 0}, {0x4B4D, 0x0102, 102, 1}, {0x1234, 0xABCD, 201, 0}}));
}

TEST(ConfigReader, ElementsAreFoundOnlyInFileOrder)
{
    TempDir dir;
    // software before device: after reading device the reader looks further on and finds none.
    const std::string path = dir.Write("config.xml", R"(<config>
  <software version="9"/>
  <device><mouse device_type="101" device_attr="x"><mode value="0" vid="1" pid="2"/></mouse></device>
</config>)");
    DeviceConfig config;
    ASSERT_TRUE(ReadConfigXml(path, "", config));
    // The device part is still read in full; only the earlier software element is missed.
    EXPECT_EQ(config.modes.size(), 1u);
    EXPECT_EQ(config.version, "");
    const CurrentDevice none = SelectCurrentDevice(config);  // no type 102
    EXPECT_EQ(none.tag, "");
}

// The tag becomes part of the database's and the device file's paths: a device whose tag is not a
// plain file name is passed over, so that no path leads out of its folder.
TEST(ConfigReader, CurrentDeviceNeedsATagThatIsAPlainName)
{
    // Tags with a parent-folder prefix, slashes of either kind, an absolute path, "." and "..",
    // and an embedded NUL character.
    const std::string tags[] = {"../km01", "a/b", "/etc/x", "a\\b", "..", ".", std::string("km\0x", 4)};
    for (const std::string& bad : tags) {
        SCOPED_TRACE(bad);
        DeviceConfig config;
        DeviceDescription unsafe;
        unsafe.name = "Unsafe";
        unsafe.deviceType = kPrimaryDeviceType;
        unsafe.deviceTag = bad;
        config.devices.push_back(unsafe);
        // With only the rejected device present, both name and tag come back empty.
        EXPECT_EQ(SelectCurrentDevice(config).tag, "");
        EXPECT_EQ(SelectCurrentDevice(config).name, "");

        DeviceDescription next = unsafe;
        next.name = "Next";
        // "km..02" holds two dots yet is not "." or "..", and it is accepted, so the check looks
        // at the whole name rather than any ".." inside it.
        next.deviceTag = "km..02";
        config.devices.push_back(next);
        EXPECT_EQ(SelectCurrentDevice(config).name, "Next");
        EXPECT_EQ(SelectCurrentDevice(config).tag, "km..02");
    }
}

// A missing, malformed or foreign file leaves every list empty, and so the allow-list.
TEST(ConfigReader, BadFilesLeaveTheListsEmpty)
{
    TempDir dir;
    const struct {
        const char* name;
        const char* content;
        int line;
    } cases[] = {
        {"missing.xml", nullptr, 0},
        {"malformed.xml", "<config>\n<device>\n<mouse device_type=\"102\">\n</device>\n</config>", 4},
        {"foreign.xml", "<profile><device/></profile>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // missing.xml is never written, so the path points at no file.
        const std::string path = c.content ? dir.Write(c.name, c.content) : dir.Path() + c.name;
        DeviceConfig config;
        // The pre-filled modes show that a failed read clears them.
        config.modes.resize(2);
        xml::XmlError error;
        EXPECT_FALSE(ReadConfigXml(path, "", config, &error));
        EXPECT_TRUE(config.devices.empty());
        EXPECT_TRUE(config.modes.empty());
        EXPECT_EQ(error.line, c.line);
        EXPECT_FALSE(error.reason.empty());
        FakeManager manager;
        // Filling from the empty config adds nothing, yet it still clears the manager's old entry.
        FillAllowList(config, manager);
        EXPECT_TRUE(manager.entries.empty());
    }
}

}  // namespace
}  // namespace kestry::resources
