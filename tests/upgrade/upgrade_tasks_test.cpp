/*
 * Tests UpgradeTasks, the worker-side version checks and package downloads, with FakeTaskHost
 * recording posted results, download progress and queued tasks and FakeNet serving set bodies per
 * URL. Tasks() rebuilds the task object on each call against the same host, state and net, so
 * UpgradeState carries over between runs while the task object does not. Versions() and Package()
 * place version files and zipped packages at the URLs the layout derives from kServer. Two further
 * tests run the same tasks through a curl-based client against a loopback HTTP and HTTPS server,
 * including a transfer that never completes.
 */
#include "upgrade/upgrade_tasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "device/thread_basic.h"
#include "platform/core/paths.h"
#include "platform/net/fake_net.h"
#include "tests/support/test_http.h"
#include "upgrade/version.h"

namespace kestry::upgrade {
namespace {

using platform::FakeNet;
using platform::PathExists;
using testing::TempFolder;

constexpr char kServer[] = "https://dl.example/";
// Version files are requested at this base plus "/name", so the expected URLs contain a double
// slash.
constexpr char kFirmware[] = "https://dl.example/firmware-upgrade/kestry/km01/release/";

// The window as the tasks see it: versions in, results and tasks out.
struct FakeTaskHost : IUpgradeTaskHost {
    std::string SoftwareVersion() override { return software; }
    std::string MouseVersionText() override { return mouse; }
    std::string ReceiverVersionText() override { return receiver; }
    void PostUpgradeResult(int kind, int result) override { results.emplace_back(kind, result); }
    void PostDownloadProgress(int value) override { progress.push_back(value); }
    void QueueTask(int code) override { queued.push_back(code); }

    std::string software = "1.0.9", mouse = "1.2.7", receiver = "2.1.3";
    std::vector<std::pair<int, int>> results;
    std::vector<int> progress, queued;
};

using Results = std::vector<std::pair<int, int>>;

class UpgradeTasksTest : public ::testing::Test {
protected:
    // Each call replaces the previous object, so a reference from an earlier call must not be used
    // after the next.
    UpgradeTasks& Tasks(const std::string& server = kServer)
    {
        tasks = std::make_unique<UpgradeTasks>(host, state, net,
                                               UpgradeTaskConfig{ServerLayout{server, false}, folder.Path() + "temp"});
        return *tasks;
    }
    void Versions(const std::string& mouse, const std::string& dongle)
    {
        net.SetBody(std::string(kFirmware) + "/mouse_version", mouse);
        net.SetBody(std::string(kFirmware) + "/dongle_version", dongle);
    }
    // A package as the server holds it.
    void Package(int kind, const std::string& version, const std::vector<platform::ZipWriteEntry>& entries)
    {
        // The zip is written locally first, and its bytes become the body at the package URL.
        const std::string zip = folder.Path() + "server.zip";
        ASSERT_TRUE(platform::WriteZip(zip, entries));
        net.SetBody(ServerLayout{kServer, false}.FirmwarePackageUrl(kind, version), testing::ReadFile(zip));
    }

    TempFolder folder;
    FakeTaskHost host;
    UpgradeState state;
    FakeNet net;
    std::unique_ptr<UpgradeTasks> tasks;
};

TEST_F(UpgradeTasksTest, FirmwareChecksPostByTaskAndCurrentVersion)
{
    const struct {
        int task;
        std::string mouse, receiver, serverMouse, serverDongle;
        Results results;
        std::vector<int> queued;
    } cases[] = {
        {24, "1.2.7", "", "1.2.8\r\n", "", {{2, 10}}, {}},
        {24, "1.2.8", "", "1.2.8", "", {{2, 0}}, {}},
        {24, "1.0.10", "", "1.0.9", "", {{2, 0}}, {}},  // 10 is newer than 9
        {24, "1.0", "", "1.0.0", "", {{2, 10}}, {}},    // more parts count as newer
        {24, "", "", "1.2.8", "", {{2, 2}}, {}},        // the device's version is not known
        {25, "", "2.1.3", "", "2.1.4", {{3, 10}}, {}},
        {25, "", "2.1.3", "", "2.1.3", {{3, 0}}, {}},
        {25, "", "", "", "2.1.3", {{3, 2}}, {}},
        {26, "1.2.7", "", "1.2.8", "", {{2, 1}}, {}},
        {26, "1.2.8", "", "1.2.8", "", {}, {}},
        {26, "", "", "1.2.8", "", {}, {}},  // an unknown version posts nothing
        {27, "", "2.1.3", "", "2.1.4", {{3, 1}}, {}},
        {27, "", "2.1.3", "", "2.1.3", {}, {26}},
        {27, "", "", "", "9.9.9", {}, {26}},          // receiver did not answer: not newer, on to the mouse
        {26, "1.2.7", "", "1.2.8.10.1", "", {}, {}},  // 10 characters: not received
        {27, "", "2.1.3", "", "", {}, {}},            // empty: not received
        {26, "1.2.7", "", "1.2.8 <b>", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.task) + " " + c.mouse + "/" + c.serverMouse + " " + c.receiver + "/" +
                     c.serverDongle);
        // host is reset per case but state is not, so Latest values from earlier cases remain.
        host = {};
        host.mouse = c.mouse;
        host.receiver = c.receiver;
        Versions(c.serverMouse, c.serverDongle);
        EXPECT_TRUE(Tasks().Run(c.task));
        EXPECT_EQ(host.results, c.results);
        EXPECT_EQ(host.queued, c.queued);
        // A posted result leaves the fetched version in state for that kind.
        if (!c.results.empty()) {
            EXPECT_NE(state.Latest(c.results[0].first), "");
        }
    }
}

TEST_F(UpgradeTasksTest, SoftwareCheckTakesTenCharacters)
{
    // Exactly 10 characters, which the software check accepts though the firmware checks reject a
    // 10-character body.
    net.SetBody("https://dl.example/software-upgrade/kestry/release/version", "1.0.10.100");
    Tasks().Run(23);
    EXPECT_EQ(host.results, (Results{{1, 1}}));
    EXPECT_EQ(state.Latest(kKindSoftware), "1.0.10.100");
}

TEST_F(UpgradeTasksTest, AutomaticChainAfterADeviceQueryGoesFromReceiverToMouse)
{
    Versions("1.2.8", "2.1.3");
    // The device query queued 27; the worker runs what each task queues.
    std::vector<int> run = {27};
    // Plays the worker: tasks queued by each run are appended and run in turn.
    for (size_t i = 0; i < run.size(); ++i) {
        Tasks().Run(run[i]);
        run.insert(run.end(), host.queued.begin(), host.queued.end());
        host.queued.clear();
    }
    // Receiver 2.1.3 equals the server's, so 27 queues 26, and the mouse 1.2.7 against 1.2.8 posts
    // (2, 1); the dongle file is fetched before the mouse file.
    EXPECT_EQ(run, (std::vector<int>{27, 26}));
    EXPECT_EQ(host.results, (Results{{2, 1}}));
    EXPECT_EQ(net.Requests(), (std::vector<std::string>{std::string(kFirmware) + "/dongle_version",
                                                        std::string(kFirmware) + "/mouse_version"}));
}

TEST_F(UpgradeTasksTest, DownloadsUnpackAndPostOneHundred)
{
    for (int kind : {kKindMouse, kKindReceiver}) {
        SCOPED_TRACE(kind);
        host = {};
        const std::string version = kind == kKindMouse ? "1.2.8" : "2.1.4";
        state.SetLatest(kind, version);
        // The zip holds the image and a second file; only the image is expected to remain after
        // unpacking.
        Package(kind, version, {{FirmwareImageName(kind, version), std::string(30000, 'f')}, {"notes.txt", "n"}});
        Tasks().Run(kind == kKindMouse ? 29 : 30);
        EXPECT_EQ(host.results, (Results{{kind, 100}}));
        const std::string image = folder.Path() + "temp/" + FirmwareImageName(kind, version);
        EXPECT_EQ(state.PackagePath(kind), image);
        EXPECT_EQ(testing::ReadFile(image), std::string(30000, 'f'));
        // The downloaded zip is removed once the image is extracted.
        EXPECT_FALSE(PathExists(folder.Path() + "temp/" + FirmwarePackageName(kind, version)));
        ASSERT_FALSE(host.progress.empty());
        EXPECT_EQ(host.progress.back(), 100);
    }
    // The URL: the base URL, "//" and the package name.
    EXPECT_EQ(net.Requests().front(), std::string(kFirmware) + "//mouse_1.2.8_fota.zip");
}

TEST_F(UpgradeTasksTest, BrokenOrIncompletePackagesAreNeverOffered)
{
    // An image from an earlier run must be deleted by a failed download, so no stale file is
    // offered.
    const std::string stale = folder.Write("temp/mouse_1.2.8_fota.fwimg", "an image from an earlier run");
    state.SetLatest(kKindMouse, "1.2.8");
    const std::string url = ServerLayout{kServer, false}.FirmwarePackageUrl(kKindMouse, "1.2.8");

    // Four bad replies in turn: not a zip, a zip without the expected image name, a reply marked
    // as a cut connection, and a zip with an entry leading outside the folder.
    net.SetBody(url, "<html>not a zip</html>");
    Tasks().Run(29);
    Package(kKindMouse, "1.2.8", {{"other_name.fwimg", "x"}});
    Tasks().Run(29);
    net.SetReply(url, {platform::NetStatus::Ok, std::string(40000, 'z'), -2, 20000});  // cut connection
    Tasks().Run(29);
    Package(kKindMouse, "1.2.8", {{"mouse_1.2.8_fota.fwimg", "x"}, {"../escape", "y"}});
    Tasks().Run(29);

    EXPECT_TRUE(host.results.empty());
    EXPECT_EQ(state.PackagePath(kKindMouse), "");
    // None posts a result, the package path stays empty, and nothing is written outside the temp
    // folder.
    EXPECT_FALSE(PathExists(stale));
    EXPECT_FALSE(PathExists(folder.Path() + "temp/mouse_1.2.8_fota.zip"));
    EXPECT_FALSE(PathExists(folder.Path() + "escape"));

    // No version found yet: nothing to fetch.
    state.SetLatest(kKindReceiver, "");
    // With no latest receiver version, task 30 makes no request.
    net.ClearRequests();
    Tasks().Run(30);
    EXPECT_TRUE(net.Requests().empty());
}

TEST_F(UpgradeTasksTest, EmptyServerAddressOrCancelMeansNoRequests)
{
    Versions("1.2.8", "2.1.4");
    // An empty server address makes every task from 23 to 30 return true without a request; an
    // unknown task returns false.
    UpgradeTasks& off = Tasks("");
    for (int task = 23; task <= 30; ++task) EXPECT_TRUE(off.Run(task));
    EXPECT_FALSE(off.Run(5));
    EXPECT_TRUE(net.Requests().empty());
    EXPECT_TRUE(host.results.empty());

    UpgradeTasks& on = Tasks();
    bool ran = false;
    // Task 28 calls the callback given to SetSoftwareDownload.
    on.SetSoftwareDownload([&] { ran = true; });
    on.Run(28);
    EXPECT_TRUE(ran);
    // After Cancel, task 24 makes no request.
    on.Cancel();
    on.Run(24);
    EXPECT_TRUE(net.Requests().empty());
}

// The same tasks over HTTP and HTTPS against the loopback server.
TEST(UpgradeTasksOverHttp, ChecksAndDownloadsAgainstTheLoopbackServer)
{
    TempFolder root, data;
    testing::TestCertificates certs;
    ASSERT_TRUE(testing::MakeTestCertificates(root.Path(), certs));
    const std::string firmware = "www/firmware-upgrade/kestry/km01/release/";
    root.Write(firmware + "mouse_version", "1.0.10\r\n");
    root.Write(firmware + "dongle_version", "2.1.3\r\n");
    ASSERT_TRUE(platform::WriteZip(root.Path() + firmware + "mouse_1.0.10_fota.zip",
                                   {{"mouse_1.0.10_fota.fwimg", std::string(50000, 'm')}}));
    // A 70000-character version file is over the size the check accepts, so task 23 posts nothing.
    root.Write("www/software-upgrade/kestry/release/version", std::string(70000, '1'));  // over the cap

    for (bool https : {false, true}) {
        SCOPED_TRACE(https ? "https" : "http");
        auto server = https ? testing::LoopbackServer::Start(root.Path() + "www", certs.certFile, certs.keyFile)
                            : testing::LoopbackServer::Start(root.Path() + "www");
        ASSERT_NE(server, nullptr);
        platform::NetOptions options;
        // The CA file is given only for HTTPS, so the client trusts the test certificates.
        options.caFile = https ? certs.caFile : "";
        auto net = platform::MakeCurlNet(options);
        FakeTaskHost host;
        host.mouse = "1.0.9";
        UpgradeState state;
        UpgradeTasks tasks(host, state, *net, {ServerLayout{server->Url(), false}, data.Path() + "temp"});
        // 27 finds the receiver current and queues 26, 26 posts (2, 1) for 1.0.9 against 1.0.10,
        // 23 posts nothing, and 29 downloads and posts (2, 100).
        for (int task : {27, 26, 23, 29}) tasks.Run(task);
        EXPECT_EQ(host.queued, (std::vector<int>{26}));
        EXPECT_EQ(host.results, (Results{{2, 1}, {2, 100}}));
        EXPECT_EQ(testing::ReadFile(state.PackagePath(kKindMouse)), std::string(50000, 'm'));
        EXPECT_EQ(host.progress.back(), 100);
        auto requests = server->Requests();
        ASSERT_FALSE(requests.empty());
        // The server URL ends in a slash, so base, "//" and the name give three slashes.
        EXPECT_EQ(requests.back(), "/firmware-upgrade/kestry/km01/release///mouse_1.0.10_fota.zip");
    }
}

TEST(UpgradeTasksOverHttp, StoppingTheWorkerEndsAStalledCheck)
{
    TempFolder root;
    auto server = testing::LoopbackServer::Start(root.Path());
    ASSERT_NE(server, nullptr);
    auto net = platform::MakeCurlNet();
    FakeTaskHost host;
    // Appending "stall?" turns every path of the layout into the query part of one stalling URL.
    UpgradeState state;
    // Every URL of this layout leads to the reply that stalls.
    UpgradeTasks tasks(host, state, *net, {ServerLayout{server->Url() + "stall?", false}, root.Path() + "temp"});

    // The device worker runs the check; stopping it ends the transfer.
    struct Worker : device::CThreadBasic {
        // The check runs on the device worker thread, as it would in the program.
        Worker(UpgradeTasks& t) : CThreadBasic(platform::SystemClock()), tasks(t) {}
        ~Worker() override { Stop(); }
        void ThreadBody() override { tasks.Run(26); }
        UpgradeTasks& tasks;
    } worker(tasks);
    ASSERT_TRUE(worker.Start(2, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Stop must end the stalled transfer within the worker's one-second wait and return true.
    EXPECT_TRUE(worker.Stop()) << "the worker did not end within its one-second wait";
    EXPECT_TRUE(host.results.empty());

    // Cancelling from another thread does the same for a transfer of any thread.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tasks.Cancel();
    });
    // Cancel from another thread after 200 ms must end Run(24) well within five seconds.
    auto start = std::chrono::steady_clock::now();
    tasks.Run(24);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    stopper.join();
}

}  // namespace
}  // namespace kestry::upgrade
