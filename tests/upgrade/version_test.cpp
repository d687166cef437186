/*
 * Table-driven tests for the update checker's helpers. They cover the numeric comparison of dotted
 * versions and the newer-version decision built on it, the validation of version text read from
 * the server, the URLs a ServerLayout builds, and the choice of download server. Each row's inputs
 * are streamed into its failure message.
 */
#include <gtest/gtest.h>

#include "upgrade/server_layout.h"
#include "upgrade/version.h"

namespace kestry::upgrade {
namespace {

TEST(CompareVersions, PartsCompareAsNumbers)
{
    // In result, -1 means a is newer, 1 means b is newer and 0 means they are equal. 2 means they
    // agree on the parts both have but differ in part count, as with "1.0" against "1.0.0".
    const struct {
        const char *a, *b;
        int result;
    } cases[] = {
        {"1.0.10", "1.0.9", -1},  // 10 > 9 as numbers, not as text
        {"1.0.9", "1.0.10", 1},
        {"1.0", "1.0.0", 2},  // different numbers of parts
        {"1.2.7", "1.2.7", 0},
        {"01.2", "1.02", 0},
        {"1.2a", "1.2", 0},  // leading digits only
        {"x.1", "0.1", 0},   // a part without digits is 0
        {"", "", 0},
        {"", "1", 1},
        {"1.99999999999999999999", "1.100000000000000000000", 1},  // beyond any integer type
    };
    // Both parts in the last row exceed 64 bits, yet b's 21 digits against a's 20 must still make
    // b the newer.
    for (const auto& c : cases) EXPECT_EQ(CompareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(IsNewerVersion, UnknownCurrentVersionIsNeverOlder)
{
    // The first argument is the installed version. A part-count difference (result 2) counts as
    // newer, and an empty installed version gives false even though CompareVersions("", "1") is 1.
    EXPECT_FALSE(IsNewerVersion("1.0.10", "1.0.9"));
    EXPECT_TRUE(IsNewerVersion("1.0", "1.0.0"));
    EXPECT_TRUE(IsNewerVersion("1.2.7", "1.2.8"));
    EXPECT_FALSE(IsNewerVersion("1.2.8", "1.2.8"));
    EXPECT_FALSE(IsNewerVersion("", "2.1.3"));
}

TEST(AcceptVersionText, LengthOfTheRawTextThenDigitsAndSingleDots)
{
    const struct {
        const char* raw;
        size_t limit;
        const char* accepted;  // null: not received
    } cases[] = {
        {"1.0.10\r\n", kFirmwareVersionMaxLength, "1.0.10"},  // 8 characters with CR LF
        {"1.0.10.100", kFirmwareVersionMaxLength, nullptr},   // 10 characters: too long for firmware
        {"1.0.10.100", kSoftwareVersionMaxLength, "1.0.10.100"},
        {"1.0.10\r\n\r\n", kSoftwareVersionMaxLength, "1.0.10"},
        {" 2.1 ", kFirmwareVersionMaxLength, "2.1"},
        {"7", kFirmwareVersionMaxLength, "7"},
        {"", kSoftwareVersionMaxLength, nullptr},
        {"\r\n", kSoftwareVersionMaxLength, nullptr},
        {"1..2", kSoftwareVersionMaxLength, nullptr},
        {"1.2.", kSoftwareVersionMaxLength, nullptr},
        {".1.2", kSoftwareVersionMaxLength, nullptr},
        {"1.0 beta", kSoftwareVersionMaxLength, nullptr},
        {"../../x", kSoftwareVersionMaxLength, nullptr},
        {"1.0\"x", kSoftwareVersionMaxLength, nullptr},
        {"1\t.2", kSoftwareVersionMaxLength, nullptr},
        {"<html>", kSoftwareVersionMaxLength, nullptr},
        {"１.２", kSoftwareVersionMaxLength, nullptr},  // full-width digits
    };
    for (const auto& c : cases) {
        auto v = AcceptVersionText(c.raw, c.limit);
        if (c.accepted)
            EXPECT_EQ(v, std::optional<std::string>(c.accepted)) << c.raw;
        else
            EXPECT_FALSE(v) << c.raw;
    }
}

TEST(ServerLayout, FoldersFilesAndTheirSlashes)
{
    // Firmware URLs join the folder and the file name with an extra "/", so the folder's own
    // trailing slash makes two in a row; the debug flag swaps release for debug.
    ServerLayout release{"https://dl.example/", false};
    EXPECT_EQ(release.SoftwareVersionUrl(), "https://dl.example/software-upgrade/kestry/release/version");
    EXPECT_EQ(release.FirmwareVersionUrl(kKindMouse),
              "https://dl.example/firmware-upgrade/kestry/km01/release//mouse_version");
    EXPECT_EQ(release.FirmwareVersionUrl(kKindReceiver),
              "https://dl.example/firmware-upgrade/kestry/km01/release//dongle_version");
    // The base URL, "//" and the name: three slashes in a row after "release".
    EXPECT_EQ(release.FirmwarePackageUrl(kKindMouse, "1.0.10"),
              "https://dl.example/firmware-upgrade/kestry/km01/release///mouse_1.0.10_fota.zip");
    EXPECT_EQ(FirmwarePackageName(kKindReceiver, "2.1.4"), "dongle_2.1.4_fota.zip");
    EXPECT_EQ(FirmwareImageName(kKindMouse, "1.2.8"), "mouse_1.2.8_fota.fwimg");
    ServerLayout debug{"https://dl.example/", true};
    EXPECT_EQ(debug.FirmwareBaseUrl(), "https://dl.example/firmware-upgrade/kestry/km01/debug/");
    EXPECT_EQ(debug.SoftwareBaseUrl(), "https://dl.example/software-upgrade/kestry/debug/");
    EXPECT_FALSE(ServerLayout{}.Enabled());
}

TEST(ResolveDownloadServer, CommandLineOverSettingOverBuild)
{
    using O = std::optional<std::string>;
    // The first source given wins. An empty string is a valid answer meaning no update checks, and
    // the chosen address gets a trailing slash when it lacks one.
    const struct {
        const char* build;
        O setting, commandLine;
        O result;
    } cases[] = {
        {"https://build.example", {}, {}, "https://build.example/"},
        {"https://build.example/", O("http://127.0.0.1:8080"), {}, "http://127.0.0.1:8080/"},
        {"https://build.example/", O("https://user.example/"), O("https://cli.example/"), "https://cli.example/"},
        {"https://build.example/", O(""), {}, ""},  // the user turned the checks off
        {"", {}, {}, ""},                           // a build without update checks
        {"", {}, O(""), ""},
        {"", O("ftp://x/"), {}, std::nullopt},
        {"", {}, O("https://"), std::nullopt},
        {"", {}, O("https://a b/"), std::nullopt},
        {"", {}, O("dl.example"), std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ResolveDownloadServer(c.build, c.setting, c.commandLine, &error), c.result)
            << c.build << " " << c.setting.value_or("-") << " " << c.commandLine.value_or("-");
        // An error text is written exactly when no address results.
        EXPECT_EQ(error.empty(), c.result.has_value());
    }
}

}  // namespace
}  // namespace kestry::upgrade
