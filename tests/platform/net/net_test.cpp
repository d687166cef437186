/*
 * Tests for the libcurl INet against a LoopbackServer serving a temporary folder, plus an HTTPS
 * server with test certificates and the table-driven FakeNet. A transfer reports the response once
 * through OnResponse, then hands over the body through OnChunk; either call can end the transfer
 * early. The suite starts one plain server and every fixture test shares it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/net/fake_net.h"
#include "platform/net/net.h"
#include "tests/support/test_http.h"

namespace kestry::platform {
namespace {

using testing::LoopbackServer;
using testing::TempFolder;

// Keeps what a transfer handed over.
struct Recorder : INetReceiver {
    // Called once before any chunk. Returning false fails the transfer without any chunk being
    // delivered.
    bool OnResponse(int64_t length) override
    {
        ++responses;
        contentLength = length;
        return acceptResponse;
    }
    Step OnChunk(const char* data, size_t size) override
    {
        chunks.push_back(size);
        body.append(data, size);
        // chunks.size() counts from 1 after the push, so a limit of 0 never matches. For example,
        // stopAfter = 1 stops on the first chunk.
        return chunks.size() == stopAfter ? Step::Stop : chunks.size() == failAfter ? Step::Fail : Step::Continue;
    }
    int responses = 0;
    // Starts at -2 so that a response that was never reported can be told apart from -1, an
    // unknown length.
    int64_t contentLength = -2;
    std::vector<size_t> chunks;
    std::string body;
    bool acceptResponse = true;
    size_t stopAfter = 0, failAfter = 0;
};

class NetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root_ = new TempFolder;
        root_->Write("version", "1.0.10\r\n");
        root_->Write("big.bin", std::string(25000, 'b'));
        root_->Write("empty", "");
        // release() hands ownership to the static pointer so the server outlives each test;
        // TearDownTestSuite deletes it.
        server_ = LoopbackServer::Start(root_->Path()).release();
    }
    static void TearDownTestSuite()
    {
        delete server_;
        delete root_;
    }
    // When Start returned null, each test fails here instead of dereferencing it.
    void SetUp() override { ASSERT_NE(server_, nullptr) << "the loopback server did not start"; }

    // A new transfer object per call, built with options o. An empty keepGoing means no stop
    // check.
    NetResult Get(const std::string& path, Recorder& r, std::function<bool()> keepGoing = {}, NetOptions o = {})
    {
        return MakeCurlNet(o)->Get(server_->Url() + path, r, keepGoing);
    }

    static TempFolder* root_;
    static LoopbackServer* server_;
};
TempFolder* NetTest::root_ = nullptr;
LoopbackServer* NetTest::server_ = nullptr;

TEST_F(NetTest, BodiesArriveInPiecesOfTenKilobytesWithTheirLength)
{
    const struct {
        const char* path;
        int64_t length;
        std::vector<size_t> chunks;
    } cases[] = {
        {"version", 8, {8}},
        {"big.bin", 25000, {10240, 10240, 4520}},
        {"nolength", -1, {10240, 10240, 4520}},  // no Content-Length: read to the end
        {"empty", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Recorder r;
        NetResult result = Get(c.path, r);
        EXPECT_EQ(result.status, NetStatus::Ok) << result.error;
        EXPECT_EQ(r.responses, 1);
        EXPECT_EQ(r.contentLength, c.length);
        EXPECT_EQ(r.chunks, c.chunks);
    }
    Recorder r;
    Get("version", r);
    EXPECT_EQ(r.body, "1.0.10\r\n");
}

TEST_F(NetTest, FailuresOfTheServerAreFailures)
{
    // A 404 status, a missing file and a body shorter than announced all count as Failed.
    for (const char* path : {"status/404", "missing/file", "truncated"}) {
        SCOPED_TRACE(path);
        Recorder r;
        EXPECT_EQ(Get(path, r).status, NetStatus::Failed);
    }
    Recorder r;
    // Nothing listens on port 1, so the connection fails before any response reaches the receiver.
    EXPECT_EQ(MakeCurlNet()->Get("http://127.0.0.1:1/version", r, {}).status, NetStatus::Failed);
    EXPECT_EQ(r.responses, 0);
}

TEST_F(NetTest, RequestCarriesTheProgramsHeadersAndFollowsRedirects)
{
    Recorder r;
    // The server's "headers" path sends the request's headers back as the body.
    ASSERT_EQ(Get("headers", r).status, NetStatus::Ok);
    for (const char* header :
         {"User-Agent: KestryMouse/1.0", "Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache"})
        EXPECT_NE(r.body.find(header), std::string::npos) << header << " in\n" << r.body;

    Recorder redirected;
    ASSERT_EQ(Get("redirect?to=/version", redirected).status, NetStatus::Ok);
    EXPECT_EQ(redirected.body, "1.0.10\r\n");
}

TEST_F(NetTest, TheReceiverStopsOrFailsTheTransfer)
{
    Recorder stop;
    stop.stopAfter = 1;
    EXPECT_EQ(Get("big.bin", stop).status, NetStatus::Stopped);
    EXPECT_EQ(stop.chunks.size(), 1u);

    Recorder fail;
    fail.failAfter = 2;
    EXPECT_EQ(Get("big.bin", fail).status, NetStatus::Failed);

    Recorder refuse;
    refuse.acceptResponse = false;
    EXPECT_EQ(Get("version", refuse).status, NetStatus::Failed);
    EXPECT_TRUE(refuse.chunks.empty());
}

TEST_F(NetTest, StalledServerEndsByTheSpeedLimitOrTheKeepGoingCheck)
{
    NetOptions slow;
    slow.lowSpeedSeconds = 1;
    Recorder r;
    auto start = std::chrono::steady_clock::now();
    // The "stall" path sends nothing, so the one-second low-speed limit ends the transfer as
    // Failed, well inside the 20 s bound.
    EXPECT_EQ(Get("stall", r, {}, slow).status, NetStatus::Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    std::atomic<bool> keepGoing{true};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        keepGoing = false;
    });
    Recorder stopped;
    start = std::chrono::steady_clock::now();
    // keepGoing turns false after 200 ms, and that ends the transfer as Stopped rather than
    // Failed.
    EXPECT_EQ(Get("stall", stopped, [&] { return keepGoing.load(); }).status, NetStatus::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    stopper.join();
}

TEST(NetHttps, TrustsTheGivenAuthorityAndRefusesAnUnknownOne)
{
    TempFolder folder;
    testing::TestCertificates certs;
    ASSERT_TRUE(testing::MakeTestCertificates(folder.Path(), certs)) << "openssl failed";
    folder.Write("www/version", "1.0.10\r\n");
    auto server = LoopbackServer::Start(folder.Path() + "www", certs.certFile, certs.keyFile);
    ASSERT_NE(server, nullptr);

    NetOptions trusted;
    trusted.caFile = certs.caFile;
    Recorder ok;
    // Trusting the given caFile makes the self-made certificate acceptable. Without it the
    // handshake fails, before any response reaches the receiver.
    NetResult result = MakeCurlNet(trusted)->Get(server->Url() + "version", ok, {});
    EXPECT_EQ(result.status, NetStatus::Ok) << result.error;
    EXPECT_EQ(ok.body, "1.0.10\r\n");

    Recorder refused;
    EXPECT_EQ(MakeCurlNet()->Get(server->Url() + "version", refused, {}).status, NetStatus::Failed);
    EXPECT_EQ(refused.responses, 0);
}

// libcurl and the TLS libraries it brings are mapped by the first transfer,
// not by making the transfer object (the program makes one at start-up). In a
// fresh process, so that no other test has loaded it.
TEST(NetLoadingDeathTest, LibcurlIsLoadedByTheFirstTransfer)
{
    // The threadsafe style runs the death test in a newly started copy of the test binary, so
    // libcurl is not mapped yet. Exit codes 1 to 4 name the check that failed; a refused
    // connection on port 1 still has to map the library.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto mapped = [] {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.find("/libcurl") != std::string::npos) return true;
        return false;
    };
    EXPECT_EXIT(
        {
            if (mapped()) _exit(1);
            std::unique_ptr<INet> net = MakeCurlNet();
            if (mapped()) _exit(2);
            Recorder r;
            const NetStatus status = net->Get("http://127.0.0.1:1/version", r, {}).status;
            _exit(!mapped() ? 3 : status != NetStatus::Failed ? 4 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FakeNet, AnswersFromItsTableAndRecordsRequests)
{
    FakeNet net;
    net.SetBody("u/a", std::string(12000, 'x'));
    // Test-set reply: of the 30000-byte body only the first 15000 bytes are delivered, and then
    // the transfer fails.
    net.SetReply("u/cut", {NetStatus::Ok, std::string(30000, 'y'), -2, 15000});
    Recorder a, cut, none;
    EXPECT_EQ(net.Get("u/a", a, {}).status, NetStatus::Ok);
    // FakeNet cuts bodies into 10240-byte chunks like the real transfer: 12000 = 10240 + 1760.
    EXPECT_EQ(a.chunks, (std::vector<size_t>{10240, 1760}));
    EXPECT_EQ(net.Get("u/cut", cut, {}).status, NetStatus::Failed);
    EXPECT_EQ(cut.body.size(), 15000u);
    EXPECT_EQ(net.Get("u/none", none, {}).status, NetStatus::Failed);
    // Every requested URL is recorded in order, including those that failed or are not in the
    // table.
    EXPECT_EQ(net.Requests(), (std::vector<std::string>{"u/a", "u/cut", "u/none"}));
}

}  // namespace
}  // namespace kestry::platform
