/*
 * Converts between one stored macro with its events and the XML macro file. Export reads the macro
 * and its events under the store's lock, builds the document and saves it through SaveXmlFile.
 * Import loads the file and checks its root through LoadXmlFile, reads the settings and items into
 * records, then adds the macro and its events in one transaction, so a failure leaves no partial
 * macro behind. The new id reaches the caller only after that transaction is kept.
 */
#include "store/macro_file.h"

#include <vector>

#include "store/config_keys.h"
#include "store/config_store.h"
#include "store/macros.h"
#include "store/profile_file.h"
#include "store/xml_file.h"
#include "xml/xml_document.h"

namespace kestry::store {
namespace {

constexpr char kRoot[] = "macro";
constexpr char kInfo[] = "macroinfo";
constexpr char kItems[] = "macroitems";
constexpr char kItem[] = "item";

// Numbers of a macro file are stored as read: a missing or non-numeric one reads as its leading
// number, or 0.
int Number(const xml::XmlDocument& doc, std::string_view name)
{
    return ParseDecimal(doc.GetAttrib(name));
}

}  // namespace

FileResult BuildMacroDocument(const ConfigStore& store, int macroId, std::string_view shownName, xml::XmlDocument& doc)
{
    // The lock is held across both reads so the settings and the events come from one state of the
    // store, even if the device worker writes in between.
    auto guard = store.Guard();
    MacroRecord macro;
    if (!store.GetMacro(macroId, macro))
        return {FileError::UnknownId, "there is no macro " + std::to_string(macroId), 0};
    std::vector<MacroEventRecord> events;
    // The count is not checked: a macro without events gives an empty macroitems element.
    store.ListMacroEvents(macroId, events);

    // Cleared first so a reused document carries nothing from an earlier build.
    doc = xml::XmlDocument();
    doc.SetDeclaration(kXmlFileDeclaration);
    doc.AddElem(kRoot);
    doc.IntoElem();
    doc.AddElem(kInfo);
    // The shown name is written, not macro.name.
    doc.SetAttrib("macro_name", shownName);
    doc.SetAttrib("macro_type", macro.playType);
    doc.SetAttrib("play_times", macro.playTimes);
    doc.SetAttrib("delay_type", macro.delayType);
    doc.SetAttrib("delay_time", macro.delayTime);
    doc.AddElem(kItems);
    doc.IntoElem();
    for (const MacroEventRecord& e : events) {
        doc.AddElem(kItem);
        doc.SetAttrib("desc", e.description);
        doc.SetAttrib("index", e.recordIndex);
        doc.SetAttrib("type", e.type);
        doc.SetAttrib("value", e.value);
        doc.SetAttrib("timestamp", e.delayTime);
    }
    return {};
}

FileResult ExportMacroFile(const ConfigStore& store, int macroId, std::string_view shownName, const std::string& path)
{
    xml::XmlDocument doc;
    FileResult built = BuildMacroDocument(store, macroId, shownName, doc);
    return built.Ok() ? SaveXmlFile(doc, path) : built;
}

FileResult LoadMacroFile(const std::string& path, xml::XmlDocument& doc)
{
    return LoadXmlFile(path, kRoot, doc);
}

FileResult ImportMacroDocument(ConfigStore& store, xml::XmlDocument& doc, int* newMacroId)
{
    if (newMacroId) *newMacroId = 0;
    // The document may already have been walked while loading, so the search starts again from the
    // top.
    doc.ResetPos();
    if (!doc.FindElem(kRoot)) return {FileError::WrongRoot, "the root element is not <macro>", 0};
    doc.IntoElem();

    // Without <macroinfo> the macro is named " 导入" with all settings 0.
    MacroRecord macro;
    std::string fileName;
    if (doc.FindElem(kInfo)) {
        fileName = doc.GetAttrib("macro_name");
        macro.playType = Number(doc, "macro_type");
        macro.playTimes = Number(doc, "play_times");
        macro.delayType = Number(doc, "delay_type");
        macro.delayTime = Number(doc, "delay_time");
    }
    macro.name = ImportedMacroName(fileName);

    std::vector<MacroEventRecord> events;
    if (doc.FindElem(kItems)) {
        doc.IntoElem();
        // Events are kept in file order with their index as read; nothing here sorts or renumbers
        // them.
        while (doc.FindElem(kItem)) {
            MacroEventRecord e;
            e.type = Number(doc, "type");
            e.recordIndex = Number(doc, "index");
            e.value = Number(doc, "value");
            e.delayTime = Number(doc, "timestamp");
            e.description = doc.GetAttrib("desc");
            events.push_back(std::move(e));
        }
        doc.OutOfElem();
    }

    int id = 0;
    // AddMacroWithSettings and AddMacroEvents join this transaction, so a failed event insert also
    // undoes the new macro.
    const bool added = store.RunInTransaction([&] {
        id = store.AddMacroWithSettings(macro);
        if (id == 0) return false;
        // The file's events carry no macro id; each one takes the id just inserted.
        for (MacroEventRecord& e : events) e.macroId = id;
        return store.AddMacroEvents(events);
    });
    // id may be non-zero here after a rollback, so it is passed out only on success.
    if (!added) return {FileError::StoreFailed, "the database could not be changed", 0};
    if (newMacroId) *newMacroId = id;
    return {};
}

FileResult ImportMacroFile(ConfigStore& store, const std::string& path, int* newMacroId)
{
    // Zeroed here as well because a load failure returns before ImportMacroDocument would zero it.
    if (newMacroId) *newMacroId = 0;
    xml::XmlDocument doc;
    FileResult loaded = LoadMacroFile(path, doc);
    return loaded.Ok() ? ImportMacroDocument(store, doc, newMacroId) : loaded;
}

}  // namespace kestry::store
