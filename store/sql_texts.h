#pragma once

namespace kestry::store {

// Every SQL text the store runs, by name. The texts themselves live in one table (sql_texts.cpp).
// The schema statements come first, in creation order, between SchemaFirst and SchemaLast.
enum class Sql : int {
    // Schema: tables and their indexes, in creation order.
    CreateConfigData,
    CreateProfileData,
    CreateProfileIndex,
    CreateTextData,
    CreateTextIndex,
    CreateKeyMacroData,
    CreateKeyIndex,
    CreateKeyOtherData,
    CreateOtherIdIndex,
    CreateKeyTextData,
    CreateKeyTextDataIndex,
    CreateMacroData,
    CreateMacroIdIndex,
    CreateMacroRecord,
    CreateMacroRecordIndex,
    CreateLightData,
    CreateLightIndex,
    CreateKeyLightData,
    CreateKeyLightIndex,

    // Connection and transaction control.
    SynchronousFull,
    SynchronousNormal,
    SynchronousOff,
    QuickCheck,
    Begin,
    End,
    Rollback,
    Savepoint,
    Release,
    RollbackToSavepoint,

    // Settings.
    SetConfigValue,
    GetConfigValue,
    InsertConfigValue,
    ListConfigValues,

    // Profiles.
    AddProfile,
    RenameProfile,
    GetProfileName,
    ListProfiles,
    ClearActiveProfile,
    SetActiveProfile,
    GetActiveProfile,

    // Texts.
    AddText,
    DeleteText,
    RenameText,
    GetTextName,
    SetTextContent,
    GetTextContent,
    ListTexts,

    // Key assignments and their extra data.
    DeleteKeyAssignment,
    InsertKeyAssignment,
    GetKeyAssignment,
    SetKeyDescription,
    ListKeyAssignments,
    DeleteKeyAssignments,
    AddKeyExtra,
    GetKeyExtra,
    ListAllKeyAssignments,
    SetKeyExtra,
    DeleteKeyExtra,

    // Lighting.
    CountLights,
    AddLight,
    UpdateLight,
    ClearActiveLight,
    SetActiveLight,
    GetActiveLightMode,
    GetLight,
    ListLights,

    // Macros and their events.
    AddMacro,
    RenameMacro,
    DeleteMacro,
    DeleteMacroRecords,
    GetMacro,
    UpdateMacro,
    ListMacros,
    AddMacroEvent,
    ListMacroEvents,

    Count,

    SchemaFirst = CreateConfigData,
    SchemaLast = CreateKeyLightIndex,
};

// The NUL-terminated text of a statement.
const char* SqlText(Sql id);

}  // namespace kestry::store
