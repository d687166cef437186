// kestry-mouse-cli: commands over the data files installed beside the program.
#include <ostream>

#include "cli/cli_internal.h"
#include "cli/cli_store.h"
#include "platform/locale/locale.h"
#include "resources/config_reader.h"
#include "resources/device_file_reader.h"
#include "resources/language.h"
#include "resources/numbers.h"
#include "resources/user_settings.h"

namespace kestry::cli {
namespace {

// Plain concatenation: programFolder must already end with a separator, as the language and config
// paths here assume too.
std::string SkinFolder(const std::string& programFolder)
{
    return programFolder + "skins/theme1/";
}

}  // namespace

int CmdText(Session& s)
{
    // The text number must be all digits and at most nine of them, per IsNumber.
    if (s.options.operands.empty() || !IsNumber(s.options.operands[0])) {
        s.err << "kestry-mouse-cli: text needs a text number\n" << kUsage;
        return kExitUsage;
    }
    // The folder is set first because RunLanguage asks whether language files exist in it.
    resources::SetLanguageFolder(s.programFolder + "language/");
    const int language = RunLanguage(s);
    const int id = resources::ToInt(s.options.operands[0]);
    const std::string path = resources::LanguageFilePath(language);
    const std::string text = resources::LookupLanguageText(path, id);
    // An empty lookup is split into two cases: a missing language file, or a file without this id.
    if (text.empty()) {
        if (!resources::LanguageFileExists(language))
            s.err << "kestry-mouse-cli: no language file " << path << "\n";
        else
            s.err << "kestry-mouse-cli: no text " << id << " in " << path << "\n";
        return kExitNoText;
    }
    s.out << text << "\n";
    return kExitOk;
}

int CmdDescribe(Session& s)
{
    resources::DeviceConfig config;
    // LoadConfig has already printed the reason.
    if (!LoadConfig(s, config)) return kExitNoDevice;
    s.out << "software version: " << config.version << "\n";
    for (const auto& m : config.modes) {
        s.out << "device " << m.deviceType << " \"" << m.name << "\" tag " << m.deviceTag << ": mode " << m.mode << " "
              << Hex4(m.vid) << ":" << Hex4(m.pid) << " " << m.description << " " << m.interfaceText << "\n";
    }
    const resources::CurrentDevice current = resources::SelectCurrentDevice(config);
    s.out << "database: " << s.dbPath << "\n";

    resources::SetLanguageFolder(s.programFolder + "language/");
    const int language = RunLanguage(s);
    const std::string lan = resources::LanguageFilePath(language);
    resources::DeviceLayout layout;
    xml::XmlError error;
    const std::string path = resources::DeviceFilePath(s.programFolder, current.tag);
    // Text ids in the device file are resolved through the run language's file, so labels come out
    // in that language.
    if (!resources::ReadDeviceFile(
            path, [&](int id) { return resources::LookupLanguageText(lan, id); }, layout, &error)) {
        s.err << "kestry-mouse-cli: cannot use " << path << ": " << error.reason;
        if (error.line > 0) s.err << " (line " << error.line << ")";
        s.err << "\n";
        return kExitNoDevice;
    }
    s.out << "picture: " << layout.mouseImage << "\n";
    for (const auto& k : layout.keys) {
        s.out << "button " << k.keyValue << " \"" << k.label << "\" default " << k.funcType << "/" << k.funcValue
              << " \"" << resources::LookupLanguageText(lan, resources::ToInt(k.funcDesc)) << "\"\n";
    }
    return kExitOk;
}

// --lang wins outright. Otherwise the chooser weighs the stored language id and the desktop's UI
// language, keeping only languages with a file. The caller must set the language folder first.
int RunLanguage(const Session& s)
{
    if (!s.options.lang.empty()) return resources::ToInt(s.options.lang);
    resources::UserSettings settings(*s.settings);
    return resources::ChooseRunLanguage(settings.PeekLanguageId(), platform::UserUiLanguageId(),
                                        [](int id) { return resources::LanguageFileExists(id); });
}

store::LanguageTextFn RunTexts(const Session& s)
{
    resources::SetLanguageFolder(s.programFolder + "language/");
    const std::string path = resources::LanguageFilePath(RunLanguage(s));
    // The path is captured by value, so the returned function stays usable after the Session is
    // gone.
    return [path](int id) { return resources::LookupLanguageText(path, id); };
}

bool IsNumber(const std::string& text)
{
    // At most nine digits keeps the value within int. "123" passes, while "", "-1" and
    // "1234567890" do not.
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

bool LoadConfig(Session& s, resources::DeviceConfig& config)
{
    xml::XmlError error;
    const std::string path = resources::ConfigFilePath(s.programFolder);
    if (resources::ReadConfigXml(path, SkinFolder(s.programFolder), config, &error)) return true;
    s.err << "kestry-mouse-cli: cannot use " << path << ": " << error.reason;
    // The line is added only when the parser reported one above 0.
    if (error.line > 0) s.err << " (line " << error.line << ")";
    s.err << "\n";
    return false;
}

std::string DeviceTag(const std::string& programFolder)
{
    resources::DeviceConfig config;
    // A null error pointer: any failure here falls back silently to kDefaultDeviceTag instead of
    // printing.
    if (!resources::ReadConfigXml(resources::ConfigFilePath(programFolder), SkinFolder(programFolder), config, nullptr))
        return kDefaultDeviceTag;
    return resources::SelectCurrentDevice(config).tag;
}

}  // namespace kestry::cli
