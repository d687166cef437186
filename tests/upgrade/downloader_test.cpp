/*
 * Tests Downloader, whose DownloadToFile writes a URL's body to a file while posting progress
 * percents to a callback, and whose DownloadText reads a small body into a string; both return
 * kDownload codes. Most tests use FakeNet replies, which set per URL the status, the body, the
 * announced length and a point where the connection is cut. The last test runs the curl-backed net
 * against a loopback server. The fixture shares one Downloader, so a test that stops it affects
 * that Downloader's later calls.
 */
#include "upgrade/downloader.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "platform/core/paths.h"
#include "platform/net/fake_net.h"
#include "tests/support/test_http.h"

namespace kestry::upgrade {
namespace {

using platform::FakeNet;
using platform::NetStatus;
using testing::TempFolder;

constexpr char kUrl[] = "https://dl.example/f.zip";

class DownloaderTest : public ::testing::Test {
protected:
    int Download(const std::string& url = kUrl)
    {
        // Every posted percent is collected in posted, in order.
        return d.DownloadToFile(url, file, [this](int v) { posted.push_back(v); });
    }

    TempFolder folder;
    std::string file = folder.Path() + "f.zip";
    FakeNet net;
    Downloader d{net};
    std::vector<int> posted;
};

TEST_F(DownloaderTest, ProgressIsPostedOnChangeFromZeroToOneHundred)
{
    const struct {
        size_t size;
        int64_t length;
        std::vector<int> first, second;
    } cases[] = {
        // 25000 bytes: two whole blocks; the last, shorter piece would pass 100.
        {25000, -2, {2, 8, 10, 55, 100}, {0, 2, 8, 10, 55, 100}},
        {5000, -2, {2, 8, 10, 100}, {0, 2, 8, 10, 100}},   // less than a block: no steps between
        {25000, -1, {2, 8, 10, 100}, {0, 2, 8, 10, 100}},  // no Content-Length
        {102400, -2, {2, 8, 10, 19, 28, 37, 46, 55, 64, 73, 82, 91, 100}, {}},
    };
    // The steps after 10 follow 10 + i * 90 / n, where n is the number of whole blocks in the
    // announced size. 25000 bytes hold two blocks, giving 55 then 100; 102400 bytes hold ten,
    // giving 19 to 91 in steps of nine. With no whole block or no length, only 100 follows. A
    // second transfer posts 0 first, because the last value posted was 100.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        FakeNet n;
        // Each case uses a fresh Downloader, so its first transfer starts with no earlier
        // progress.
        Downloader fresh(n);
        n.SetReply(kUrl, {NetStatus::Ok, std::string(c.size, 'z'), c.length});
        std::vector<int> first, second;
        EXPECT_EQ(fresh.DownloadToFile(kUrl, file, [&](int v) { first.push_back(v); }), kDownloadOk);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(testing::ReadFile(file).size(), c.size);
        if (c.second.empty()) continue;
        EXPECT_EQ(fresh.DownloadToFile(kUrl, file, [&](int v) { second.push_back(v); }), kDownloadOk);
        EXPECT_EQ(second, c.second);
    }
}

TEST_F(DownloaderTest, FailuresLeaveNoFile)
{
    const struct {
        const char* what;
        FakeNet::Reply reply;
        int result;
    } cases[] = {
        {"no handle", {NetStatus::NoHandle, ""}, kDownloadNoHandle},
        {"not opened", {NetStatus::Failed, ""}, kDownloadFailed},
        {"cut connection", {NetStatus::Ok, std::string(30000, 'c'), -2, 15000}, kDownloadFailed},
        // The server said 30000 and the transfer ended early without an error.
        {"short body", {NetStatus::Ok, std::string(20000, 's'), 30000}, kDownloadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempFolder f;
        f.Write("f.zip", "stale");
        net.SetReply(kUrl, c.reply);
        // The file already holds stale text. When the reply is Ok but the body is incomplete, the
        // file must be gone afterwards rather than left holding part of the body.
        EXPECT_EQ(d.DownloadToFile(kUrl, f.Path() + "f.zip", {}), c.result);
        if (c.reply.status == NetStatus::Ok) {
            EXPECT_FALSE(platform::PathExists(f.Path() + "f.zip"));
        }
    }
}

TEST_F(DownloaderTest, WriteErrorFailsAndDeletesThePartialFile)
{
    net.SetReply(kUrl, {NetStatus::Ok, std::string(60000, 'w')});
    // A file size limit makes the writes fail part-way, as a full disk would.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // A 16384-byte limit lets the first writes of the 60000-byte body through and makes a later
    // one fail.
    small.rlim_cur = 16384;
    setrlimit(RLIMIT_FSIZE, &small);
    int result = Download();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(result, kDownloadFailed);
    EXPECT_FALSE(platform::PathExists(file));
    EXPECT_NE(d.LastError().find("cannot write"), std::string::npos) << d.LastError();

    // A target inside a folder that does not exist fails too.
    EXPECT_EQ(d.DownloadToFile(kUrl, folder.Path() + "missing/f.zip", {}), kDownloadFailed);
}

TEST_F(DownloaderTest, ClearedContinueFlagStopsAfterTheCurrentPiece)
{
    net.SetReply(kUrl, {NetStatus::Ok, std::string(50000, 'p')});
    int result = d.DownloadToFile(kUrl, file, [&](int v) {
        posted.push_back(v);
        // With 50000 bytes, four whole blocks give steps 32, 55 and 77. Clearing the flag at 55
        // ends the transfer after that piece, posts 100 and deletes the file.
        if (v == 55) d.ClearContinueFlag();  // during the second of five pieces
    });
    EXPECT_EQ(result, kDownloadStopped);
    EXPECT_EQ(posted, (std::vector<int>{2, 8, 10, 32, 55, 100}));
    EXPECT_FALSE(platform::PathExists(file));
    // The next transfer sets the flag again.
    EXPECT_EQ(Download(), kDownloadOk);

    // Shutdown, unlike ClearContinueFlag, is not undone by the next transfer, and it stops
    // DownloadText as well.
    d.Shutdown();
    EXPECT_EQ(Download(), kDownloadStopped);
    std::string text;
    EXPECT_EQ(d.DownloadText(kUrl, text), kDownloadStopped);
}

TEST_F(DownloaderTest, TextIsCappedAtSixtyFourKilobytes)
{
    std::string text;
    // Exactly kDownloadTextLimit bytes is accepted. One byte more fails and leaves the text empty,
    // whether or not the length was announced.
    net.SetBody("u/exact", std::string(kDownloadTextLimit, '1'));
    EXPECT_EQ(d.DownloadText("u/exact", text), kDownloadOk);
    EXPECT_EQ(text.size(), kDownloadTextLimit);
    net.SetBody("u/over", std::string(kDownloadTextLimit + 1, '1'));
    EXPECT_EQ(d.DownloadText("u/over", text), kDownloadFailed);
    EXPECT_TRUE(text.empty());
    net.SetReply("u/unannounced", {NetStatus::Ok, std::string(kDownloadTextLimit + 1, '1'), -1});
    EXPECT_EQ(d.DownloadText("u/unannounced", text), kDownloadFailed);
    // The text comes back as received, line end included.
    net.SetBody("u/v", "1.0.10\r\n");
    EXPECT_EQ(d.DownloadText("u/v", text), kDownloadOk);
    EXPECT_EQ(text, "1.0.10\r\n");
}

TEST(DownloaderOverHttp, LoopbackServerTransfersAndStops)
{
    TempFolder root, out;
    root.Write("f.zip", std::string(25000, 'r'));
    auto server = testing::LoopbackServer::Start(root.Path());
    ASSERT_NE(server, nullptr);
    auto net = platform::MakeCurlNet();
    Downloader d(*net);
    std::vector<int> posted;
    EXPECT_EQ(d.DownloadToFile(server->Url() + "f.zip", out.Path() + "f.zip", [&](int v) { posted.push_back(v); }),
              kDownloadOk);
    EXPECT_EQ(posted, (std::vector<int>{2, 8, 10, 55, 100}));
    EXPECT_EQ(testing::ReadFile(out.Path() + "f.zip"), std::string(25000, 'r'));

    // The truncated transfer fails, and its partial file is removed.
    EXPECT_EQ(d.DownloadToFile(server->Url() + "truncated", out.Path() + "t.zip", {}), kDownloadFailed);
    EXPECT_FALSE(platform::PathExists(out.Path() + "t.zip"));

    // A stalled server: another thread stops the transfer, as stopping the worker does.
    std::thread stopper([&] {
        // Shutdown comes from another thread after 200 ms while the stalled transfer waits, and it
        // must end that transfer well within the 10-second bound.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        d.Shutdown();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(d.DownloadToFile(server->Url() + "stall", out.Path() + "s.zip", {}), kDownloadStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(platform::PathExists(out.Path() + "s.zip"));
    stopper.join();
}

}  // namespace
}  // namespace kestry::upgrade
