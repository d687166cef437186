// The flash tool's output as the burn follows it: progress lines, status texts, the result.
// Input: a byte choosing how the tool ends, a byte choosing the locale, then the output in
// reads (each: a byte giving its length in fours, then the bytes).
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/core/clock.h"
#include "platform/process/fake_process.h"
#include "upgrade/burn_tool.h"

using namespace kestry;

namespace {

constexpr char kTool[] = "/opt/km/FwFlash/FwFlash";
// Each input runs under one of these locales, and View still demands UTF-8 status texts under
// every one of them.
constexpr const char* kLocales[] = {"en_US.UTF-8", "zh_CN.GBK", "ja_JP.SJIS", "zh_TW.BIG5", "ru_RU.CP1251", "C"};

struct View : upgrade::IBurnView {
    void SetStatusText(const std::string& text) override
    {
        if (!fuzz::IsUtf8(text)) fuzz::Fail("a status text is not UTF-8");
        last = text;
    }
    void SetProgress(int percent) override
    {
        if (percent < 0 || percent > 999) fuzz::Fail("progress out of range");
    }
    std::string last;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader in(data, size);
    platform::FakeLauncher::Script script;
    const uint8_t ending = in.Byte();
    // The low two bits of the first byte pick one of four scripted endings; only the last leaves
    // the tool running after its output.
    switch (ending % 4) {
        case 0:
            script.exit = {true, true, 0, 0};
            break;
        case 1:
            script.exit = {true, true, 1, 0};
            break;
        case 2:
            script.exit = {true, false, -1, 11};
            break;
        default:
            script.endsOnItsOwn = false;  // hangs after its output: killed
            break;
    }
    setenv("LC_ALL", kLocales[in.Byte() % std::size(kLocales)], 1);
    std::string whole;
    while (!in.Empty()) {
        // Each read is 4 to 1024 bytes: a length byte of 0 gives 4 and 255 gives 1024; the last
        // read is cut short when the input runs out.
        const size_t length = 4 * (static_cast<size_t>(in.Byte()) + 1);
        std::string piece;
        for (size_t i = 0; i < length && !in.Empty(); ++i) piece += static_cast<char>(in.Byte());
        // whole keeps the entire output so the checks below can find a line even when it is split
        // across two reads.
        whole += piece;
        script.chunks.push_back(std::move(piece));
    }

    platform::FakeLauncher launcher;
    launcher.SetScript(kTool, script);
    platform::FakeClock clock;
    View view;
    // Text ids resolve to plain ASCII strings, so only bytes from the tool's output can break the
    // UTF-8 check.
    upgrade::BurnToolContext context{
        launcher, clock, [](int id) { return "text " + std::to_string(id); }, "/opt/km", {}};
    const auto command = upgrade::FormatBurnCommandLine(0, "/opt/km", "/tmp/package.bin");
    if (!command) fuzz::Fail("no command line");
    const upgrade::BurnReport report = upgrade::RunBurnTool(*command, view, context);

    const bool anySuccessLine = whole.find(upgrade::kBurnAllWritten) != std::string::npos ||
                                whole.find(upgrade::kBurnDownloadDone) != std::string::npos;
    switch (report.outcome) {
        case upgrade::BurnOutcome::Succeeded:
            // Success needs both a succeeding exit and one of the two success lines somewhere in
            // the output.
            if (!report.exit.Succeeded() || !anySuccessLine) fuzz::Fail("success without a success line and status 0");
            break;
        case upgrade::BurnOutcome::NoDevice:
            if (whole.find(upgrade::kBurnNoDevice) == std::string::npos) fuzz::Fail("no device without its line");
            break;
        case upgrade::BurnOutcome::NotStarted:
            // A scripted tool always starts, so this outcome is a failure of its own.
            fuzz::Fail("the scripted tool did not start");
        case upgrade::BurnOutcome::Failed:
            break;
    }
    // Every run, whatever its outcome, must leave a last status text in the view.
    if (view.last.empty()) fuzz::Fail("no final text");
    return 0;
}
