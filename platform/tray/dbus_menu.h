#pragma once

#include <cstdint>
#include <functional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace kestry::platform {

// The tray icon's menu as a com.canonical.dbusmenu object: a root (id 0)
// with one item (id 1) whose "clicked" event calls `onChosen`. Lives on the
// thread of the connection's main context; every call is made there.
class DbusMenu {
public:
    static constexpr char kPath[] = "/MenuBar";

    explicit DbusMenu(std::function<void()> onChosen) : onChosen_(std::move(onChosen)) {}
    ~DbusMenu() { Unexport(); }
    DbusMenu(const DbusMenu&) = delete;
    DbusMenu& operator=(const DbusMenu&) = delete;

    bool Export(GDBusConnection* connection);
    void Unexport();
    // The item's text as written; the menu's mnemonic marks are escaped.
    void SetLabel(const std::string& text);
    void SetOnChosen(std::function<void()> onChosen) { onChosen_ = std::move(onChosen); }

private:
    friend struct DbusMenuGlue;

    GDBusConnection* connection_ = nullptr;
    unsigned registration_ = 0;
    std::string label_;
    uint32_t revision_ = 1;
    std::function<void()> onChosen_;
};

// "_" starts a mnemonic in a dbusmenu label; a literal one is doubled.
std::string EscapeMenuLabel(const std::string& text);

}  // namespace kestry::platform
