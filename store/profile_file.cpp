/*
 * Writes a device profile from a ConfigStore into an XML document and reads such a document back
 * into the store. Export walks the store under one Guard and emits profileinfo's children in a
 * fixed order through the XmlDocument cursor calls AddElem, IntoElem and OutOfElem. Import first
 * parses the whole document into a ProfileContent, keeping values as text and without touching the
 * store. It then takes the Guard, checks the profile and applies everything inside one
 * RunInTransaction, so a failed write stops the rest. Validation happens while applying:
 * unresolved references and values that are not integers are dropped there.
 */
#include "store/profile_file.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "store/config_keys.h"
#include "store/config_store.h"
#include "store/xml_file.h"
#include "xml/xml_document.h"

namespace kestry::store {
namespace {

constexpr char kRoot[] = "profile";
constexpr char kInfo[] = "profileinfo";
constexpr char kKeyItems[] = "keyitems";
constexpr char kLightItems[] = "Lightitems";
constexpr char kDpi[] = "Mouse_DPI";
constexpr char kMouse[] = "Mouse";
constexpr char kItem[] = "item";

// Buttons of the mouse: key codes 0 ... 8.
constexpr int kLastKeyCode = 8;

// Assignment kinds whose macro value is the id of a row of the database that wrote the file.
constexpr int kKindMacro = 5;
// Kinds 9 and 10 are looked up in the extra-data rows, kind 11 in the texts.
constexpr int kKindProgram = 9;
constexpr int kKindWebPage = 10;
constexpr int kKindText = 11;

// An element and the setting its attribute carries.
struct SettingElement {
    // Element or attribute name as written in the file.
    const char* name;
    // Config key the value is read and stored under through Get/SetConfigValue.
    const char* key;
};

// Attributes of <Mouse_DPI>.
constexpr SettingElement kDpiAttributes[] = {
    {"dpi_flag", kKeyDpiFlag},
    {"dpi_index", kKeyDpiIndex},
    {"dpi_count", kKeyDpiCount},
};

// DPI1 ... DPI6 carry DPI levels 0 ... 5. Files of the Windows program stop at DPI5, so the
// sixth level of such a file keeps its value; its reader passes over DPI6.
constexpr int kFileDpiLevels = 6;

// Children of <Mouse>, in file order; each carries its setting in `value`.
constexpr SettingElement kMouseSettings[] = {
    {"button_respondtime", kKeyButtonRespondTime},
    {"report_rate", kKeyReportRate},
    {"sensor_flag", kKeySensorFlag},
    {"liftoff_height", kKeyLiftoffHeight},
    {"scroll_flag", kKeyScrollFlag},
    {"e-sports_flag", kKeyHighspeedMode},
    {"leftbtn_lock", kKeyLeftButtonLock},
};

// Level 0 is written as DPI1 and level 5 as DPI6.
std::string DpiElement(int level)
{
    return "DPI" + std::to_string(level + 1);
}

// The result of GetConfigValue is ignored, so the returned text is whatever value holds after the
// call.
std::string Setting(const ConfigStore& store, int profile, const std::string& key)
{
    std::string value;
    store.GetConfigValue(profile, key, value);
    return value;
}

// ---- reading ----

// A setting found in the file, before validation.
struct FileSetting {
    std::string key;
    std::string value;
};

// A lighting item found in the file.
struct FileLight {
    std::string mode, brightness, speed, direction, colorful, colorIndex, colorValue;
};

// What a profile file holds, as read.
struct ProfileContent {
    // Separates an absent keyitems, which leaves the assignments alone, from an empty one, which
    // Apply still passes on as an empty list.
    bool hasKeyItems = false;
    std::vector<KeyAssignmentRecord> keys;  // items with sound numbers; references still unchecked
    bool hasLightItems = false;
    std::string lightMode;
    std::vector<FileLight> lights;
    // Key/value pairs in read order, including empty text for absent attributes; Apply skips
    // values that are not decimal integers.
    std::vector<FileSetting> settings;
};

// A number attribute: a missing one reads 0, a present one must be a decimal integer.
std::optional<int> NumberAttribute(const xml::XmlDocument& doc, std::string_view name)
{
    // Empty text gives 0, so an absent macro_value2 reads 0, while text DecimalInt rejects makes
    // the result empty and its item is dropped.
    const std::string text = doc.GetAttrib(name);
    if (text.empty()) return 0;
    return DecimalInt(text);
}

std::optional<KeyAssignmentRecord> ReadKeyItem(const xml::XmlDocument& doc)
{
    // key_code has no default of 0: it must parse and lie in 0 ... 8, so key_code="9" drops the
    // item.
    const std::optional<int> keyCode = DecimalInt(doc.GetAttrib("key_code"));
    if (!keyCode || *keyCode < 0 || *keyCode > kLastKeyCode) return std::nullopt;
    const auto type = NumberAttribute(doc, "macro_type");
    const auto value = NumberAttribute(doc, "macro_value");
    const auto value2 = NumberAttribute(doc, "macro_value2");
    const auto value3 = NumberAttribute(doc, "macro_value3");
    // One unparsable number drops the whole item rather than zeroing that field.
    if (!type || !value || !value2 || !value3) return std::nullopt;
    KeyAssignmentRecord record;
    record.keyCode = *keyCode;
    record.macroType = *type;
    record.macroValue = *value;
    record.macroValue2 = *value2;
    record.macroValue3 = *value3;
    record.macroDesc = doc.GetAttrib("macro_desc");
    return record;
}

// Reads <profileinfo>'s children in file order (the cursor is inside <profileinfo>).
ProfileContent ReadContent(xml::XmlDocument& doc, bool hasLighting)
{
    ProfileContent content;
    // Blocks are looked up in the order BuildProfileDocument writes them. Each IntoElem is matched
    // by an OutOfElem, so the cursor is back at profileinfo's level before the next lookup.
    if (doc.FindElem(kKeyItems)) {
        content.hasKeyItems = true;
        doc.IntoElem();
        while (doc.FindElem(kItem))
            if (auto record = ReadKeyItem(doc)) content.keys.push_back(std::move(*record));
        doc.OutOfElem();
    }
    // Without hasLighting the block is not looked up, so hasLightItems stays false and ApplyLights
    // never runs.
    if (hasLighting && doc.FindElem(kLightItems)) {
        content.hasLightItems = true;
        content.lightMode = doc.GetAttrib("lightmode");
        doc.IntoElem();
        while (doc.FindElem(kItem))
            content.lights.push_back({doc.GetAttrib("light_mode"), doc.GetAttrib("brightness"), doc.GetAttrib("speed"),
                                      doc.GetAttrib("direction"), doc.GetAttrib("colorful"),
                                      doc.GetAttrib("colorindex"), doc.GetAttrib("color_value")});
        doc.OutOfElem();
    }
    if (doc.FindElem(kDpi)) {
        // The three attributes are recorded even when absent, as empty text that Apply later
        // skips.
        for (const SettingElement& a : kDpiAttributes) content.settings.push_back({a.key, doc.GetAttrib(a.name)});
        doc.IntoElem();
        for (int level = 0; level < kFileDpiLevels; ++level) {
            // A missing DPIn element contributes nothing, so a file that stops at DPI5 leaves
            // level 5's stored value and colour as they are.
            if (!doc.FindElem(DpiElement(level))) continue;
            content.settings.push_back({DpiValueKey(level), doc.GetAttrib("value")});
            content.settings.push_back({DpiRgbKey(level), doc.GetAttrib("color")});
        }
        doc.OutOfElem();
    }
    if (doc.FindElem(kMouse)) {
        doc.IntoElem();
        for (const SettingElement& e : kMouseSettings)
            if (doc.FindElem(e.name)) content.settings.push_back({e.key, doc.GetAttrib("value")});
        doc.OutOfElem();
    }
    return content;
}

// ---- applying ----

// Whether the row an assignment refers to exists here. The file carries only ids, which belong
// to the database that wrote it; programs and web pages must also carry the same caption.
bool ReferenceExists(const ConfigStore& store, const KeyAssignmentRecord& record)
{
    switch (record.macroType) {
        case kKindMacro: {
            MacroRecord macro;
            return store.GetMacro(record.macroValue, macro);
        }
        case kKindProgram:
        case kKindWebPage: {
            std::string caption, param;
            int type = 0;
            // Both the row and an equal caption are needed: macro_desc "calc" against a stored
            // caption "Calc" fails, and the item is skipped.
            return store.GetKeyExtra(record.macroValue, caption, param, type) && caption == record.macroDesc;
        }
        case kKindText: {
            std::string name;
            return store.GetTextName(record.macroValue, name);
        }
        // Other kinds are accepted without a lookup.
        default:
            return true;
    }
}

// Overwrites a field with a file value when that is a decimal integer.
void Take(int& field, const std::string& text)
{
    // A field whose file text does not parse keeps the value GetLight read, so brightness=""
    // leaves the stored brightness.
    if (auto value = DecimalInt(text)) field = *value;
}

bool ApplyLights(ConfigStore& store, int profile, const ProfileContent& content)
{
    // The active mode is switched only when that mode has a light row in this profile. An
    // unparsable or unknown lightmode leaves the active light unchanged; only a failed
    // SetActiveLight aborts.
    if (auto mode = DecimalInt(content.lightMode)) {
        LightRecord active;
        if (store.GetLight(profile, *mode, active) && !store.SetActiveLight(profile, *mode)) return false;
    }
    for (const FileLight& item : content.lights) {
        const auto mode = DecimalInt(item.mode);
        LightRecord record;
        // The record comes from GetLight, so config_func and reserved, which the update statement
        // also writes, keep their stored values.
        if (!mode || !store.GetLight(profile, *mode, record)) continue;  // no such effect here
        Take(record.brightness, item.brightness);
        Take(record.speed, item.speed);
        Take(record.direction, item.direction);
        Take(record.colorful, item.colorful);
        Take(record.colorIndex, item.colorIndex);
        Take(record.colorValue, item.colorValue);
        if (!store.UpdateLight(profile, *mode, record)) return false;
    }
    return true;
}

bool Apply(ConfigStore& store, int profile, const ProfileContent& content)
{
    if (content.hasKeyItems) {
        std::vector<KeyAssignmentRecord> keys;
        // The record is taken by value so its profile can be set without changing content. When
        // keyitems was present, even an empty list is passed to ReplaceKeyAssignments.
        for (KeyAssignmentRecord record : content.keys) {
            if (!ReferenceExists(store, record)) continue;  // the button keeps its default
            record.profile = profile;
            keys.push_back(std::move(record));
        }
        if (!store.ReplaceKeyAssignments(profile, keys)) return false;
    }
    if (content.hasLightItems && !ApplyLights(store, profile, content)) return false;
    // Settings are written in read order: DPI attributes, then DPI levels, then the Mouse
    // children.
    for (const FileSetting& s : content.settings) {
        if (!DecimalInt(s.value)) continue;  // the current value stays
        if (!store.SetConfigValue(profile, s.key, s.value)) return false;
    }
    return true;
}

}  // namespace

FileResult BuildProfileDocument(const ConfigStore& store, int profileId, bool hasLighting, xml::XmlDocument& doc)
{
    auto guard = store.Guard();  // one state of the profile
    std::string name;
    if (!store.GetProfileName(profileId, name))
        return {FileError::UnknownId, "there is no profile " + std::to_string(profileId), 0};

    // The target becomes a fresh document before anything is added, so nothing earlier in doc
    // reaches the file. For an unknown id, doc is returned untouched.
    doc = xml::XmlDocument();
    doc.SetDeclaration(kXmlFileDeclaration);
    doc.AddElem(kRoot);
    doc.IntoElem();
    doc.AddElem(kInfo);
    doc.SetAttrib("name", name);
    doc.IntoElem();

    doc.AddElem(kKeyItems);
    doc.IntoElem();
    std::vector<KeyAssignmentRecord> keys;
    // Only fn layer 0 is written, and each stored assignment is copied as is, without the
    // reference checks that import applies.
    store.ListKeyAssignments(profileId, 0, keys);
    for (const KeyAssignmentRecord& k : keys) {
        doc.AddElem(kItem);
        doc.SetAttrib("key_code", k.keyCode);
        doc.SetAttrib("macro_type", k.macroType);
        doc.SetAttrib("macro_value", k.macroValue);
        doc.SetAttrib("macro_value2", k.macroValue2);
        doc.SetAttrib("macro_value3", k.macroValue3);
        doc.SetAttrib("macro_desc", k.macroDesc);
    }
    doc.OutOfElem();

    if (hasLighting) {
        doc.AddElem(kLightItems);
        doc.SetAttrib("lightmode", store.GetActiveLightMode(profileId));
        doc.IntoElem();
        std::vector<LightRecord> lights;
        store.ListLights(profileId, lights);
        for (const LightRecord& l : lights) {
            doc.AddElem(kItem);
            doc.SetAttrib("light_mode", l.mode);
            doc.SetAttrib("brightness", l.brightness);
            doc.SetAttrib("speed", l.speed);
            doc.SetAttrib("direction", l.direction);
            doc.SetAttrib("colorful", l.colorful);
            doc.SetAttrib("colorindex", l.colorIndex);
            doc.SetAttrib("color_value", l.colorValue);
        }
        doc.OutOfElem();
    }

    doc.AddElem(kDpi);
    for (const SettingElement& a : kDpiAttributes) doc.SetAttrib(a.name, Setting(store, profileId, a.key));
    doc.IntoElem();
    // All six levels are always written, each with the stored text of its value and colour keys.
    for (int level = 0; level < kFileDpiLevels; ++level) {
        doc.AddElem(DpiElement(level));
        doc.SetAttrib("value", Setting(store, profileId, DpiValueKey(level)));
        doc.SetAttrib("color", Setting(store, profileId, DpiRgbKey(level)));
    }
    doc.OutOfElem();

    doc.AddElem(kMouse);
    doc.IntoElem();
    for (const SettingElement& e : kMouseSettings) {
        doc.AddElem(e.name);
        doc.SetAttrib("value", Setting(store, profileId, e.key));
    }
    doc.OutOfElem();
    return {};
}

FileResult ExportProfileFile(const ConfigStore& store, int profileId, bool hasLighting, const std::string& path)
{
    xml::XmlDocument doc;
    FileResult built = BuildProfileDocument(store, profileId, hasLighting, doc);
    // A build failure is returned instead of saving, so an unknown id writes no file.
    return built.Ok() ? SaveXmlFile(doc, path) : built;
}

FileResult LoadProfileFile(const std::string& path, xml::XmlDocument& doc)
{
    FileResult loaded = LoadXmlFile(path, kRoot, doc);
    if (!loaded.Ok()) return loaded;
    doc.IntoElem();
    // The search moves the cursor, so ResetPos puts it back to the top for the caller.
    const bool hasInfo = doc.FindElem(kInfo);
    doc.ResetPos();
    if (!hasInfo) return {FileError::WrongRoot, "the file has no <profileinfo>", 0};
    return {};
}

FileResult ImportProfileDocument(ConfigStore& store, int profileId, bool hasLighting, xml::XmlDocument& doc)
{
    // Starting from the top makes the call independent of where LoadProfileFile or an earlier
    // caller left the cursor.
    doc.ResetPos();
    if (!doc.FindElem(kRoot)) return {FileError::WrongRoot, "the root element is not <profile>", 0};
    doc.IntoElem();
    // A file without <profileinfo> holds nothing to import: stop before anything changes.
    if (!doc.FindElem(kInfo)) return {FileError::WrongRoot, "the file has no <profileinfo>", 0};
    doc.IntoElem();
    // Parsing finishes before the Guard is taken, so the store is held only for the profile check
    // and the transaction.
    const ProfileContent content = ReadContent(doc, hasLighting);

    auto guard = store.Guard();
    std::string name;
    // The profile is checked before the transaction, so an unknown id returns UnknownId rather
    // than StoreFailed.
    if (!store.GetProfileName(profileId, name))
        return {FileError::UnknownId, "there is no profile " + std::to_string(profileId), 0};
    if (!store.RunInTransaction([&] { return Apply(store, profileId, content); }))
        return {FileError::StoreFailed, "the database could not be changed", 0};
    return {};
}

FileResult ImportProfileFile(ConfigStore& store, int profileId, bool hasLighting, const std::string& path)
{
    xml::XmlDocument doc;
    FileResult loaded = LoadProfileFile(path, doc);
    return loaded.Ok() ? ImportProfileDocument(store, profileId, hasLighting, doc) : loaded;
}

}  // namespace kestry::store
