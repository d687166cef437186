/*
 * Keeps a process-wide map from class name to WindowClassInfo, guarded by a mutex, next to a
 * constant table of system classes. Lookups check the system table first, so a registered class
 * that shares a system class's name is never returned. Registration uses emplace, so a repeated
 * name keeps the info it was first given.
 */
#include "ui/window/window_class.h"

#include <map>
#include <mutex>

namespace kestry::ui {
namespace {

struct SystemClass {
    const char* name;
    WindowClassInfo info;
};

// The classes the window system provides itself.
const SystemClass kSystemClasses[] = {
    {"Edit", {platform::BaseClass::Edit, true}},
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, WindowClassInfo> classes;
};

Registry& R()
{
    // A function-local static is built on first call, whatever the order of static initialisation.
    static Registry registry;
    return registry;
}

}  // namespace

bool RegisterWindowClassName(const std::string& name, const WindowClassInfo& info)
{
    if (name.empty()) return false;
    std::lock_guard lock(R().mutex);
    R().classes.emplace(name, info);  // an existing class stays as it is
    return true;
}

bool FindWindowClass(const std::string& name, WindowClassInfo& out)
{
    for (const SystemClass& c : kSystemClasses) {
        if (name == c.name) {
            out = c.info;
            return true;
        }
    }
    std::lock_guard lock(R().mutex);
    auto it = R().classes.find(name);
    if (it == R().classes.end()) return false;
    out = it->second;
    return true;
}

bool IsWindowClassRegistered(const std::string& name)
{
    WindowClassInfo ignored;
    return FindWindowClass(name, ignored);
}

}  // namespace kestry::ui
