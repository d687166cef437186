#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/pages/macro_rows.h"
#include "app/pages/page.h"

namespace kestry::platform {
struct CapturedEvent;
}
namespace kestry::ui {
class CArea;
class CIconButton;
class CRadioButton;
class CRecordList;
class MacroList;
class MButton;
class MComboBox;
class MControl;
class MEdit;
class MPicture;
class MPanel;
class MText;
}  // namespace kestry::ui

namespace kestry::app {

class KeyCaptureField;

// Control ids of the macros page.
enum MacrosPageControlId : uint32_t {
    kIdMacrosArea = 113,
    kIdMacrosCaptionStrip = 114,
    kIdMacrosTitle = 115,
    kIdMacroListPanel = 116,
    kIdMacroListCaption = 117,
    kIdMacroListFrame = 118,
    kIdMacroList = 119,
    kIdNewMacro = 120,
    kIdImportMacro = 121,
    kIdExportMacro = 122,
    kIdEventPanel = 123,
    kIdEventCaption = 124,
    kIdEventFrame = 125,
    kIdEventHeader = 126,
    kIdEventColumn1 = 127,  // to 130: number, type, event, delay
    kIdEventList = 131,
    kIdEventInsert = 132,  // made hidden: the insert area's own button inserts
    kIdDeleteEvent = 133,
    kIdDeleteAllEvents = 134,
    kIdEventCounter = 135,
    kIdRecordPanel = 136,
    kIdWheelChoice = 137,
    kIdRecord = 138,
    kIdDelayCaption = 139,
    kIdDelayDefault = 140,
    kIdDelayRecorded = 141,
    kIdDelayFixed = 142,
    kIdFixedDelayFrame = 143,
    kIdFixedDelay = 144,
    kIdFixedDelayUnit = 145,
    kIdInsertCaption = 146,
    kIdInsertWhere = 147,
    kIdInsertKey = 148,
    kIdInsertButton = 149,
    kIdInsertWheel = 150,
    kIdInsertPause = 151,
    kIdInsertKeyField = 152,
    kIdInsertPauseField = 153,
    kIdInsertButtonChoice = 154,
    kIdInsert = 155,
};

// The menu of the macro list's more image: its message and items.
inline constexpr int kMacroMenuCopy = 101;
inline constexpr int kMacroMenuDelete = 102;

// The macros tab: the stored macros, the events of the chosen one, the
// recorder over the window's global input capture, and the insert area.
// Every change of a macro's events or delay choice is stored at once and
// sent to the mouse; new, copied, deleted, renamed and imported macros
// rebuild the keys page's macro choices. UI thread only.
class MacrosPage : public Page {
public:
    using Page::Page;

    void Build(const platform::Rect& client) override;
    void Layout(const platform::Rect& client) override;
    platform::LResult OnMessage(uint32_t id, uint32_t code, platform::WParam wParam, platform::LParam lParam) override;
    // LoadList, keeping the chosen macro. While a recording runs the list is
    // loaded once it has stopped and been stored; an open rename keeps the list.
    void Refresh() override;
    void ApplyLanguageTexts() override;
    // Stops a recording (storing it) and closes the page's open fields.
    void CloseTransient() override;

    // Fills the macro list from the store and shows the chosen macro (the first when it is gone).
    void LoadList();
    // The choice of the macro list's menu (copy or delete).
    void OnMenuCommand(int item);
    bool Recording() const { return recording_; }

    // ---- The window's global input capture (capture modes 1 and 12) ----
    // A key or button event while a recording runs (capture mode 1).
    void RecordCapturedEvent(const platform::CapturedEvent& e);
    // A key taken for the insert area's key field (capture mode 12).
    void ShowInsertKey(int code, const std::string& name);
    // The window ended the capture of mode 1 or 12 (hidden window, closed pop-ups, exit).
    void CaptureEnded(int mode);

private:
    // ---- macros_page.cpp: building, the macro list ----
    void BuildList(ui::MPanel& page);
    void BuildEvents(ui::MPanel& page);
    void BuildRecorder(ui::MPanel& page);
    void BuildInsertArea(ui::MPanel& page);
    ui::MButton* MakeButton(ui::MPanel& page, uint32_t id, int text);
    ui::CRadioButton* MakeRadio(ui::MPanel& page, uint32_t id, int text, const char* group);
    ui::MComboBox* MakeCombo(ui::MPanel& page, uint32_t id);
    ui::MEdit* StyleField(ui::MEdit* e);
    void PlaceRecordContent();
    int SelectedMacroId() const;
    void RebuildKeyChoices(bool captions);
    void OnNew();
    void OnCopy();
    void OnDelete();
    void OnRename(int row);
    void OnImport();
    void OnExport();
    void OpenMenu();

    // ---- macros_page_events.cpp: the events, their delays, inserting, storing ----
    void ShowMacro(int row);
    // The event list shows `rows` (presses and releases paired for highlighting), `select` chosen.
    void FillEvents(const std::vector<MacroRow>& rows, int select);
    void UpdateCounter();
    int EventCount() const;
    int DelayMode() const;
    void SetDelayMode(int mode, int fixedDelay);
    void OnDelayMode(int mode);
    void OnFixedDelayClosed();
    void OnDeleteEvent();
    void OnDeleteAllEvents();
    void ShowInsertKind(int kind);
    int InsertKind() const;
    void OnInsertField(uint32_t id, uint32_t code);
    void OnInsert();
    // Stores the event list into `macroId` (the chosen macro when 0) and sends the macros.
    bool SaveMacro(int macroId = 0);
    void Tell(const std::string& message, const std::string& title);

    // ---- macros_page_recorder.cpp ----
    void OnRecordButton();
    void StartRecording();
    // Ends the recording: the capture (unless the window ended it), the store, the page again.
    void StopRecording(bool full, bool captureEnded = false);
    void EnableControls(bool enabled);
    bool OnRecordButtonArea(platform::Point screen) const;
    void TellFull();

    // The macro whose events the event list shows (0: none).
    int shownMacroId_ = 0;

    // Recorder state.
    bool recording_ = false;
    int recordingMacroId_ = 0;
    int delayMode_ = 1;
    int recordFixedDelay_ = 10;
    std::optional<uint64_t> lastTick_;
    int stamp_ = 0;
    bool refreshPending_ = false;
    // The insert area's captured key (0: none).
    int insertKey_ = 0;
    std::string insertKeyName_;

    ui::MPicture* area_ = nullptr;
    ui::MPicture* captionStrip_ = nullptr;
    ui::MText* title_ = nullptr;
    ui::MPicture* listPanel_ = nullptr;
    ui::MText* listCaption_ = nullptr;
    ui::MPicture* listFrame_ = nullptr;
    ui::MacroList* list_ = nullptr;
    ui::MButton* new_ = nullptr;
    ui::MButton* import_ = nullptr;
    ui::MButton* export_ = nullptr;
    ui::MPicture* eventPanel_ = nullptr;
    ui::MText* eventCaption_ = nullptr;
    ui::MPicture* eventFrame_ = nullptr;
    ui::MPicture* eventHeader_ = nullptr;
    ui::MText* columns_[4] = {};
    ui::CRecordList* events_ = nullptr;
    ui::MButton* eventInsert_ = nullptr;
    ui::MButton* deleteEvent_ = nullptr;
    ui::MButton* deleteAll_ = nullptr;
    ui::MText* counter_ = nullptr;
    ui::MPicture* recordPanel_ = nullptr;
    ui::CIconButton* record_ = nullptr;
    ui::MText* delayCaption_ = nullptr;
    ui::CRadioButton* delayModes_[3] = {};
    ui::CArea* fixedFrame_ = nullptr;
    ui::MEdit* fixedEdit_ = nullptr;
    ui::MText* fixedUnit_ = nullptr;
    ui::MText* insertCaption_ = nullptr;
    ui::MComboBox* insertWhere_ = nullptr;
    ui::CRadioButton* insertKinds_[4] = {};
    KeyCaptureField* keyField_ = nullptr;
    ui::MEdit* pauseField_ = nullptr;
    ui::MComboBox* buttonChoice_ = nullptr;
    ui::MComboBox* wheelChoice_ = nullptr;
    ui::MButton* insert_ = nullptr;
};

}  // namespace kestry::app
