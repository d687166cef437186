// kestry-mouse-cli: list and query, and the device helpers the commands share.
#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "cli/cli_internal.h"
#include "cli/cli_store.h"
#include "device/device_query.h"
#include "device/query_store_writer.h"
#include "device/task_codes.h"
#include "resources/config_reader.h"
#include "store/config_store.h"

namespace kestry::cli {
namespace {

// The device query's host for the tool: keeps what the query hands over.
class QueryCollector : public device::IDeviceQueryHost {
public:
    // Keeps the mode byte the query reports. It stays -1 when the query never calls this.
    void DeviceConnectState(int modeByte) override { lostModeByte = modeByte; }
    void ShowBattery(int, int, int) override {}
    void SetMouseVersionLabel(const std::string&) override {}
    void SetReceiverVersionLabel(const std::string&) override {}
    // Every pair is kept in arrival order so CmdQuery can print it. The pair goes on to the store
    // writer only when CmdQuery attached one, which it does only for a profile above 0.
    void StoreSetting(const std::string& key, int value) override
    {
        settings.emplace_back(key, value);
        if (writer) writer->StoreSetting(key, value);
    }
    // Queued tasks are only recorded, not run. CmdQuery then looks for the macro download among
    // them.
    void QueueTask(int task) override { queued.push_back(task); }
    // No language file is read: only these two ids get fixed English words, and every other id
    // gets an empty text.
    std::string LanguageText(int id) override { return id == 551 ? "Mouse" : id == 552 ? "Receiver" : ""; }

    int lostModeByte = -1;
    std::vector<int> queued;
    std::vector<std::pair<std::string, int>> settings;
    device::QueryStoreWriter* writer = nullptr;  // the store part: values for the current profile
};

// True when any record of the current device type is a receiver whose link state says the mouse is
// away. ReportNotReachable uses it to choose between its two messages.
bool ReceiverWithMouseAway(device::HidDeviceManager& manager)
{
    for (const auto& r : manager.Records())
        if (r.deviceType == manager.GetCurrentDeviceType() && r.deviceMode == device::kModeReceiver &&
            r.linkState == device::kLinkMouseAway)
            return true;
    return false;
}

}  // namespace

// Order matters: the current interface is cleared and everything closed before the scan, so the
// records come only from this enumeration. The first record with a nonzero device type becomes
// current (0 when none has one). The final poll of the link state is what GetCurrentDevMode then
// reflects.
void RefreshDevices(device::HidDeviceManager& manager)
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

// Tells three cases apart but always returns kExitNoDevice. First, the HID library did not load,
// with its error when there is one. Second, one line for each path whose open was denied. Third,
// the generic line, only when no open was denied.
int ReportNoDevice(Session& s)
{
    device::HidDeviceManager& manager = *s.manager;
    if (!manager.TransportAvailable()) {
        s.err << "kestry-mouse-cli: the HID library could not be loaded";
        std::string why = manager.TransportError();
        if (!why.empty()) s.err << " (" << why << ")";
        s.err << "\n";
        return kExitNoDevice;
    }
    bool denied = false;
    for (const auto& f : manager.LastOpenFailures()) {
        if (f.error == platform::HidOpenError::PermissionDenied) {
            s.err << "kestry-mouse-cli: permission denied on " << f.path
                  << " (install packaging/70-kestry-mouse.rules, see README.md)\n";
            denied = true;
        }
    }
    if (!denied) s.err << "kestry-mouse-cli: no supported device found\n";
    return kExitNoDevice;
}

int ReportNotReachable(Session& s)
{
    // An empty scan is reported as no device rather than as a silent device.
    if (s.manager->Records().empty()) return ReportNoDevice(s);
    if (ReceiverWithMouseAway(*s.manager))
        s.err << "kestry-mouse-cli: the mouse is not reachable through the receiver (switched off or out of range)\n";
    else
        s.err << "kestry-mouse-cli: the device did not answer\n";
    return kExitNoDevice;
}

// Lower-case hex padded to at least four digits, e.g. 0x1a2 gives "01a2". A wider value keeps all
// its digits.
std::string Hex4(int v)
{
    std::ostringstream s;
    s << std::hex << std::setw(4) << std::setfill('0') << v;
    return s.str();
}

int CmdList(Session& s)
{
    // Rescans first, so the table shows the devices present now rather than an earlier scan.
    RefreshDevices(*s.manager);
    auto records = s.manager->Records();
    if (records.empty()) return ReportNoDevice(s);
    s.out << "vid  pid  type mode link version battery charge path\n";
    for (const auto& r : records) {
        s.out << Hex4(r.vendorId) << " " << Hex4(r.productId) << " " << std::setw(4) << r.deviceType << " "
              << std::setw(4) << r.deviceMode << " " << std::setw(4) << r.linkState << " " << std::setw(7)
              << Hex4(r.version) << " " << std::setw(7) << r.batteryLevel << " " << std::setw(6) << r.chargeFlag << " "
              << r.path << "\n";
    }
    return kExitOk;
}

int CmdQuery(Session& s)
{
    RefreshDevices(*s.manager);
    // A negative mode means nothing answers, so the command stops before the database is opened.
    if (s.manager->GetCurrentDevMode() < 0) return ReportNotReachable(s);
    // What the query reads goes into the current profile of the database.
    store::ConfigStore store;
    int profile = OpenStore(s, store);
    device::QueryStoreWriter writer(store, profile);
    device::DeviceQuery query(*s.manager);
    QueryCollector host;
    // Without a usable profile no writer is attached: the query still runs and prints, then fails
    // with kExitStore below.
    if (profile > 0) host.writer = &writer;
    if (!query.GetMouseData(host)) {
        if (query.LastFailure() == device::QueryFailure::MouseNotReachable)
            s.err << "kestry-mouse-cli: the mouse is not reachable through the receiver (switched off or out of "
                     "range)\n";
        else
            s.err << "kestry-mouse-cli: the device did not answer\n";
        return kExitNoDevice;
    }
    const auto& q = query.State();
    s.out << "mouse version: " << q.mouseVersion << "\n";
    s.out << "receiver version: " << (q.receiverVersion.empty() ? "-" : q.receiverVersion) << "\n";
    s.out << "mode byte: " << q.modeByte << "\n";
    s.out << "battery: " << q.batteryLevel << "\n";
    s.out << "charging: " << q.chargeFlag << "\n";
    s.out << "dpi index: " << q.dpiIndex << "\n";
    s.out << "dpi levels:";
    for (int dpi : q.dpiLevels) s.out << " " << dpi;
    s.out << "\n";
    for (const auto& [key, value] : host.settings) s.out << key << "=" << value << "\n";
    // Commit is never attempted when there is no profile. Either way the printed values stay on
    // the terminal.
    if (profile < 1 || !writer.Commit()) {
        s.err << "kestry-mouse-cli: the settings were not stored in " << s.dbPath << " (KM_TRACE=1 shows why)\n";
        return kExitStore;
    }
    // After a query the mouse gets the stored macros, as in the program.
    if (std::find(host.queued.begin(), host.queued.end(), device::kTaskMacroDownload) != host.queued.end())
        DownloadMacros(s, store);
    return kExitOk;
}

}  // namespace kestry::cli
