#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hid/hid.h"

namespace kestry::platform {

// Reads the report descriptor of a hidraw node ("/dev/hidrawN") through its own
// read-only handle. On failure returns false with the errno value in *err.
bool ReadHidrawReportDescriptor(const std::string& path, std::vector<uint8_t>* descriptor, int* err);

// Maps an errno value from opening a device node to the open error a caller sees.
HidOpenError OpenErrorFromErrno(int err);

}  // namespace kestry::platform
