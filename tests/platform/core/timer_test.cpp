#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/core/timer_service.h"

namespace kestry::platform {
namespace {

TEST(FakeTimerTest, AdvanceTicksEachPeriodAtItsOwnTime)
{
    FakeClock clock(1000);
    auto timers = CreateFakeTimerService(clock);
    std::vector<uint64_t> ticks;
    const TimerId id = timers->StartPeriodic(10, [&](TimerId) { ticks.push_back(clock.NowMs()); });
    ASSERT_NE(id, 0u);
    clock.Advance(50);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{1010, 1020, 1030, 1040, 1050}));
    EXPECT_EQ(clock.NowMs(), 1050u);
    clock.Advance(9);
    EXPECT_EQ(ticks.size(), 5u);
    clock.Sleep(1);  // Sleep advances the clock and so ticks too
    EXPECT_EQ(ticks.size(), 6u);
}

TEST(FakeTimerTest, TimersInterleaveInTimeOrder)
{
    FakeClock clock(0);
    auto timers = CreateFakeTimerService(clock);
    std::vector<std::pair<uint64_t, char>> log;
    timers->StartPeriodic(10, [&](TimerId) { log.emplace_back(clock.NowMs(), 'a'); });
    timers->StartPeriodic(15, [&](TimerId) { log.emplace_back(clock.NowMs(), 'b'); });
    clock.Advance(30);
    const std::vector<std::pair<uint64_t, char>> expected = {{10, 'a'}, {15, 'b'}, {20, 'a'}, {30, 'a'}, {30, 'b'}};
    EXPECT_EQ(log, expected);
}

TEST(FakeTimerTest, StopFromTheCallbackAndUnknownIds)
{
    FakeClock clock;
    auto timers = CreateFakeTimerService(clock);
    int count = 0;
    bool stopped = false;
    TimerId id = 0;
    id = timers->StartPeriodic(10, [&](TimerId self) {
        EXPECT_EQ(self, id);
        if (++count == 3) stopped = timers->Stop(self);
    });
    clock.Advance(100);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(timers->Stop(id));
    EXPECT_FALSE(timers->Stop(12345));
    EXPECT_EQ(timers->StartPeriodic(0, [](TimerId) {}), 0u);
    EXPECT_EQ(timers->StartPeriodic(10, nullptr), 0u);
}

TEST(FakeTimerTest, ASuspendedTimerKeepsItsIdAndResumesOnePeriodLater)
{
    FakeClock clock(0);
    auto timers = CreateFakeTimerService(clock);
    std::vector<uint64_t> ticks;
    const TimerId id = timers->StartPeriodic(10, [&](TimerId) { ticks.push_back(clock.NowMs()); });
    clock.Advance(20);
    EXPECT_TRUE(timers->SetActive(id, false));
    clock.Advance(100);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{10, 20}));
    clock.Advance(3);
    EXPECT_TRUE(timers->SetActive(id, true));  // at 123: next ticks at 133, 143
    EXPECT_TRUE(timers->SetActive(id, true));  // already running: unchanged
    clock.Advance(25);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{10, 20, 133, 143}));
    // Suspending from its own callback; unknown and stopped ids.
    timers->StartPeriodic(5, [&](TimerId self) { timers->SetActive(self, false); });
    clock.Advance(50);
    EXPECT_FALSE(timers->SetActive(12345, true));
    EXPECT_TRUE(timers->Stop(id));
    EXPECT_FALSE(timers->SetActive(id, true));
}

TEST(FakeTimerTest, DestroyedServiceNoLongerTicks)
{
    FakeClock clock;
    int count = 0;
    {
        auto timers = CreateFakeTimerService(clock);
        timers->StartPeriodic(10, [&](TimerId) { ++count; });
        clock.Advance(20);
    }
    clock.Advance(100);
    EXPECT_EQ(count, 2);
}

TEST(RealTimerTest, TenMillisecondTimerTicksAboutRightOverARealInterval)
{
    auto timers = CreateTimerService();
    std::atomic<int> count{0};
    const auto start = std::chrono::steady_clock::now();
    const TimerId id = timers->StartPeriodic(10, [&](TimerId) { ++count; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(timers->Stop(id));
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const int after = count.load();
    // Never more than one tick per period; overruns collapse. The lower bound
    // only proves the thread ticks repeatedly, even on a loaded machine.
    EXPECT_LE(after, elapsed / 10 + 1);
    EXPECT_GE(after, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(count.load(), after);  // stopped means stopped
}

TEST(RealTimerTest, ASuspendedTimerStopsTickingAndAResumedOneTicksAgain)
{
    auto timers = CreateTimerService();
    std::atomic<int> count{0};
    const TimerId id = timers->StartPeriodic(1, [&](TimerId) { ++count; });
    while (count.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(timers->SetActive(id, false));
    // A tick may have been under way while it was suspended; none starts after.
    const int suspended = count.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_LE(count.load(), suspended + 1);
    const int settled = count.load();
    ASSERT_TRUE(timers->SetActive(id, true));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (count.load() == settled && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(count.load(), settled);
    EXPECT_TRUE(timers->Stop(id));
}

TEST(RealTimerTest, StopWaitsForARunningCallbackAndWorksFromInsideOne)
{
    auto timers = CreateTimerService();
    std::promise<void> entered;
    std::atomic<bool> release{false}, finished{false};
    bool first = true;
    const TimerId slow = timers->StartPeriodic(1, [&](TimerId) {
        if (!first) return;
        first = false;
        entered.set_value();
        while (!release.load()) std::this_thread::yield();
        finished = true;
    });
    entered.get_future().wait();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    EXPECT_TRUE(timers->Stop(slow));  // returns only after the callback
    EXPECT_TRUE(finished.load());
    releaser.join();

    std::promise<bool> stoppedInside;
    std::atomic<bool> once{false};
    timers->StartPeriodic(1, [&](TimerId self) {
        if (!once.exchange(true)) stoppedInside.set_value(timers->Stop(self));
    });
    auto f = stoppedInside.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(f.get());
}

}  // namespace
}  // namespace kestry::platform
