#pragma once

// Running kestry-mouse-cli in-process for tests.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/settings/memory_settings_store.h"
#include "sim/sim_bus.h"

namespace kestry::cli::testing {

// The build puts config.xml, device/ and language/ here, as beside the installed tool.
inline std::string BinFolder()
{
    const char* dir = std::getenv("KM_BIN_DIR");
    return dir ? std::string(dir) + "/" : std::string("bin/");
}

// The tool's per-user data folder in these tests: a fresh temp folder per test process, so that no
// run touches the real user's database.
class TestDataFolder {
public:
    static const std::string& Path()
    {
        static TestDataFolder folder;
        return folder.path_;
    }

private:
    TestDataFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "km-cli-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) ? pattern : std::string();
        path_ = root_.empty() ? std::string() : root_ + "/Kestry Mouse Files/";
        std::error_code ec;
        if (!path_.empty()) std::filesystem::create_directories(path_, ec);
    }
    ~TestDataFolder()
    {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    std::string root_;
    std::string path_;
};

// Runs the tool in-process against a simulated bus on a fake clock. `prepare`
// may change the bus after its set-up (faults, extra devices).
struct CliRun {
    int code = -1;
    std::string out, err;
    std::vector<int> tasks;  // tasks queued on the device worker, in order
};

inline CliRun RunTool(std::vector<std::string> args, std::function<void(sim::SimBus&)> prepare = {},
                      std::unique_ptr<platform::IHidBackend> realBackend = nullptr,
                      std::string programFolder = BinFolder(), platform::ISettingsStore* settings = nullptr)
{
    platform::FakeClock clock;
    platform::MemorySettingsStore noSettings;
    cli::CliEnvironment env;
    env.clock = &clock;
    env.userDataFolder = TestDataFolder::Path();
    env.programFolder = programFolder;
    env.settings = settings ? settings : &noSettings;
    env.makeBackend = [&](const std::string& simulate, bool simLog,
                          std::ostream& err) -> std::unique_ptr<platform::IHidBackend> {
        if (simulate.empty()) {
            if (realBackend) return std::move(realBackend);
            return std::make_unique<sim::SimBus>(clock);  // an empty machine
        }
        auto bus = std::make_unique<sim::SimBus>(clock);
        if (!bus->Setup(simulate)) return nullptr;
        if (prepare) prepare(*bus);
        if (simLog)
            bus->SetLogSink(
                [&err](const std::string&, const std::vector<uint8_t>& b) { err << sim::HexBytes(b) << "\n"; });
        return bus;
    };
    std::ostringstream out, err;
    CliRun r;
    env.taskQueued = [&r](int task) { r.tasks.push_back(task); };
    r.code = cli::RunCli(args, out, err, env);
    r.out = out.str();
    r.err = err.str();
    return r;
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace kestry::cli::testing
