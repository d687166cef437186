/*
 * Turns the argument list into AppOptions in one pass, then checks the options that only make
 * sense together. Any argument that matches no branch stops parsing, with the reason in error.
 * Options that take a value accept it after '=' or as the next argument, which is consumed by
 * advancing i. On false, whatever was already parsed stays set in o.
 */
#include "app/startup/app_options.h"

namespace kestry::app {

// Exported through the header and not read by the parser below, so a new option needs both an
// entry here and a branch there.
const char kAppUsage[] =
    "usage: kestry-mouse [-autorun] [--simulate[=cable|receiver|receiver-off|both]] [--sim-log] [--db PATH]\n"
    "                    [--sim-control FIFO] [--sim-memory FILE] [--quit] [-h | --help] [--version]\n"
    "  -autorun       start in the background: only the notification-area icon is shown\n"
    "  --simulate     use the simulated mouse (on its cable, through the receiver, the receiver with the\n"
    "                 mouse switched off, or both) instead of the devices of this machine\n"
    "  --sim-log      print every report the simulated devices receive (with --simulate)\n"
    "  --sim-control FIFO  with --simulate: take commands for the simulated devices from a named pipe\n"
    "                 (unplug N, replug N, unplug N on HEX..., link N up|down, press N KEYCODE, slow N MS)\n"
    "  --sim-memory FILE       with --simulate: the mouse keeps its settings, buttons and macros in FILE\n"
    "                 from one run to the next, as the real mouse does\n"
    "  --db PATH      use another database file\n"
    "  --download-server URL   where firmware and program updates are looked for (\"\" turns the checks off)\n"
    "  --download-ca FILE      trust the certificates in FILE instead of the system's\n"
    "  --simulate-updates      with --simulate: a server of the program's own offers newer firmware\n"
    "  --quit         ask the running Kestry Mouse to exit\n"
    "  --headless --screenshot FILE\n"
    "                 draw the main window without a screen (on the simulated devices, with a\n"
    "                 database in memory unless --db names one) and write it to FILE as PNG\n"
    "A second start shows the window of the one that runs.\n";

bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& o, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.find("-autorun") != std::string::npos) {
            o.autorun = true;  // anywhere, also inside a longer word
        } else if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--quit") {
            o.quit = true;
        } else if (a == "--simulate") {
            o.simulate = true;
        } else if (a.rfind("--simulate=", 0) == 0) {
            o.simulate = true;
            // 11 is the length of '--simulate=', so '--simulate=both' leaves 'both'. A bare
            // --simulate keeps the 'cable' default, or any set-up given before it.
            o.simulateSetup = a.substr(11);
            if (o.simulateSetup != "cable" && o.simulateSetup != "receiver" && o.simulateSetup != "receiver-off" &&
                o.simulateSetup != "both") {
                error = "unknown --simulate set-up " + o.simulateSetup;
                return false;
            }
        } else if (a == "--sim-log") {
            o.simLog = true;
        } else if (a == "--sim-control" || a.rfind("--sim-control=", 0) == 0) {
            // The bare form takes the next argument and skips it. As the last argument it yields
            // "", which the emptiness check turns into an error, as does '--sim-control=' with
            // nothing after it. 14 is the length of '--sim-control='.
            o.simControl = a == "--sim-control" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(14);
            if (o.simControl.empty()) {
                error = "--sim-control needs a path";
                return false;
            }
        } else if (a == "--sim-memory" || a.rfind("--sim-memory=", 0) == 0) {
            o.simMemory = a == "--sim-memory" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(13);
            if (o.simMemory.empty()) {
                error = "--sim-memory needs a file";
                return false;
            }
        } else if (a == "--db" || a.rfind("--db=", 0) == 0) {
            // Same pattern: '--db=/tmp/k.db' gives substr(5) = '/tmp/k.db', while a bare '--db' at
            // the end yields "" and fails.
            o.dbPath = a == "--db" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(5);
            if (o.dbPath.empty()) {
                error = "--db needs a path";
                return false;
            }
        } else if (a == "--download-server" || a.rfind("--download-server=", 0) == 0) {
            // Only a missing next argument is an error here. An empty value, from
            // '--download-server=' or an empty next argument, is stored, and the usage text says
            // it turns the checks off. downloadServer stays unset when the option is absent.
            if (a == "--download-server" && i + 1 >= args.size()) {
                error = "--download-server needs an address";
                return false;
            }
            o.downloadServer = a == "--download-server" ? args[++i] : a.substr(18);
        } else if (a == "--download-ca" || a.rfind("--download-ca=", 0) == 0) {
            o.downloadCaFile = a == "--download-ca" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(14);
            if (o.downloadCaFile.empty()) {
                error = "--download-ca needs a file";
                return false;
            }
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--screenshot" || a.rfind("--screenshot=", 0) == 0) {
            o.screenshot = a == "--screenshot" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(13);
            if (o.screenshot.empty()) {
                error = "--screenshot needs a file";
                return false;
            }
        } else if (a == "--simulate-updates") {
            o.simulatedUpdates = true;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // These dependencies are checked after every argument is read, so '--sim-log --simulate'
    // passes just as the reverse order does.
    if (o.simLog && !o.simulate) {
        error = "--sim-log needs --simulate";
        return false;
    }
    if (!o.simControl.empty() && !o.simulate) {
        error = "--sim-control needs --simulate";
        return false;
    }
    if (!o.simMemory.empty() && !o.simulate) {
        error = "--sim-memory needs --simulate";
        return false;
    }
    // Fails when exactly one of the two is given: --headless alone, or --screenshot FILE without
    // --headless.
    if (o.headless != !o.screenshot.empty()) {
        error = "--headless and --screenshot FILE go together";
        return false;
    }
    if (o.simulatedUpdates && !o.simulate) {
        error = "--simulate-updates needs --simulate";
        return false;
    }
    return true;
}

}  // namespace kestry::app
