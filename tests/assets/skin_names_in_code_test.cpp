// Every skin image name the UI library and the program ask for is in the table
// of shipped images, with the cell count the code asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Names the code may ask for that are deliberately not shipped: the scroll-bar
// skin files are only a fallback for a paint manager without scroll resources.
const char* const kOptional[] = {"img_scroll_v.png", "img_scroll_h.png"};

std::map<std::string, int> TableCells()
{
    std::map<std::string, int> cells;
    std::ifstream in(KM_SKIN_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        int count = 0;
        if (fields >> name >> count) cells[name] = count;
    }
    return cells;
}

struct Use {
    std::string file;
    std::string name;
    int cells;  // -1 when the call does not give a count next to the name
};

// String literals naming skin images in the sources below `root` (the gallery's
// own demo images excepted), with the count when one follows the name.
std::vector<Use> UsesIn(const fs::path& root)
{
    std::vector<Use> uses;
    static const std::regex literal(R"re("([A-Za-z0-9_\\/]+\.(?:png|gif))"\s*(?:,\s*(\d+))?)re");
    if (!fs::exists(root)) return uses;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& p = entry.path();
        if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
        if (p.string().find("/gallery/") != std::string::npos) continue;
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it) {
            // "icon\\x.png" in the source is icon\x.png in the program: one separator.
            std::string name;
            for (char c : std::string((*it)[1])) {
                if (c == '\\') c = '/';
                if (c == '/' && !name.empty() && name.back() == '/') continue;
                name.push_back(c);
            }
            uses.push_back({p.filename().string(), name, (*it)[2].matched ? std::stoi((*it)[2]) : -1});
        }
    }
    return uses;
}

TEST(SkinNamesInCode, EveryNameTheCodeAsksForShipsWithItsCellCount)
{
    const auto table = TableCells();
    ASSERT_FALSE(table.empty());
    int checked = 0;
    for (const char* folder : {"ui", "app"}) {
        for (const auto& use : UsesIn(fs::path(KM_SOURCE_DIR) / folder)) {
            if (std::find(std::begin(kOptional), std::end(kOptional), use.name) != std::end(kOptional)) continue;
            ++checked;
            auto row = table.find(use.name);
            if (row == table.end()) {
                ADD_FAILURE() << use.file << " asks for " << use.name << ", which is not in the skin table";
                continue;
            }
            if (use.cells > 0) {
                EXPECT_EQ(use.cells, row->second)
                    << use.file << " asks for " << use.name << " with " << use.cells << " cells";
            }
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
