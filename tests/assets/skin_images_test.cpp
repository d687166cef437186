// The skin images the build renders into bin/skins/theme1 against the table of
// names, cell counts and sizes that the UI code relies on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/embedded_resource.h"
#include "tests/assets/image_header.h"

namespace kestry::tests {
namespace {

namespace fs = std::filesystem;

// One table line: a path relative to the skin folder, the number of equal cells laid side by side,
// and cell-width and height bounds. "-" in the table becomes -1.
struct TableEntry {
    std::string name;
    int cells = 1;
    int minW = 1, minH = 1;
    int maxW = -1, maxH = -1;  // -1: no bound
};

int Bound(const std::string& s)
{
    // Any bound other than "-" goes through std::stoi, which throws on non-numeric text.
    return s == "-" ? -1 : std::stoi(s);
}

// KM_SKIN_TABLE is a path supplied to the build. Blank lines and lines starting with '#' are
// skipped. A line without six fields records a failure and is skipped. A file that cannot be
// opened yields an empty table, which TableIsReadable catches with its size check.
std::vector<TableEntry> LoadTable()
{
    std::vector<TableEntry> table;
    std::ifstream in(KM_SKIN_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        TableEntry e;
        std::string minW, minH, maxW, maxH;
        if (!(fields >> e.name >> e.cells >> minW >> minH >> maxW >> maxH)) {
            ADD_FAILURE() << "malformed table line: " << line;
            continue;
        }
        e.minW = Bound(minW), e.minH = Bound(minH), e.maxW = Bound(maxW), e.maxH = Bound(maxH);
        table.push_back(e);
    }
    return table;
}

// KM_BIN_DIR overrides the default "bin", which resolves against the working directory.
fs::path BinDir()
{
    const char* dir = std::getenv("KM_BIN_DIR");
    return dir ? fs::path(dir) : fs::path("bin");
}

fs::path SkinDir()
{
    return BinDir() / "skins" / "theme1";
}

// Chooses the parser by extension: ".gif" needs a complete GIF with its trailer, and anything else
// is read as PNG. A missing file or failed parse gives nullopt.
std::optional<ImageSize> SizeOfFile(const fs::path& path)
{
    auto bytes = ReadFile(path.string());
    if (!bytes) return std::nullopt;
    if (path.extension() == ".gif") {
        auto gif = ReadGif(*bytes);
        return gif ? std::optional(gif->size) : std::nullopt;
    }
    return PngSize(*bytes);
}

TEST(SkinImagesTest, TableIsReadable)
{
    const auto table = LoadTable();
    ASSERT_GT(table.size(), 60u);
    std::set<std::string> names;
    for (const auto& e : table) {
        EXPECT_TRUE(names.insert(e.name).second) << "listed twice: " << e.name;
        EXPECT_GE(e.cells, 1) << e.name;
    }
}

TEST(SkinImagesTest, EveryListedImageHasItsCellsAndSizes)
{
    for (const auto& e : LoadTable()) {
        SCOPED_TRACE(e.name);
        const auto size = SizeOfFile(SkinDir() / e.name);
        if (!size) {
            ADD_FAILURE() << "missing or unreadable: " << (SkinDir() / e.name);
            continue;
        }
        // Cells sit side by side, so the width must divide evenly. A 120 px image with 4 cells
        // gives a 30 px cell, checked against minW and maxW; the height is checked whole.
        EXPECT_EQ(size->width % e.cells, 0)
            << "width " << size->width << " is not a multiple of " << e.cells << " cells";
        const int cellW = size->width / e.cells;
        EXPECT_GE(cellW, e.minW) << "cell width";
        EXPECT_GE(size->height, e.minH) << "height";
        if (e.maxW >= 0) {
            EXPECT_LE(cellW, e.maxW) << "cell width";
        }
        if (e.maxH >= 0) {
            EXPECT_LE(size->height, e.maxH) << "height";
        }
    }
}

TEST(SkinImagesTest, EveryShippedImageIsListed)
{
    std::set<std::string> listed;
    for (const auto& e : LoadTable()) listed.insert(e.name);
    int seen = 0;
    // The walk is recursive and counts only PNG and GIF files. Names are made relative with
    // forward slashes to match the table.
    for (const auto& file : fs::recursive_directory_iterator(SkinDir())) {
        const auto ext = file.path().extension();
        if (ext != ".png" && ext != ".gif") continue;
        ++seen;
        const std::string name = fs::relative(file.path(), SkinDir()).generic_string();
        EXPECT_TRUE(listed.count(name)) << name << " is shipped but not in the table";
    }
    // Every counted file must be listed and table names are unique, so equal counts also mean
    // every listed name exists as a shipped PNG or GIF.
    EXPECT_EQ(seen, static_cast<int>(listed.size()));
}

// Only PNG entries are compared; GIFs have no double-scale copy checked here.
TEST(SkinImagesTest, DoubleScaleSetHasEveryPictureAtTwiceTheSize)
{
    const fs::path twice = BinDir() / "skins" / "theme1@2x";
    for (const auto& e : LoadTable()) {
        if (fs::path(e.name).extension() != ".png") continue;
        SCOPED_TRACE(e.name);
        const auto one = SizeOfFile(SkinDir() / e.name);
        const auto two = SizeOfFile(twice / e.name);
        ASSERT_TRUE(one && two);
        EXPECT_EQ(two->width, 2 * one->width);
        EXPECT_EQ(two->height, 2 * one->height);
    }
}

// The battery control is 95x30: background, 1 px, then the charge mark; the
// gauge segments sit at x = 4 + (w + 2) i, y = 4 inside the background.
TEST(SkinImagesTest, BatteryPiecesFitTheBatteryControl)
{
    const auto bkg = SizeOfFile(SkinDir() / "icon/icon_battery_bkg.png");
    const auto gauge = SizeOfFile(SkinDir() / "icon/icon_batteryvalue.png");
    const auto charge = SizeOfFile(SkinDir() / "icon/icon_charge.png");
    ASSERT_TRUE(bkg && gauge && charge);
    EXPECT_LE(bkg->width + 1 + charge->width, 95);
    EXPECT_LE(std::max(bkg->height, charge->height), 30);
    // The gauge image holds five segments plus 6 px. A width of 46 gives w = 8, so the last
    // segment ends at 4 + 4 * 10 + 8 = 52, and the background must be at least 53 px wide.
    const int w = (gauge->width - 6) / 5;
    ASSERT_GE(w, 1);
    EXPECT_LE(4 + 4 * (w + 2) + w, bkg->width - 1) << "last segment runs past the outline";
    EXPECT_LE(4 + gauge->height, bkg->height - 1) << "segments run past the outline";
}

TEST(SkinImagesTest, TrayIconHoldsSixteenTwentyAndThirtyTwoPixels)
{
    auto bytes = ReadFile((SkinDir() / "DeviceDriver.ico").string());
    ASSERT_TRUE(bytes);
    auto sizes = IcoSizes(*bytes);
    ASSERT_TRUE(sizes);
    // The set collapses repeated sizes, so the icon may carry the same size more than once as long
    // as 16, 20 and 32 are each present and nothing else.
    std::set<int> square;
    for (const auto& s : *sizes) {
        EXPECT_EQ(s.width, s.height);
        square.insert(s.width);
    }
    EXPECT_EQ(square, (std::set<int>{16, 20, 32}));
}

TEST(SkinImagesTest, LoadingAnimationIsAnimated)
{
    auto bytes = ReadFile((SkinDir() / "loading.gif").string());
    ASSERT_TRUE(bytes);
    auto gif = ReadGif(*bytes);
    ASSERT_TRUE(gif);
    EXPECT_GE(gif->frames, 8);
}

TEST(EmbeddedSkinResourcesTest, ScrollBarPartsAndWindowIcon)
{
    using platform::FindEmbeddedResource;
    const auto horizontal = PngSize(FindEmbeddedResource(platform::kLibraryModule, 101, "PNG"));
    const auto vertical = PngSize(FindEmbeddedResource(platform::kLibraryModule, 102, "png"));
    ASSERT_TRUE(horizontal && vertical);
    EXPECT_EQ(horizontal->width, 20);
    EXPECT_EQ(horizontal->height, 22);
    EXPECT_EQ(vertical->width, 28);
    EXPECT_EQ(vertical->height, 239);

    // The same id is looked up as both ICO and PNG in the program module; the icon must hold 16,
    // 32 and 48 px images and the picture must be 48 px wide.
    auto icon = IcoSizes(FindEmbeddedResource(platform::kProgramModule, 107, "ICO"));
    ASSERT_TRUE(icon);
    std::set<int> sizes;
    for (const auto& s : *icon) sizes.insert(s.width);
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48}));
    const auto picture = PngSize(FindEmbeddedResource(platform::kProgramModule, 107, "PNG"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 48);
    EXPECT_TRUE(FindEmbeddedResource(platform::kLibraryModule, 107, "ICO").empty());  // modules stay apart
}

}  // namespace
}  // namespace kestry::tests
