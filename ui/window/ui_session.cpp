#include "ui/window/ui_session.h"

#include "platform/display/headless_display.h"
#include "platform/display/sdl_display.h"
#include "platform/window/create.h"
#include "ui/window/manager.h"

namespace kestry::ui {

UiSession::UiSession(std::unique_ptr<platform::IDisplay> display, platform::HeadlessDisplay* headless,
                     platform::IClock& clock)
    : display_(std::move(display)), headless_(headless), clock_(clock)
{
    ws_ = platform::CreateWindowSystem(*display_, clock_);
    previous_ = Manager::GetWindowSystem();
    Manager::SetWindowSystem(ws_.get());
    // Timers tick on the fake clock when the session runs on one, so tests
    // drive them by advancing it.
    if (auto* fake = dynamic_cast<platform::FakeClock*>(&clock_))
        timers_ = platform::CreateFakeTimerService(*fake);
    else
        timers_ = platform::CreateTimerService();
    previousTimers_ = Manager::GetTimerService();
    Manager::SetTimerService(timers_.get());
}

UiSession::~UiSession()
{
    // Windows alive when the window system goes are released without
    // messages; destroy ours first so that they clean up.
    Manager::DestroyAllWindows();
    Manager::SetTimerService(previousTimers_);
    timers_.reset();
    Manager::SetWindowSystem(previous_);
    ws_.reset();
    display_.reset();
}

std::unique_ptr<UiSession> UiSession::OpenScreen(std::string* error)
{
    std::unique_ptr<platform::IDisplay> display = platform::CreateSdlDisplay(error);
    if (!display) return nullptr;
    return std::unique_ptr<UiSession>(new UiSession(std::move(display), nullptr, platform::SystemClock()));
}

std::unique_ptr<UiSession> UiSession::OpenHeadless(platform::IClock& clock)
{
    auto display = std::make_unique<platform::HeadlessDisplay>(clock);
    platform::HeadlessDisplay* headless = display.get();
    return std::unique_ptr<UiSession>(new UiSession(std::move(display), headless, clock));
}

}  // namespace kestry::ui
