#pragma once

#include <string>

#include "sim/firmware.h"

namespace kestry::sim {

class SimBus;

// The simulated mouse's own memory in a file, so that it keeps its settings,
// button records and macro area from one run of the program to the next, as
// the real mouse does. A small text file of "name=value" lines.

// Reads the file into the mouse. False, with the reason in `error`, when the
// file cannot be read or a line is damaged; the mouse is then left as it was.
bool LoadMouseMemory(const std::string& path, MouseFirmware& mouse, std::string* error);
// Writes the mouse's memory (through a temporary file, so a reader never sees half).
bool SaveMouseMemory(const std::string& path, const MouseFirmware& mouse, std::string* error);

// The mouse of the bus's first device keeps its memory in `path`: read from it
// now when it exists, written to it after every command that changes it. False,
// with the reason, when the bus has no device or an existing file is damaged.
bool KeepMouseMemory(SimBus& bus, const std::string& path, std::string* error);

}  // namespace kestry::sim
