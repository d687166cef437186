#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/hid/hid.h"
#include "platform/settings/settings_store.h"

namespace kestry::cli {

// Exit statuses of kestry-mouse-cli.
enum ExitCode : int {
    kExitOk = 0,
    kExitNoDevice = 1,  // no supported device, or it did not answer
    kExitUsage = 2,
    kExitNoText = 3,         // `text`: the language file or the text number is missing
    kExitStore = 4,          // the database could not be opened, read or written
    kExitNoFile = 5,         // a profile or macro file is missing, unreadable or cannot be written
    kExitNotWellFormed = 6,  // the file is not well-formed XML
    kExitWrongFile = 7,      // the file is XML but not a profile (or macro) file
    kExitUnknownId = 8,      // no profile or macro has the id
    // firmware check / update
    kExitFirmwareNewer = 20,      // check: a newer firmware is available
    kExitFirmwareUpdated = 21,    // update: the new firmware was written
    kExitServerOff = 22,          // no download server address: checks are off
    kExitServerUnreachable = 23,  // no version file was received
    kExitDownloadFailed = 24,     // the package could not be downloaded or unpacked
    kExitRepairFailed = 25,       // the device access could not be prepared
    kExitBurnFailed = 26,         // the flash tool failed, crashed or could not be started
    kExitNoUpdateDevice = 27,     // the flash tool found no device in update mode
    kExitWrongConnection = 28,    // mouse through the receiver, or receiver update by cable
};

// What the tool runs on. The real tool uses the machine's HID transport and the
// system clock; tests supply a simulated bus on a fake clock.
struct CliEnvironment {
    // Builds the transport; `simulate` holds the --simulate set-up name, or is
    // empty for real hardware. Null when the set-up name is unknown.
    std::function<std::unique_ptr<platform::IHidBackend>(const std::string& simulate, bool simLog, std::ostream& err)>
        makeBackend;
    platform::IClock* clock = nullptr;
    // Folder holding config.xml, device/ and language/ (ends in '/'); empty
    // means the folder of the executable.
    std::string programFolder;
    // The user's settings (stored language id); null means the user's settings file.
    platform::ISettingsStore* settings = nullptr;
    // Folder that holds "db/"; empty: the per-user data folder.
    std::string userDataFolder;
    // Told of every task the tool queues on the device worker (tests).
    std::function<void(int task)> taskQueued;
};

// The environment of the installed tool: hidraw, or the simulator on --simulate.
CliEnvironment DefaultEnvironment();

// Runs the tool with its arguments (without the program name).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliEnvironment& env);

}  // namespace kestry::cli
