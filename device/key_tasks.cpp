/*
 * Reads macros and key assignments from the configuration store under its guard and turns them
 * into device reports. The macro area is rebuilt from the store on each call, so button records
 * refer to the directory positions the latest area gives. DownloadMacroArea sends that area chunk
 * by chunk, and MacroFitNotice remembers the last set of left-out macros between downloads.
 */
#include "device/key_tasks.h"

#include <algorithm>

#include "device/abort_scope.h"
#include "store/config_store.h"

namespace kestry::device {

std::vector<MacroInput> LoadMacros(const store::ConfigStore& store)
{
    // One consistent view: a macro edited on the UI thread meanwhile is read whole or not at all.
    auto guard = store.Guard();
    std::vector<store::MacroRecord> macros;
    store.ListMacros(macros);
    std::vector<MacroInput> out;
    out.reserve(macros.size());
    for (const auto& m : macros) {
        MacroInput in;
        in.macroId = m.macroId;
        store.ListMacroEvents(m.macroId, in.events);
        out.push_back(std::move(in));
    }
    return out;
}

MacroArea BuildMacroAreaFromStore(const store::ConfigStore& store)
{
    return BuildMacroArea(LoadMacros(store));
}

Report ButtonAssignmentsReport(const store::ConfigStore& store, int profile)
{
    std::vector<store::KeyAssignmentRecord> rows;
    MacroArea area;
    {
        // Rows and area come from one guarded view, so the positions used to encode match the
        // assignments read; encoding runs after the guard is released.
        auto guard = store.Guard();
        store.ListKeyAssignments(profile, 0, rows);
        area = BuildMacroAreaFromStore(store);
    }
    return BuildButtonReport(EncodeButtonRecords(rows, [&area](int id) { return area.PositionOf(id); }));
}

bool SendButtonAssignments(HidDeviceManager& manager, const store::ConfigStore& store, int profile)
{
    Report r = ButtonAssignmentsReport(store, profile);
    return manager.SendReport(r, true);
}

MacroDownloadResult DownloadMacroArea(HidDeviceManager& manager, const store::ConfigStore& store,
                                      platform::IClock& clock)
{
    const MacroArea area = BuildMacroAreaFromStore(store);
    MacroDownloadResult result;
    result.length = area.length;
    result.leftOut = area.leftOut;
    for (Report chunk : MacroAreaChunks(area)) {
        // Checked before each chunk: a stop leaves the rest unsent, and chunks counts only those
        // sent, answered or not.
        if (AbortRequested()) {
            result.stopped = true;
            break;
        }
        if (!manager.SendReport(chunk, true)) ++result.unanswered;
        ++result.chunks;
        InterruptibleSleep(clock, kMacroChunkPauseMs);
    }
    return result;
}

bool MacroFitNotice::ShouldTell(const std::vector<int>& leftOut)
{
    std::vector<int> sorted = leftOut;
    std::sort(sorted.begin(), sorted.end());
    std::lock_guard lock(mutex_);
    // Told when a macro is left out that the user has not heard about yet.
    const bool news = !std::includes(told_.begin(), told_.end(), sorted.begin(), sorted.end());
    told_ = std::move(sorted);
    return news;
}

}  // namespace kestry::device
