#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kestry::platform {

// Programs of the desktop the program opens for the user.
enum class SystemTool {
    CharacterMap,   // gnome-characters, gucharmap or kcharselect
    MouseSettings,  // the desktop's mouse settings, by $XDG_CURRENT_DESKTOP
};

// How handing a file to the application registered for its type went.
enum class OpenResult {
    Started,        // the application was started with the file
    NoApplication,  // the desktop registers no application for the file's type
    Failed,         // no such file, or the application could not be started
};

// Starting things on the desktop. Every call spawns with an argument vector,
// detached from this process; nothing goes through a shell. False when
// nothing could be started.
class IShell {
public:
    virtual ~IShell() = default;

    // A web address with the desktop's default handler.
    virtual bool OpenUrl(const std::string& url) = 0;
    // An existing file with its default application; a .desktop file is launched.
    virtual bool OpenPath(const std::string& path) = 0;
    // An existing file with the application the desktop registers as the
    // default for its content type (a software package with the software
    // installer, say), detached. Unlike OpenPath this tells whether there is one.
    virtual OpenResult OpenWithDefaultApplication(const std::string& path) = 0;
    // An executable, detached (new session, standard streams on /dev/null, reaped).
    virtual bool StartProgram(const std::string& path, const std::vector<std::string>& args) = 0;
    // An executable with administrator rights (pkexec).
    virtual bool StartElevated(const std::string& path, const std::vector<std::string>& args) = 0;
    // The first available program of the tool's table; false when none is installed.
    virtual bool StartSystemTool(SystemTool tool) = 0;
};

std::unique_ptr<IShell> MakeDesktopShell();

// Test double: records every call and answers `result`.
class MemoryShell : public IShell {
public:
    struct Call {
        std::string what;  // "url", "path", "default-app", "program", "elevated", "tool"
        std::string target;
        std::vector<std::string> args;
    };
    bool OpenUrl(const std::string& url) override { return Record({"url", url, {}}); }
    bool OpenPath(const std::string& path) override { return Record({"path", path, {}}); }
    OpenResult OpenWithDefaultApplication(const std::string& path) override
    {
        calls.push_back({"default-app", path, {}});
        return defaultAppResult;
    }
    bool StartProgram(const std::string& path, const std::vector<std::string>& args) override
    {
        return Record({"program", path, args});
    }
    bool StartElevated(const std::string& path, const std::vector<std::string>& args) override
    {
        return Record({"elevated", path, args});
    }
    bool StartSystemTool(SystemTool tool) override
    {
        return Record({"tool", tool == SystemTool::CharacterMap ? "charmap" : "mouse", {}});
    }

    std::vector<Call> calls;
    bool result = true;
    OpenResult defaultAppResult = OpenResult::Started;

private:
    bool Record(Call c)
    {
        calls.push_back(std::move(c));
        return result;
    }
};

}  // namespace kestry::platform
