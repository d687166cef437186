#pragma once

// Shared pieces of kestry-mouse-cli's commands.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "device/device_worker.h"
#include "device/hid_device_manager.h"

namespace kestry::sim {
class SimBus;
}
namespace kestry::resources {
struct DeviceConfig;
}

namespace kestry::cli {

struct Options {
    bool simulate = false;
    std::string simulateSetup = "cable";
    bool simLog = false;
    std::string lang;
    std::string dbPath;
    int seconds = 0;  // watch: 0 runs until interrupted
    std::string command;
    std::vector<std::string> operands;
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
};

using CommandFn = int (*)(Session&);

// Opens and identifies every supported interface, picks the device type to
// talk to, and learns the receivers' link state.
void RefreshDevices(device::HidDeviceManager& manager);

// Explains why no device can be used. Returns kExitNoDevice.
int ReportNoDevice(Session& s);

// Explains why the current device cannot be talked to. Returns kExitNoDevice.
int ReportNotReachable(Session& s);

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
int CmdPair(Session& s);

}  // namespace kestry::cli
