/*
 * Installs the build once with cmake into a temporary DESTDIR under prefix /usr and checks the
 * result. The private folder under usr/lib/kestry-mouse must mirror build/bin's data, and usr/bin
 * must hold only relative links into it. The programs must carry an $ORIGIN runpath, and the
 * installed tool and program must run from their links, with per-user folders kept inside the temp
 * folder. The Installed fixture shares that one installation across its tests, and SetUp fails
 * each test if the install failed. The test that deletes config.xml makes its own installation
 * instead.
 */
#include <sys/stat.h>

#include "tests/assets/image_header.h"
#include "tests/packaging/packaging_fixture.h"

namespace kestry::tests {
namespace {

// One installation (prefix /usr, into a temp DESTDIR) shared by the tests of this suite.
class Installed : public ::testing::Test {
protected:
    // Runs once before the suite's first test. dir_ is on the heap so its folder lives across all
    // the tests; TearDownTestSuite deletes it, which removes the folder.
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        result_ = InstallInto(dir_->Path());
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    // A failed installation fails every test with cmake's output, instead of each test reporting
    // missing files.
    void SetUp() override { ASSERT_EQ(result_.exitCode, 0) << result_.out << result_.err; }

    static std::string Root() { return dir_->Path() + "/"; }
    // The environment of a run: per-user folders inside the installation's temp folder.
    static std::map<std::string, std::string> UserEnv()
    {
        // HOME and the XDG folders point below the temp folder, so runs neither read nor write the
        // real user's files, and everything they make is removed with the installation.
        return {{"HOME", Root() + "home"},
                {"XDG_DATA_HOME", Root() + "home/data"},
                {"XDG_CONFIG_HOME", Root() + "home/config"},
                {"XDG_RUNTIME_DIR", Root() + "home/run"}};
    }

    static TempDir* dir_;
    static ProcessResult result_;
};
TempDir* Installed::dir_ = nullptr;
ProcessResult Installed::result_;

TEST_F(Installed, TheProgramFolderHoldsWhatTheBuildPutBesideTheExecutable)
{
    const std::string folder = Root() + kPrivate;
    for (const std::string& program : BuiltPrograms()) EXPECT_TRUE(fs::is_regular_file(folder + program)) << program;
    EXPECT_TRUE(fs::is_regular_file(folder + "libptk.so"));
    EXPECT_TRUE(fs::is_regular_file(folder + "config.xml"));
    // Every data file of build/bin, no more and no fewer.
    for (const char* sub : {"device", "language", "skins/theme1", "skins/theme1@2x"}) {
        const auto built = FilesBelow(kBinDir + sub);
        EXPECT_FALSE(built.empty()) << sub;
        EXPECT_EQ(FilesBelow(folder + sub), built) << sub;
    }
    // The burn tool folder and the repair script, when the build made them, keep their modes.
    for (const auto& entry : fs::directory_iterator(kBinDir)) {
        const std::string name = entry.path().filename().string();
        // Only FwFlash and names starting with DfuRepair are checked; rfind at position 0 is a
        // prefix test. A folder is expanded into its files, and a plain file is checked as itself.
        if (name != "FwFlash" && name.rfind("DfuRepair", 0) != 0) continue;
        std::set<std::string> files = {name};
        if (entry.is_directory()) {
            files.clear();
            for (const std::string& file : FilesBelow(entry.path().string())) files.insert(name + "/" + file);
        }
        for (const std::string& file : files) {
            ASSERT_TRUE(fs::exists(folder + file)) << file;
            // Permissions are compared with the build's copy, so an executable bit lost during
            // installation shows up here.
            EXPECT_EQ(fs::status(folder + file).permissions(), fs::status(kBinDir + file).permissions()) << file;
        }
    }
    // Development programs and review sheets stay in the build.
    for (const char* absent : {"ptk-gallery", "platform-demo", "skins/contact-sheet.png"})
        EXPECT_FALSE(fs::exists(folder + absent)) << absent;
}

TEST_F(Installed, BinHoldsOnlyRelativeLinksToThePrograms)
{
    std::set<std::string> links;
    for (const std::string& program : BuiltPrograms()) {
        const fs::path link = Root() + "usr/bin/" + program;
        ASSERT_TRUE(fs::is_symlink(link)) << link;
        // A relative target keeps the link valid wherever the tree lands, as in this DESTDIR.
        // equivalent then checks that the link resolves to the very file in the private folder.
        EXPECT_TRUE(fs::read_symlink(link).is_relative()) << fs::read_symlink(link);
        EXPECT_TRUE(fs::equivalent(link, Root() + kPrivate + program)) << link;
        links.insert(program);
    }
    EXPECT_EQ(FilesBelow(Root() + "usr/bin"), links);
}

// The installed programs find libptk.so beside themselves and nowhere in the build.
TEST_F(Installed, ProgramsLookForLibrariesOnlyBesideThemselves)
{
    for (const std::string& file : BuiltPrograms()) {
        const ProcessResult r = RunProcess({"readelf", "-d", Root() + kPrivate + file});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The runpath must be exactly $ORIGIN, and the build directory must not appear anywhere in
        // the dynamic section.
        EXPECT_NE(r.out.find("runpath: [$ORIGIN]"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(KM_BUILD_DIR), std::string::npos) << r.out;
    }
    const ProcessResult lib = RunProcess({"readelf", "-d", Root() + kPrivate + "libptk.so"});
    // "path:" matches both rpath and runpath lines, so the library must carry neither.
    EXPECT_EQ(lib.out.find("path:"), std::string::npos) << lib.out;
}

TEST_F(Installed, ToolRunsFromItsLinkWithTheInstalledFiles)
{
    const std::string tool = Root() + "usr/bin/kestry-mouse-cli";
    const std::string version = ConfigSoftwareVersion(Root() + kPrivate + "config.xml");
    ASSERT_FALSE(version.empty());

    const ProcessResult v = RunProcess({tool, "--version"}, UserEnv());
    EXPECT_EQ(v.exitCode, 0) << v.err;
    EXPECT_EQ(v.out, "kestry-mouse-cli " + version + "\n");

    // The simulated query must create the user database below the test's XDG_DATA_HOME, which
    // shows the data folder is taken from the environment.
    const ProcessResult query = RunProcess({tool, "--simulate", "query"}, UserEnv());
    EXPECT_EQ(query.exitCode, 0) << query.err;
    EXPECT_NE(query.out.find("mouse version: "), std::string::npos) << query.out;
    EXPECT_TRUE(fs::exists(Root() + "home/data/Kestry Mouse Files/db/km01_datav3.db"));

    const ProcessResult describe = RunProcess({tool, "describe"}, UserEnv());
    EXPECT_EQ(describe.exitCode, 0) << describe.err;
    EXPECT_NE(describe.out.find("software version: " + version + "\n"), std::string::npos) << describe.out;
    EXPECT_NE(describe.out.find("button 0 "), std::string::npos) << describe.out;  // device/km01.xml

    // Looks up one text from the installed language files; any non-empty output passes.
    const ProcessResult text = RunProcess({tool, "--lang", "2052", "text", "551"}, UserEnv());
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_FALSE(text.out.empty());
}

// Run through the link, the tool reads the folder the link points into: without
// config.xml there it names that very file.
TEST(InstalledTool, NamesItsOwnFolderWhenConfigIsMissing)
{
    // This test makes its own installation, because deleting config.xml from the shared one would
    // break the other tests.
    TempDir dir;
    ASSERT_EQ(InstallInto(dir.Path()).exitCode, 0);
    const std::string config = dir.Path() + "/" + kPrivate + "config.xml";
    ASSERT_TRUE(fs::remove(config));
    const ProcessResult r = RunProcess({dir.Path() + "/usr/bin/kestry-mouse-cli", "describe"},
                                       {{"XDG_CONFIG_HOME", dir.Path() + "/config"}});
    EXPECT_EQ(r.exitCode, 1);
    // The error must name the config.xml in the private folder, not in usr/bin, which shows the
    // tool follows its link to find its folder.
    EXPECT_NE(r.err.find("cannot use " + config), std::string::npos) << r.err;
}

TEST_F(Installed, ProgramRunsHeadlessFromItsLink)
{
    // The GUI program is optional in the build; without it this test is skipped rather than
    // failed.
    if (!ProgramBuilt()) GTEST_SKIP() << "the program is not built";
    const std::string shot = Root() + "home/main-window.png";
    const ProcessResult r =
        RunProcess({Root() + "usr/bin/kestry-mouse", "--simulate", "--headless", "--screenshot", shot}, UserEnv());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const auto bytes = ReadFile(shot);
    ASSERT_TRUE(bytes);
    const auto size = PngSize(*bytes);
    ASSERT_TRUE(size);
    // The screenshot must be 1280 by 780 pixels, as read from the PNG header.
    EXPECT_EQ(size->width, 1280);
    EXPECT_EQ(size->height, 780);
}

TEST_F(Installed, DesktopIntegrationComesWithTheProgram)
{
    const std::vector<std::string> files = {
        "usr/share/applications/" + kAppId + ".desktop",
        "usr/share/metainfo/" + kAppId + ".metainfo.xml",
        "usr/share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
        "usr/share/icons/hicolor/48x48/apps/" + kAppId + ".png",
    };
    // These files must exist exactly when the GUI program was built, so a build with only the
    // command-line tool installs none of them.
    for (const std::string& file : files) EXPECT_EQ(fs::exists(Root() + file), ProgramBuilt()) << file;
    if (!ProgramBuilt()) return;
    const ProcessResult desktop = RunProcess({"desktop-file-validate", Root() + files[0]});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out << desktop.err;
    const ProcessResult appstream = RunProcess({"appstreamcli", "validate", "--no-net", Root() + files[1]});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.out << appstream.err;
}

TEST_F(Installed, UdevRuleManualPagesAndPackageDocuments)
{
    // The installed rule must be byte-for-byte the source file.
    EXPECT_EQ(ReadText(Root() + "usr/lib/udev/rules.d/70-kestry-mouse.rules"),
              ReadText(kSourceDir + "packaging/70-kestry-mouse.rules"));
    for (const std::string& program : BuiltPrograms())
        EXPECT_TRUE(fs::is_regular_file(Root() + "usr/share/man/man1/" + program + ".1.gz")) << program;
    for (const char* doc : {"copyright", "changelog.gz"})
        EXPECT_TRUE(fs::is_regular_file(Root() + "usr/share/doc/kestry-mouse/" + doc)) << doc;
}

}  // namespace
}  // namespace kestry::tests
