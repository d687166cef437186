#pragma once

#include <string>
#include <string_view>

#include "platform/window/window_types.h"
#include "store/language_text.h"

namespace kestry::platform {
class IFileDialog;
}

namespace kestry::store {

class ConfigStore;

// What the export and import flows ask of the user. The program's message box implements it.
class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;
    // A question with yes and no; true for yes.
    virtual bool AskYesNo(platform::Hwnd owner, const std::string& title, const std::string& text) = 0;
    // A message with one button.
    virtual void Tell(platform::Hwnd owner, const std::string& title, const std::string& text) = 0;
};

// What the flows work with: the window the dialogs are modal on, the file dialog, the user
// prompt and the language texts.
struct FileTransferContext {
    platform::Hwnd owner = platform::kNoWindow;
    platform::IFileDialog& dialog;
    IUserPrompt& prompt;
    LanguageTextFn text;
};

enum class TransferOutcome {
    Done,
    Cancelled,  // the user closed the dialog or did not want a file replaced
    Failed,     // the user was told why
};

// The flows of the profile and macro pages. Each asks for a file (the path is used as typed),
// asks before replacing an existing file, writes through a temporary file in the same folder,
// and tells the user why a file could not be written or read (missing, not well formed, not a
// file of the kind, a database failure, no file chooser). The store changes only on Done.

// Exports profile `profileId` whole (save dialog "Macro (*.xml)").
TransferOutcome ExportProfileToFile(const FileTransferContext& context, const ConfigStore& store, int profileId,
                                    bool hasLighting);

// Imports a profile file into `currentProfile` (open dialog "MouseKey (*.xml)"). On Done the caller
// queues task 5 (task 22 for device types above 200).
TransferOutcome ImportProfileFromFile(const FileTransferContext& context, ConfigStore& store, int currentProfile,
                                      bool hasLighting);

// Exports macro `macroId` under the name the macro list shows (save dialog "Profile (*.xml)").
TransferOutcome ExportMacroToFile(const FileTransferContext& context, const ConfigStore& store, int macroId,
                                  std::string_view shownName);

// Imports a macro file as a new macro (open dialog "Macros (*.xml)"); `newMacroId` receives its id.
// On Done the caller adds it to the macro list, refreshes the editor and queues task 6.
TransferOutcome ImportMacroFromFile(const FileTransferContext& context, ConfigStore& store, int* newMacroId);

}  // namespace kestry::store
