#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestry::resources::testing {

// A temporary folder (path ends in '/') removed at the end of the test.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "km_resources_XXXXXX").string();
        path_ = std::string(mkdtemp(tmpl.data())) + "/";
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }

    // Writes a file below the folder, creating its subfolders.
    std::string Write(const std::string& name, std::string_view bytes) const
    {
        const std::string path = path_ + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

private:
    std::string path_;
};

// Folder the build copies the shipped data files to (config.xml, language/ ...).
inline std::string BinFolder()
{
    const char* dir = std::getenv("KM_BIN_DIR");
    return dir ? std::string(dir) + "/" : std::string("bin/");
}

}  // namespace kestry::resources::testing
