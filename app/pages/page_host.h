#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/colour.h"

namespace kestry::store {
class ConfigStore;
struct FileTransferContext;
}  // namespace kestry::store
namespace kestry::platform {
class IShell;
}
namespace kestry::ui {
class MDialog;
class MPanel;
}  // namespace kestry::ui

namespace kestry::app {

// What the main window gives its pages. UI thread only.
class IPageHost {
public:
    virtual ~IPageHost() = default;

    virtual ui::MDialog& Dialog() = 0;
    // A page container (50 to 55) of the window, or null.
    virtual ui::MPanel* Container(uint32_t id) = 0;

    virtual store::ConfigStore& Store() = 0;
    virtual int CurrentProfile() const = 0;
    virtual int CurrentDeviceType() const = 0;
    virtual bool MouseOnline() const = 0;
    // How the current device is reached: 0 by cable, 1 through the receiver, -1 not at all.
    virtual int CurrentDevMode() const = 0;
    // Appends a task for the device worker; it reads the store when it runs.
    virtual void QueueTask(int code, int selector = 0) = 0;

    // A language text by number.
    virtual std::string Text(int id) const = 0;
    // The program's message box owned by the main window; 1 confirmed, 2 cancelled.
    virtual int ShowMessage(const std::string& message, const std::string& title, int kind) = 0;
    // Queues the task and keeps the wait dialog up until the worker has run it.
    virtual void RunWithWaitDialog(int task, int selector = 0) = 0;
    virtual platform::IShell& Shell() = 0;
    // Files the user opens and saves: the file dialog modal on the main window, and the
    // message box for questions and failures.
    virtual store::FileTransferContext FileTransfer() = 0;

    // The look every page shares.
    virtual platform::Color TextColour() const = 0;
    virtual const std::string& FontName1() const = 0;
    virtual const std::string& FontName2() const = 0;
    virtual float VerticalScale() const = 0;
};

}  // namespace kestry::app
