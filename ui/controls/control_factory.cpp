/*
 * Turns a class name into a control. FindControlClass picks the row allowed for the factory, and
 * FindControlMaker takes the row's maker or else the one registered under that name. MakeControl
 * then fills ControlArgs from the row's rules and calls the maker. Registered makers live in one
 * process-wide map guarded by its own mutex.
 */
#include "ui/controls/control_factory.h"

#include <map>
#include <mutex>

namespace kestry::ui {

namespace {

struct MakerRegistry {
    std::mutex lock;
    std::map<std::string, ControlMaker> makers;
};

// Constructed on first use: registrations run from static initialisers.
MakerRegistry& Registry()
{
    static MakerRegistry registry;
    return registry;
}

}  // namespace

bool RegisterControlMaker(const char* name, ControlMaker make)
{
    if (!name || !make) return false;
    bool listed = false;
    for (const ControlClass& c : ControlClasses())
        if (std::string(name) == c.name) listed = true;
    if (!listed) return false;
    MakerRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    // A second registration under the same name replaces the first.
    r.makers[name] = make;
    return true;
}

ControlMaker FindControlMaker(const ControlClass& cls)
{
    if (cls.make) return cls.make;
    MakerRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    auto it = r.makers.find(cls.name);
    return it == r.makers.end() ? nullptr : it->second;
}

const ControlClass* FindControlClass(FactoryKind factory, const std::string& name)
{
    if (name.empty()) return nullptr;
    for (const ControlClass& c : ControlClasses()) {
        if (name != c.name) continue;
        const bool listed = factory == FactoryKind::Dialog ? c.inDialog : c.inPanel;
        return listed ? &c : nullptr;
    }
    return nullptr;
}

std::unique_ptr<MControl> MakeControl(FactoryKind factory, const std::string& className, MObject* parent, uint32_t id,
                                      const platform::Rect& rect, const std::string& title, bool visible, bool enabled)
{
    const ControlClass* cls = FindControlClass(factory, className);
    const ControlMaker make = cls ? FindControlMaker(*cls) : nullptr;
    if (!make) return nullptr;
    ControlArgs args;
    args.parent = parent;
    args.id = id;
    args.rect = rect;
    if (cls->takesTitle) args.title = title;
    args.visible = visible;
    // Example: a row with Always0 gives false and one with Always1 gives true, whatever the caller
    // passed; only Argument rows forward the caller's flag.
    args.enabled = cls->enabled == EnabledRule::Argument ? enabled : cls->enabled == EnabledRule::Always1;
    std::unique_ptr<MControl> control = make(args);
    // Only a non-null control gets SetRresponse(true); a maker returning null makes the whole call
    // return null.
    if (control) control->SetRresponse(true);
    return control;
}

}  // namespace kestry::ui
