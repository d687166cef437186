// The panel factory's makers of the key and macro controls.

#include "ui/controls/control_factory.h"
#include "ui/controls/key_func_type.h"
#include "ui/controls/key_func_value.h"
#include "ui/controls/macro_list.h"
#include "ui/controls/mouse_ctrl.h"
#include "ui/controls/record_list.h"

namespace kestry::ui {
namespace {

// Each maker builds its control from only the parent, id, rect and visible fields of the arguments
// and hands ownership to the caller through the unique_ptr; the kRegistrations table below pairs
// each maker with a class name string.
std::unique_ptr<MControl> MakeMouseCtrl(const ControlArgs& a)
{
    return std::make_unique<MouseCtrl>(a.parent, a.id, a.rect, a.visible);
}

std::unique_ptr<MControl> MakeKeyFuncType(const ControlArgs& a)
{
    return std::make_unique<KeyFuncType>(a.parent, a.id, a.rect, a.visible);
}

std::unique_ptr<MControl> MakeKeyFuncValue(const ControlArgs& a)
{
    return std::make_unique<KeyFuncValue>(a.parent, a.id, a.rect, a.visible);
}

std::unique_ptr<MControl> MakeMacroList(const ControlArgs& a)
{
    return std::make_unique<MacroList>(a.parent, a.id, a.rect, a.visible);
}

// The table lists this one under the name CRecordList, the same as its type name.
std::unique_ptr<MControl> MakeCRecordList(const ControlArgs& a)
{
    return std::make_unique<CRecordList>(a.parent, a.id, a.rect, a.visible);
}

// clang-format off
const ControlMakerRegistration kRegistrations[] = {
    {"MouseCtrl",    MakeMouseCtrl},
    {"KeyFuncType",  MakeKeyFuncType},
    {"KeyFuncValue", MakeKeyFuncValue},
    {"MacroList",    MakeMacroList},
    {"CRecordList",  MakeCRecordList},
};
// clang-format on

}  // namespace
}  // namespace kestry::ui
