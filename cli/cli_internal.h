#pragma once

// Shared pieces of kestry-mouse-cli's commands.

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "device/device_worker.h"
#include "device/hid_device_manager.h"
#include "store/language_text.h"

namespace kestry::sim {
class SimBus;
}
namespace kestry::resources {
struct DeviceConfig;
}
namespace kestry::store {
class ConfigStore;
}

namespace kestry::cli {

struct Options {
    bool simulate = false;
    int id = 0;  // --id
    std::string simulateSetup = "cable";
    bool simLog = false;
    std::string lang;
    std::string dbPath;
    int seconds = 0;  // watch: 0 runs until interrupted
    std::string command;
    std::vector<std::string> operands;
    std::optional<std::string> downloadServer;  // --download-server
    std::string downloadCa;                     // --download-ca
};

// Everything a command works with.
struct Session {
    const Options& options;
    std::string programFolder;           // config.xml, device/, language/ (ends in '/')
    platform::ISettingsStore* settings;  // the user's settings
    std::string dbPath;                  // the database file
    platform::IClock& clock;
    std::ostream& out;
    std::ostream& err;
    // Device commands only: the manager over the chosen transport, and the
    // simulated bus when --simulate chose one.
    std::unique_ptr<device::HidDeviceManager> manager;
    sim::SimBus* bus = nullptr;
    // The interface kinds of config.xml, for device-change handling.
    std::vector<device::ModeDescription> modes;
    // Told of every task queued on the device worker (tests).
    std::function<void(int task)> taskQueued;
    std::string userDataFolder;  // empty: the per-user data folder
};

using CommandFn = int (*)(Session&);

// Opens and identifies every supported interface, picks the device type to
// talk to, and learns the receivers' link state.
void RefreshDevices(device::HidDeviceManager& manager);

// Explains why no device can be used. Returns kExitNoDevice.
int ReportNoDevice(Session& s);

// Explains why the current device cannot be talked to. Returns kExitNoDevice.
int ReportNotReachable(Session& s);

// The language of this run: --lang, else what the program would pick at start-up (stored id,
// else the desktop language, falling back to a shipped language). Nothing is stored.
int RunLanguage(const Session& s);
// The texts of the run's language file.
store::LanguageTextFn RunTexts(const Session& s);

// Opens the session's database for a command: profile names shown in the run's language, and the
// profiles' start-up check run. The current profile, or 0 when the database cannot be used.
int OpenStore(Session& s, store::ConfigStore& store);
// Says that the database cannot be used. Returns kExitStore.
int ReportStoreUnusable(Session& s);

// The usage text.
extern const char kUsage[];

// True when the text is a plain decimal number that fits an int.
bool IsNumber(const std::string& text);

// The device tag of the current device in config.xml beside the program, or the default tag.
std::string DeviceTag(const std::string& programFolder);

// Four lower-case hexadecimal digits.
std::string Hex4(int v);

// Reads config.xml beside the program; says why on err when it cannot be used.
bool LoadConfig(Session& s, resources::DeviceConfig& config);

// The commands, by group.
int CmdList(Session& s);
int CmdQuery(Session& s);
int CmdText(Session& s);
int CmdDescribe(Session& s);
int CmdSet(Session& s);
int CmdApply(Session& s);
int CmdReset(Session& s);
int CmdWatch(Session& s);
int CmdProfileList(Session& s);
int CmdProfileSwitch(Session& s);
int CmdProfileRename(Session& s);
int CmdProfileExport(Session& s);
int CmdProfileImport(Session& s);
int CmdMacroList(Session& s);
int CmdMacroShow(Session& s);
int CmdMacroExport(Session& s);
int CmdMacroImport(Session& s);
int CmdMacroDelete(Session& s);
int CmdFirmware(Session& s);
int CmdKeys(Session& s);
int CmdAssign(Session& s);

// Runs one worker task on the session's device, as the program's worker would.
// kExitOk, or the exit code with the reason (and `notSentNote`) on err.
int RunDeviceTask(Session& s, int task, const char* notSentNote);

// The key work of the tool's worker: the macro area (task 6; macros left out are
// reported on err), the button records (task 7; false when unanswered), and the
// line saying what a pressed program, web page or text button would run.
void DownloadMacros(Session& s, const store::ConfigStore& store);
bool SendButtons(Session& s, const store::ConfigStore& store, int profile);
std::string DescribeKeyFunction(const store::ConfigStore& store, int kind, int id);
int CmdPair(Session& s);

}  // namespace kestry::cli
