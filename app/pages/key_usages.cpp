#include "app/pages/key_usages.h"

#include "device/key_tables.h"

namespace kestry::app {

// The page uses the device's own key tables, so what it shows is what the mouse is sent.
int KeyUsageOfVirtualKey(int virtualKey)
{
    return device::VirtualKeyToUsage(virtualKey);
}

std::string KeyUsageName(int usage)
{
    return std::string(device::UsageName(usage));
}

}  // namespace kestry::app
