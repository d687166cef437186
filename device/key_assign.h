#pragma once

#include <string>
#include <vector>

#include "store/records.h"

namespace kestry::store {
class ConfigStore;
}

namespace kestry::device {

// Language texts of the refusals below.
enum AssignText : int {
    kTextLeftButton = 751,       // the first button cannot be reassigned
    kTextNoFreeRecordId = 1041,  // every program and web-page id the mouse can carry is in use
    kTextTextIdTooLarge = 1042,  // the text's id cannot travel to the mouse
    kTextBadWebAddress = 1043,   // the web address cannot be opened
};

// A button's default from the device description: what "default" stores, and
// the layout fields every row of the button carries.
struct ButtonDefault {
    int keyCode = 0;
    int funcType = 0;
    int funcValue = 0;
    std::string funcDesc;
    int layoutValue = 0;
    std::string layoutDesc;
};

// One Apply of the key page (or `assign` of the tool).
struct AssignmentRequest {
    int keyCode = 0;
    int kind = 0;  // macro_type
    int value = 0;
    int value2 = 0;
    int value3 = 0;
    std::string description;  // macro_desc: text, or the number of a language text
    // Kinds 9 and 10: the extra-data row to create (kind 10: caption = the address).
    std::string caption;
    std::string param;
};

enum class AssignStatus {
    Stored,
    LeftButton,      // key code 0 keeps its function
    BadKeyCode,      // outside 0-8
    NothingToStore,  // no value: storing would delete the old assignment
    BadWebAddress,
    NoFreeRecordId,
    TextIdTooLarge,
    StoreFailed,
};

struct AssignResult {
    AssignStatus status = AssignStatus::StoreFailed;
    store::KeyAssignmentRecord row;  // what was stored (empty row: the button's row was removed)
    // The language text to show for a refusal; 0 for none.
    int MessageText() const;
};

// Ids of program and web-page rows travel to the mouse in one byte.
inline constexpr int kMaxExtraId = 255;

// Stores an assignment as the key page's Apply does, as one unit: the
// extra-data row of a program or web page (moved to the lowest id in 1-255
// that no assignment uses when its own id is larger), then the button's row.
// "Default" stores the button's default from `defaults` (no row when it has
// none). On a refusal nothing is changed. The caller queues task 7.
AssignResult ApplyKeyAssignment(store::ConfigStore& store, int profile, const AssignmentRequest& request,
                                const std::vector<ButtonDefault>& defaults);

// The description of a key combination as the key page writes it: "Shift",
// "Ctrl" or "+ Ctrl", "+ Win", "+ Alt", then " + " and the key's name.
std::string KeyComboDescription(int modifierBits, int usage);

}  // namespace kestry::device
