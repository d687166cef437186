/*
 * Pure functions that map screen metrics to a scale and an awareness choice; for example, 1366×768
 * gets true, and 1920×1080 at 125 gets false.
 */
#include "app/startup/dpi_rule.h"

namespace kestry::app {

int DisplayScaleFromDpi(int dpi)
{
    if (dpi <= 96) return 100;
    if (dpi == 120) return 125;
    if (dpi == 144 || dpi == 168 || dpi == 192) return dpi;
    return 100;
}

bool ShouldBeDpiAware(int screenWidth, int screenHeight, int displayScale)
{
    return screenWidth < 1400 || screenHeight < 788 ||
           (screenWidth == 1920 && screenHeight == 1080 && displayScale > 125);
}

}  // namespace kestry::app
