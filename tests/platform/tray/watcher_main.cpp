// km-test-watcher: a stand-in tray host on the session bus for end-to-end
// checks. Prints each item that registers, one name per line, until killed.
#include <csignal>
#include <cstdio>

#include "tests/platform/tray/test_watcher.h"

int main()
{
    kestry::platform::testing::TestWatcher watcher;
    if (!watcher.Start()) {
        std::fprintf(stderr, "km-test-watcher: cannot take the watcher's name on the session bus\n");
        return 1;
    }
    std::printf("watcher ready\n");
    std::fflush(stdout);
    for (size_t seen = 0;;) {
        const auto names = watcher.WaitForRegistrations(seen + 1);
        for (; seen < names.size(); ++seen) std::printf("registered %s\n", names[seen].c_str());
        std::fflush(stdout);
    }
}
