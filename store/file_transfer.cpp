/*
 * Runs the four import and export flows of the profile and macro pages. Each asks the file dialog
 * for a path, hands it to the profile or macro file code, and turns the resulting FileResult into
 * one message for the user and a TransferOutcome. Every shown string comes through Text, which
 * prefers the language file and falls back to built-in English, and Fill puts paths, reasons and
 * line numbers into it. ChoosePath and ChooseSavePath write the outcome only when they return an
 * empty path, so each flow starts at Done and returns the outcome unchanged when the path is
 * empty.
 */
#include "store/file_transfer.h"

#include <filesystem>
#include <initializer_list>

#include "platform/filedialog/file_dialog.h"
#include "store/macro_file.h"
#include "store/profile_file.h"

namespace kestry::store {
namespace {

// The filter pairs of the four dialogs.
const platform::FileFilter kProfileImportFilter = {"MouseKey (*.xml)", {"*.xml"}, {}};
const platform::FileFilter kProfileExportFilter = {"Macro (*.xml)", {"*.xml"}, {}};
const platform::FileFilter kMacroImportFilter = {"Macros (*.xml)", {"*.xml"}, {}};
const platform::FileFilter kMacroExportFilter = {"Profile (*.xml)", {"*.xml"}, {}};

// The texts used when the language file has none, so that no message is ever empty.
struct FallbackText {
    int id;
    const char* text;
};
// Text searches this table in order; an id that is in neither this table nor the language file
// gives an empty text.
constexpr FallbackText kFallbackTexts[] = {
    {kTextImport, "Import"},
    {kTextExport, "Export"},
    {kTextNotice, "Notice"},
    {kTextFileExists, "%s already exists. Do you want to replace it?"},
    {kTextCannotSave, "%s could not be saved: %s"},
    {kTextCannotOpen, "%s could not be opened: %s"},
    {kTextNotWellFormed, "%s is not a well-formed XML file (line %d)."},
    {kTextNotProfileFile, "%s is not a profile file."},
    {kTextNotMacroFile, "%s is not a macro file."},
    {kTextStoreFailed, "The database could not be changed; nothing was imported."},
    {kTextNoFileChooser, "No file chooser is available: %s"},
    {kTextFileChooserFailed, "The file chooser failed: %s"},
};

// An unset text function and an empty language text both fall through to the table, so a language
// file needs only the texts it translates.
std::string Text(const FileTransferContext& context, int id)
{
    std::string text = context.text ? context.text(id) : std::string();
    if (!text.empty()) return text;
    for (const FallbackText& f : kFallbackTexts)
        if (f.id == id) return f.text;
    return {};
}

// Fills each "%s" or "%d" of `format` with the next value, in order.
std::string Fill(std::string format, std::initializer_list<std::string> values)
{
    // For example, "%s could not be opened: %s" with {"a.xml", "denied"} gives "a.xml could not be
    // opened: denied". A placeholder past the last value stays as written, and a '%' before any
    // other character is copied.
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd') &&
            next != values.end()) {
            // "%d" also takes a string, so callers convert numbers with std::to_string first.
            out += *next++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void Tell(const FileTransferContext& context, const std::string& message)
{
    context.prompt.Tell(context.owner, Text(context, kTextNotice), message);
}

// Asks for a path; tells the user when no chooser works. Empty when there is none to use.
std::string ChoosePath(const FileTransferContext& context, platform::FileDialogMode mode,
                       const platform::FileFilter& filter, TransferOutcome& outcome)
{
    platform::FileDialogRequest request;
    request.mode = mode;
    request.title = Text(context, mode == platform::FileDialogMode::Save ? kTextExport : kTextImport);
    request.filters = {filter};
    // The dialog is modal on context.owner and offers only the one filter.
    platform::FileDialogResult chosen = context.dialog.Run(context.owner, request);
    switch (chosen.outcome) {
        case platform::FileDialogOutcome::Chosen:
            // A Chosen result without a path counts as a cancel, so callers never see Done with an
            // empty path.
            if (!chosen.path.empty()) return chosen.path;
            outcome = TransferOutcome::Cancelled;
            return {};
        case platform::FileDialogOutcome::Cancelled:
            outcome = TransferOutcome::Cancelled;
            return {};
        case platform::FileDialogOutcome::Unavailable:
            Tell(context, Fill(Text(context, kTextNoFileChooser), {chosen.error}));
            break;
        case platform::FileDialogOutcome::Failed:
            Tell(context, Fill(Text(context, kTextFileChooserFailed), {chosen.error}));
            break;
    }
    // Unavailable and Failed arrive here after the user has been told, so the flow reports Failed
    // rather than Cancelled.
    outcome = TransferOutcome::Failed;
    return {};
}

// Save: a path whose file may be (re)written, after asking about an existing one.
std::string ChooseSavePath(const FileTransferContext& context, const platform::FileFilter& filter,
                           TransferOutcome& outcome)
{
    std::string path = ChoosePath(context, platform::FileDialogMode::Save, filter, outcome);
    if (path.empty()) return {};
    std::error_code ec;
    // A folder is refused here with a clear message instead of failing at the write. If the check
    // itself errs, is_directory gives false and the write decides.
    if (std::filesystem::is_directory(path, ec)) {
        Tell(context, Fill(Text(context, kTextCannotSave), {path, "it is a folder"}));
        outcome = TransferOutcome::Failed;
        return {};
    }
    // symlink_status counts a link as existing even when its target is missing, so the user is
    // asked before such a link is replaced.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) &&
        !context.prompt.AskYesNo(context.owner, Text(context, kTextNotice),
                                 Fill(Text(context, kTextFileExists), {path}))) {
        outcome = TransferOutcome::Cancelled;
        return {};
    }
    return path;
}

// Says why a file could not be used; Done when there was nothing to say.
TransferOutcome Report(const FileTransferContext& context, const FileResult& result, const std::string& path,
                       int wrongKindText)
{
    switch (result.error) {
        case FileError::None:
            return TransferOutcome::Done;
        case FileError::CannotOpen:
            Tell(context, Fill(Text(context, kTextCannotOpen), {path, result.detail}));
            break;
        case FileError::NotWellFormed:
            Tell(context,
                 Fill(Text(context, kTextNotWellFormed), {path, std::to_string(result.line > 0 ? result.line : 1)}));
            break;
        case FileError::WrongRoot:
            Tell(context, Fill(Text(context, wrongKindText), {path}));
            break;
        case FileError::CannotWrite:
            Tell(context, Fill(Text(context, kTextCannotSave), {path, result.detail}));
            break;
        // An export of a missing id gets the same database message as a failed store change.
        case FileError::UnknownId:
        case FileError::StoreFailed:
            Tell(context, Text(context, kTextStoreFailed));
            break;
    }
    return TransferOutcome::Failed;
}

}  // namespace

TransferOutcome ExportProfileToFile(const FileTransferContext& context, const ConfigStore& store, int profileId,
                                    bool hasLighting)
{
    // Done survives only when a path was chosen; an empty path carries the chooser's Cancelled or
    // Failed.
    TransferOutcome outcome = TransferOutcome::Done;
    const std::string path = ChooseSavePath(context, kProfileExportFilter, outcome);
    if (path.empty()) return outcome;
    return Report(context, ExportProfileFile(store, profileId, hasLighting, path), path, kTextNotProfileFile);
}

TransferOutcome ImportProfileFromFile(const FileTransferContext& context, ConfigStore& store, int currentProfile,
                                      bool hasLighting)
{
    TransferOutcome outcome = TransferOutcome::Done;
    const std::string path = ChoosePath(context, platform::FileDialogMode::Open, kProfileImportFilter, outcome);
    if (path.empty()) return outcome;
    return Report(context, ImportProfileFile(store, currentProfile, hasLighting, path), path, kTextNotProfileFile);
}

TransferOutcome ExportMacroToFile(const FileTransferContext& context, const ConfigStore& store, int macroId,
                                  std::string_view shownName)
{
    TransferOutcome outcome = TransferOutcome::Done;
    const std::string path = ChooseSavePath(context, kMacroExportFilter, outcome);
    if (path.empty()) return outcome;
    return Report(context, ExportMacroFile(store, macroId, shownName, path), path, kTextNotMacroFile);
}

TransferOutcome ImportMacroFromFile(const FileTransferContext& context, ConfigStore& store, int* newMacroId)
{
    // Zeroed first so that a cancelled or failed dialog leaves the caller no stale id.
    if (newMacroId) *newMacroId = 0;
    TransferOutcome outcome = TransferOutcome::Done;
    const std::string path = ChoosePath(context, platform::FileDialogMode::Open, kMacroImportFilter, outcome);
    if (path.empty()) return outcome;
    return Report(context, ImportMacroFile(store, path, newMacroId), path, kTextNotMacroFile);
}

}  // namespace kestry::store
