/*
 * Runs a UI-like loop and a worker loop on the same ConfigStore at once. The UI loop adds macros
 * with their events and sets key assignments. The worker adds macros and writes every DPI level
 * inside RunInTransaction. A latch starts both loops together, and a shared atomic counts every
 * call that failed. After both threads join, the test checks that each macro holds exactly its own
 * events, that the key rows and the last DPI values are as expected, and that the settings table
 * gained no rows.
 */
#include <atomic>
#include <latch>
#include <thread>

#include "store/config_keys.h"
#include "tests/store/store_fixture.h"

namespace kestry::store::testing {
namespace {

// Each thread runs this many rounds, so the macro table ends with twice this number of rows.
constexpr int kRounds = 150;
constexpr int kEventsPerMacro = 12;

// Builds the events for one macro with value macroId * 100 + index: macro 7 gets values 700 to
// 711. A later read can then spot an event stored under the wrong macro.
std::vector<MacroEventRecord> Events(int macroId)
{
    std::vector<MacroEventRecord> events;
    for (int i = 0; i < kEventsPerMacro; ++i) events.push_back({0, macroId, 1, i, macroId * 100 + i, i, "e"});
    return events;
}

// The UI thread and the device worker use the store at the same time: every bulk write of each
// lands whole, nothing of one ends up in the other's transaction, and grouped settings stay grouped.
TEST_F(StoreTest, UiThreadAndWorkerAtOnceLoseNothing)
{
    const int profile = store_.AddProfile({});
    ASSERT_GT(profile, 0);
    std::atomic<int> failures{0};
    // Count 2 means each thread arrives once and waits, so neither loop starts before the other is
    // ready.
    std::latch start(2);

    auto ui = [&] {
        start.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round) {
            int macro = store_.AddMacro("ui " + std::to_string(round));
            if (macro == 0 || !store_.AddMacroEvents(Events(macro))) ++failures;
            KeyAssignmentRecord key;
            key.profile = profile;
            // keyCode cycles through 0..8, so across 150 rounds each of the nine buttons is set
            // many times.
            key.keyCode = round % 9;
            key.macroType = 1;
            key.macroValue = round + 1;
            if (store_.SetKeyAssignment(key) == 0) ++failures;
        }
    };
    auto worker = [&] {
        start.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round) {
            int macro = store_.AddMacro("worker " + std::to_string(round));
            if (macro == 0 || !store_.AddMacroEvents(Events(macro))) ++failures;
            // The values read from the mouse in one query, written as one group.
            bool ok = store_.RunInTransaction([&] {
                // If any level fails, the lambda returns false, RunInTransaction reports failure
                // and ok counts it.
                for (int level = 0; level < kDpiLevelCount; ++level)
                    if (!store_.SetConfigValue(profile, DpiValueKey(level), round * 1000 + level)) return false;
                return true;
            });
            if (!ok) ++failures;
        }
    };
    std::thread a(ui), b(worker);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);

    std::vector<MacroRecord> macros;
    ASSERT_EQ(store_.ListMacros(macros), 2 * kRounds);
    for (const auto& macro : macros) {
        std::vector<MacroEventRecord> events;
        ASSERT_EQ(store_.ListMacroEvents(macro.macroId, events), kEventsPerMacro) << macro.name;
        for (int i = 0; i < kEventsPerMacro; ++i) {
            EXPECT_EQ(events[i].macroId, macro.macroId);
            EXPECT_EQ(events[i].value, macro.macroId * 100 + i);
        }
    }
    std::vector<KeyAssignmentRecord> keys;
    // Nine rows, one per key code 0..8, because each SetKeyAssignment replaced the button's
    // earlier row.
    EXPECT_EQ(store_.ListKeyAssignments(profile, 0, keys), 9);
    // The worker's last round is kRounds - 1, so for example level 2 ends as 149002.
    for (int level = 0; level < kDpiLevelCount; ++level)
        EXPECT_EQ(store_.GetConfigInt(profile, DpiValueKey(level)), (kRounds - 1) * 1000 + level);
    // 35 is the number of rows one new profile gets, so the concurrent DPI writes added no rows.
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_configdata"), std::vector<std::string>{"35"});
}

}  // namespace
}  // namespace kestry::store::testing
