// kestry-mouse-cli: firmware check and firmware update, over the program's
// own upgrade tasks, repair script and flash tool runner.
#include <cstdlib>
#include <iomanip>
#include <ostream>

#include "cli/cli_internal.h"
#include "device/device_query.h"
#include "platform/core/paths.h"
#include "platform/locale/locale.h"
#include "platform/net/net.h"
#include "platform/process/process.h"
#include "resources/language.h"
#include "resources/numbers.h"
#include "resources/user_settings.h"
#include "sim/download_server.h"
#include "upgrade/burn_tool.h"
#include "upgrade/repair_script.h"
#include "upgrade/server_layout.h"
#include "upgrade/upgrade_codes.h"
#include "upgrade/upgrade_tasks.h"

namespace kestry::cli {
namespace {

using namespace kestry::upgrade;

// Width of the bar in character cells, between the brackets.
constexpr int kBarWidth = 30;

// A progress bar on one terminal line, redrawn in place.
class TerminalBar {
public:
    TerminalBar(std::ostream& out, std::string label) : out_(out), label_(std::move(label)) {}
    ~TerminalBar() { End(); }
    // Draws on the current line: the leading carriage return overwrites the previous drawing.
    void Draw(int percent)
    {
        percent = std::clamp(percent, 0, 100);
        // Integer scaling, e.g. 45% gives 45*30/100 = 13 '#' and 17 '.'. Only 100% fills all 30
        // cells.
        const int filled = percent * kBarWidth / 100;
        out_ << "\r" << label_ << " [" << std::string(filled, '#') << std::string(kBarWidth - filled, '.') << "] "
             << std::setw(3) << percent << "%" << std::flush;
        drawn_ = true;
    }
    // Ends the bar line only if something was drawn, so an unused bar prints nothing. The
    // destructor calls it, so leaving a bar's scope ends its line.
    void End()
    {
        if (drawn_) out_ << "\n" << std::flush;
        drawn_ = false;
    }

private:
    std::ostream& out_;
    std::string label_;
    bool drawn_ = false;
};

// The tasks' host: the versions of the device query, the results kept.
class TaskHost : public IUpgradeTaskHost {
public:
    std::string SoftwareVersion() override { return {}; }
    std::string MouseVersionText() override { return mouse; }
    std::string ReceiverVersionText() override { return receiver; }
    // Results are appended, never replaced, so ResultFor can read the latest one for each kind.
    void PostUpgradeResult(int kind, int result) override { results.emplace_back(kind, result); }
    void PostDownloadProgress(int value) override
    {
        // Progress is drawn only while Update has attached a bar for the download.
        if (bar) bar->Draw(value);
    }
    // The command runs each task itself, so requests to queue more are dropped.
    void QueueTask(int) override {}
    // The result the last task posted for the kind; -1 when none.
    int ResultFor(int kind) const
    {
        for (auto it = results.rbegin(); it != results.rend(); ++it)
            if (it->first == kind) return it->second;
        return -1;
    }

    std::string mouse, receiver;
    std::vector<std::pair<int, int>> results;
    TerminalBar* bar = nullptr;
};

// The flash tool's progress and messages on the terminal.
class TerminalBurnView : public IBurnView {
public:
    // The label is padded to the width of "downloading", so both bars line up.
    explicit TerminalBurnView(std::ostream& out) : out_(out), bar_(out, "writing    ") {}
    void SetStatusText(const std::string& text) override
    {
        // The bar line is closed before any message, so the message gets its own line. An empty
        // text only closes the bar.
        bar_.End();
        if (!text.empty()) out_ << text << "\n";
    }
    void SetProgress(int percent) override { bar_.Draw(percent); }

private:
    std::ostream& out_;
    TerminalBar bar_;
};

// A query host that ignores everything. Only the versions are wanted, and they are read from the
// query's State afterwards.
class DeviceVersions : public device::IDeviceQueryHost {
public:
    void DeviceConnectState(int) override {}
    void ShowBattery(int, int, int) override {}
    void SetMouseVersionLabel(const std::string&) override {}
    void SetReceiverVersionLabel(const std::string&) override {}
    void StoreSetting(const std::string&, int) override {}
    void QueueTask(int) override {}
    std::string LanguageText(int) override { return {}; }
};

// Everything both commands share: the server, the device's versions, the tasks.
struct Firmware {
    Session& s;
    // Kept for the whole command: its address is the server the tasks talk to.
    std::unique_ptr<sim::SimDownloadServer> simServer;
    std::string server;
    std::unique_ptr<platform::INet> net;
    UpgradeState state;
    TaskHost host;
    std::unique_ptr<UpgradeTasks> tasks;
    // Set only when the device query succeeded. Check and Update use it to tell "no receiver" from
    // "device silent".
    bool deviceAnswered = false;

    explicit Firmware(Session& session) : s(session) {}

    std::string Text(int id)
    {
        // Same language choice as RunLanguage: --lang first, otherwise the stored language and the
        // UI language, among those with a file.
        resources::SetLanguageFolder(s.programFolder + "language/");
        int language = 0;
        if (!s.options.lang.empty()) {
            language = resources::ToInt(s.options.lang);
        } else {
            resources::UserSettings settings(*s.settings);
            language = resources::ChooseRunLanguage(settings.PeekLanguageId(), platform::UserUiLanguageId(),
                                                    [](int l) { return resources::LanguageFileExists(l); });
        }
        return resources::LookupLanguageText(resources::LanguageFilePath(language), id);
    }

    // The download server, and the tasks over it. Returns an exit status, or -1 to go on.
    int Prepare()
    {
        // --download-server wins. Only without it does --simulate start a local server and use its
        // address as if it came from the command line.
        std::optional<std::string> commandLine = s.options.downloadServer;
        if (!commandLine && s.options.simulate) {
            std::string error;
            simServer = sim::SimDownloadServer::Start({}, &error);
            if (!simServer) {
                s.err << "kestry-mouse-cli: the simulated download server did not start: " << error << "\n";
                return kExitServerUnreachable;
            }
            commandLine = simServer->Address();
        }
        std::string error;
        // Combines the built-in address, the stored setting and the command line. No address at
        // all is a usage error. An empty address means checks are switched off.
        auto address =
            ResolveDownloadServer(BuildDownloadServer(), s.settings->Read(kDownloadServerSetting), commandLine, &error);
        if (!address) {
            s.err << "kestry-mouse-cli: " << error << "\n";
            return kExitUsage;
        }
        if (address->empty()) {
            s.err << "kestry-mouse-cli: update checks are off: no download server address (--download-server URL)\n";
            return kExitServerOff;
        }
        server = *address;
        platform::NetOptions options;
        options.caFile = s.options.downloadCa;
        net = platform::MakeCurlNet(options);
        // An empty userDataFolder in the Session means the per-user data folder. Downloads go to
        // its temp/ subfolder.
        const std::string dataFolder = s.userDataFolder.empty() ? platform::GetUserDataFolder() : s.userDataFolder;
        tasks = std::make_unique<UpgradeTasks>(host, state, *net,
                                               UpgradeTaskConfig{ServerLayout{server, false}, dataFolder + "temp/"});
        // -1 tells CmdFirmware to go on, since it returns any r >= 0 as the exit status.
        return -1;
    }

    // The device's versions (empty when it does not answer).
    void ReadDevice()
    {
        // Rescans, and leaves deviceAnswered false and both versions empty when no device mode is
        // found or the query fails.
        RefreshDevices(*s.manager);
        if (s.manager->GetCurrentDevMode() < 0) return;
        device::DeviceQuery query(*s.manager);
        DeviceVersions versions;
        if (!query.GetMouseData(versions)) return;
        deviceAnswered = true;
        host.mouse = query.State().mouseVersion;
        host.receiver = query.State().receiverVersion;
    }
};

const char* Name(int kind)
{
    return kind == kKindMouse ? "mouse" : "receiver";
}

int Check(Firmware& f)
{
    // The device is read but not required: both version files are fetched even when nothing
    // answers.
    f.ReadDevice();
    bool anyReceived = false, anyNewer = false;
    for (int kind : {kKindMouse, kKindReceiver}) {
        f.tasks->Run(kind == kKindMouse ? kTaskCheckMouseRequested : kTaskCheckReceiverRequested);
        const std::string current = kind == kKindMouse ? f.host.mouse : f.host.receiver;
        // An empty latest version means the version file did not arrive for this kind.
        const std::string latest = f.state.Latest(kind);
        f.s.out << Name(kind) << " firmware: current "
                << (!current.empty()                            ? current
                    : kind == kKindReceiver && f.deviceAnswered ? "- (no receiver)"
                                                                : "unknown")
                << ", latest " << (latest.empty() ? "not received" : latest);
        if (latest.empty()) {
            f.s.out << " (" << f.tasks->GetDownloader().LastError() << ")\n";
            // One missing version file does not stop the other kind's check.
            continue;
        }
        anyReceived = true;
        const int result = f.host.ResultFor(kind);
        // A result other than these two (or -1 when none was posted) adds nothing after the latest
        // version.
        anyNewer = anyNewer || result == kResultNewerRequested;
        f.s.out << (result == kResultNewerRequested ? ": a newer version is available"
                    : result == kResultNotNewer     ? ": up to date"
                                                    : "")
                << "\n";
    }
    // Exit precedence: no version file at all, then a newer version (even with the device silent),
    // then an unreachable device, then success.
    if (!anyReceived) {
        f.s.err << "kestry-mouse-cli: no version file was received from " << f.server << "\n";
        return kExitServerUnreachable;
    }
    if (anyNewer) return kExitFirmwareNewer;
    if (!f.deviceAnswered) return ReportNotReachable(f.s);
    return kExitOk;
}

int Update(Firmware& f, int kind)
{
    Session& s = f.s;
    RefreshDevices(*s.manager);
    const int mode = s.manager->GetCurrentDevMode();
    if (mode < 0) return ReportNotReachable(s);
    // Checks the device mode against the target: mode 1 refuses a mouse update and mode 0 a
    // receiver update, each with its own language text.
    if ((kind == kKindMouse && mode == 1) || (kind == kKindReceiver && mode == 0)) {
        s.err << "kestry-mouse-cli: " << f.Text(kind == kKindMouse ? kTextConnectCable : kTextUseReceiver) << "\n";
        return kExitWrongConnection;
    }
    f.ReadDevice();
    if (!f.deviceAnswered) return ReportNotReachable(s);

    // The check must run first: only kResultNewerRequested goes on to download. Each other result
    // ends the command with its own status.
    f.tasks->Run(kind == kKindMouse ? kTaskCheckMouseRequested : kTaskCheckReceiverRequested);
    const std::string latest = f.state.Latest(kind);
    switch (f.host.ResultFor(kind)) {
        case kResultNewerRequested:
            break;
        case kResultNotNewer:
            s.out << Name(kind) << " firmware " << latest << " is up to date\n";
            return kExitOk;
        case kResultVersionUnknown:
            s.err << "kestry-mouse-cli: " << f.Text(kTextVersionUnknown) << "\n";
            return kExitNoDevice;
        default:
            s.err << "kestry-mouse-cli: the " << Name(kind) << " version file was not received from " << f.server
                  << " (" << f.tasks->GetDownloader().LastError() << ")\n";
            return kExitServerUnreachable;
    }
    s.out << Name(kind) << " firmware " << (kind == kKindMouse ? f.host.mouse : f.host.receiver) << " -> " << latest
          << "\n";

    {
        // The bar lives in this block so its destructor ends the line before the next output. The
        // host's pointer is cleared before the bar is destroyed.
        TerminalBar bar(s.out, "downloading");
        f.host.bar = &bar;
        f.tasks->Run(kind == kKindMouse ? kTaskDownloadMouse : kTaskDownloadReceiver);
        f.host.bar = nullptr;
    }
    const std::string package = f.state.PackagePath(kind);
    // An empty package path means the download or the unpacking did not produce a package.
    if (package.empty()) {
        std::string why = f.tasks->GetDownloader().LastError();
        s.err << "kestry-mouse-cli: the firmware package could not be downloaded or unpacked"
              << (why.empty() ? "" : " (" + why + ")") << "\n";
        return kExitDownloadFailed;
    }

    // Under --simulate the flash tool writes into a simulated device.
    platform::ProcessOptions simulated;
    // The variable is added only when the environment does not already set it, so a value set by
    // the caller is kept.
    if (s.options.simulate && !std::getenv("KM_FWFLASH_SIMULATE"))
        simulated.environment.emplace_back("KM_FWFLASH_SIMULATE", "ok");
    auto launcher = platform::MakePosixLauncher();
    RepairScript repair(*launcher, s.programFolder);
    repair.SetOptions(simulated);
    std::string why;
    // The repair script runs before the flash tool. If it fails, nothing is flashed.
    if (!repair.Run(&why)) {
        s.err << "kestry-mouse-cli: " << f.Text(kTextRepairFailed) << " (" << why << ")\n";
        return kExitRepairFailed;
    }
    const int type = s.manager->GetCurrentDeviceType();
    const int productId = kind == kKindMouse ? kMouseProductId : kReceiverProductId;
    // Rechecked after the repair: the current device type must lie in the flash tool's range, and
    // the target's product id must be present.
    if (type < kBurnDeviceTypeFirst || type > kBurnDeviceTypeLast || !s.manager->IsDevicePresent(productId)) {
        s.err << "kestry-mouse-cli: " << f.Text(kTextDeviceGone) << "\n";
        return kExitNoDevice;
    }
    auto command = FormatBurnCommandLine(kind, s.programFolder, package);
    // The flash tool's command line may refuse the package path. That counts as a flash failure.
    if (!command) {
        s.err << "kestry-mouse-cli: the package path cannot be passed to the flash tool: " << package << "\n";
        return kExitBurnFailed;
    }
    BurnToolContext context{*launcher, s.clock, [&f](int id) { return f.Text(id); }, s.programFolder, simulated};
    // No pause after the flash tool's result, so the command returns as soon as it is known.
    context.resultPauseMs = 0;
    TerminalBurnView view(s.out);
    BurnReport report = RunBurnTool(*command, view, context);
    // Success and a missing device get their own statuses. Not starting and failing both fall
    // through to the generic upgrade failure.
    switch (report.outcome) {
        case BurnOutcome::Succeeded:
            return kExitFirmwareUpdated;
        case BurnOutcome::NoDevice:
            return kExitNoUpdateDevice;
        case BurnOutcome::NotStarted:
        case BurnOutcome::Failed:
            break;
    }
    s.err << "kestry-mouse-cli: " << f.Text(kTextUpgradeFailed) << "\n";
    return kExitBurnFailed;
}

}  // namespace

int CmdFirmware(Session& s)
{
    const auto& ops = s.options.operands;
    int kind = 0;
    // kind stays 0 for anything other than exactly "update mouse" or "update receiver". "check"
    // must be the only operand.
    if (ops.size() == 2 && ops[0] == "update")
        kind = ops[1] == "mouse" ? kKindMouse : ops[1] == "receiver" ? kKindReceiver : 0;
    const bool check = ops.size() == 1 && ops[0] == "check";
    if (!check && kind == 0) {
        s.err << "kestry-mouse-cli: firmware needs \"check\" or \"update mouse|receiver\"\n" << kUsage;
        return kExitUsage;
    }
    Firmware f(s);
    // Prepare returns an exit status when it cannot go on, and -1 otherwise.
    if (int r = f.Prepare(); r >= 0) return r;
    return check ? Check(f) : Update(f, kind);
}

}  // namespace kestry::cli
