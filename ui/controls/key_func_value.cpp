/*
 * Forwards to KeyFuncList with kRowHeight-pixel rows and icons turned off.
 */
#include "ui/controls/key_func_value.h"

namespace kestry::ui {

KeyFuncValue::KeyFuncValue(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible)
    : KeyFuncList(parent, id, rect, visible, kRowHeight, false)
{
}

}  // namespace kestry::ui
