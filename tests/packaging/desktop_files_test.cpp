/*
 * Checks the desktop integration files against their validators and against config.xml: the
 * launcher's Exec and Icon keys, a PNG icon at each listed size plus a standalone SVG, the
 * AppStream file's USB modaliases and release version, and the udev rule's per-vendor uaccess
 * lines. Expected device ids come from ConfigUsbIds in the packaging fixture, so a vendor or
 * product added to assets/config.xml must also appear in the metainfo file and the rules file for
 * these tests to pass.
 */
#include "tests/assets/image_header.h"
#include "tests/packaging/packaging_fixture.h"

namespace kestry::tests {
namespace {

// The key's value in the [Desktop Entry] group of a desktop file (unlocalised).
std::string DesktopKey(const std::string& text, const std::string& key)
{
    std::smatch m;
    // The leading newline anchors the key at the start of a line, so "TryExec=" is not read as
    // Exec and "Icon[de]=" is not read as Icon. The first match in the whole text wins, and the
    // key goes into the pattern unescaped. A missing key gives an empty string.
    return std::regex_search(text, m, std::regex("\n" + key + "=([^\n]*)")) ? m[1].str() : std::string();
}

TEST(DesktopFiles, LauncherIsValidAndItsIconExistsAtEverySize)
{
    const std::string launcher = kSourceDir + "packaging/" + kAppId + ".desktop";
    const ProcessResult r = RunProcess({"desktop-file-validate", launcher});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;  // hints and warnings too
    const std::string text = ReadText(launcher);
    EXPECT_EQ(DesktopKey(text, "Exec"), "kestry-mouse");
    EXPECT_EQ(DesktopKey(text, "Icon"), kAppId);

    // Each size is checked against the width and height in the PNG header, so a 32x32 image copied
    // into the 48x48 folder fails here.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const auto bytes = ReadFile(kPackagingOut + "icons/hicolor/" + dim + "/apps/" + kAppId + ".png");
        ASSERT_TRUE(bytes) << dim;
        const auto png = PngSize(*bytes);
        ASSERT_TRUE(png) << dim;
        EXPECT_EQ(png->width, size);
        EXPECT_EQ(png->height, size);
    }
    // The scalable icon stands alone: no style sheet or file beside it is needed.
    const std::string svg = ReadText(kPackagingOut + "icons/hicolor/scalable/apps/" + kAppId + ".svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_EQ(svg.find("xml-stylesheet"), std::string::npos);
    EXPECT_EQ(svg.find("href=\""), std::string::npos);
}

TEST(DesktopFiles, AppStreamFileIsValidAndNamesTheDevicesOfConfig)
{
    const std::string path = kPackagingOut + kAppId + ".metainfo.xml";
    const ProcessResult r = RunProcess({"appstreamcli", "validate", "--no-net", "--pedantic", path});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

    const std::string text = ReadText(path);
    std::set<std::pair<std::string, std::string>> provided;
    // Only device-wildcard modaliases with four upper-case hex digits are counted, matching the
    // upper-case form ConfigUsbIds gives; a lower-case id in the metainfo would be skipped and
    // make the sets differ.
    const std::regex modalias("<modalias>usb:v([0-9A-F]{4})p([0-9A-F]{4})d\\*</modalias>");
    for (std::sregex_iterator it(text.begin(), text.end(), modalias), end; it != end; ++it)
        provided.emplace((*it)[1], (*it)[2]);
    // If both sides were empty, the equality below would pass with nothing checked.
    EXPECT_FALSE(provided.empty());
    EXPECT_EQ(provided, ConfigUsbIds());
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"), std::string::npos);
    EXPECT_NE(text.find("<release version=\"" + ConfigSoftwareVersion(kBinDir + "config.xml") + "\""),
              std::string::npos);
}

// Every vendor of config.xml gets session access to its HID nodes and its USB
// device (update mode), and nothing is opened to every user.
TEST(DesktopFiles, UdevRuleGrantsTheSessionEveryVendorOfConfig)
{
    const std::string rules = ReadText(kSourceDir + "packaging/70-kestry-mouse.rules");
    std::set<std::string> vendors;
    for (const auto& [vid, pid] : ConfigUsbIds()) {
        std::string lower = vid;
        // The rules file is expected to hold lower-case vendor ids while ConfigUsbIds gives upper
        // case, so each id is lowered. The set keeps one entry for a vendor shared by several
        // products.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        vendors.insert(lower);
    }
    ASSERT_FALSE(vendors.empty());
    for (const std::string& vid : vendors) {
        EXPECT_TRUE(std::regex_search(
            rules, std::regex("\nSUBSYSTEM==\"hidraw\", ATTRS\\{idVendor\\}==\"" + vid + "\", TAG\\+=\"uaccess\"\n")))
            << vid;
        EXPECT_TRUE(std::regex_search(
            rules, std::regex("\nSUBSYSTEM==\"usb\", .*ATTR\\{idVendor\\}==\"" + vid + "\", TAG\\+=\"uaccess\"\n")))
            << vid;
    }
    // No MODE appears anywhere, so access comes only through uaccess for the session user.
    EXPECT_EQ(rules.find("MODE"), std::string::npos);
}

}  // namespace
}  // namespace kestry::tests
