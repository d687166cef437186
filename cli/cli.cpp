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
    "  describe        the devices of config.xml and the buttons of the current device's file\n"
    "  text ID         the language text ID of the current language (--lang ID picks another)\n"
    "--db PATH: the database file (default: the per-user file named by the current device's tag)\n";

namespace {

struct CommandSpec {
    const char* name;
    CommandFn run;
    size_t operands;
    bool device;  // needs the HID transport
};

constexpr CommandSpec kCommands[] = {
    {"list", CmdList, 0, true},   {"query", CmdQuery, 0, true},        {"set", CmdSet, 2, true},
    {"apply", CmdApply, 0, true}, {"reset", CmdReset, 0, true},        {"watch", CmdWatch, 0, true},
    {"text", CmdText, 1, false},  {"describe", CmdDescribe, 0, false},
};

int CmdSettingsAdapter(Session& s)
{
    return CmdSettings(s.dbPath, s.out, s.err);
}
constexpr CommandSpec kSettingsCommand = {"settings", CmdSettingsAdapter, 0, false};

const CommandSpec* FindCommand(const std::string& name)
{
    if (name == kSettingsCommand.name) return &kSettingsCommand;
    for (const auto& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

// Takes the value of an option given as "--name VALUE" or "--name=VALUE".
bool OptionValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value)
{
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
    return arg == name || arg.rfind(name + "=", 0) == 0;
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& err)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string value;
        if (IsOption(a, "--db")) {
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
        } else if (IsOption(a, "--seconds")) {
            if (!OptionValue(args, i, "--seconds", value) || !IsNumber(value)) {
                err << "kestry-mouse-cli: --seconds needs a whole number of seconds\n";
                return false;
            }
            o.seconds = std::stoi(value);
        } else if (a == "--simulate") {
            o.simulate = true;
        } else if (a.rfind("--simulate=", 0) == 0) {
            o.simulate = true;
            o.simulateSetup = a.substr(11);
        } else if (a == "--sim-log") {
            o.simLog = true;
        } else if (a == "-h" || a == "--help") {
            o.command = "help";
        } else if (a == "--version") {
            o.command = "version";
        } else if (!a.empty() && a[0] == '-' && !(o.command == "set" && o.operands.size() == 1)) {
            err << "kestry-mouse-cli: unknown option " << a << "\n";
            return false;
        } else if (o.command.empty()) {
            o.command = a;
        } else {
            o.operands.push_back(a);
        }
    }
    if (const CommandSpec* c = FindCommand(o.command); c && o.operands.size() > c->operands) {
        err << "kestry-mouse-cli: unexpected argument " << o.operands[c->operands] << "\n";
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
    if (o.command == "help") {
        out << kUsage;
        return kExitOk;
    }
    if (o.command == "version") {
        out << "kestry-mouse-cli " << kVersion << "\n";
        return kExitOk;
    }
    const CommandSpec* command = FindCommand(o.command);
    if (!command) {
        if (o.command.empty())
            err << "kestry-mouse-cli: no command given\n";
        else
            err << "kestry-mouse-cli: unknown command " << o.command << "\n";
        err << kUsage;
        return kExitUsage;
    }

    static platform::KeyFileSettingsStore userSettings;
    const std::string programFolder = env.programFolder.empty() ? platform::ProgramFolder() : env.programFolder;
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
              {}};
    if (!command->device) return command->run(s);

    auto backend = env.makeBackend(o.simulate ? o.simulateSetup : std::string(), o.simLog, err);
    if (!backend) {
        err << "kestry-mouse-cli: unknown --simulate set-up " << o.simulateSetup << "\n" << kUsage;
        return kExitUsage;
    }
    s.bus = dynamic_cast<sim::SimBus*>(backend.get());
    s.manager = std::make_unique<device::HidDeviceManager>(std::move(backend), s.clock);
    // The supported devices come from config.xml beside the program; without
    // it the allow-list stays empty and no device is found.
    resources::DeviceConfig config;
    LoadConfig(s, config);
    resources::FillAllowList(config, *s.manager);
    for (const auto& m : config.modes) s.modes.push_back({m.vid, m.pid, m.mode, m.interfaceText});
    return command->run(s);
}

CliEnvironment DefaultEnvironment()
{
    CliEnvironment env;
    env.clock = &platform::SystemClock();
    env.makeBackend = [](const std::string& simulate, bool simLog,
                         std::ostream& err) -> std::unique_ptr<platform::IHidBackend> {
        if (simulate.empty()) return platform::CreateHidrawBackend();
        auto bus = std::make_unique<sim::SimBus>(platform::SystemClock());
        if (simulate == "two-receivers" || !bus->Setup(simulate)) return nullptr;
        if (simLog)
            bus->SetLogSink(
                [&err](const std::string&, const std::vector<uint8_t>& bytes) { err << sim::HexBytes(bytes) << "\n"; });
        return bus;
    };
    return env;
}

}  // namespace kestry::cli
