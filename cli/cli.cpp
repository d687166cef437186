/*
 * Parses kestry-mouse-cli's arguments into Options, looks the command up in a table keyed by name
 * and subcommand, and runs it with a Session. RunCli answers help and version first; a missing,
 * incomplete or unknown command gets a specific message, the usage text and kExitUsage. Commands
 * that need no device run at once. The others get a transport from the environment's makeBackend,
 * a HidDeviceManager over it, and the allow-list and interface modes read from config.xml.
 * DefaultEnvironment supplies the system clock and a backend maker that returns hidraw or a set-up
 * simulated bus.
 */
#include "cli/cli.h"

#include <ostream>
#include <string>

#include "cli/cli_internal.h"
#include "cli/cli_store.h"
#include "kestry_version.h"
#include "platform/core/paths.h"
#include "platform/settings/keyfile_settings_store.h"
#include "resources/config_reader.h"
#include "sim/sim_bus.h"

namespace kestry::cli {

// Printed to out for help, and to err after every usage error.
const char kUsage[] =
    "usage: kestry-mouse-cli [--simulate[=cable|receiver|receiver-off|both]] [--sim-log] [--lang ID] [--db PATH]\n"
    "                        COMMAND\n"
    "       kestry-mouse-cli --version | -h | --help\n"
    "commands:\n"
    "  list            one line per supported device interface\n"
    "  query           read versions, battery, DPI levels and stored settings of the current device,\n"
    "                  and store the settings in the current profile of the database\n"
    "  settings        every setting of the current profile, one key=value per line\n"
    "  set KEY VALUE   store a setting in the current profile and send it to the mouse\n"
    "  apply           send every stored setting to the mouse\n"
    "  reset           restore the defaults of the current profile and of the mouse\n"
    "  watch           show device events as they happen (--seconds N stops after N seconds)\n"
    "  pair            pair the mouse with its receiver (--seconds N waits up to N seconds, 60 by default)\n"
    "  describe        the devices of config.xml and the buttons of the current device's file\n"
    "  text ID         the language text ID of the current language (--lang ID picks another)\n"
    "  keys            the buttons' assignments in the current profile, one line per button\n"
    "  assign BUTTON ACTION\n"
    "                  store what a button (key code 1-8) does and send the buttons to the mouse;\n"
    "                  ACTION: key COMBO (Ctrl+C), mouse NAME, media NAME, macro ID [--repeat N|--mode M],\n"
    "                  shortcut N, program PATH [NAME], url ADDRESS, text ID, disable, default\n"
    "profiles and macros:\n"
    "  profile list                   the profiles, the current one marked with *\n"
    "  profile switch ID              make profile ID the current one and send it to the mouse\n"
    "  profile rename ID NAME         rename profile ID\n"
    "  profile export FILE [--id ID]  write the current profile (or profile ID) to a profile file\n"
    "  profile import FILE            read a profile file into the current profile and send it to the mouse\n"
    "  macro list                     the macros and their number of events\n"
    "  macro show ID                  the settings and events of macro ID\n"
    "  macro export ID FILE           write macro ID to a macro file\n"
    "  macro import FILE              add the macro of a macro file and send the macros to the mouse\n"
    "  macro delete ID                delete macro ID and send the macros to the mouse\n"
    "firmware:\n"
    "  firmware check                 the current and latest firmware of the mouse and the receiver\n"
    "  firmware update mouse|receiver download the newer firmware, unpack it and write it with the flash tool\n"
    "--download-server URL: the download server of the firmware commands (default: the user setting\n"
    "                  \"download_server\", else the build's; --simulate serves one of its own)\n"
    "--download-ca FILE: trust the certificates in FILE instead of the system's\n"
    "--db PATH: the database file (default: the per-user file named by the current device's tag)\n"
    "-- ends the options (for a NAME that starts with -)\n";

namespace {

// One runnable command. The key is name plus sub, operands caps what may follow the subcommand,
// and device decides whether RunCli builds a transport before running it.
struct CommandSpec {
    const char* name;
    const char* sub;  // the subcommand (first operand), or null
    CommandFn run;
    size_t operands;  // after the subcommand
    bool device;      // needs the HID transport
};

// CmdSettings takes a path and streams rather than a Session; of the session it uses only the
// database path and the two streams.
int CmdSettingsAdapter(Session& s)
{
    return CmdSettings(s.dbPath, s.out, s.err);
}

// FindCommand returns the first match, and an entry with a null sub matches any first operand. So
// "firmware update mouse" finds the firmware entry with its two operands, "update" and "mouse",
// while "profile" and "macro" need one of their listed subcommands.
constexpr CommandSpec kCommands[] = {
    {"list", nullptr, CmdList, 0, true},
    {"query", nullptr, CmdQuery, 0, true},
    {"set", nullptr, CmdSet, 2, true},
    {"apply", nullptr, CmdApply, 0, true},
    {"reset", nullptr, CmdReset, 0, true},
    {"watch", nullptr, CmdWatch, 0, true},
    {"text", nullptr, CmdText, 1, false},
    {"describe", nullptr, CmdDescribe, 0, false},
    {"settings", nullptr, CmdSettingsAdapter, 0, false},
    {"keys", nullptr, CmdKeys, 0, false},
    {"assign", nullptr, CmdAssign, 6, true},
    {"pair", nullptr, CmdPair, 0, true},
    {"profile", "list", CmdProfileList, 0, false},
    {"profile", "switch", CmdProfileSwitch, 1, true},
    {"profile", "rename", CmdProfileRename, 2, false},
    {"profile", "export", CmdProfileExport, 1, false},
    {"profile", "import", CmdProfileImport, 1, true},
    {"macro", "list", CmdMacroList, 0, false},
    {"macro", "show", CmdMacroShow, 1, false},
    {"macro", "export", CmdMacroExport, 2, false},
    {"macro", "import", CmdMacroImport, 1, true},
    {"macro", "delete", CmdMacroDelete, 1, true},
    {"firmware", nullptr, CmdFirmware, 2, true},
};

bool HasSubcommands(const std::string& name)
{
    // True for names such as "profile" and "macro" that have at least one entry with a subcommand.
    for (const auto& c : kCommands)
        if (name == c.name && c.sub) return true;
    return false;
}

// The command of the options; `sub` is the subcommand for a command that has them.
const CommandSpec* FindCommand(const std::string& name, const std::string& sub)
{
    // An entry without a subcommand ignores `sub`. A name with subcommands yields null when `sub`
    // matches none of them.
    for (const auto& c : kCommands)
        if (name == c.name && (!c.sub || sub == c.sub)) return &c;
    return nullptr;
}

std::string Subcommands(const std::string& name)
{
    std::string list;
    for (const auto& c : kCommands)
        if (name == c.name && c.sub) list += (list.empty() ? "" : ", ") + std::string(c.sub);
    return list;
}

// Takes the value of an option given as "--name VALUE" or "--name=VALUE".
bool OptionValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value)
{
    // The caller has already checked args[i] with IsOption. The separate form consumes the next
    // argument by advancing i, even one starting with '-', and fails when there is none. "--db="
    // yields an empty value.
    const std::string& a = args[i];
    if (a == name) {
        if (i + 1 == args.size()) return false;
        value = args[++i];
        return true;
    }
    value = a.substr(name.size() + 1);
    return true;
}

bool IsOption(const std::string& arg, const std::string& name)
{
    // An exact match or a "name=" prefix, so "--dbx" is not taken for "--db".
    return arg == name || arg.rfind(name + "=", 0) == 0;
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& err)
{
    // Options may come before or after the command. The first other argument becomes the command
    // and the rest become operands.
    bool endOfOptions = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string value;
        if (endOfOptions) {
            // After "--", every argument, dash or not, is the command or an operand.
            if (o.command.empty())
                o.command = a;
            else
                o.operands.push_back(a);
        } else if (IsOption(a, "--db")) {
            if (!OptionValue(args, i, "--db", value) || value.empty()) {
                err << "kestry-mouse-cli: --db needs a path\n";
                return false;
            }
            o.dbPath = value;
        } else if (IsOption(a, "--lang")) {
            if (!OptionValue(args, i, "--lang", value)) {
                err << "kestry-mouse-cli: --lang needs a language id\n";
                return false;
            }
            if (!IsNumber(value)) {
                err << "kestry-mouse-cli: --lang needs a language id such as 1033 or 2052, not " << value << "\n";
                return false;
            }
            o.lang = value;
        } else if (IsOption(a, "--id")) {
            // find_first_not_of('0') rejects all-zero ids such as "0" and "00", so the id must be
            // at least 1.
            if (!OptionValue(args, i, "--id", value) || !IsNumber(value) ||
                value.find_first_not_of('0') == std::string::npos) {
                err << "kestry-mouse-cli: --id needs a profile id (a number from 1)\n";
                return false;
            }
            o.id = std::stoi(value);
        } else if (a == "--" && !endOfOptions) {
            // Only the first "--" reaches here; later ones land in the endOfOptions branch as
            // operands.
            endOfOptions = true;
        } else if (IsOption(a, "--seconds")) {
            if (!OptionValue(args, i, "--seconds", value) || !IsNumber(value)) {
                err << "kestry-mouse-cli: --seconds needs a whole number of seconds\n";
                return false;
            }
            o.seconds = std::stoi(value);
        } else if (IsOption(a, "--download-server")) {
            if (!OptionValue(args, i, "--download-server", value)) {
                err << "kestry-mouse-cli: --download-server needs an address\n";
                return false;
            }
            o.downloadServer = value;
        } else if (IsOption(a, "--download-ca")) {
            if (!OptionValue(args, i, "--download-ca", value) || value.empty()) {
                err << "kestry-mouse-cli: --download-ca needs a file\n";
                return false;
            }
            o.downloadCa = value;
        } else if (a == "--simulate") {
            o.simulate = true;
        } else if (a.rfind("--simulate=", 0) == 0) {
            o.simulate = true;
            // 11 is the length of "--simulate=", so "--simulate=both" gives the set-up "both". A
            // plain --simulate keeps the default in Options.
            o.simulateSetup = a.substr(11);
        } else if (a == "--sim-log") {
            o.simLog = true;
        } else if (a == "-h" || a == "--help") {
            o.command = "help";
        } else if (a == "--version") {
            o.command = "version";
        } else if (!a.empty() && a[0] == '-' && !(o.command == "set" && o.operands.size() == 1) &&
                   o.command != "assign") {
            err << "kestry-mouse-cli: unknown option " << a << "\n";
            return false;
        } else if (o.command.empty()) {
            o.command = a;
        } else {
            o.operands.push_back(a);
        }
    }
    // The subcommand of a command that has them is not counted as an operand.
    const size_t first = HasSubcommands(o.command) && !o.operands.empty() ? 1 : 0;
    const CommandSpec* c = FindCommand(o.command, first ? o.operands[0] : std::string());
    if (c && o.operands.size() - first > c->operands) {
        err << "kestry-mouse-cli: unexpected argument " << o.operands[first + c->operands] << "\n";
        return false;
    }
    // Checked after parsing because --id may precede the command on the line.
    if (o.id != 0 && !(c && c->run == CmdProfileExport)) {
        err << "kestry-mouse-cli: --id is an option of profile export only\n";
        return false;
    }
    if (o.simLog && !o.simulate) {
        err << "kestry-mouse-cli: --sim-log needs --simulate\n";
        return false;
    }
    return true;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliEnvironment& env)
{
    Options o;
    if (!ParseOptions(args, o, err)) {
        err << kUsage;
        return kExitUsage;
    }
    // Help and version win over any command given on the same line, since -h and --version
    // overwrite the command, and later words become operands.
    if (o.command == "help") {
        out << kUsage;
        return kExitOk;
    }
    if (o.command == "version") {
        out << "kestry-mouse-cli " << kVersion << "\n";
        return kExitOk;
    }
    const bool hasSub = HasSubcommands(o.command);
    // The same lookup as in ParseOptions. A null result is explained by which of the four cases
    // applies.
    const CommandSpec* command = FindCommand(o.command, hasSub && !o.operands.empty() ? o.operands[0] : "");
    if (!command) {
        if (o.command.empty())
            err << "kestry-mouse-cli: no command given\n";
        else if (hasSub && o.operands.empty())
            err << "kestry-mouse-cli: " << o.command << " needs one of: " << Subcommands(o.command) << "\n";
        else if (hasSub)
            err << "kestry-mouse-cli: unknown command " << o.command << " " << o.operands[0] << " (" << o.command
                << " takes: " << Subcommands(o.command) << ")\n";
        else
            err << "kestry-mouse-cli: unknown command " << o.command << "\n";
        err << kUsage;
        return kExitUsage;
    }
    // Commands then see only their own operands, e.g. profile rename gets [2, Work].
    if (hasSub) o.operands.erase(o.operands.begin());

    // One store per process, used only when the environment supplies no settings.
    static platform::KeyFileSettingsStore userSettings;
    const std::string programFolder = env.programFolder.empty() ? platform::ProgramFolder() : env.programFolder;
    // Positional initialisation: the nullptr, nullptr, {} fill manager, bus and modes. options
    // refers to the local o, which outlives every command run here.
    Session s{o,
              programFolder,
              env.settings ? env.settings : &userSettings,
              // The database: --db, else the per-user file named by the current device's tag.
              DatabasePath(o.dbPath, env.userDataFolder, DeviceTag(programFolder)),
              env.clock ? *env.clock : platform::SystemClock(),
              out,
              err,
              nullptr,
              nullptr,
              {},
              env.taskQueued,
              env.userDataFolder};
    // Commands that need no device run without a transport, manager or modes.
    if (!command->device) return command->run(s);

    // The set-up name is passed only with --simulate; otherwise the empty name asks for the
    // machine's transport.
    auto backend = env.makeBackend(o.simulate ? o.simulateSetup : std::string(), o.simLog, err);
    // Any null backend is reported as an unknown --simulate set-up.
    if (!backend) {
        err << "kestry-mouse-cli: unknown --simulate set-up " << o.simulateSetup << "\n" << kUsage;
        return kExitUsage;
    }
    // Null for a non-simulated backend. This must run before the move on the next line empties
    // backend.
    s.bus = dynamic_cast<sim::SimBus*>(backend.get());
    s.manager = std::make_unique<device::HidDeviceManager>(std::move(backend), s.clock);
    // The supported devices come from config.xml beside the program; without
    // it the allow-list stays empty and no device is found.
    resources::DeviceConfig config;
    LoadConfig(s, config);
    resources::FillAllowList(config, *s.manager);
    // Copies each configured interface kind for device-change handling.
    for (const auto& m : config.modes) s.modes.push_back({m.vid, m.pid, m.mode, m.interfaceText});
    return command->run(s);
}

CliEnvironment DefaultEnvironment()
{
    // programFolder, settings and userDataFolder stay empty or null, so RunCli falls back to the
    // program's folder, the user's settings file and the per-user data folder.
    CliEnvironment env;
    env.clock = &platform::SystemClock();
    env.makeBackend = [](const std::string& simulate, bool simLog,
                         std::ostream& err) -> std::unique_ptr<platform::IHidBackend> {
        if (simulate.empty()) return platform::CreateHidrawBackend();
        auto bus = std::make_unique<sim::SimBus>(platform::SystemClock());
        // "two-receivers" is refused before Setup is called. A set-up that Setup rejects also
        // yields null, which RunCli reports as unknown.
        if (simulate == "two-receivers" || !bus->Setup(simulate)) return nullptr;
        if (simLog)
            bus->SetLogSink(
                [&err](const std::string&, const std::vector<uint8_t>& bytes) { err << sim::HexBytes(bytes) << "\n"; });
        return bus;
    };
    return env;
}

}  // namespace kestry::cli
