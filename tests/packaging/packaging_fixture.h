#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/packaging/run_process.h"

namespace kestry::tests {

namespace fs = std::filesystem;

inline const std::string kBuildDir = KM_BUILD_DIR "/";
inline const std::string kBinDir = KM_BUILD_DIR "/bin/";
inline const std::string kSourceDir = KM_SOURCE_DIR "/";
inline const std::string kPackagingOut = KM_BUILD_DIR "/packaging/";
// Where the programs and their files go below a /usr prefix, and the link folder.
inline const std::string kPrivate = "usr/lib/kestry-mouse/";
inline const std::string kAppId = "com.kestry.mouse";

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The programs the build made, which the installation must carry.
inline std::vector<std::string> BuiltPrograms()
{
    std::vector<std::string> programs;
    for (const char* name : {"kestry-mouse", "kestry-mouse-cli"})
        if (fs::exists(kBinDir + name)) programs.push_back(name);
    return programs;
}

inline bool ProgramBuilt()
{
    return fs::exists(kBinDir + "kestry-mouse");
}

// `cmake --install` of the build with prefix /usr into `destdir`.
inline ProcessResult InstallInto(const std::string& destdir)
{
    return RunProcess({KM_CMAKE_COMMAND, "--install", KM_BUILD_DIR, "--prefix", "/usr"}, {{"DESTDIR", destdir}});
}

// Every file and link below `root`, relative to it (directories left out).
inline std::set<std::string> FilesBelow(const std::string& root)
{
    std::set<std::string> files;
    if (!fs::is_directory(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory() || entry.is_symlink()) files.insert(entry.path().lexically_relative(root).string());
    return files;
}

// The (vendor id, product id) pairs of config.xml's modes, upper-case hex.
inline std::set<std::pair<std::string, std::string>> ConfigUsbIds()
{
    std::set<std::pair<std::string, std::string>> ids;
    const std::string text = ReadText(kSourceDir + "assets/config.xml");
    const std::regex mode("<mode [^>]*vid=\"([0-9A-Fa-f]+)\"[^>]*pid=\"([0-9A-Fa-f]+)\"");
    for (std::sregex_iterator it(text.begin(), text.end(), mode), end; it != end; ++it) {
        std::string vid = (*it)[1], pid = (*it)[2];
        for (auto* s : {&vid, &pid})
            for (char& c : *s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ids.emplace(vid, pid);
    }
    return ids;
}

// The software version the build wrote into config.xml.
inline std::string ConfigSoftwareVersion(const std::string& configPath)
{
    std::smatch m;
    const std::string text = ReadText(configPath);
    return std::regex_search(text, m, std::regex("<software version=\"([^\"]*)\"")) ? m[1].str() : std::string();
}

}  // namespace kestry::tests
