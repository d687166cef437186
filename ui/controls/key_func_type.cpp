/*
 * Forwards to KeyFuncList with kRowHeight-pixel rows and icons turned on.
 */
#include "ui/controls/key_func_type.h"

namespace kestry::ui {

KeyFuncType::KeyFuncType(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible)
    : KeyFuncList(parent, id, rect, visible, kRowHeight, true)
{
}

}  // namespace kestry::ui
