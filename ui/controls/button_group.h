#pragma once

#include <initializer_list>
#include <string>

namespace kestry::ui {

class MControl;

// A control that belongs to a check group (radio buttons, colour buttons,
// MButton2 and the combo box that shares its group): the group name, and
// how it is unchecked when another member of the group is checked.
class IGroupMember {
public:
    virtual ~IGroupMember() = default;
    virtual const std::string& GetGroupName() const = 0;
    // Unchecked, back to the normal state, repainted.
    virtual void ClearGroupCheck() = 0;
};

// Unchecks every other member of `self`'s group among its siblings: the
// dialog's control list when the parent is a dialog, else the parent
// control's child list (walked under that list's lock). A sibling is a
// member when its class is one of `classes` and its group name equals
// `group`. Members with other parents are never touched.
void ResetGroupCheck(MControl& self, const std::string& group, std::initializer_list<const char*> classes);

}  // namespace kestry::ui
