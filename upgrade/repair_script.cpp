/*
 * Runs the repair script as a child process, reads its output until the output ends or one shared
 * deadline passes, and then waits for the child to exit within whatever time remains. On failure
 * the detail is the last non-blank output line together with the exit status or the signal. Every
 * failure is also traced.
 */
#include "upgrade/repair_script.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/core/trace.h"

namespace kestry::upgrade {

std::string RepairScript::Path() const
{
    return folder_ + "/DfuRepair.sh";
}

bool RepairScript::Run(std::string* detail)
{
    auto say = [&](std::string text) {
        platform::Trace("km: repair script: " + text);
        if (detail) *detail = std::move(text);
        return false;
    };
    int error = 0;
    auto child = launcher_.Start({Path()}, options_, &error);
    if (!child) return say("cannot start " + Path() + ": " + std::strerror(error));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    auto remaining = [&] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<int64_t>(0, left.count()));
    };
    std::string output;
    char buffer[1024];
    bool timedOut = false;
    for (;;) {
        // A read result of -2 counts as the deadline passing; 0 or any other negative result ends
        // reading.
        long n = child->Read(buffer, sizeof buffer, remaining());
        if (n == -2) {
            timedOut = true;
            break;
        }
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
        // Only the last 8192 bytes are kept, which is enough for the last line.
        if (output.size() > 8192) output.erase(0, output.size() - 8192);
    }
    child->CloseOutput();
    if (timedOut || !child->Wait(remaining())) {
        child->Kill();
        // The time is given in whole seconds: 120000 ms gives "120 s".
        return say("it did not finish within " + std::to_string(timeoutMs_ / 1000) + " s");
    }
    platform::ProcessExit exit = child->Exit();
    if (exit.Succeeded()) return true;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    std::string last = output.substr(output.rfind('\n') == std::string::npos ? 0 : output.rfind('\n') + 1);
    std::string why =
        exit.exited ? "exit status " + std::to_string(exit.code) : "signal " + std::to_string(exit.signal);
    return say(last.empty() ? why : last + " (" + why + ")");
}

}  // namespace kestry::upgrade
