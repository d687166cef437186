#pragma once

#include "ui/controls/key_func_list.h"

namespace kestry::ui {

// The list of functions of the chosen kind on the key page: rows 30 pixels
// high, text only (see KeyFuncList).
class KeyFuncValue : public KeyFuncList {
public:
    static constexpr int kRowHeight = 30;

    KeyFuncValue(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible);

    const char* GetClassNameW() const override { return "KeyFuncValue"; }
};

}  // namespace kestry::ui
