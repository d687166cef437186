#pragma once

#include <string>
#include <vector>

namespace kestry::resources {

// One supported device read from config.xml: one per `mouse` element, and in
// the mode list one per `mode` element carrying its mouse's fields as well.
struct DeviceDescription {
    std::string name;         // display name
    int deviceType = 0;       // device type number of the device manager
    std::string deviceTag;    // names the device file and the database file
    std::string image;        // full path of the device picture
    int mode = 0;             // connection mode: 0 cable, 1 receiver
    int vid = 0;              // USB vendor id
    int pid = 0;              // USB product id
    std::string description;  // free text
    std::string spareText;
    std::string interfaceText;  // occurs in the HID interface path of this mode
    int spareNumber = 0;
    int spareIndex = -1;
};

// What config.xml holds.
struct DeviceConfig {
    std::vector<DeviceDescription> devices;  // one per mouse, mode fields at their initial values
    std::vector<DeviceDescription> modes;    // one per mode of each mouse
    std::string version;                     // the program's version text
    std::string upgradeUrl;
};

}  // namespace kestry::resources
