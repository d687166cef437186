#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>

#include "resources/config_reader.h"
#include "resources/device_file_reader.h"
#include "resources/language.h"
#include "tests/resources/resources_test_util.h"

namespace kestry::resources {
namespace {

using testing::BinFolder;

// Every language text number the program shows.
constexpr int kUsedTextIds[] = {
    // frame, buttons, common words
    1, 2, 3, 5, 6, 11, 12, 17, 20, 23, 25, 26, 27, 30, 31, 32, 36, 38, 39, 41,
    // connection state, device card, profiles, tabs
    50, 51, 52, 56, 57, 58, 59, 61, 71, 72, 73, 74, 76, 77,
    // macro insert buttons, key functions, multimedia
    106, 107, 108, 109, 110, 129, 132, 139, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 165, 166, 167, 168, 169,
    170, 171, 172, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230,
    // DPI page
    250, 251, 252, 253, 257, 258, 259,
    // macro page
    350, 351, 352, 353, 354, 355, 357, 358, 359, 360, 361, 362, 363, 387, 388, 389, 390, 404, 405, 410, 411, 412, 415,
    416, 417, 418,
    // text page
    450, 451, 452, 453, 455, 460, 461, 470, 471,
    // settings page, sensor help, sleep units, versions, restore
    500, 502, 503, 505, 506, 507, 508, 509, 511, 512, 535, 536, 537, 538, 550, 551, 552, 558, 559, 570, 571, 576,
    // upgrade
    580, 581, 582, 583, 587, 590, 591, 596, 611, 612, 960, 961, 962, 963, 964, 965, 966, 967,
    // settings dialog
    650, 651, 655, 656, 657, 658, 659, 660, 661, 662, 663, 665, 671, 672, 685, 686, 687, 1020, 1021, 1022, 1023, 1024,
    // pairing
    700, 702, 706, 707, 708, 720, 721, 723, 980, 981, 982, 990, 991,
    // keys page: notices, keyboard modes, shortcut groups and shortcuts
    750, 751, 752, 753, 760, 761, 762, 763, 764, 765, 766, 767, 768, 769, 770, 771, 772, 775, 776, 777, 778, 779, 780,
    781, 782, 783, 784, 785, 786, 787, 788, 789, 790, 791, 792, 793, 794, 795, 796, 797, 798, 799, 800, 801, 802, 803,
    804, 805, 806,
    // texts without a number of their own (table in the language files' header)
    900, 901, 902, 903, 904, 905, 906, 907, 910, 911, 912, 913, 914, 915, 916, 917, 918, 919, 920, 921, 930, 931, 932,
    933, 934, 935, 936, 937, 938, 939, 940, 941, 942, 950, 951, 970, 971, 972, 973, 974, 975, 976, 977, 978,
    // button assignments: macros left out, no free record number, text number too large, web address
    1040, 1041, 1042, 1043,
    // macro editor: no capture, wheel directions, failures, delay ranges
    1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058,
    // keys and texts pages
    1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018};

std::string LanPath(int language)
{
    return BinFolder() + "language/" + std::to_string(language) + ".lan";
}

TEST(ShippedFiles, LanguageFilesHoldEveryTextInUtf16)
{
    for (int language : {kLanguageEnglish, kLanguageChinese}) {
        SCOPED_TRACE(language);
        std::ifstream in(LanPath(language), std::ios::binary);
        char mark[2] = {};
        ASSERT_TRUE(in.read(mark, 2)) << LanPath(language);
        EXPECT_EQ(std::string(mark, 2), "\xFF\xFE");
        for (int id : kUsedTextIds) EXPECT_NE(LookupLanguageText(LanPath(language), id), "") << "text " << id;
    }
}

// A text number given twice would hide one of the texts: every number appears once per source file.
TEST(ShippedFiles, EveryTextNumberAppearsOnce)
{
    const char* dir = KM_SOURCE_DIR;
    for (const char* name : {"1033.lan", "2052.lan"}) {
        std::ifstream in(std::string(dir) + "/assets/language/" + name);
        ASSERT_TRUE(in) << name;
        std::set<int> seen;
        for (std::string line; std::getline(in, line);) {
            const size_t eq = line.find('=');
            if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])) || eq == std::string::npos) continue;
            EXPECT_TRUE(seen.insert(std::stoi(line.substr(0, eq))).second) << name << ": " << line.substr(0, eq);
        }
    }
}

// Texts other data depends on: profile and macro name prefixes, the
// examples, and units that keep their leading blank.
TEST(ShippedFiles, LiteralTexts)
{
    const struct {
        int language, id;
        const char* text;
    } cases[] = {
        {1033, 61, "Profile"},
        {2052, 61, "配置"},
        {1033, 351, "Macro"},
        {2052, 351, "宏"},
        {1033, 460, "Example 1 - Blessing"},
        {2052, 460, "1 实例 - 祝福"},
        {1033, 461, "Example 1 - Customer Service"},
        {2052, 461, "1 实例 - 客服"},
        {1033, 471, "Hello, it's my pleasure to serve you!"},
        {2052, 471, "您好，很高兴为您服务！"},
        {2052, 470, "祝福你心想事成,步步高升,风生水起,前途无量,愿你的人生充满无限可能。"},
        {1033, 536, " s"},
        {1033, 658, "Start at login"},
    };
    for (const auto& c : cases) EXPECT_EQ(LookupLanguageText(LanPath(c.language), c.id), c.text) << c.id;
}

// config.xml describes the simulated mouse, and its device file is found through the tag.
TEST(ShippedFiles, ConfigDescribesOurMouse)
{
    DeviceConfig config;
    ASSERT_TRUE(ReadConfigXml(ConfigFilePath(BinFolder()), BinFolder() + "skins/theme1/", config));
    ASSERT_EQ(config.modes.size(), 2u);
    for (int mode : {0, 1}) {
        const DeviceDescription& m = config.modes[mode];
        EXPECT_EQ(m.vid, 0x4B4D);
        EXPECT_EQ(m.pid, mode == 0 ? 0x0101 : 0x0102);
        EXPECT_EQ(m.deviceType, 102);
        EXPECT_EQ(m.mode, mode);
    }
    EXPECT_EQ(config.modes[1].interfaceText, "PID_0102");
    EXPECT_FALSE(config.version.empty());
    const CurrentDevice current = SelectCurrentDevice(config);
    EXPECT_EQ(current.tag, "km01");

    DeviceLayout layout;
    const auto english = [](int id) { return LookupLanguageText(LanPath(kLanguageEnglish), id); };
    ASSERT_TRUE(ReadDeviceFile(DeviceFilePath(BinFolder(), current.tag), english, layout));
    ASSERT_EQ(layout.keys.size(), 6u);
    EXPECT_EQ(layout.keys[0].keyValue, 0);
    EXPECT_EQ(layout.keys[1].keyValue, 1);
    for (const DeviceKey& key : layout.keys) {
        EXPECT_NE(key.label, "") << key.nameId;
        EXPECT_NE(english(std::stoi(key.funcDesc)), "") << key.funcDesc;
        EXPECT_GE(key.rect.x1, 68);  // room for a label left of the line
    }
}

}  // namespace
}  // namespace kestry::resources
