#pragma once

#include <memory>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/timer_service.h"
#include "platform/window/window_system.h"

namespace kestry::platform {
class IDisplay;
class HeadlessDisplay;
}  // namespace kestry::platform

namespace kestry::ui {

// Owns a display, its window system and a multimedia-timer service and
// makes them Manager's for as long as it lives. At the end the library's windows are
// destroyed first (their handlers see WM_DESTROY), then the window system.
// Create, use and destroy it on the UI thread; one at a time.
class UiSession {
public:
    // Real windows on the screen (SDL, X11), on the system clock. Null (and
    // the reason in `error`) when there is no display.
    static std::unique_ptr<UiSession> OpenScreen(std::string* error = nullptr);
    // Windows without a screen, for tests and screenshots. With a FakeClock
    // nothing waits in real time (the pause after each paint included).
    static std::unique_ptr<UiSession> OpenHeadless(platform::IClock& clock);

    ~UiSession();
    UiSession(const UiSession&) = delete;
    UiSession& operator=(const UiSession&) = delete;

    platform::IWindowSystem& Ws() { return *ws_; }
    platform::IClock& Clock() { return clock_; }
    // The multimedia-timer service (on the fake clock for a FakeClock session).
    platform::ITimerService& Timers() { return *timers_; }
    // The headless display (input injection, presented pixels); null on a screen.
    platform::HeadlessDisplay* Headless() { return headless_; }

private:
    UiSession(std::unique_ptr<platform::IDisplay> display, platform::HeadlessDisplay* headless,
              platform::IClock& clock);

    std::unique_ptr<platform::IDisplay> display_;
    platform::HeadlessDisplay* headless_ = nullptr;
    platform::IClock& clock_;
    std::unique_ptr<platform::IWindowSystem> ws_;
    platform::IWindowSystem* previous_ = nullptr;
    std::unique_ptr<platform::ITimerService> timers_;
    platform::ITimerService* previousTimers_ = nullptr;
};

}  // namespace kestry::ui
