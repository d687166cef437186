/*
 * Validates a key-page assignment and stores it through ConfigStore as one transaction: first any
 * program or web-page extra row, with its id kept inside the one byte the mouse carries, then the
 * button's row. FindDefault supplies the layout fields and the "default" function from the device
 * description. LowestFreeExtraId picks a replacement id when a new extra row's id is above 255.
 * KeyComboDescription builds the text the key page shows for a key combination.
 */
#include "device/key_assign.h"

#include <set>

#include "device/button_records.h"
#include "device/key_function.h"
#include "device/key_tables.h"
#include "store/config_store.h"

namespace kestry::device {
namespace {

// Linear search where the first entry with the key code wins; null means the button has no
// default.
const ButtonDefault* FindDefault(const std::vector<ButtonDefault>& defaults, int keyCode)
{
    for (const auto& d : defaults)
        if (d.keyCode == keyCode) return &d;
    return nullptr;
}

bool UsesExtraRow(int kind)
{
    return kind == kKindProgram || kind == kKindWebPage;
}

// The lowest id in 1-255 that no program or web-page assignment refers to,
// the row being replaced aside; 0 when every one is in use.
int LowestFreeExtraId(const store::ConfigStore& store, const store::KeyAssignmentRecord& replaced)
{
    std::vector<store::KeyAssignmentRecord> rows;
    store.ListAllKeyAssignments(rows);
    std::set<int> used;
    for (const auto& a : rows) {
        if (!UsesExtraRow(a.macroType)) continue;
        // The button's own old program or web-page assignment is not counted, because the new row
        // takes its place; e.g. if it held id 3 and ids 1-2 belong to other buttons, 3 is
        // returned.
        if (a.profile == replaced.profile && a.fnLayer == replaced.fnLayer && a.keyCode == replaced.keyCode) continue;
        used.insert(a.macroValue);
    }
    for (int id = 1; id <= kMaxExtraId; ++id)
        if (!used.count(id)) return id;
    return 0;
}

}  // namespace

int AssignResult::MessageText() const
{
    switch (status) {
        case AssignStatus::LeftButton:
            return kTextLeftButton;
        case AssignStatus::BadWebAddress:
            return kTextBadWebAddress;
        case AssignStatus::NoFreeRecordId:
            return kTextNoFreeRecordId;
        case AssignStatus::TextIdTooLarge:
            return kTextTextIdTooLarge;
        default:
            // Stored, BadKeyCode, NothingToStore and StoreFailed have no text and give 0.
            return 0;
    }
}

AssignResult ApplyKeyAssignment(store::ConfigStore& store, int profile, const AssignmentRequest& request,
                                const std::vector<ButtonDefault>& defaults)
{
    AssignResult result;
    // Key codes run from 0 to kButtonCount - 1; code 0 passes this check and is refused just below
    // with its own text.
    if (request.keyCode < 0 || request.keyCode >= kButtonCount) {
        result.status = AssignStatus::BadKeyCode;
        return result;
    }
    if (request.keyCode == 0) {
        result.status = AssignStatus::LeftButton;
        return result;
    }
    const ButtonDefault* def = FindDefault(defaults, request.keyCode);
    store::KeyAssignmentRecord row;
    row.profile = profile;
    row.fnLayer = 0;
    row.keyCode = request.keyCode;
    // Without a default, the key code itself becomes the layout value and the layout description
    // stays empty.
    row.layoutValue = def ? def->layoutValue : request.keyCode;
    row.layoutDesc = def ? def->layoutDesc : std::string();
    row.macroType = request.kind;
    row.macroValue = request.value;
    row.macroValue2 = request.value2;
    row.macroValue3 = request.value3;
    row.macroDesc = request.description;

    if (request.kind == kKindDefault) {
        // The description's default; a button without one simply loses its row.
        row.macroType = def ? def->funcType : 0;
        row.macroValue = def ? def->funcValue : 0;
        row.macroValue2 = 0;
        row.macroValue3 = 0;
        row.macroDesc = def ? def->funcDesc : std::string();
    } else if (request.kind == kKindWebPage) {
        if (!WebAddressToUrl(request.caption)) {
            result.status = AssignStatus::BadWebAddress;
            return result;
        }
    } else if (request.kind == kKindProgram) {
        if (request.param.empty()) {
            result.status = AssignStatus::NothingToStore;
            return result;
        }
    } else if (request.kind == kKindText) {
        // Text ids must lie in 1-255; e.g. 300 is refused as too large and 0 as nothing to store.
        if (request.value > kMaxExtraId) {
            result.status = AssignStatus::TextIdTooLarge;
            return result;
        }
        if (request.value < 1) {
            result.status = AssignStatus::NothingToStore;
            return result;
        }
    } else if (request.value == 0 && request.value2 == 0) {
        // Storing nothing would delete the button's current assignment.
        result.status = AssignStatus::NothingToStore;
        return result;
    }

    // Stays StoreFailed unless no free id is found; any false return from the lambda fails the
    // whole unit.
    AssignStatus failure = AssignStatus::StoreFailed;
    const bool stored = store.RunInTransaction([&] {
        if (UsesExtraRow(request.kind)) {
            // A result of 0 means the extra row could not be added; otherwise its id becomes the
            // assignment's value.
            const int added = store.AddKeyExtra(request.caption, request.param, request.kind);
            if (added == 0) return false;
            row.macroValue = added;
            if (added > kMaxExtraId) {
                // The mouse would report added mod 256 and run another row: take a free small id.
                const int free = LowestFreeExtraId(store, row);
                if (free == 0) {
                    failure = AssignStatus::NoFreeRecordId;
                    return false;
                }
                // The free id is cleared first, then the extra row is rewritten under it and the
                // row with the large id is deleted; e.g. added 300 with ids 1-4 in use ends up as
                // id 5.
                if (!store.DeleteKeyExtra(free) ||
                    !store.SetKeyExtra(free, request.caption, request.param, request.kind) ||
                    !store.DeleteKeyExtra(added))
                    return false;
                row.macroValue = free;
            }
        }
        // A row with both values 0, such as a default request for a button without a default,
        // removes the button's row, so a 0 id from SetKeyAssignment counts as success only in that
        // case.
        const bool keepsRow = row.macroValue != 0 || row.macroValue2 != 0;
        const int id = store.SetKeyAssignment(row);
        return keepsRow ? id != 0 : true;
    });
    if (!stored) {
        result.status = failure;
        return result;
    }
    result.status = AssignStatus::Stored;
    result.row = row;
    return result;
}

std::string KeyComboDescription(int modifierBits, int usage)
{
    struct Part {
        int bit;
        const char* name;
    };
    // The order of this table, not the bit values, fixes the output order; e.g. bits 0x05 give
    // "Ctrl + Alt", then " + " and the key's name.
    static constexpr Part kParts[] = {{0x02, "Shift"}, {0x01, "Ctrl"}, {0x08, "Win"}, {0x04, "Alt"}};
    std::string text;
    for (const Part& p : kParts) {
        if (!(modifierBits & p.bit)) continue;
        if (!text.empty()) text += " + ";
        text += p.name;
    }
    const std::string_view key = UsageName(usage);
    // A usage with no name adds nothing, so bits 0 together with an unnamed usage give an empty
    // string.
    if (!key.empty()) {
        if (!text.empty()) text += " + ";
        text += key;
    }
    return text;
}

}  // namespace kestry::device
