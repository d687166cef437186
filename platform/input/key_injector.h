#pragma once

#include <memory>
#include <string>

namespace kestry::platform {

// The keys the text output presses.
enum class InjectedKey {
    ControlLeft,
    V,  // the key that types v in the current layout (its physical position when none does)
};

// Synthetic key presses into the window that has the keyboard focus. Used by
// one thread (the device worker); not shared.
class IKeyInjector {
public:
    virtual ~IKeyInjector() = default;
    // Whether keys can reach the window in front now; when not, `why` says why.
    virtual bool CanType(std::string& why) = 0;
    virtual bool Key(InjectedKey key, bool down) = 0;
    // Delivers the keys pressed so far; false when they did not reach the server.
    virtual bool Flush() = 0;
};

// XTest on a connection of its own, opened on first use. `displayName` empty: $DISPLAY.
std::unique_ptr<IKeyInjector> MakeXTestKeyInjector(const std::string& displayName = {});

}  // namespace kestry::platform
