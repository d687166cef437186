#pragma once

#include "ui/controls/key_func_list.h"

namespace kestry::ui {

// The list of assignment kinds of the key page: rows 40 pixels high, each
// with its icon at the left (see KeyFuncList).
class KeyFuncType : public KeyFuncList {
public:
    static constexpr int kRowHeight = 40;

    KeyFuncType(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible);

    const char* GetClassNameW() const override { return "KeyFuncType"; }
};

}  // namespace kestry::ui
