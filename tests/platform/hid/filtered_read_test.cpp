/*
 * Tests ReadFilteredReport, which keeps calling a single-read function until a report passes an
 * InputReportFilter, a read fails, or the time-out measured on a clock runs out. ScriptedTransport
 * serves queued reports after scripted delays on a FakeClock and records the wait each read is
 * given, so the tests can check both the result and how the remaining wait shrinks after each
 * rejected report. The filters decide by the report's first byte.
 */
#include "platform/hid/filtered_read.h"

#include <gtest/gtest.h>

#include <deque>

using namespace kestry::platform;

namespace {

// A transport that hands out scripted reports on a fake clock. Each report
// arrives `delayMs` after the read starts (if that is within the read's wait);
// a read that finds nothing lets its whole wait pass.
class ScriptedTransport {
public:
    // A step is one scripted read: its report, the time it takes to arrive, and whether the read
    // fails.
    struct Step {
        std::vector<uint8_t> report;  // empty with fail set: the read fails
        uint32_t delayMs = 0;
        bool fail = false;
    };

    explicit ScriptedTransport(FakeClock& clock) : clock_(clock) {}

    void Queue(std::vector<uint8_t> report, uint32_t delayMs = 0) { steps_.push_back({std::move(report), delayMs}); }
    void QueueFailure() { steps_.push_back({{}, 0, true}); }
    // Once set, every read returns this report after 1 ms and the queued steps are never reached.
    void RepeatForever(std::vector<uint8_t> report) { forever_ = std::move(report); }

    ReadOnceFunction Function()
    {
        // The clock is advanced by the time each read takes, so the function under test sees time
        // pass only through these reads.
        return [this](uint8_t* buf, size_t length, int timeoutMs) {
            waits.push_back(timeoutMs);
            if (!forever_.empty()) {
                clock_.Advance(1);
                return Copy(forever_, buf, length);
            }
            // A step is delivered when its delay fits within the wait or the wait has no limit
            // (negative); with a 100 ms wait and a 10 ms delay, the report comes back after the
            // clock moves 10 ms.
            if (!steps_.empty() && (timeoutMs < 0 || steps_.front().delayMs <= static_cast<uint32_t>(timeoutMs))) {
                Step step = steps_.front();
                steps_.pop_front();
                clock_.Advance(step.delayMs);
                if (step.fail) return -1;
                return Copy(step.report, buf, length);
            }
            // Otherwise the whole wait passes and the front step's delay shrinks by it: a 40 ms
            // delay under a 30 ms wait leaves 10 ms for the next read. A zero wait moves nothing.
            if (timeoutMs > 0) {
                clock_.Advance(static_cast<uint64_t>(timeoutMs));
                if (!steps_.empty()) steps_.front().delayMs -= static_cast<uint32_t>(timeoutMs);
            }
            return 0;
        };
    }

    // Public so tests can compare the sequence of waits.
    std::vector<int> waits;

private:
    // Reports longer than the buffer are cut to its length, and the copied length is returned.
    static int Copy(const std::vector<uint8_t>& report, uint8_t* buf, size_t length)
    {
        const size_t n = std::min(report.size(), length);
        std::copy(report.begin(), report.begin() + static_cast<std::ptrdiff_t>(n), buf);
        return static_cast<int>(n);
    }

    FakeClock& clock_;
    std::deque<Step> steps_;
    std::vector<uint8_t> forever_;
};

// Accepts only reports whose first byte is 6.
const InputReportFilter kVendorOnly = InputReportFilter::OnlyIds({6});

}  // namespace

TEST(FilteredRead, DropsReportsOfOtherCollectionsAndKeepsTheWaitWithinTheTimeOut)
{
    FakeClock clock;
    ScriptedTransport t(clock);
    t.Queue({0x01, 0x00, 0x05, 0x00}, 10);  // mouse movement
    t.Queue({0x02, 0x00, 0x04}, 30);        // key press
    t.Queue({0x06, 0x05, 0x11, 0x22}, 20);  // the answer
    uint8_t buf[64] = {};
    const uint64_t start = clock.NowMs();

    // Trace: the first read waits 100 and gets the mouse report at 10 ms; the second waits 90 and
    // gets the key report at 40 ms; the third waits 60 and gets the answer at 60 ms.
    ASSERT_EQ(ReadFilteredReport(t.Function(), kVendorOnly, buf, sizeof buf, 100, clock), 4);
    EXPECT_EQ(buf[0], 0x06);
    EXPECT_EQ(buf[3], 0x22);
    EXPECT_EQ(clock.NowMs() - start, 60u);
    EXPECT_EQ(t.waits, (std::vector<int>{100, 90, 60}));
}

TEST(FilteredRead, TimesOutAtTheDeadlineWhenOnlyOtherReportsCome)
{
    FakeClock clock;
    ScriptedTransport t(clock);
    t.Queue({0x01, 0x00}, 40);
    t.Queue({0x02, 0x00}, 40);
    uint8_t buf[64];
    const uint64_t start = clock.NowMs();

    // Reports arrive at 40 and 80 ms and are dropped; the third read is given the remaining 20 ms,
    // nothing arrives, and 0 is returned at exactly 100 ms.
    EXPECT_EQ(ReadFilteredReport(t.Function(), kVendorOnly, buf, sizeof buf, 100, clock), 0);
    EXPECT_EQ(clock.NowMs() - start, 100u);
    EXPECT_EQ(t.waits, (std::vector<int>{100, 60, 20}));
}

TEST(FilteredRead, AnswerQueuedBehindOtherReportsAtTheDeadlineIsStillTaken)
{
    FakeClock clock;
    ScriptedTransport t(clock);
    // The first report uses up the whole 100 ms, so the answer behind it can only come from a read
    // made with no time left, and the test expects that read to be made and the answer taken.
    t.Queue({0x01, 0x00}, 100);  // arrives exactly at the deadline
    t.Queue({0x06, 0x05});       // already queued behind it
    uint8_t buf[64];

    EXPECT_EQ(ReadFilteredReport(t.Function(), kVendorOnly, buf, sizeof buf, 100, clock), 2);
    EXPECT_EQ(buf[0], 0x06);
}

TEST(FilteredRead, ZeroTimeOutTakesOnlyWhatIsQueued)
{
    FakeClock clock;
    ScriptedTransport t(clock);
    uint8_t buf[64];
    // With nothing queued a zero time-out makes exactly one read, given a wait of 0.
    EXPECT_EQ(ReadFilteredReport(t.Function(), kVendorOnly, buf, sizeof buf, 0, clock), 0);
    EXPECT_EQ(t.waits, (std::vector<int>{0}));

    t.Queue({0x02, 0x00});
    t.Queue({0x06, 0xFA, 0x01});
    // The rejected first report does not end a zero time-out read; the queued answer behind it is
    // still taken.
    EXPECT_EQ(ReadFilteredReport(t.Function(), kVendorOnly, buf, sizeof buf, 0, clock), 3);
    EXPECT_EQ(buf[1], 0xFA);
}

TEST(FilteredRead, AFloodOfOtherReportsCannotHoldTheCallerPastTheDeadline)
{
    FakeClock clock;
    ScriptedTransport t(clock);
    t.RepeatForever({0x01, 0x00});  // a mouse report every millisecond, never the answer
    uint8_t buf[64];
    const uint64_t start = clock.NowMs();
    EXPECT_EQ(ReadFilteredReport(t.Function(), kVendorOnly, buf, sizeof buf, 100, clock), 0);
    // 100 reads until the deadline, then at most one kernel queue's worth.
    EXPECT_LE(clock.NowMs() - start, 100u + 65u);
    EXPECT_LE(t.waits.size(), 100u + 65u);
}

TEST(FilteredRead, FailureEndsTheReadAtOnce)
{
    FakeClock clock;
    ScriptedTransport t(clock);
    t.Queue({0x01, 0x00});
    t.QueueFailure();
    t.Queue({0x06, 0x05});
    uint8_t buf[64];
    // The failure returns -1 at once even though an accepted report is queued behind it.
    EXPECT_EQ(ReadFilteredReport(t.Function(), kVendorOnly, buf, sizeof buf, 100, clock), -1);
    // A null buffer or a zero length gives -1 as well.
    EXPECT_EQ(ReadFilteredReport(t.Function(), kVendorOnly, nullptr, 64, 100, clock), -1);
    EXPECT_EQ(ReadFilteredReport(t.Function(), kVendorOnly, buf, 0, 100, clock), -1);
}

TEST(FilteredRead, FiltersDecideByTheFirstByte)
{
    const uint8_t answer[] = {0x06, 0x05};
    const uint8_t mouse[] = {0x01, 0x06};
    EXPECT_TRUE(kVendorOnly.Accepts(answer, 2));
    EXPECT_FALSE(kVendorOnly.Accepts(mouse, 2));
    EXPECT_FALSE(kVendorOnly.Accepts(answer, 0));
    EXPECT_TRUE(InputReportFilter::AcceptAll().Accepts(mouse, 2));
    // An empty id list accepts nothing.
    EXPECT_FALSE(InputReportFilter::OnlyIds({}).Accepts(answer, 2));  // a collection without input reports

    FakeClock clock;
    ScriptedTransport t(clock);
    t.Queue({0x01, 0x00}, 5);
    uint8_t buf[64];
    // AcceptAll takes the first report whatever its id.
    EXPECT_EQ(ReadFilteredReport(t.Function(), InputReportFilter::AcceptAll(), buf, sizeof buf, 100, clock), 2);
    EXPECT_EQ(buf[0], 0x01);
}
