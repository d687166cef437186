/*
 * Wraps the settings store with the program's read and write rules and fixes the language of a run
 * at start-up. Each read first checks the store's state: a missing key is created or read as 0,
 * and an unusable one gives a fixed default. InitLanguage combines ReadLanguageId,
 * ChooseRunLanguage and LanguageToStore, then sets the current language.
 */
#include "resources/user_settings.h"

#include "platform/core/utf16.h"
#include "resources/language.h"
#include "resources/numbers.h"

namespace kestry::resources {
namespace {

using platform::SettingsState;

// Values are read into a 255-byte buffer of 16-bit characters.
constexpr size_t kMaxValueUnits = 127;

}  // namespace

int UserSettings::ReadInt(std::string_view name)
{
    auto value = store_.Read(name);
    // The value is cut to the buffer's capacity before parsing, so only its first 127 UTF-16 units
    // count.
    return value ? ToInt(platform::TruncateUtf16(*value, kMaxValueUnits)) : 0;
}

int UserSettings::ReadLanguageId()
{
    switch (store_.State()) {
        case SettingsState::Missing:
            // A freshly created key holds no language, so 0 sends the caller on to the user
            // interface language.
            return store_.Create() ? 0 : kLanguageChinese;
        case SettingsState::Failed:
            return kLanguageChinese;
        case SettingsState::Present:
            break;
    }
    return ReadInt(kSettingLanguage);
}

int UserSettings::PeekLanguageId()
{
    return store_.State() == SettingsState::Present ? ReadInt(kSettingLanguage) : 0;
}

void UserSettings::WriteLanguageId(int languageId)
{
    store_.Write(kSettingLanguage, std::to_string(languageId));
}

int UserSettings::ReadDeviceType()
{
    if (store_.State() != SettingsState::Present) return 0;
    return ReadInt(kSettingDeviceType);
}

void UserSettings::WriteDeviceType(int deviceType)
{
    store_.Write(kSettingDeviceType, std::to_string(deviceType));
}

int UserSettings::ReadSettingInt(std::string_view name)
{
    switch (store_.State()) {
        case SettingsState::Missing:
            store_.Create();
            return 0;
        case SettingsState::Failed:
            return 0;
        case SettingsState::Present:
            break;
    }
    return ReadInt(name);
}

void UserSettings::WriteSettingText(std::string_view name, std::string_view text)
{
    store_.Write(name, text);
}

int LanguageToStore(int runLanguage)
{
    return runLanguage == kLanguageChinese ? kLanguageChinese : kLanguageEnglish;
}

int ChooseRunLanguage(int storedId, int uiLanguageId, const std::function<bool(int)>& languageFileExists)
{
    // Only the low 16 bits of the interface id are used: 0x10804 & 0xFFFF = 0x0804 = 2052.
    const int language = storedId != 0 ? storedId : uiLanguageId & 0xFFFF;
    // An empty callback skips the file check. Example: stored 0, interface 1041 and no 1041 file
    // give 1033 for this run.
    if (languageFileExists && !languageFileExists(language)) return LanguageToStore(language);
    return language;
}

int InitLanguage(UserSettings& settings, int uiLanguageId, const std::function<bool(int)>& languageFileExists)
{
    const int stored = settings.ReadLanguageId();
    const int language = ChooseRunLanguage(stored, uiLanguageId, languageFileExists);
    // The store is rewritten even when an id was stored: a stored 1041 becomes 1033, while this
    // run still uses 1041 if its file exists.
    settings.WriteLanguageId(LanguageToStore(stored != 0 ? stored : uiLanguageId & 0xFFFF));
    SetCurrentLanguage(language);
    return language;
}

bool SetStartAtLogin(bool on, platform::IAutorun& autorun, UserSettings& settings, const std::string& programFolder)
{
    if (on) return autorun.Enable(programFolder + kProgramFile, {"-autorun"});
    // Only switching off resets autorun_minimize; the result is that of Disable alone.
    settings.WriteSettingText(kSettingAutorunMinimize, "0");
    return autorun.Disable();
}

}  // namespace kestry::resources
