#pragma once

// Internals of the hidraw backend, for its tests. Other code uses hid.h.

#include <memory>
#include <vector>

#include "platform/hid/hid.h"

namespace kestry::platform {

// The shared library the real backend loads.
inline constexpr const char* kHidrawLibraryName = "libhidapi-hidraw.so.0";

// CreateHidrawBackend() with another library name (tests load a missing one).
std::unique_ptr<IHidBackend> CreateHidrawBackendFrom(const char* soname);

// Keeps the first entry of every (path, usage page, usage), in the given order.
std::vector<HidDeviceInfo> DeduplicateCollections(std::vector<HidDeviceInfo> entries);

}  // namespace kestry::platform
