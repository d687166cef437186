#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestry::app {

// The program's command line.
struct AppOptions {
    bool help = false;
    bool version = false;
    bool autorun = false;   // "-autorun" anywhere: start hidden, only the tray icon shown
    bool quit = false;      // ask a running instance to exit
    bool simulate = false;  // the simulated mouse and receiver instead of the machine's devices
    std::string simulateSetup = "cable";
    bool simLog = false;                        // print what the simulated devices receive
    std::string simControl;                     // a named pipe taking commands for the simulated devices
    std::string simMemory;                      // the file the simulated mouse keeps its memory in
    std::string dbPath;                         // another database file
    std::optional<std::string> downloadServer;  // the firmware download server ("" turns checks off)
    std::string downloadCaFile;                 // certificates to trust instead of the system's
    bool simulatedUpdates = false;
    bool headless = false;   // no screen: draw the window once and write it to `screenshot`
    std::string screenshot;  // with --simulate: a loopback server offering newer firmware
};

extern const char kAppUsage[];

// False, with the reason in `error`, for an option the program does not know.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& options, std::string& error);

}  // namespace kestry::app
