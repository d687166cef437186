#include "tests/platform/display/xtest_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kestry::platform::testing {

bool TypeThroughXTest(const std::string& display, const std::string& keys)
{
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    for (char k : keys) {
        const KeyCode code = XKeysymToKeycode(x, static_cast<KeySym>(k));
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
    }
    XSync(x, False);
    XCloseDisplay(x);
    return true;
}

}  // namespace kestry::platform::testing
