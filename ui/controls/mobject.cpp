/*
 * Implements the class-name check shared by MObject subclasses.
 */
#include "ui/controls/mobject.h"

#include <cstring>

namespace kestry::ui {

int MObject::IsClass(const char* name) const
{
    const char* own = GetClassNameW();
    // A null name on either side gives 0.
    return own && name && std::strcmp(own, name) == 0 ? 1 : 0;
}

}  // namespace kestry::ui
