/*
 * Builds the command line of an external flashing tool, runs it, and turns its output into
 * progress and status text on an IBurnView. RunBurnTool reads the child's output in chunks,
 * decodes each chunk, and looks for the success and no-device markers in the chunk joined to the
 * end of the previous one. Progress bars set the percentage, and other chunks become status text.
 * Reading stops at end of output or when a chunk contains the upper-cased program folder. The
 * child is then waited for, killed if it overruns endWaitMs, and the markers together with its
 * exit status decide the BurnReport outcome.
 */
#include "upgrade/burn_tool.h"

#include <algorithm>
#include <cctype>

#include "platform/core/trace.h"
#include "platform/locale/codepage.h"
#include "platform/locale/locale.h"
#include "upgrade/upgrade_codes.h"

namespace kestry::upgrade {
namespace {

constexpr size_t kReadSize = 1024;

// Text of the tool's bytes: UTF-8 when they are, else the locale's code page.
std::string Decode(std::string_view bytes)
{
    if (platform::IsValidUtf8(bytes)) return std::string(bytes);
    if (auto text = platform::CodePageToUtf8(bytes, platform::AnsiCodePage())) return *text;
    std::string out;
    // Last resort when the code page conversion gives nothing: ASCII bytes are kept and every
    // other byte becomes '?'.
    for (unsigned char c : bytes) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string EndMarker(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folder;
}

std::string TrimLineEnds(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string FailureDetail(const platform::ProcessExit& exit)
{
    // There is no detail for a child that has not ended. A child ended by a signal names the
    // signal, and a non-zero exit gives its status, e.g. " (exit status 2)".
    if (!exit.ended) return {};
    if (!exit.exited) return " (signal " + std::to_string(exit.signal) + ")";
    if (exit.code != 0) return " (exit status " + std::to_string(exit.code) + ")";
    return {};
}

}  // namespace

std::optional<std::string> FormatBurnCommandLine(int kind, const std::string& programFolder,
                                                 const std::string& packagePath)
{
    // A double quote in either path would break the quoting of the command line, so no line is
    // built.
    if (programFolder.find('"') != std::string::npos || packagePath.find('"') != std::string::npos) return std::nullopt;
    const char* pid = kind == kKindReceiver ? "0x0102" : "0x0101";
    return "\"" + programFolder + "/FwFlash/FwFlash\" -dfu -pid:" + pid +
           " -vid:0x4B4D -usagepage:0xffb1 -usage:0x01 \"-bin:" + packagePath + "\"";
}

int ParseBurnProgress(std::string_view chunk)
{
    size_t percent = chunk.find('%');
    // Reads the three characters just before the first '%', skips leading blanks and takes the
    // digits. For example, "xx 45%" has '%' at 5, so start is 2 and " 45" gives 45. With no '%',
    // or a '%' before index 3, the first three characters are read.
    size_t start = percent == std::string_view::npos || percent < 3 ? 0 : percent - 3;
    std::string_view three = chunk.substr(start, 3);
    size_t i = 0;
    while (i < three.size() && (three[i] == ' ' || three[i] == '\t')) ++i;
    int value = 0;
    while (i < three.size() && three[i] >= '0' && three[i] <= '9') value = value * 10 + (three[i++] - '0');
    return value;
}

BurnReport RunBurnTool(const std::string& commandLine, IBurnView& view, const BurnToolContext& context)
{
    BurnReport report;
    int error = 0;
    auto child = context.launcher.Start(platform::SplitCommandLine(commandLine), context.options, &error);
    if (!child) {
        report.outcome = BurnOutcome::NotStarted;
        report.startError = error;
        view.SetStatusText(std::string(kBurnErrorPrefix) + " " + std::to_string(error));
        platform::TraceF("km: burn tool not started, errno %d", error);
        return report;
    }
    view.SetStatusText(context.text(kTextUpgrading));

    const std::string marker = EndMarker(context.programFolder);
    // Lines can be split between two reads: the markers are looked for in the
    // end of the previous read joined to this one.
    const size_t keep = std::string_view(kBurnAllWritten).size();
    std::string tail;
    bool success = false, noDevice = false;
    char buffer[kReadSize];
    for (;;) {
        long n = child->Read(buffer, sizeof buffer);
        if (n <= 0) break;
        std::string chunk = Decode(std::string_view(buffer, static_cast<size_t>(n)));
        std::string joined = tail + chunk;
        // The flags stay set once seen, since a later chunk without the marker must not clear
        // them.
        success = success || joined.find(kBurnAllWritten) != std::string::npos ||
                  joined.find(kBurnDownloadDone) != std::string::npos;
        noDevice = noDevice || joined.find(kBurnNoDevice) != std::string::npos;
        tail = joined.substr(joined.size() > keep ? joined.size() - keep : 0);

        // The progress text is parsed from the chunk alone, starting at its last full bar.
        if (size_t bar = chunk.rfind(kBurnFullBar); bar != std::string::npos) {
            // Several progress lines can arrive in one read: the last one is the news.
            view.SetProgress(ParseBurnProgress(std::string_view(chunk).substr(bar)));
        } else if (chunk.find(kBurnAllWritten) == std::string::npos &&
                   chunk.find(kBurnDownloadDone) == std::string::npos &&
                   chunk.find(kBurnNoDevice) == std::string::npos) {
            view.SetStatusText(TrimLineEnds(chunk));
        }
        // Matched in the current chunk only, case-sensitively against the upper-cased folder, so a
        // marker split between reads does not stop the loop.
        if (!marker.empty() && chunk.find(marker) != std::string::npos) break;
    }
    child->CloseOutput();
    // Exit is read only after the child ended or was killed.
    if (!child->Wait(context.endWaitMs)) child->Kill();
    report.exit = child->Exit();

    // No device takes precedence over success. Success also needs the child to have exited
    // successfully, so the marker alone is not enough.
    if (noDevice) {
        report.outcome = BurnOutcome::NoDevice;
        view.SetStatusText(context.text(kTextNoUpdateDevice));
    } else if (success && report.exit.Succeeded()) {
        report.outcome = BurnOutcome::Succeeded;
        view.SetStatusText(context.text(kTextUpgradeFinished));
    } else {
        report.outcome = BurnOutcome::Failed;
        view.SetStatusText(context.text(kTextUpgradeFailed) + FailureDetail(report.exit));
    }
    platform::TraceF("km: burn tool ended, outcome %d, exit %d, signal %d", static_cast<int>(report.outcome),
                     report.exit.code, report.exit.signal);
    // Holds the call for resultPauseMs after the final status text. Zero skips the pause.
    if (context.resultPauseMs) context.clock.Sleep(context.resultPauseMs);
    return report;
}

}  // namespace kestry::upgrade
