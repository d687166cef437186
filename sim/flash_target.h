#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kestry::sim {

// Where the flash tool, run against the simulated devices, leaves the image it
// wrote into the device of a vendor and product id ("4b4d-0101.fwimg" in the
// folder the simulated bus watches). The device restarts with it the next
// time the host looks at the bus.
inline std::string FlashedImageName(uint16_t vendorId, uint16_t productId)
{
    char name[32];
    std::snprintf(name, sizeof name, "%04x-%04x.fwimg", vendorId, productId);
    return name;
}

// Images made for the simulated devices start with "KMFW <version>\n".
inline constexpr char kImageMagic[] = "KMFW ";

}  // namespace kestry::sim
