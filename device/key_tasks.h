#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "device/button_records.h"
#include "device/hid_device_manager.h"
#include "device/macro_area.h"
#include "device/protocol.h"
#include "platform/core/clock.h"

namespace kestry::store {
class ConfigStore;
}

namespace kestry::device {

// Language text telling the user that some macros were left out of the mouse's memory.
inline constexpr int kTextMacrosDoNotFit = 1040;

// Every stored macro with its events, in list order.
std::vector<MacroInput> LoadMacros(const store::ConfigStore& store);

// The macro area the store's macros give now.
MacroArea BuildMacroAreaFromStore(const store::ConfigStore& store);

// Task 7's report for the profile: its assignments encoded against the macro
// area the store gives now (so a macro that was left out of the area leaves its
// buttons at their default).
Report ButtonAssignmentsReport(const store::ConfigStore& store, int profile);

// Task 7: sends the profile's button records, waiting for the answer. False
// when the mouse did not answer.
bool SendButtonAssignments(HidDeviceManager& manager, const store::ConfigStore& store, int profile);

struct MacroDownloadResult {
    size_t length = 0;         // area bytes described by the chunks
    size_t chunks = 0;         // chunks sent
    int unanswered = 0;        // chunks the mouse did not answer (not repeated)
    bool stopped = false;      // the worker was asked to stop before the last chunk
    std::vector<int> leftOut;  // macros not written to the area
};

// Task 6: builds the macro area from the store and sends it chunk by chunk,
// pausing 10 ms after each. Unanswered chunks are not repeated.
MacroDownloadResult DownloadMacroArea(HidDeviceManager& manager, const store::ConfigStore& store,
                                      platform::IClock& clock);

// Decides when to tell the user that macros were left out: when a macro is
// left out that was not left out at the last download, not on every download.
class MacroFitNotice {
public:
    // True when the user should be told now. Any thread.
    bool ShouldTell(const std::vector<int>& leftOut);

private:
    std::mutex mutex_;
    std::vector<int> told_;
};

// Deleting a macro moves every later macro one position down: the buttons'
// records must follow the area, so both tasks are queued, in this order.
inline constexpr int kTasksAfterMacroDelete[] = {6, 7};

}  // namespace kestry::device
