#include "ui/controls/control_factory.h"

namespace kestry::ui {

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
    if (!cls || !cls->make) return nullptr;
    ControlArgs args;
    args.parent = parent;
    args.id = id;
    args.rect = rect;
    if (cls->takesTitle) args.title = title;
    args.visible = visible;
    args.enabled = cls->enabled == EnabledRule::Argument ? enabled : cls->enabled == EnabledRule::Always1;
    std::unique_ptr<MControl> control = cls->make(args);
    if (control) control->SetRresponse(true);
    return control;
}

}  // namespace kestry::ui
