#pragma once

#include <cstdint>
#include <string_view>

namespace kestry::platform {

// What the sysfs path of a hidraw node says about its device. Example:
// "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:4B4D:0101.0005/hidraw/hidraw3"
// gives vendor 0x4B4D, product 0x0101, USB interface 1.
struct HidrawDevpathInfo {
    bool hasIds = false;  // a HID device segment "BBBB:VVVV:PPPP.NNNN" was found
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int interfaceNumber = -1;  // from the USB interface segment "<port>:<config>.<interface>"
};

HidrawDevpathInfo ParseHidrawDevpath(std::string_view devpath);

// Parses a HID device's HID_ID property, "BBBB:VVVVVVVV:PPPPPPPP" (hexadecimal).
bool ParseHidId(std::string_view hidId, uint16_t* vendorId, uint16_t* productId);

}  // namespace kestry::platform
