/*
 * Chooses the commands for desktop tools from a fixed table, filtered by tool and by the names in
 * $XDG_CURRENT_DESKTOP. Rows with an empty desktop apply anywhere. Rows naming a desktop are kept
 * only when that desktop is current. When none of a tool's desktop rows matches, every row of that
 * tool is returned in table order.
 */
#include "platform/shell/system_tools.h"

#include <algorithm>
#include <cctype>

namespace kestry::platform {
namespace {

struct ToolCommand {
    SystemTool tool;
    std::string_view desktop;  // a name of $XDG_CURRENT_DESKTOP; empty: any desktop
    // Unset slots are null, so each command has at most three words. The copy loop also stops at
    // the end of the array.
    const char* argv[3];       // ends at the first null
};

const ToolCommand kToolCommands[] = {
    {SystemTool::CharacterMap, "", {"gnome-characters"}},
    {SystemTool::CharacterMap, "", {"gucharmap"}},
    {SystemTool::CharacterMap, "", {"kcharselect"}},
    {SystemTool::MouseSettings, "GNOME", {"gnome-control-center", "mouse"}},
    {SystemTool::MouseSettings, "KDE", {"systemsettings", "kcm_mouse"}},
    {SystemTool::MouseSettings, "XFCE", {"xfce4-mouse-settings"}},
};

bool SameName(std::string_view a, std::string_view b)
{
    // ASCII case-insensitive comparison of whole strings: "gnome" matches "GNOME", and
    // "GNOME-Flashback" does not.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

bool NamesDesktop(std::string_view currentDesktop, std::string_view desktop)
{
    while (!currentDesktop.empty()) {
        const size_t colon = currentDesktop.find(':');
        // For "ubuntu:GNOME" and "GNOME": "ubuntu" fails, the prefix "ubuntu:" is dropped, and
        // "GNOME" matches. substr with npos takes the rest.
        if (SameName(currentDesktop.substr(0, colon), desktop)) return true;
        if (colon == std::string_view::npos) break;
        currentDesktop.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace

std::vector<std::vector<std::string>> SystemToolCommands(SystemTool tool, std::string_view currentDesktop)
{
    // For MouseSettings on "ubuntu:GNOME", only the GNOME row survives. On "LXQt", all three mouse
    // rows survive. For CharacterMap, which has no desktop rows, `known` is always false.
    const bool known = std::any_of(std::begin(kToolCommands), std::end(kToolCommands), [&](const ToolCommand& c) {
        return c.tool == tool && !c.desktop.empty() && NamesDesktop(currentDesktop, c.desktop);
    });
    std::vector<std::vector<std::string>> out;
    for (const ToolCommand& c : kToolCommands) {
        if (c.tool != tool) continue;
        if (known && !c.desktop.empty() && !NamesDesktop(currentDesktop, c.desktop)) continue;
        std::vector<std::string>& argv = out.emplace_back();
        for (const char* a : c.argv) {
            if (!a) break;
            argv.push_back(a);
        }
    }
    return out;
}

}  // namespace kestry::platform
