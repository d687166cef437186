#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/process/process.h"

namespace kestry::upgrade {

// The burn tool's command line for the mouse (kKindMouse) or receiver
// package: the quoted tool path below the program folder, the fixed options
// of the device in update mode, and the quoted "-bin:" option with the
// package path. nullopt when the folder or the path holds a double quote,
// which the command line cannot carry.
std::optional<std::string> FormatBurnCommandLine(int kind, const std::string& programFolder,
                                                 const std::string& packagePath);

// The lines of the tool's output that the program reads.
inline constexpr char kBurnFullBar[] = "Download\t[=========================]";
inline constexpr char kBurnAllWritten[] = "All images written successfully";
inline constexpr char kBurnDownloadDone[] = "Download done";
inline constexpr char kBurnNoDevice[] = "No DFU capable USB";

// The percentage of a progress chunk: the number in the three characters
// before the chunk's first "%" (the first three characters when the "%" is
// among them or missing); blanks before it are skipped, reading stops at
// the first other character.
int ParseBurnProgress(std::string_view chunk);

// Where the burn is shown: the upgrade dialog, or the terminal.
class IBurnView {
public:
    virtual ~IBurnView() = default;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetProgress(int percent) = 0;
};

enum class BurnOutcome {
    Succeeded,   // a success line, then exit status 0
    NotStarted,  // the tool could not be started
    NoDevice,    // the tool found no device in update mode
    Failed,      // a non-zero exit status, a crash, or no success line
};

struct BurnReport {
    BurnOutcome outcome = BurnOutcome::Failed;
    int startError = 0;  // errno when not started
    platform::ProcessExit exit;
};

struct BurnToolContext {
    platform::IProcessLauncher& launcher;
    platform::IClock& clock;
    std::function<std::string(int)> text;  // language texts
    std::string programFolder;             // the end marker is this folder in upper case
    platform::ProcessOptions options;      // the tool's extra environment
    uint32_t resultPauseMs = 1000;         // the final text stays this long
    int endWaitMs = 10000;                 // after its output ends, the tool may take this long to exit
};

// Starts the tool (no shell, no terminal) and follows its output: progress
// chunks move the bar (the last progress line of a chunk counts), other
// chunks are shown as the status text. The result
// counts as success only for a success line and exit status 0; the view ends
// with text 612 or a failure text, shown for resultPauseMs.
BurnReport RunBurnTool(const std::string& commandLine, IBurnView& view, const BurnToolContext& context);

}  // namespace kestry::upgrade
