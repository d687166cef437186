#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/records.h"
#include "store/sqlite_db.h"

namespace kestry::store {

// The configuration database: profiles, per-profile settings, key assignments, texts, lighting,
// macros and macro events. One recursive lock serialises every operation, so the UI thread and
// the device worker may both use the store; operations may call one another under the lock.
// Without a connection every write reports failure and every read finds nothing.
// Why the last Open of a store failed.
enum class OpenFailure {
    None,
    Damaged,   // the file is damaged or not a database
    Unusable,  // the file could not be opened or completed (access rights, a full disk, a lock)
};

class ConfigStore {
public:
    // The process-wide store, created on first use (thread-safe).
    static ConfigStore& Instance();

    // A separate store (tests, benchmarks, tools). Commits are synced as `sync` says.
    explicit ConfigStore(SyncMode sync = SyncMode::Full);
    virtual ~ConfigStore();
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    // base folder (ends in '/') + "db/" + tag + "_datav3.db".
    static std::string DatabasePath(std::string_view baseFolder, std::string_view tag);

    // Opens DatabasePath(baseFolder, tag), creating the "db" folder and the file when missing.
    bool Open(std::string_view baseFolder, std::string_view tag);
    // Opens the database at `path` (":memory:" for a private in-memory one). A missing file is
    // created with the full schema. An existing file is checked first: a file that is not a
    // database, or is damaged, is left untouched (SQLite's error text is traced) and the result is
    // false. On a sound file, tables and indexes that are missing are created; existing ones are
    // never altered.
    bool OpenPath(const std::string& path);
    void Close();
    // Result of the last Open.
    bool IsOpen() const;
    // Why the last Open failed, with SQLite's error text.
    OpenFailure LastOpenFailure() const;
    std::string LastOpenError() const;
    std::string Path() const;

    // Holds the store's lock, for callers that need several operations to see one state.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> Guard() const;
    // Runs `steps` under the lock in one transaction: kept when it returns true and the commit
    // works, else rolled back. Operations called inside join the transaction.
    bool RunInTransaction(const std::function<bool()>& steps);

    // Settings (t_configdata). Values are decimal text.
    // Updates the row; a missing row of an existing profile is inserted. False when nothing was kept.
    bool SetConfigValue(int profile, std::string_view key, std::string_view value);
    bool SetConfigValue(int profile, std::string_view key, int value);
    // True and the value, or false and "".
    bool GetConfigValue(int profile, std::string_view key, std::string& value) const;
    // The value as a number; a missing row or a non-number reads as 0.
    int GetConfigInt(int profile, std::string_view key) const;
    // Every (key, value) row of the profile, in creation order; returns the count.
    int ListConfigValues(int profile, std::vector<std::pair<std::string, std::string>>& rows) const;
    // Writes the restore value of every key except "version", in one transaction.
    bool ResetSettings(int profile);
    // Restore defaults: deletes the profile's key assignments and resets its settings, as one unit.
    bool RestoreDefaults(int profile);

    // Profiles (t_profile_data).
    // Inserts the profile (status 0, type 0) with its default settings rows, as one unit. New id or 0.
    int AddProfile(const ProfileRecord& record);
    bool RenameProfile(int profileId, std::string_view name);
    bool GetProfileName(int profileId, std::string& name) const;
    int ListProfiles(std::vector<ProfileRecord>& records) const;
    // Makes the profile the only active one. An unknown id changes nothing and gives false.
    bool SetActiveProfile(int profileId);
    // The active profile's id, or 0.
    int GetActiveProfile() const;
    // Shown names are produced from stored ones by this function (identity until one is set).
    void SetProfileNameTranslator(std::function<std::string(std::string_view stored)> translator);

    // Texts (t_text_data).
    int AddText(const TextRecord& record);
    bool DeleteText(int textId);
    bool RenameText(int textId, std::string_view name);
    bool GetTextName(int textId, std::string& name) const;
    bool SetTextContent(int textId, std::string_view content);
    bool GetTextContent(int textId, std::string& content) const;
    int ListTexts(std::vector<TextRecord>& records) const;

    // Key assignments (t_key_macro_data) and their extra data (t_key_otherdata).
    // Replaces the button's row in one transaction: the old row goes, the new one is inserted when
    // macro value or macro value 2 is non-zero. New id; 0 when nothing was inserted. A failed
    // insert keeps the old row.
    int SetKeyAssignment(const KeyAssignmentRecord& record);
    // Reads, updates and lists always address fn layer 0, whatever fnLayer says.
    bool GetKeyAssignment(int profile, int fnLayer, int keyCode, KeyAssignmentRecord& record) const;
    bool SetKeyDescription(int profile, int fnLayer, int keyCode, std::string_view text);
    int ListKeyAssignments(int profile, int fnLayer, std::vector<KeyAssignmentRecord>& records) const;
    bool DeleteKeyAssignments(int profile);
    // Import: all the profile's assignments are replaced by `records` (those with a macro value or
    // macro value 2) as one unit; on any failure the old ones stay.
    bool ReplaceKeyAssignments(int profile, const std::vector<KeyAssignmentRecord>& records);
    int AddKeyExtra(std::string_view caption, std::string_view param, int type);
    // False when there is no such row; the outputs are then left as they were.
    bool GetKeyExtra(int id, std::string& caption, std::string& param, int& type) const;
    // Stores the extra-data row under the given id, replacing a row that has it.
    bool SetKeyExtra(int id, std::string_view caption, std::string_view param, int type);
    bool DeleteKeyExtra(int id);
    // Every key assignment row of every profile and layer.
    int ListAllKeyAssignments(std::vector<KeyAssignmentRecord>& records) const;

    // Lighting (t_light_data).
    int CountLights(int profile) const;
    int AddLight(const LightRecord& record);
    bool UpdateLight(int profile, int mode, const LightRecord& record);
    // Makes the (profile, mode) row the profile's only active one; an unknown mode changes nothing.
    bool SetActiveLight(int profile, int mode);
    int GetActiveLightMode(int profile) const;
    bool GetLight(int profile, int mode, LightRecord& record) const;
    int ListLights(int profile, std::vector<LightRecord>& records) const;

    // Macros (t_macro_data) and their events (t_macrorecord).
    // A macro with play type 0, play times 1, delay type 1, delay time 0.
    int AddMacro(std::string_view name);
    int AddMacroWithSettings(const MacroRecord& record);
    bool RenameMacro(int macroId, std::string_view name);
    // Deletes the macro and its events as one unit.
    bool DeleteMacro(int macroId);
    bool GetMacro(int macroId, MacroRecord& record) const;
    bool UpdateMacro(const MacroRecord& record);
    int ListMacros(std::vector<MacroRecord>& records) const;
    int AddMacroEvent(const MacroEventRecord& record);
    // Inserts all events as one unit; false (and none kept) when any insert fails.
    bool AddMacroEvents(const std::vector<MacroEventRecord>& records);
    // In ascending record index.
    int ListMacroEvents(int macroId, std::vector<MacroEventRecord>& records) const;
    bool DeleteMacroEvents(int macroId);

private:
    bool CreateSchema(const std::string& path);
    bool OpenExisting(const std::string& path);
    bool EnsureSchema();
    // kSqlOk for a sound file, else what was found (kSqlCorrupt for failed checks).
    int CheckIntegrity();
    void SetOpenFailure(OpenFailure failure);
    bool InsertDefaultSettings(int profile);
    bool ProfileExists(int profileId) const;
    bool InsertKeyAssignment(const KeyAssignmentRecord& record);
    int LastId() const;
    std::string ShownProfileName(std::string stored) const;

    // mutable: reads take the lock and prepare statements on the shared connection.
    mutable SQLiteDB database_;
    mutable std::recursive_mutex lock_;
    std::string path_;
    bool open_ = false;
    OpenFailure failure_ = OpenFailure::None;
    std::string failureText_;
    SyncMode sync_;
    std::function<std::string(std::string_view)> translateName_;
};

}  // namespace kestry::store
