// kestry-mouse-cli: profiles and macros, their files, over the same store functions as the program.
#include <ostream>
#include <vector>

#include "cli/cli_internal.h"
#include "cli/cli_store.h"
#include "cli/worker_run.h"
#include "device/key_tasks.h"
#include "device/task_codes.h"
#include "resources/numbers.h"
#include "store/config_store.h"
#include "store/macro_file.h"
#include "store/macros.h"
#include "store/profile_file.h"
#include "store/profiles.h"
#include "xml/xml_document.h"

namespace kestry::cli {
namespace {

// The simulated mouse, like the shipped one, has no lighting.
constexpr bool kHasLighting = false;

// The id operand at `index`, or 0 (with the reason on err) when it is not a positive number.
int IdOperand(Session& s, size_t index, const char* what)
{
    // A missing operand, one that is not a number, and any number below 1 all give 0. Callers can
    // test for 0 because a real id is always 1 or more.
    const auto& ops = s.options.operands;
    if (index >= ops.size() || !IsNumber(ops[index]) || resources::ToInt(ops[index]) < 1) {
        s.err << "kestry-mouse-cli: " << what << " needs an id (a number from 1)";
        // The bad operand is named only when one was given; a missing one gets just the
        // requirement.
        if (index < ops.size()) s.err << ", not " << ops[index];
        s.err << "\n";
        return 0;
    }
    return resources::ToInt(ops[index]);
}

// The operand at `index`, or empty (with the reason on err).
std::string Operand(Session& s, size_t index, const char* what, const char* name)
{
    const auto& ops = s.options.operands;
    // An empty operand counts as missing, so callers can use empty() alone as the failure test.
    if (index < ops.size() && !ops[index].empty()) return ops[index];
    s.err << "kestry-mouse-cli: " << what << " needs " << name << "\n";
    return {};
}

// Says why a file could not be used, with its exit status.
int ReportFileError(Session& s, const store::FileResult& r, const std::string& path, const char* kind)
{
    // Callers put this result in an if-condition and carry on only when it is zero. So None's
    // kExitOk is the one outcome that lets them go on, and each other error has its own exit
    // status.
    switch (r.error) {
        case store::FileError::None:
            return kExitOk;
        case store::FileError::CannotOpen:
            s.err << "kestry-mouse-cli: cannot open " << path << ": " << r.detail << "\n";
            return kExitNoFile;
        case store::FileError::CannotWrite:
            s.err << "kestry-mouse-cli: " << r.detail << "\n";
            return kExitNoFile;
        case store::FileError::NotWellFormed:
            s.err << "kestry-mouse-cli: " << path << " is not well-formed XML";
            // The line and parser detail are added only when the parser gave a line number.
            if (r.line > 0) s.err << " (line " << r.line << ": " << r.detail << ")";
            s.err << "\n";
            return kExitNotWellFormed;
        case store::FileError::WrongRoot:
            s.err << "kestry-mouse-cli: " << path << " is not a " << kind << " file (" << r.detail << ")\n";
            return kExitWrongFile;
        case store::FileError::UnknownId:
            s.err << "kestry-mouse-cli: " << r.detail << "\n";
            return kExitUnknownId;
        case store::FileError::StoreFailed:
            s.err << "kestry-mouse-cli: " << r.detail << " in " << s.dbPath << "; nothing was imported\n";
            return kExitStore;
    }
    // Reached only when the error holds a value outside the listed cases.
    return kExitStore;
}

int NoSuch(Session& s, const char* what, int id)
{
    s.err << "kestry-mouse-cli: there is no " << what << " " << id << "\n";
    return kExitUnknownId;
}

// Existence is tested by looking up the name; the name itself is thrown away.
bool ProfileExists(const store::ConfigStore& store, int id)
{
    std::string name;
    return store.GetProfileName(id, name);
}

// The word for "macro" from the session's texts, which ShownMacroName uses to build the name that
// is shown.
std::string MacroWord(Session& s)
{
    return RunTexts(s)(store::kTextMacro);
}

}  // namespace

int CmdProfileList(Session& s)
{
    store::ConfigStore store;
    // OpenStore returns the current profile id; anything below 1 means the store cannot be used.
    const int current = OpenStore(s, store);
    if (current < 1) return ReportStoreUnusable(s);
    std::vector<store::ProfileRecord> profiles;
    store.ListProfiles(profiles);
    // The current profile is marked with a star; with current 2 the line reads "2 * name".
    for (const auto& p : profiles) s.out << p.profileId << (p.profileId == current ? " * " : "   ") << p.name << "\n";
    return kExitOk;
}

int CmdProfileSwitch(Session& s)
{
    const int id = IdOperand(s, 0, "profile switch");
    if (id == 0) return kExitUsage;
    WorkerRun run;
    // Open has already reported why the store is unusable, so only the exit status is returned
    // here.
    if (!run.Open(s, false)) return kExitStore;
    // The id is checked before switching, so an unknown id reports kExitUnknownId and leaves the
    // store untouched.
    if (!ProfileExists(run.store, id)) return NoSuch(s, "profile", id);
    if (!store::SwitchProfile(run.store, id)) return ReportStoreUnusable(s);
    // This updates the run, its window and its worker together, so the send below uses the new
    // profile and not the one Open read.
    run.SetProfile(id);
    // The switch is already stored; if the mouse is unreachable, the note tells the user it goes
    // over with the next apply.
    return run.SendProfile("the profile is active and goes to the mouse with the next apply");
}

int CmdProfileRename(Session& s)
{
    const int id = IdOperand(s, 0, "profile rename");
    if (id == 0) return kExitUsage;
    const std::string name = Operand(s, 1, "profile rename", "a name that is not empty");
    if (name.empty()) return kExitUsage;
    store::ConfigStore store;
    // Renaming touches only the database; no worker or device task is involved.
    if (OpenStore(s, store) < 1) return ReportStoreUnusable(s);
    if (!ProfileExists(store, id)) return NoSuch(s, "profile", id);
    if (!store::SetProfileName(store, id, name)) return ReportStoreUnusable(s);
    return kExitOk;
}

int CmdProfileExport(Session& s)
{
    const std::string path = Operand(s, 0, "profile export", "a file name");
    if (path.empty()) return kExitUsage;
    store::ConfigStore store;
    const int current = OpenStore(s, store);
    if (current < 1) return ReportStoreUnusable(s);
    // The id option picks the profile to export; without it, the current profile is exported.
    const int id = s.options.id > 0 ? s.options.id : current;
    if (int code = ReportFileError(s, store::ExportProfileFile(store, id, kHasLighting, path), path, "profile"))
        return code;
    std::string name;
    // The name is read only for the message; its result is not checked.
    store.GetProfileName(id, name);
    s.out << "profile " << id << " \"" << name << "\" exported to " << path << "\n";
    return kExitOk;
}

int CmdProfileImport(Session& s)
{
    const std::string path = Operand(s, 0, "profile import", "a file name");
    if (path.empty()) return kExitUsage;
    // The file is checked before the database is opened: a file that cannot be used changes nothing.
    xml::XmlDocument doc;
    if (int code = ReportFileError(s, store::LoadProfileFile(path, doc), path, "profile")) return code;
    WorkerRun run;
    if (!run.Open(s, false)) return kExitStore;
    // The file is always imported into the current profile, the one Open read.
    if (int code = ReportFileError(s, store::ImportProfileDocument(run.store, run.profile, kHasLighting, doc), path,
                                   "profile"))
        return code;
    s.out << "imported " << path << " into profile " << run.profile << "\n";
    return run.SendProfile("the profile is stored and goes to the mouse with the next apply");
}

int CmdMacroList(Session& s)
{
    store::ConfigStore store;
    if (OpenStore(s, store) < 1) return ReportStoreUnusable(s);
    const std::string word = MacroWord(s);
    std::vector<store::MacroRecord> macros;
    store.ListMacros(macros);
    for (const auto& m : macros) {
        std::vector<store::MacroEventRecord> events;
        store.ListMacroEvents(m.macroId, events);
        s.out << m.macroId << " " << store::ShownMacroName(m.name, word) << " (" << events.size() << " events)\n";
    }
    return kExitOk;
}

int CmdMacroShow(Session& s)
{
    const int id = IdOperand(s, 0, "macro show");
    if (id == 0) return kExitUsage;
    store::ConfigStore store;
    if (OpenStore(s, store) < 1) return ReportStoreUnusable(s);
    store::MacroRecord m;
    if (!store.GetMacro(id, m)) return NoSuch(s, "macro", id);
    std::vector<store::MacroEventRecord> events;
    store.ListMacroEvents(id, events);
    s.out << "name: " << store::ShownMacroName(m.name, MacroWord(s)) << "\n"
          << "play type: " << m.playType << "\nplay times: " << m.playTimes << "\ndelay type: " << m.delayType
          << "\ndelay time: " << m.delayTime << "\n"
          << "index type value delay description\n";
    for (const auto& e : events)
        s.out << e.recordIndex << " " << e.type << " " << e.value << " " << e.delayTime << " " << e.description << "\n";
    return kExitOk;
}

int CmdMacroExport(Session& s)
{
    const int id = IdOperand(s, 0, "macro export");
    if (id == 0) return kExitUsage;
    const std::string path = Operand(s, 1, "macro export", "a file name");
    if (path.empty()) return kExitUsage;
    store::ConfigStore store;
    if (OpenStore(s, store) < 1) return ReportStoreUnusable(s);
    store::MacroRecord m;
    if (!store.GetMacro(id, m)) return NoSuch(s, "macro", id);
    const std::string shown = store::ShownMacroName(m.name, MacroWord(s));
    if (int code = ReportFileError(s, store::ExportMacroFile(store, id, shown, path), path, "macro")) return code;
    s.out << "macro " << id << " \"" << shown << "\" exported to " << path << "\n";
    return kExitOk;
}

int CmdMacroImport(Session& s)
{
    const std::string path = Operand(s, 0, "macro import", "a file name");
    if (path.empty()) return kExitUsage;
    xml::XmlDocument doc;
    if (int code = ReportFileError(s, store::LoadMacroFile(path, doc), path, "macro")) return code;
    WorkerRun run;
    if (!run.Open(s, false)) return kExitStore;
    int id = 0;
    // ImportMacroDocument reports the new macro's id through the pointer; it stays 0 if the import
    // fails before assigning it.
    if (int code = ReportFileError(s, store::ImportMacroDocument(run.store, doc, &id), path, "macro")) return code;
    store::MacroRecord m;
    // The name printed is the stored record's name, read back after the import.
    run.store.GetMacro(id, m);
    s.out << "imported " << path << " as macro " << id << " \"" << m.name << "\"\n";
    // A single download task sends the macro area; the note says when it reaches the mouse if the
    // mouse is unreachable.
    return run.RunTask(device::kTaskMacroDownload,
                       "the macro is stored and goes to the mouse with the next macro change");
}

int CmdMacroDelete(Session& s)
{
    const int id = IdOperand(s, 0, "macro delete");
    if (id == 0) return kExitUsage;
    WorkerRun run;
    if (!run.Open(s, false)) return kExitStore;
    store::MacroRecord m;
    if (!run.store.GetMacro(id, m)) return NoSuch(s, "macro", id);
    // The store is changed first; the device tasks that follow only bring the mouse in line with
    // it.
    if (!store::RemoveMacro(run.store, id)) return ReportStoreUnusable(s);
    // The later macros move down one position: the buttons' records follow the area.
    for (int task : device::kTasksAfterMacroDelete)
        if (int code = run.RunTask(task, "the macro is deleted here; the mouse keeps it until the next macro change"))
            return code;
    // Reached only when every task in kTasksAfterMacroDelete returned zero; the first nonzero
    // status stops the loop.
    return kExitOk;
}

}  // namespace kestry::cli
