#include <sys/stat.h>

#include <sstream>

#include "tests/packaging/packaging_fixture.h"

namespace kestry::tests {
namespace {

std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// The package of the build holds exactly what `cmake --install` gives with prefix
// /usr, owned by root, with its library dependencies and the scripts that reload udev.
TEST(DebPackage, HoldsTheInstalledLayoutWithDependenciesAndUdevScripts)
{
    TempDir dir;
    const ProcessResult cpack =
        RunProcess({KM_CPACK_COMMAND, "--config", kBuildDir + "CPackConfig.cmake", "-G", "DEB", "-B", dir.Path()});
    ASSERT_EQ(cpack.exitCode, 0) << cpack.out << cpack.err;

    const std::string version = ConfigSoftwareVersion(kBinDir + "config.xml");
    const std::string arch = Trimmed(RunProcess({"dpkg", "--print-architecture"}).out);
    const std::string deb = dir.Path() + "/kestry-mouse_" + version + "_" + arch + ".deb";
    ASSERT_TRUE(fs::is_regular_file(deb)) << cpack.out;

    auto field = [&](const char* name) { return Trimmed(RunProcess({"dpkg-deb", "-f", deb, name}).out); };
    EXPECT_EQ(field("Package"), "kestry-mouse");
    EXPECT_EQ(field("Version"), version);
    EXPECT_EQ(field("Architecture"), arch);
    const std::string depends = field("Depends");
    for (const char* dependency :
         {"libc6 (", "libstdc++6 (", "libsqlite3-0 (", "libsdl2-2.0-0 (", "libhidapi-hidraw0", "libcurl4 ("})
        EXPECT_NE(depends.find(dependency), std::string::npos) << dependency << " in " << depends;

    // Contents: the same files and links as an installation into a DESTDIR.
    TempDir installed;
    ASSERT_EQ(InstallInto(installed.Path()).exitCode, 0);
    const ProcessResult list = RunProcess({"dpkg-deb", "--contents", deb});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::set<std::string> packaged;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream cols(line);
        std::string mode, owner, size, date, time, path;
        cols >> mode >> owner >> size >> date >> time >> path;
        EXPECT_EQ(owner, "root/root") << path;
        if (mode[0] != 'd') packaged.insert(path.substr(2));  // "./usr/..." -> "usr/..."
    }
    EXPECT_EQ(packaged, FilesBelow(installed.Path()));

    // The unpacked tool runs from its link (stripped, its libraries found).
    const std::string unpacked = dir.Path() + "/root";
    ASSERT_EQ(RunProcess({"dpkg-deb", "-x", deb, unpacked}).exitCode, 0);
    const ProcessResult v = RunProcess({unpacked + "/usr/bin/kestry-mouse-cli", "--version"});
    EXPECT_EQ(v.out, "kestry-mouse-cli " + version + "\n") << v.err;
    EXPECT_EQ(RunProcess({"readelf", "-S", unpacked + "/" + kPrivate + "kestry-mouse-cli"}).out.find(".debug_info"),
              std::string::npos);

    // Maintainer scripts: executable, valid shell, reloading the rules on install and removal.
    const std::string control = dir.Path() + "/control";
    ASSERT_EQ(RunProcess({"dpkg-deb", "-e", deb, control}).exitCode, 0);
    for (const char* script : {"postinst", "postrm"}) {
        const std::string path = control + "/" + script;
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0) << script;
        EXPECT_EQ(st.st_mode & 0777, 0755u) << script;
        EXPECT_EQ(RunProcess({"sh", "-n", path}).exitCode, 0) << script;
        EXPECT_NE(ReadText(path).find("udevadm control --reload-rules"), std::string::npos) << script;
    }
    EXPECT_TRUE(fs::is_regular_file(control + "/md5sums"));
}

}  // namespace
}  // namespace kestry::tests
