#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/hid/hotplug.h"

namespace kestry::platform {

// Turns the fields of a udev "hidraw" event into a HotplugEvent. Remembers each
// arrival by its sysfs path, because a removed device's parent properties can no
// longer be read: its removal reports the ids its arrival had. Used on one thread.
class HotplugEventBuilder {
public:
    // action: udev's "add", "remove", ...; devnode may be null (then "/dev/<sysname>");
    // hidId: the HID parent's HID_ID property, null when unavailable.
    // Returns nothing for other actions or an event without a path.
    std::optional<HotplugEvent> Build(const char* action, const char* devnode, const char* sysname, const char* devpath,
                                      const char* hidId);

private:
    std::map<std::string, HotplugEvent> known_;
};

}  // namespace kestry::platform
