#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/trace.h"
#include "store/config_store.h"
#include "store/sqlite_db.h"

namespace kestry::store::testing {

// A fresh folder below the system temp folder, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "km-store-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Captures trace lines while alive.
class TraceCapture {
public:
    TraceCapture()
    {
        previous_ = platform::SetTraceSink([this](std::string_view line) { lines_.emplace_back(line); });
    }
    ~TraceCapture() { platform::SetTraceSink(previous_); }
    bool Contains(const std::string& text) const
    {
        for (const auto& line : lines_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    platform::TraceSink previous_;
    std::vector<std::string> lines_;
};

// Rows of a query run on a second connection, each row's columns joined by '|'.
inline std::vector<std::string> QueryRows(const std::string& dbPath, const char* sql)
{
    std::vector<std::string> rows;
    SQLiteDB db;
    if (!db.Open(dbPath.c_str(), kOpenReadWrite)) return rows;
    db.Exec(
        sql,
        [](void* arg, int n, char** values, char**) {
            std::string row;
            for (int i = 0; i < n; ++i) {
                if (i) row += '|';
                row += values[i] ? values[i] : "NULL";
            }
            static_cast<std::vector<std::string>*>(arg)->push_back(row);
            return 0;
        },
        &rows);
    return rows;
}

// Runs SQL on a second connection to the same file (set-up and fault injection).
inline bool ExecOn(const std::string& dbPath, const char* sql)
{
    SQLiteDB db;
    return db.Open(dbPath.c_str(), kOpenReadWrite) && db.Exec(sql) == kSqlOk;
}

// Names of the tables and indexes of a database file.
inline std::set<std::string> SchemaNames(const std::string& dbPath)
{
    auto rows = QueryRows(dbPath, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
    return {rows.begin(), rows.end()};
}

// A store on a new file in a temp folder. Commits are not synced here: durability is not what these
// tests check, and the suite stays quick.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = folder_.File("test_datav3.db");
        ASSERT_TRUE(store_.OpenPath(path_));
    }
    TempFolder folder_;
    std::string path_;
    ConfigStore store_{SyncMode::Off};
};

}  // namespace kestry::store::testing
