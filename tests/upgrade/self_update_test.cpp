/*
 * Tests SelfUpdate. It asks an update source for the version file under its base address and
 * compares it with the program's version. On request it downloads mouse-setup-<version>.zip into
 * its temp folder, unpacks it, checks the installer inside and hands that installer to the desktop
 * shell. FakeUpdateSource serves a map of addresses to bytes, records requests and can hold a
 * transfer until a cancel. MemoryShell records each open request and returns a chosen result.
 */
#include "upgrade/self_update.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/paths.h"
#include "platform/shell/shell.h"
#include "sim/download_server.h"
#include "tests/support/fake_update_source.h"
#include "tests/support/test_http.h"

namespace kestry::upgrade {
namespace {

using platform::MemoryShell;
using platform::OpenResult;
using platform::PathExists;
using testing::DebBytes;
using testing::FakeUpdateSource;
using testing::TempFolder;
using testing::ZipBytes;

constexpr char kBase[] = "https://dl.example/software-upgrade/kestry/release/";

class SelfUpdateTest : public ::testing::Test {
protected:
    SelfUpdate& Update()
    {
        // Each call replaces the earlier SelfUpdate, so a case starts with no Latest version kept.
        update = std::make_unique<SelfUpdate>(source, shell, SelfUpdateConfig{kBase, temp});
        return *update;
    }
    void ServerVersion(const std::string& text) { source.files[std::string(kBase) + "version"] = text; }
    void ServerPackage(const std::string& version, const std::vector<platform::ZipWriteEntry>& entries)
    {
        // The package address is the base plus "//mouse-setup-", the version and ".zip"; the
        // doubled slash is part of the address SelfUpdate requests.
        source.files[std::string(kBase) + "//mouse-setup-" + version + ".zip"] = ZipBytes(entries);
    }
    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> names;
        // An absent temp folder counts as empty.
        if (std::filesystem::exists(temp))
            for (const auto& e : std::filesystem::directory_iterator(temp)) names.push_back(e.path().filename());
        return names;
    }

    TempFolder folder;
    const std::string temp = folder.Path() + "temp/";
    FakeUpdateSource source;
    MemoryShell shell;
    std::unique_ptr<SelfUpdate> update;
};

TEST_F(SelfUpdateTest, CheckComparesTheServerVersionWithTheProgramsAndKeepsIt)
{
    struct Case {
        const char* current;
        const char* server;
        CheckResult result;
        const char* latest;
    } cases[] = {
        {"1.0.9", "1.0.10", CheckResult::Newer, "1.0.10"},       // numbers, not text
        {"1.0.10", "1.0.9", CheckResult::UpToDate, "1.0.9"},     // older on the server
        {"1.0.9", "1.0.9", CheckResult::UpToDate, "1.0.9"},      // the same
        {"1.0.9", "1.0.10\r\n", CheckResult::Newer, "1.0.10"},   // the line end of the file
        {"1.0", "1.0.0", CheckResult::Newer, "1.0.0"},           // more parts count as newer
        {"1.0.9", "1.0.x", CheckResult::NotReceived, ""},        // not a version
        {"1.0.9", "1.0.10.0.11", CheckResult::NotReceived, ""},  // longer than 10 characters
        {"1.0.9", "", CheckResult::NotReceived, ""},
        {"", "1.0.10", CheckResult::UpToDate, "1.0.10"},  // an unknown own version is never older
    };
    // Versions compare part by part as numbers, so 1.0.10 is newer than 1.0.9, and a trailing line
    // end is dropped. Text that is not a version, or that is longer than ten characters, gives
    // NotReceived with Latest cleared. An empty own version never gives Newer.
    for (const Case& c : cases) {
        ServerVersion(c.server);
        EXPECT_EQ(Update().Check(c.current), c.result) << c.current << " / " << c.server;
        EXPECT_EQ(update->Latest(), c.latest) << c.server;
    }
    // The first request of all is the version file under the base address.
    EXPECT_EQ(source.Requests().front(), std::string(kBase) + "version");

    // A check that receives nothing forgets the version of the one before.
    ServerVersion("1.0.10");
    Update();
    ASSERT_EQ(update->Check("1.0.9"), CheckResult::Newer);
    // Removing every served file makes the next check receive nothing.
    source.files.clear();
    EXPECT_EQ(update->Check("1.0.9"), CheckResult::NotReceived);
    EXPECT_EQ(update->Latest(), "");
}

TEST_F(SelfUpdateTest, ThePackageIsDownloadedUnpackedAndItsInstallerHandedToTheDesktop)
{
    ServerPackage("1.0.10", {{"mouse-setup-1.0.10.deb", DebBytes()}, {"readme.txt", "x"}});
    // What an earlier attempt left behind goes first.
    std::filesystem::create_directories(temp);
    // A partial zip from an earlier attempt sits where the new one will go, and the source must
    // not have seen it once the install is done.
    std::ofstream(temp + "mouse-setup-1.0.10.zip") << "partial";
    std::vector<int> progress;
    const InstallOutcome outcome = Update().DownloadAndInstall("1.0.10", [&](int p) { progress.push_back(p); });

    EXPECT_EQ(outcome.result, InstallResult::Started);
    EXPECT_EQ(outcome.installerPath, temp + "mouse-setup-1.0.10.deb");
    EXPECT_EQ(source.Requests(), std::vector<std::string>{std::string(kBase) + "//mouse-setup-1.0.10.zip"});
    EXPECT_FALSE(source.staleFileSeen);
    EXPECT_EQ(progress, (std::vector<int>{50, 100}));
    ASSERT_EQ(shell.calls.size(), 1u);
    // The installer goes to the shell as a default-app open of the extracted .deb.
    EXPECT_EQ(shell.calls[0].what, "default-app");
    EXPECT_EQ(shell.calls[0].target, temp + "mouse-setup-1.0.10.deb");
    EXPECT_FALSE(PathExists(temp + "mouse-setup-1.0.10.zip"));  // the zip is not kept
}

TEST_F(SelfUpdateTest, WithoutAnInstallerThePackageStaysWhereTheUserCanFindIt)
{
    ServerPackage("1.0.10", {{"mouse-setup-1.0.10.deb", DebBytes()}});
    for (const auto& [answer, result] : {std::pair{OpenResult::NoApplication, InstallResult::NoInstaller},
                                         std::pair{OpenResult::Failed, InstallResult::InstallerFailed}}) {
        // When the shell reports no application or a failure, the result says which, and the .deb
        // stays in temp with its path returned.
        shell.defaultAppResult = answer;
        const InstallOutcome outcome = Update().DownloadAndInstall("1.0.10");
        EXPECT_EQ(outcome.result, result);
        EXPECT_EQ(outcome.installerPath, temp + "mouse-setup-1.0.10.deb");
        EXPECT_TRUE(PathExists(outcome.installerPath));
    }
}

TEST_F(SelfUpdateTest, MissingOrBrokenPackagesStartNothing)
{
    struct Case {
        const char* what;
        std::function<void()> serve;
        InstallResult result;
    } cases[] = {
        {"no package on the server", [] {}, InstallResult::DownloadFailed},
        {"not a zip", [this] { source.files[std::string(kBase) + "//mouse-setup-1.0.10.zip"] = "<html>404</html>"; },
         InstallResult::BadPackage},
        {"a truncated zip",
         [this] {
             const std::string zip = ZipBytes({{"mouse-setup-1.0.10.deb", DebBytes() + std::string(5000, 'x')}});
             source.files[std::string(kBase) + "//mouse-setup-1.0.10.zip"] = zip.substr(0, zip.size() / 2);
         },
         InstallResult::BadPackage},
        {"the installer of another version",
         [this] {
             ServerPackage("1.0.10", {{"mouse-setup-1.0.9.deb", DebBytes()}});
         },
         InstallResult::BadPackage},
        {"an installer that is no Debian package",
         [this] {
             ServerPackage("1.0.10", {{"mouse-setup-1.0.10.deb", "#!/bin/sh\nrm -rf ~\n"}});
         },
         InstallResult::BadPackage},
        {"an entry leaving the folder",
         [this] {
             ServerPackage("1.0.10", {{"../mouse-setup-1.0.10.deb", DebBytes()}});
         },
         InstallResult::BadPackage},
    };
    // Each broken package gives BadPackage and opens nothing. The broken packages are a non-zip, a
    // truncated zip, a .deb named for another version, a .deb without Debian package content, and
    // an entry climbing out of temp; a missing package gives DownloadFailed instead.
    for (const Case& c : cases) {
        source.files.clear();
        std::filesystem::remove_all(temp);
        // The installer of an earlier attempt is not taken for this one's.
        std::filesystem::create_directories(temp);
        // Temp is recreated with a valid installer already in it, so a run that skipped the
        // package checks and used whatever .deb was present would start it.
        std::ofstream(temp + "mouse-setup-1.0.10.deb") << DebBytes();
        c.serve();
        EXPECT_EQ(Update().DownloadAndInstall("1.0.10").result, c.result) << c.what;
        EXPECT_TRUE(shell.calls.empty()) << c.what;
        EXPECT_FALSE(PathExists(temp + "mouse-setup-1.0.10.zip")) << c.what;
        // Nothing may be written one level above temp, where the climbing entry would land.
        EXPECT_FALSE(PathExists(folder.Path() + "mouse-setup-1.0.10.deb")) << c.what;
    }
}

TEST_F(SelfUpdateTest, OnlyAPlainVersionNamesFilesAndAddresses)
{
    ServerPackage("1.0.10", {{"mouse-setup-1.0.10.deb", DebBytes()}});
    // Empty, path-like, line-ended and double-dot versions are refused before any request, since
    // the version goes into both file names and the address.
    for (const char* version : {"", "../../x", "1.0.10\r\n", "1.0.10/../1", "1..0"})
        EXPECT_EQ(Update().DownloadAndInstall(version).result, InstallResult::DownloadFailed) << version;
    EXPECT_TRUE(source.Requests().empty());
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(SelfUpdateTest, CancelStopsARunningTransferAndEveryLaterOne)
{
    ServerVersion("1.0.10");
    ServerPackage("1.0.10", {{"mouse-setup-1.0.10.deb", DebBytes()}});
    // With hold set, the source blocks inside the transfer and counts itself in waiting, so Cancel
    // arrives while the download runs.
    source.hold = true;
    Update();
    InstallOutcome outcome;
    std::thread worker([&] { outcome = update->DownloadAndInstall("1.0.10"); });
    while (source.waiting == 0) std::this_thread::yield();
    update->Cancel();
    worker.join();
    EXPECT_EQ(outcome.result, InstallResult::Cancelled);
    // Cancel leaves temp empty, and later checks also get NotReceived.
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(update->Check("1.0.9"), CheckResult::NotReceived);
    EXPECT_TRUE(shell.calls.empty());
}

// The real transfers, against a loopback server.
TEST(NetUpdateSourceTest, ChecksAndInstallsFromALoopbackServer)
{
    sim::DownloadOffer offer;
    // The simulated server offers 1.0.10 as its software version, which Check then reads.
    offer.softwareVersion = "1.0.10";
    std::string error;
    std::unique_ptr<sim::SimDownloadServer> server = sim::SimDownloadServer::Start(offer, &error);
    ASSERT_TRUE(server) << error;
    const std::string base = server->Address() + "software-upgrade/kestry/release/";
    TempFolder folder;
    MemoryShell shell;
    NetUpdateSource source(platform::MakeCurlNet());
    SelfUpdate update(source, shell, {base, folder.Path() + "temp"});

    ASSERT_EQ(update.Check("1.0.9"), CheckResult::Newer);
    // Before SetFile the package address is not served, so the download fails.
    EXPECT_EQ(update.DownloadAndInstall("1.0.10").result, InstallResult::DownloadFailed);  // no package yet
    server->SetFile("software-upgrade/kestry/release/mouse-setup-1.0.10.zip",
                    ZipBytes({{"mouse-setup-1.0.10.deb", DebBytes()}}));
    const InstallOutcome outcome = update.DownloadAndInstall("1.0.10");
    EXPECT_EQ(outcome.result, InstallResult::Started);
    EXPECT_EQ(testing::ReadFile(outcome.installerPath), DebBytes());
    EXPECT_EQ(server->Requests().back(), "software-upgrade/kestry/release/mouse-setup-1.0.10.zip");

    // Cancelling the source itself makes the next check receive nothing.
    source.Cancel();
    EXPECT_EQ(update.Check("1.0.9"), CheckResult::NotReceived);
}

}  // namespace
}  // namespace kestry::upgrade
