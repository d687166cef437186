#pragma once

#include <string>
#include <vector>

#include "platform/settings/autorun.h"

namespace kestry::platform {

// Autorun as an XDG autostart entry, by default
// $XDG_CONFIG_HOME/autostart/kestry-mouse.desktop. The entry counts as
// enabled while the file exists and does not say Hidden=true.
class XdgAutorun : public IAutorun {
public:
    XdgAutorun();
    explicit XdgAutorun(std::string desktopFile);

    bool IsEnabled() override;
    bool Enable(const std::string& executable, const std::vector<std::string>& args) override;
    bool Disable() override;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The Exec= command of a desktop entry for the argument vector: arguments
// with spaces or reserved characters are quoted, '%' is doubled. (The key
// file layer adds the string escaping of backslashes when it writes it.)
std::string DesktopExecCommand(const std::vector<std::string>& argv);

}  // namespace kestry::platform
