#include "cli/cli.h"

#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>
#include <utility>

#include "device/device_query.h"
#include "device/hid_device_manager.h"
#include "sim/sim_bus.h"

namespace kestry::cli {
namespace {

using device::DeviceSnapshot;
using device::HidDeviceManager;

constexpr int kMouseDeviceType = 102;

const char kUsage[] =
    "usage: kestry-mouse-cli [--simulate[=cable|receiver|receiver-off|both]] [--sim-log] COMMAND\n"
    "commands:\n"
    "  list    one line per supported device interface\n"
    "  query   read versions, battery, DPI levels and stored settings of the current device\n";

struct Options {
    bool simulate = false;
    std::string simulateSetup = "cable";
    bool simLog = false;
    std::string command;
};

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& err)
{
    for (const auto& a : args) {
        if (a == "--simulate") {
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
            err << "kestry-mouse-cli: unexpected argument " << a << "\n";
            return false;
        }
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
    void StoreSetting(const std::string& key, int value) override { settings.emplace_back(key, value); }
    void QueueTask(int) override {}
    std::string LanguageText(int id) override { return id == 551 ? "Mouse" : id == 552 ? "Receiver" : ""; }

    int lostModeByte = -1;
    std::vector<std::pair<std::string, int>> settings;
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

int CmdList(HidDeviceManager& manager, std::ostream& out, std::ostream& err)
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

int CmdQuery(HidDeviceManager& manager, std::ostream& out, std::ostream& err)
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
    device::DeviceQuery query(manager);
    QueryCollector host;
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
    using Command = int (*)(HidDeviceManager&, std::ostream&, std::ostream&);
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
    manager.AddAllowedDevice(sim::kVendorId, sim::kCablePid, kMouseDeviceType, device::kModeCable);
    manager.AddAllowedDevice(sim::kVendorId, sim::kReceiverPid, kMouseDeviceType, device::kModeReceiver);
    return command->second(manager, out, err);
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
