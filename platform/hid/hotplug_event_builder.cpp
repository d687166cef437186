/*
 * Turns the raw strings of one udev hidraw event into a HotplugEvent. It takes the ids first from
 * the sysfs devpath and, on arrival, from the parent's HID_ID. Each arrival is stored under its
 * devpath, so the matching removal reports the same ids and drops the entry.
 */
#include "platform/hid/hotplug_event_builder.h"

#include <cstring>

#include "platform/hid/hidraw_devpath.h"

namespace kestry::platform {

std::optional<HotplugEvent> HotplugEventBuilder::Build(const char* action, const char* devnode, const char* sysname,
                                                       const char* devpath, const char* hidId)
{
    // Without an action there is no kind, and without a devpath there is neither a source of ids
    // nor a key into known_.
    if (action == nullptr || devpath == nullptr) return std::nullopt;
    HotplugEvent event;
    if (std::strcmp(action, "add") == 0) {
        event.kind = HotplugEventKind::Arrival;
    } else if (std::strcmp(action, "remove") == 0) {
        event.kind = HotplugEventKind::Removal;
    } else {
        return std::nullopt;
    }

    if (devnode != nullptr && *devnode != '\0') {
        event.path = devnode;
    } else if (sysname != nullptr && *sysname != '\0') {
        // With no devnode, a sysname of "hidraw3" gives the path "/dev/hidraw3".
        event.path = std::string("/dev/") + sysname;
    } else {
        return std::nullopt;
    }

    const HidrawDevpathInfo fromPath = ParseHidrawDevpath(devpath);
    event.vendorId = fromPath.vendorId;
    event.productId = fromPath.productId;
    event.interfaceNumber = fromPath.interfaceNumber;

    if (event.kind == HotplugEventKind::Arrival) {
        // The HID parent's HID_ID is authoritative while the device is there.
        if (hidId != nullptr) ParseHidId(hidId, &event.vendorId, &event.productId);
        // A repeated add for the same devpath overwrites the entry, so the latest ids win.
        known_[devpath] = event;
    } else if (auto it = known_.find(devpath); it != known_.end()) {
        event.vendorId = it->second.vendorId;
        event.productId = it->second.productId;
        event.interfaceNumber = it->second.interfaceNumber;
        known_.erase(it);
    }
    return event;
}

}  // namespace kestry::platform
