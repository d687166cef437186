/*
 * Clears the check of a control's group siblings. ResetGroupCheck picks the sibling list and its
 * lock from the parent. ClearIn walks that list and calls ClearGroupCheck on each other control
 * whose class is listed and whose group name matches exactly.
 */
#include "ui/controls/button_group.h"

#include <mutex>

#include "ui/controls/mcontrol.h"
#include "ui/paint/paint_manager.h"

namespace kestry::ui {

namespace {

void ClearIn(const std::vector<MControl*>& list, MControl& self, const std::string& group,
             std::initializer_list<const char*> classes)
{
    for (MControl* c : list) {
        if (c == &self) continue;
        bool sameClass = false;
        for (const char* name : classes) sameClass = sameClass || c->IsClass(name);
        if (!sameClass) continue;
        auto* member = dynamic_cast<IGroupMember*>(c);
        if (member && member->GetGroupName() == group) member->ClearGroupCheck();
    }
}

}  // namespace

void ResetGroupCheck(MControl& self, const std::string& group, std::initializer_list<const char*> classes)
{
    MObject* parent = self.GetParantObject();
    if (!parent) return;
    // A dialog parent means the siblings sit in the paint manager's control list. A parent that is
    // neither a dialog nor an MControl leaves nothing cleared.
    if (parent->IsClass("MDialog")) {
        PaintManager* pm = self.GetManager();
        if (!pm) return;
        std::lock_guard lock(pm->ControlLock());
        ClearIn(pm->GetControls(), self, group, classes);
        return;
    }
    if (auto* control = dynamic_cast<MControl*>(parent)) {
        std::lock_guard lock(control->ChildLock());
        ClearIn(control->GetControls(), self, group, classes);
    }
}

}  // namespace kestry::ui
