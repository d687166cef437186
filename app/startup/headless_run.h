#pragma once

#include <string>

#include "app/startup/app_options.h"

namespace kestry::app {

// Draws the main window without a screen, on the simulated devices of the
// options (none without --simulate) and an in-memory database unless --db
// names one, lets the device worker read the simulated mouse, and writes the
// window as PNG to options.screenshot. Returns the exit status.
int RunHeadlessScreenshot(const AppOptions& options, const std::string& programFolder);

}  // namespace kestry::app
