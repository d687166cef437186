#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/gfx/geometry.h"
#include "ui/controls/mcontrol.h"

namespace kestry::ui {

// The two factories that make controls by class name: the dialog's
// (MDialog::CreateControl/CreateArea) and the panel's (MPanel's).
enum class FactoryKind { Dialog, Panel };

// What a class does with the `enabled` argument.
enum class EnabledRule : uint8_t {
    Argument,  // as given
    Always1,   // made enabled regardless
    Always0,   // made disabled regardless
};

// The arguments a maker gets: the title is already empty for classes that
// take none and `enabled` already follows the class's rule.
struct ControlArgs {
    MObject* parent = nullptr;
    uint32_t id = 0;
    platform::Rect rect;
    std::string title;
    bool visible = true;
    bool enabled = true;
};

// Constructs one class (responding to the mouse); null when it cannot.
using ControlMaker = std::unique_ptr<MControl> (*)(const ControlArgs& args);

// One row of the class table (ui/controls/control_classes.cpp).
struct ControlClass {
    const char* name;
    bool inDialog;  // made by the dialog factory
    bool inPanel;   // made by the panel factory
    bool takesTitle;
    EnabledRule enabled;
    ControlMaker make;  // null while the class is not built
};

// Makers for the rows whose maker is null in the class table. Each file of
// controls registers its own classes with a static ControlMakerRegistration,
// so the groups of controls never edit the same lines. False (and nothing
// registered) for a name that is not in the table; a later registration of
// the same name replaces the earlier one.
bool RegisterControlMaker(const char* name, ControlMaker make);
struct ControlMakerRegistration {
    ControlMakerRegistration(const char* name, ControlMaker make) { RegisterControlMaker(name, make); }
};
// The maker of a class: the table's, else a registered one; null when none.
ControlMaker FindControlMaker(const ControlClass& cls);

// Every class name a factory knows, with its rules.
std::span<const ControlClass> ControlClasses();

// The row of `name` (exact comparison) in the given factory; null when that
// factory does not list it.
const ControlClass* FindControlClass(FactoryKind factory, const std::string& name);

// Makes a control of class `className` as the given factory does: the title
// and enabled rules applied, responding to the mouse. The caller sets the
// manager (SetManager calls InitControl) and takes ownership. Null for an
// empty or unlisted name, or a class that is not built.
std::unique_ptr<MControl> MakeControl(FactoryKind factory, const std::string& className, MObject* parent, uint32_t id,
                                      const platform::Rect& rect, const std::string& title, bool visible, bool enabled);

}  // namespace kestry::ui
