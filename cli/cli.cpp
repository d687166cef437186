#include "cli/cli.h"

#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>
#include <utility>

#include "cli/cli_store.h"
#include "device/device_query.h"
#include "device/hid_device_manager.h"
#include "device/query_store_writer.h"
#include "platform/core/paths.h"
#include "platform/locale/locale.h"
#include "platform/settings/keyfile_settings_store.h"
#include "resources/config_reader.h"
#include "resources/device_file_reader.h"
#include "resources/language.h"
#include "resources/numbers.h"
#include "resources/user_settings.h"
#include "sim/sim_bus.h"
#include "store/config_store.h"

namespace kestry::cli {
namespace {

using device::DeviceSnapshot;
using device::HidDeviceManager;

const char kUsage[] =
    "usage: kestry-mouse-cli [--simulate[=cable|receiver|receiver-off|both]] [--sim-log] [--lang ID] [--db PATH]\n"
    "                        COMMAND\n"
    "commands:\n"
    "  list      one line per supported device interface\n"
    "  query     read versions, battery, DPI levels and stored settings of the current device,\n"
    "            and store the settings in the current profile of the database\n"
    "  settings  every setting of the current profile, one key=value per line\n"
    "  describe  the devices of config.xml and the buttons of the current device's file\n"
    "  text ID   the language text ID of the current language (--lang ID picks another)\n"
    "--db PATH: the database file (default: the per-user file named by the current device's tag)\n";

struct Options {
    bool simulate = false;
    std::string simulateSetup = "cable";
    bool simLog = false;
    std::string lang;
    std::string dbPath;
    std::string command;
    std::vector<std::string> operands;
};

// True when the text is a plain decimal number that fits an int.
bool IsNumber(const std::string& text)
{
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& err)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--db" || a.rfind("--db=", 0) == 0) {
            o.dbPath = a == "--db" ? (i + 1 < args.size() ? args[++i] : std::string()) : a.substr(5);
            if (o.dbPath.empty()) {
                err << "kestry-mouse-cli: --db needs a path\n";
                return false;
            }
        } else if (a == "--lang" || a.rfind("--lang=", 0) == 0) {
            if (a == "--lang" && i + 1 == args.size()) {
                err << "kestry-mouse-cli: --lang needs a language id\n";
                return false;
            }
            o.lang = a == "--lang" ? args[++i] : a.substr(7);
            if (!IsNumber(o.lang)) {
                err << "kestry-mouse-cli: --lang needs a language id such as 1033 or 2052, not " << o.lang << "\n";
                return false;
            }
        } else if (a == "--simulate") {
            o.simulate = true;
        } else if (a.rfind("--simulate=", 0) == 0) {
            o.simulate = true;
            o.simulateSetup = a.substr(11);
        } else if (a == "--sim-log") {
            o.simLog = true;
        } else if (a == "-h" || a == "--help") {
            o.command = "help";
        } else if (!a.empty() && a[0] == '-') {
            err << "kestry-mouse-cli: unknown option " << a << "\n";
            return false;
        } else if (o.command.empty()) {
            o.command = a;
        } else {
            o.operands.push_back(a);
        }
    }
    const size_t wanted = o.command == "text" ? 1 : 0;
    if (o.operands.size() > wanted) {
        err << "kestry-mouse-cli: unexpected argument " << o.operands[wanted] << "\n";
        return false;
    }
    if (o.simLog && !o.simulate) {
        err << "kestry-mouse-cli: --sim-log needs --simulate\n";
        return false;
    }
    return true;
}

// The device query's host for the tool: keeps what the query hands over.
class QueryCollector : public device::IDeviceQueryHost {
public:
    void DeviceConnectState(int modeByte) override { lostModeByte = modeByte; }
    void ShowBattery(int, int, int) override {}
    void SetMouseVersionLabel(const std::string&) override {}
    void SetReceiverVersionLabel(const std::string&) override {}
    void StoreSetting(const std::string& key, int value) override
    {
        settings.emplace_back(key, value);
        if (writer) writer->StoreSetting(key, value);
    }
    void QueueTask(int) override {}
    std::string LanguageText(int id) override { return id == 551 ? "Mouse" : id == 552 ? "Receiver" : ""; }

    int lostModeByte = -1;
    std::vector<std::pair<std::string, int>> settings;
    device::QueryStoreWriter* writer = nullptr;  // the store part: values for the current profile
};

// Opens and identifies every supported interface, picks the device type to
// talk to, and learns the receivers' link state.
void RefreshDevices(HidDeviceManager& manager)
{
    manager.ClearCurrentInterface();
    manager.CloseAll();
    manager.Enumerate();
    manager.SetOpen(true);
    int type = 0;
    for (const auto& r : manager.Records())
        if (r.deviceType != 0) {
            type = r.deviceType;
            break;
        }
    manager.SetCurrentDeviceType(type);
    manager.PollLinkState();
}

// Explains to the user why no device can be used. Always returns kExitNoDevice.
int ReportNoDevice(HidDeviceManager& manager, std::ostream& err)
{
    if (!manager.TransportAvailable()) {
        err << "kestry-mouse-cli: the HID library could not be loaded";
        std::string why = manager.TransportError();
        if (!why.empty()) err << " (" << why << ")";
        err << "\n";
        return kExitNoDevice;
    }
    bool denied = false;
    for (const auto& f : manager.LastOpenFailures()) {
        if (f.error == platform::HidOpenError::PermissionDenied) {
            err << "kestry-mouse-cli: permission denied on " << f.path
                << " (install packaging/70-kestry-mouse.rules, see README.md)\n";
            denied = true;
        }
    }
    if (!denied) err << "kestry-mouse-cli: no supported device found\n";
    return kExitNoDevice;
}

std::string Hex4(int v)
{
    std::ostringstream s;
    s << std::hex << std::setw(4) << std::setfill('0') << v;
    return s.str();
}

int CmdList(HidDeviceManager& manager, const std::string& /*dbPath*/, std::ostream& out, std::ostream& err)
{
    RefreshDevices(manager);
    auto records = manager.Records();
    if (records.empty()) return ReportNoDevice(manager, err);
    out << "vid  pid  type mode link version battery charge path\n";
    for (const auto& r : records) {
        out << Hex4(r.vendorId) << " " << Hex4(r.productId) << " " << std::setw(4) << r.deviceType << " "
            << std::setw(4) << r.deviceMode << " " << std::setw(4) << r.linkState << " " << std::setw(7)
            << Hex4(r.version) << " " << std::setw(7) << r.batteryLevel << " " << std::setw(6) << r.chargeFlag << " "
            << r.path << "\n";
    }
    return kExitOk;
}

bool ReceiverWithMouseAway(HidDeviceManager& manager)
{
    for (const auto& r : manager.Records())
        if (r.deviceType == manager.GetCurrentDeviceType() && r.deviceMode == device::kModeReceiver &&
            r.linkState == device::kLinkMouseAway)
            return true;
    return false;
}

int CmdQuery(HidDeviceManager& manager, const std::string& dbPath, std::ostream& out, std::ostream& err)
{
    RefreshDevices(manager);
    if (manager.Records().empty()) return ReportNoDevice(manager, err);
    if (manager.GetCurrentDevMode() < 0) {
        if (ReceiverWithMouseAway(manager))
            err << "kestry-mouse-cli: the mouse is not reachable through the receiver (switched off or out of range)\n";
        else
            err << "kestry-mouse-cli: the device did not answer\n";
        return kExitNoDevice;
    }
    // What the query reads goes into the current profile of the database.
    store::ConfigStore store;
    int profile = store.OpenPath(dbPath) ? CurrentProfile(store) : 0;
    device::QueryStoreWriter writer(store, profile);
    device::DeviceQuery query(manager);
    QueryCollector host;
    if (profile > 0) host.writer = &writer;
    if (!query.GetMouseData(host)) {
        if (query.LastFailure() == device::QueryFailure::MouseNotReachable)
            err << "kestry-mouse-cli: the mouse is not reachable through the receiver (switched off or out of range)\n";
        else
            err << "kestry-mouse-cli: the device did not answer\n";
        return kExitNoDevice;
    }
    const auto& s = query.State();
    out << "mouse version: " << s.mouseVersion << "\n";
    out << "receiver version: " << (s.receiverVersion.empty() ? "-" : s.receiverVersion) << "\n";
    out << "mode byte: " << s.modeByte << "\n";
    out << "battery: " << s.batteryLevel << "\n";
    out << "charging: " << s.chargeFlag << "\n";
    out << "dpi index: " << s.dpiIndex << "\n";
    out << "dpi levels:";
    for (int dpi : s.dpiLevels) out << " " << dpi;
    out << "\n";
    for (const auto& [key, value] : host.settings) out << key << "=" << value << "\n";
    if (profile < 1 || !writer.Commit()) {
        err << "kestry-mouse-cli: the settings were not stored in " << dbPath << " (KM_TRACE=1 shows why)\n";
        return kExitStore;
    }
    return kExitOk;
}

// The data files beside the program and the user's settings.
struct Context {
    std::string programFolder;
    platform::ISettingsStore* settings;
};

std::string SkinFolder(const Context& ctx)
{
    return ctx.programFolder + "skins/theme1/";
}

// Reads config.xml; says why on `err` when it cannot be used.
bool LoadConfig(const Context& ctx, resources::DeviceConfig& config, std::ostream& err)
{
    xml::XmlError error;
    const std::string path = resources::ConfigFilePath(ctx.programFolder);
    if (resources::ReadConfigXml(path, SkinFolder(ctx), config, &error)) return true;
    err << "kestry-mouse-cli: cannot use " << path << ": " << error.reason;
    if (error.line > 0) err << " (line " << error.line << ")";
    err << "\n";
    return false;
}

// The tag that names the database: the current device's of config.xml. Until config.xml can be
// read it is the default tag.
std::string DeviceTag(const Context& ctx)
{
    resources::DeviceConfig config;
    if (!resources::ReadConfigXml(resources::ConfigFilePath(ctx.programFolder), SkinFolder(ctx), config, nullptr))
        return kDefaultDeviceTag;
    return resources::SelectCurrentDevice(config).tag;
}

// The language this run would use: --lang, else what the program would pick
// at start-up (stored id, else the desktop language, falling back to a
// shipped language when there is no file). Nothing is stored.
int RunLanguage(const Options& o, const Context& ctx)
{
    if (!o.lang.empty()) return resources::ToInt(o.lang);
    resources::UserSettings settings(*ctx.settings);
    return resources::ChooseRunLanguage(settings.PeekLanguageId(), platform::UserUiLanguageId(),
                                        [](int id) { return resources::LanguageFileExists(id); });
}

int CmdText(const Options& o, const Context& ctx, const std::string& /*dbPath*/, std::ostream& out, std::ostream& err)
{
    if (o.operands.empty() || !IsNumber(o.operands[0])) {
        err << "kestry-mouse-cli: text needs a text number\n" << kUsage;
        return kExitUsage;
    }
    resources::SetLanguageFolder(ctx.programFolder + "language/");
    const int language = RunLanguage(o, ctx);
    const int id = resources::ToInt(o.operands[0]);
    const std::string path = resources::LanguageFilePath(language);
    const std::string text = resources::LookupLanguageText(path, id);
    if (text.empty()) {
        if (!resources::LanguageFileExists(language))
            err << "kestry-mouse-cli: no language file " << path << "\n";
        else
            err << "kestry-mouse-cli: no text " << id << " in " << path << "\n";
        return kExitNoText;
    }
    out << text << "\n";
    return kExitOk;
}

int CmdDescribe(const Options& o, const Context& ctx, const std::string& dbPath, std::ostream& out, std::ostream& err)
{
    resources::DeviceConfig config;
    if (!LoadConfig(ctx, config, err)) return kExitNoDevice;
    out << "software version: " << config.version << "\n";
    for (const auto& m : config.modes) {
        out << "device " << m.deviceType << " \"" << m.name << "\" tag " << m.deviceTag << ": mode " << m.mode << " "
            << Hex4(m.vid) << ":" << Hex4(m.pid) << " " << m.description << " " << m.interfaceText << "\n";
    }
    const resources::CurrentDevice current = resources::SelectCurrentDevice(config);
    out << "database: " << dbPath << "\n";

    resources::SetLanguageFolder(ctx.programFolder + "language/");
    const int language = RunLanguage(o, ctx);
    const std::string lan = resources::LanguageFilePath(language);
    resources::DeviceLayout layout;
    xml::XmlError error;
    const std::string path = resources::DeviceFilePath(ctx.programFolder, current.tag);
    if (!resources::ReadDeviceFile(
            path, [&](int id) { return resources::LookupLanguageText(lan, id); }, layout, &error)) {
        err << "kestry-mouse-cli: cannot use " << path << ": " << error.reason;
        if (error.line > 0) err << " (line " << error.line << ")";
        err << "\n";
        return kExitNoDevice;
    }
    out << "picture: " << layout.mouseImage << "\n";
    for (const auto& k : layout.keys) {
        out << "button " << k.keyValue << " \"" << k.label << "\" default " << k.funcType << "/" << k.funcValue << " \""
            << resources::LookupLanguageText(lan, resources::ToInt(k.funcDesc)) << "\"\n";
    }
    return kExitOk;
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
    static platform::KeyFileSettingsStore userSettings;
    const Context ctx{env.programFolder.empty() ? platform::ProgramFolder() : env.programFolder,
                      env.settings ? env.settings : &userSettings};

    // The database: --db, else the per-user file named by the current device's tag.
    const std::string dbPath = DatabasePath(o.dbPath, env.userDataFolder, DeviceTag(ctx));
    if (o.command == "settings") return CmdSettings(dbPath, out, err);

    // Commands that only read the data files.
    using FileCommand = int (*)(const Options&, const Context&, const std::string&, std::ostream&, std::ostream&);
    static const std::map<std::string, FileCommand> kFileCommands = {{"text", CmdText}, {"describe", CmdDescribe}};
    if (auto fileCommand = kFileCommands.find(o.command); fileCommand != kFileCommands.end())
        return fileCommand->second(o, ctx, dbPath, out, err);

    using Command = int (*)(HidDeviceManager&, const std::string&, std::ostream&, std::ostream&);
    static const std::map<std::string, Command> kCommandTable = {{"list", CmdList}, {"query", CmdQuery}};
    auto command = kCommandTable.find(o.command);
    if (command == kCommandTable.end()) {
        if (o.command.empty())
            err << "kestry-mouse-cli: no command given\n";
        else
            err << "kestry-mouse-cli: unknown command " << o.command << "\n";
        err << kUsage;
        return kExitUsage;
    }

    auto backend = env.makeBackend(o.simulate ? o.simulateSetup : std::string(), o.simLog, err);
    if (!backend) {
        err << "kestry-mouse-cli: unknown --simulate set-up " << o.simulateSetup << "\n" << kUsage;
        return kExitUsage;
    }
    HidDeviceManager manager(std::move(backend), env.clock ? *env.clock : platform::SystemClock());
    // The supported devices come from config.xml beside the program; without
    // it the allow-list stays empty and no device is found.
    resources::DeviceConfig config;
    LoadConfig(ctx, config, err);
    resources::FillAllowList(config, manager);
    return command->second(manager, dbPath, out, err);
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
