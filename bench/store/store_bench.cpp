// Cost of syncing commits to disk: a profile creation (profile row and its settings rows) and a
// bulk insert of macro events, with commits synced (FULL, the store's setting), NORMAL, and not
// synced at all (OFF). Runs on a file in the temp folder, so it measures that disk.
//   build/bench/store_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/config_store.h"

namespace {

using kestry::store::ConfigStore;
using kestry::store::MacroEventRecord;
using kestry::store::SyncMode;

class TempDatabase {
public:
    TempDatabase()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "km-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : std::string(".");
    }
    ~TempDatabase()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string File() const { return folder_ + "/bench_datav3.db"; }

private:
    std::string folder_;
};

SyncMode Mode(int64_t arg)
{
    return arg == 0 ? SyncMode::Off : arg == 1 ? SyncMode::Normal : SyncMode::Full;
}

const char* ModeName(int64_t arg)
{
    return arg == 0 ? "OFF" : arg == 1 ? "NORMAL" : "FULL";
}

void BM_AddProfile(benchmark::State& state)
{
    TempDatabase db;
    ConfigStore store(Mode(state.range(0)));
    if (!store.OpenPath(db.File())) state.SkipWithError("open failed");
    for (auto _ : state)
        if (store.AddProfile({0, "Profile", "", 0, 0}) == 0) state.SkipWithError("insert failed");
    state.SetLabel(ModeName(state.range(0)));
}
BENCHMARK(BM_AddProfile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_AddMacroEvents(benchmark::State& state)
{
    TempDatabase db;
    ConfigStore store(Mode(state.range(0)));
    if (!store.OpenPath(db.File())) state.SkipWithError("open failed");
    int macro = store.AddMacro("bench");
    std::vector<MacroEventRecord> events;
    for (int i = 0; i < state.range(1); ++i) events.push_back({0, macro, 1 + i % 2, i, 0x04 + i % 26, 20, "key"});
    for (auto _ : state)
        if (!store.AddMacroEvents(events)) state.SkipWithError("insert failed");
    state.SetLabel(std::string(ModeName(state.range(0))) + ", " + std::to_string(state.range(1)) + " events");
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_AddMacroEvents)->ArgsProduct({{0, 1, 2}, {100, 1000}})->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// One user change: a single settings update, committed on its own.
void BM_SetConfigValue(benchmark::State& state)
{
    TempDatabase db;
    ConfigStore store(Mode(state.range(0)));
    if (!store.OpenPath(db.File())) state.SkipWithError("open failed");
    int profile = store.AddProfile({});
    int value = 0;
    for (auto _ : state)
        if (!store.SetConfigValue(profile, "report_rate", ++value % 4)) state.SkipWithError("update failed");
    state.SetLabel(ModeName(state.range(0)));
}
BENCHMARK(BM_SetConfigValue)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The fifteen values of one device query, written as one group.
void BM_DeviceQueryValues(benchmark::State& state)
{
    TempDatabase db;
    ConfigStore store(Mode(state.range(0)));
    if (!store.OpenPath(db.File())) state.SkipWithError("open failed");
    int profile = store.AddProfile({});
    const char* keys[] = {"dpi_group0_value",   "dpi_group1_value", "dpi_group2_value", "dpi_group3_value",
                          "dpi_group4_value",   "dpi_group5_value", "report_rate",      "report_flag",
                          "scroll_flag",        "liftoff_height",   "sensor_flag",      "highspeed_mode",
                          "button_respondtime", "light_sleep",      "deep_sleep"};
    int value = 0;
    for (auto _ : state) {
        ++value;
        bool ok = store.RunInTransaction([&] {
            for (const char* key : keys)
                if (!store.SetConfigValue(profile, key, value)) return false;
            return true;
        });
        if (!ok) state.SkipWithError("update failed");
    }
    state.SetLabel(ModeName(state.range(0)));
}
BENCHMARK(BM_DeviceQueryValues)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
