// zenity and kdialog as file choosers: child processes that print the chosen path.

#include <cstdio>

#include "platform/filedialog/child_process.h"
#include "platform/filedialog/file_dialog.h"

namespace kestry::platform {
namespace {

// Exit status of both programs when the user cancels.
constexpr int kExitCancelled = 1;

std::string Joined(const std::vector<std::string>& items, const char* separator)
{
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

std::string HexWindow(uint64_t window)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(window));
    return buffer;
}

// The path printed on standard output: everything but the line end.
std::string PrintedPath(std::string out)
{
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Where the chooser starts: the folder, with the suggested name for saving.
std::string StartPath(const FileDialogRequest& request)
{
    std::string folder = request.folder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (request.mode == FileDialogMode::Save) return folder + request.fileName;
    return folder;
}

// What both programs' results mean.
FileDialogResult Interpret(const std::string& program, const ChildResult& child)
{
    if (child.cancelled) return FileDialogResult::Cancel();
    if (child.exited && child.exitStatus == 0) {
        std::string path = PrintedPath(child.out);
        return path.empty() ? FileDialogResult::Cancel() : FileDialogResult::Chose(std::move(path));
    }
    // Without a display the toolkit gives up with the status of a cancel; say so instead.
    if (child.err.find("cannot open display") != std::string::npos)
        return FileDialogResult::Fail(program + " cannot open the display");
    if (child.exited && child.exitStatus == kExitCancelled) return FileDialogResult::Cancel();
    std::string why = PrintedPath(child.err);
    return FileDialogResult::Fail(program + " failed" + (why.empty() ? std::string() : ": " + why));
}

class ZenityChooser : public IFileChooser {
public:
    std::string Name() const override { return "zenity"; }

    FileDialogResult Choose(const FileDialogRequest& request, uint64_t parentWindow, CancelSignal& cancel) override
    {
        const std::string path = FindOnPath("zenity");
        if (path.empty()) return FileDialogResult::NotAvailable("not installed");
        ChildResult child = RunChild(path, Arguments(request, parentWindow), cancel);
        if (!child.started) return FileDialogResult::NotAvailable(child.startError);
        // A zenity that does not know --attach refuses to start; ask again without a parent.
        if (parentWindow != 0 && !child.cancelled && child.exited && child.exitStatus != 0 &&
            child.exitStatus != kExitCancelled && child.err.find("attach") != std::string::npos)
            child = RunChild(path, Arguments(request, 0), cancel);
        return Interpret("zenity", child);
    }

private:
    static std::vector<std::string> Arguments(const FileDialogRequest& request, uint64_t parentWindow)
    {
        std::vector<std::string> args = {"--file-selection"};
        if (request.mode == FileDialogMode::Save) args.push_back("--save");
        if (!request.title.empty()) args.push_back("--title=" + request.title);
        if (const std::string start = StartPath(request); !start.empty()) args.push_back("--filename=" + start);
        for (const FileFilter& f : request.filters) {
            // zenity's filters take patterns only; a filter of types alone offers every file.
            const std::string patterns = f.patterns.empty() ? "*" : Joined(f.patterns, " ");
            args.push_back("--file-filter=" + f.label + " | " + patterns);
        }
        if (parentWindow != 0) {
            args.push_back("--modal");
            args.push_back("--attach=" + HexWindow(parentWindow));
        }
        return args;
    }
};

class KdialogChooser : public IFileChooser {
public:
    std::string Name() const override { return "kdialog"; }

    FileDialogResult Choose(const FileDialogRequest& request, uint64_t parentWindow, CancelSignal& cancel) override
    {
        const std::string path = FindOnPath("kdialog");
        if (path.empty()) return FileDialogResult::NotAvailable("not installed");
        std::vector<std::string> args;
        if (!request.title.empty()) args.insert(args.end(), {"--title", request.title});
        if (parentWindow != 0) args.insert(args.end(), {"--attach", std::to_string(parentWindow)});
        args.push_back(request.mode == FileDialogMode::Save ? "--getsavefilename" : "--getopenfilename");
        std::string start = StartPath(request);
        args.push_back(start.empty() ? "." : start);
        // One "patterns|label" line per filter; mime types are given alone.
        std::vector<std::string> lines;
        for (const FileFilter& f : request.filters) {
            if (!f.patterns.empty())
                lines.push_back(Joined(f.patterns, " ") + "|" + f.label);
            else if (!f.mimeTypes.empty())
                lines.push_back(Joined(f.mimeTypes, " "));
        }
        if (!lines.empty()) args.push_back(Joined(lines, "\n"));
        ChildResult child = RunChild(path, args, cancel);
        if (!child.started) return FileDialogResult::NotAvailable(child.startError);
        return Interpret("kdialog", child);
    }
};

}  // namespace

std::unique_ptr<IFileChooser> MakeZenityChooser()
{
    return std::make_unique<ZenityChooser>();
}

std::unique_ptr<IFileChooser> MakeKdialogChooser()
{
    return std::make_unique<KdialogChooser>();
}

}  // namespace kestry::platform
