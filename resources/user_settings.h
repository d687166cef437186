#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/settings/autorun.h"
#include "platform/settings/settings_store.h"

namespace kestry::resources {

// Value names of the program's settings key.
inline constexpr char kSettingLanguage[] = "LCID";
inline constexpr char kSettingDeviceType[] = "DeviceType";
inline constexpr char kSettingAutorunMinimize[] = "autorun_minimize";
inline constexpr char kSettingExitMode[] = "exit_mode";

// The program's per-user choices. Failures are silent: reads give 0 (2052
// for the language id when the key cannot be used), writes are skipped.
class UserSettings {
public:
    explicit UserSettings(platform::ISettingsStore& store) : store_(store) {}

    // Creates the key on a first start and then returns 0; 2052 when the
    // key can neither be opened nor created.
    int ReadLanguageId();
    void WriteLanguageId(int languageId);
    // The stored id without creating the key (0 when there is none), for tools that only look.
    int PeekLanguageId();
    // Does not create the key.
    int ReadDeviceType();
    void WriteDeviceType(int deviceType);
    // Creates the key when missing.
    int ReadSettingInt(std::string_view name);
    void WriteSettingText(std::string_view name, std::string_view text);

private:
    int ReadInt(std::string_view name);
    platform::ISettingsStore& store_;
};

// The language id stored for the next start: 2052 for 2052, else 1033.
int LanguageToStore(int runLanguage);

// The language of a run from the stored id (0 when none) and the user
// interface language, without storing anything: see InitLanguage.
int ChooseRunLanguage(int storedId, int uiLanguageId, const std::function<bool(int languageId)>& languageFileExists);

// Fixes the language of this run at start-up and returns it (also made the
// current language):
//  1. the stored id; when that is 0, the user interface language;
//  2. the store then receives 2052 if that is 2052, else 1033, for the next start;
//  3. when no language file exists for the id, this run uses the id just
//     stored instead, so a first start under a language we do not ship does
//     not show empty texts.
int InitLanguage(UserSettings& settings, int uiLanguageId,
                 const std::function<bool(int languageId)>& languageFileExists);

// The program file started at login.
inline constexpr char kProgramFile[] = "kestry-mouse";

// Start at login on: registers "<program folder>kestry-mouse -autorun". Off:
// stores autorun_minimize = "0" and removes the registration.
bool SetStartAtLogin(bool on, platform::IAutorun& autorun, UserSettings& settings, const std::string& programFolder);

}  // namespace kestry::resources
