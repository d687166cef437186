#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestry::platform {

// What the notification-area icon shows.
struct TrayItem {
    std::string id;        // stable id of the item ("kestry-mouse")
    std::string title;     // the program's name
    std::string tooltip;   // the device name
    std::string iconPath;  // an ICO or PNG file; decoded at 16, 22 and 32 px
    std::string menuText;  // the one item of the icon's menu (exit)
};

// Clicks on the icon and its menu. Called on a thread of the implementation:
// handlers only hand the event over (post a message to the window).
struct TrayHandlers {
    std::function<void(int x, int y)> activate;     // primary click
    std::function<void(int x, int y)> contextMenu;  // secondary click, when the host shows no exported menu
    std::function<void()> menuChosen;               // the exported menu's one item
};

// The notification-area icon: a StatusNotifierItem with its menu over the
// session bus. A desktop without a tray host shows nothing; `HostPresent`
// then says false and closing to the tray must not strand the window.
class ITray {
public:
    virtual ~ITray() = default;

    // Shows the icon (registers it with the watcher, and again whenever the
    // watcher restarts). False when the session bus cannot be reached.
    virtual bool Add(const TrayItem& item, TrayHandlers handlers) = 0;
    virtual void SetTooltip(const std::string& tooltip) = 0;
    virtual void SetMenuText(const std::string& text) = 0;
    // Removes the icon; nothing when there is none.
    virtual void Remove() = 0;
    virtual bool IsAdded() const = 0;
    // Whether a tray host (a StatusNotifierWatcher with a host) is there now
    // to show the icon; false while the icon is not added. Asks the watcher,
    // so it may wait up to about a second for a watcher that hangs.
    virtual bool HostPresent() const = 0;
};

// The StatusNotifierItem over GDBus.
std::unique_ptr<ITray> MakeStatusNotifierTray();

// Test double: records what the program did; tests call the handlers.
class MemoryTray : public ITray {
public:
    bool Add(const TrayItem& i, TrayHandlers h) override
    {
        item = i;
        handlers = std::move(h);
        added = true;
        ++adds;
        return true;
    }
    void SetTooltip(const std::string& t) override { item.tooltip = t; }
    void SetMenuText(const std::string& t) override { item.menuText = t; }
    void Remove() override
    {
        if (added) ++removes;
        added = false;
    }
    bool IsAdded() const override { return added; }
    bool HostPresent() const override { return hostPresent; }

    TrayItem item;
    TrayHandlers handlers;
    bool added = false;
    bool hostPresent = true;
    int adds = 0;
    int removes = 0;
};

}  // namespace kestry::platform
