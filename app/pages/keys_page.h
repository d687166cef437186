#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/pages/keys_page_layout.h"
#include "app/pages/page.h"
#include "store/records.h"

namespace kestry::ui {
class CImageButton;
class CRadioButton;
class KeyFuncType;
class KeyFuncValue;
class MButton;
class MButton3;
class MComboBox;
class MEdit;
class MouseCtrl;
class MPicture;
class MText;
}  // namespace kestry::ui

namespace kestry::app {

class KeyCaptureField;

// Control ids of the keys page.
enum KeysPageControlId : uint32_t {
    kIdKinds = 69,
    kIdKeyMode = 71,
    kIdKeyValues = 74,
    kIdKeyApply = 75,
    kIdKeyRevert = 76,
    kIdKeyField = 77,
    kIdShiftToggle = 78,  // the four modifier toggles: Shift, Ctrl, Win, Alt
    kIdCtrlToggle = 79,
    kIdWinToggle = 80,
    kIdAltToggle = 81,
    kIdMousePicture = 82,
    kIdKeyEntry = 83,  // the program's name or the web address
    kIdMouseImage = 84,
    kIdKeyHint = 85,
    kIdProgramPath = 86,
    kIdKindNote = 87,
    kIdEditTexts = 88,
    kIdRepeatMode1 = 90,  // the macro's repeat radios: modes 1 to 3, then the count
    kIdRepeatCount = 93,
    kIdRepeatCountEdit = 94,
    kIdPickProgram = 95,
};

// The keys tab: the mouse picture with a caption per button, and the editor
// of the chosen button's assignment (its kind and the kind's value). Apply
// stores the assignment as a row of the current profile and queues the
// worker's task 7, which sends the buttons to the mouse; the page never talks
// to the device. Refreshes keep the chosen button and an editor the user has
// changed but not applied.
class KeysPage : public Page {
public:
    using Page::Page;

    void Build(const platform::Rect& client) override;
    void Layout(const platform::Rect& client) override;
    platform::LResult OnMessage(uint32_t id, uint32_t code, platform::WParam wParam, platform::LParam lParam) override;
    // The buttons' captions from the device description and the store, the
    // chosen button selected on the picture, and its stored assignment in the
    // editor unless the user is editing it.
    void Refresh() override;
    void ApplyLanguageTexts() override;
    // Closes the key field (its capture ends).
    void CloseTransient() override;

    // The current button's stored assignment (or its default) in the editor.
    void ShowKeyAssignment();
    // The text and macro choices again from the store, when their kind is shown.
    void RefreshTextChoices();
    void RefreshMacroChoices();
    // Each button's caption: its default, then its stored description.
    void RefreshCaptions();

    // ---- The key field's capture (the window's capture mode 10) ----
    void ShowCapturedKey(int virtualKey, const std::string& name);
    // A Shift, Ctrl, Alt or Windows key pressed while the field captures.
    void SwitchModifier(int virtualKey);
    void CloseKeyField();

    // The button being edited (its key code).
    int CurrentKey() const { return currentKey_; }

private:
    // What the editor holds, to tell whether the user changed it.
    struct EditorState {
        int kind = -1;
        long mode = 0;
        int value = 0;
        int key = 0;
        bool unsupportedKey = false;
        int modifiers = 0;
        int repeat = -1;
        std::string count, entry, program;
        bool operator==(const EditorState&) const = default;
    };

    // Building.
    void BuildMouse();
    void BuildEditor();
    // The picture's buttons from the device description, placed for the layout.
    void PlaceMouseItems();
    void SelectCurrentOnPicture();
    void SetCaption(int key, const std::string& text);
    std::string ShownCaption(int index, const std::string& text) const;

    // The editor.
    // A fresh editor for the kind: its lists filled, nothing chosen yet.
    void ShowKind(int kind);
    // The kind's controls at their places, the others hidden; the lists keep their items.
    void ArrangeKind(int kind);
    void FillEditor(const store::KeyAssignmentRecord& record);
    void ShowKeyboardMode(int mode);
    void FillValues(int kind, long mode);
    void FillMacroChoices();
    void FillTextChoices();
    void ShowKey(int usage, const std::string& name);
    void SetModifiers(int bits);
    int Modifiers() const;
    void SetRepeat(int mode, int count);
    int RepeatMode() const;
    EditorState ReadEditor() const;
    void ShowProgramPath();
    void ShowNote(int textId, const platform::Rect& place);
    void UpdateTitle();

    // Events.
    void OnButtonChosen(int index);
    void OnKindChosen();
    void OnModeChosen();
    void OnKeyField(uint32_t code);
    void OnRepeatCount(uint32_t code);
    void OnPickProgram();
    void Apply();
    void Revert();
    // Builds the row for the editor's kind; false (with the reason shown) when
    // there is nothing valid to store.
    bool BuildRecord(store::KeyAssignmentRecord& record);
    void Refuse(int textId);

    // The device description's default row of a button.
    bool DefaultRecord(int key, store::KeyAssignmentRecord& record) const;
    std::string DefaultCaption(int key) const;
    std::string ButtonLabel(int key) const;

    KeysPageLayout layout_;
    platform::Rect client_;
    int currentKey_ = 1;
    EditorState shown_;
    store::KeyAssignmentRecord stored_;  // the current button's row as last shown
    // The captured key of keyboard mode 1: its usage (0 none) and whether
    // the key was one the mouse cannot press.
    int keyUsage_ = 0;
    bool keyUnsupported_ = false;
    std::string programPath_;
    std::string programName_;  // the name the picker put in the entry
    bool captureFailed_ = false;
    int noteText_ = 0;  // the note's language text, 0 while it is hidden
    // Full captions by picture index (the picture shows them cut to fit).
    std::vector<std::string> captions_;

    // Controls (owned by the page container).
    ui::MPicture* mouseArea_ = nullptr;
    ui::MText* mouseTitle_ = nullptr;
    ui::MPicture* mouseImage_ = nullptr;
    ui::MouseCtrl* mouse_ = nullptr;
    ui::MPicture* editorArea_ = nullptr;
    ui::MText* editorTitle_ = nullptr;
    ui::MPicture* kindsFrame_ = nullptr;
    ui::KeyFuncType* kinds_ = nullptr;
    ui::MComboBox* mode_ = nullptr;
    ui::MPicture* valuesFrame_ = nullptr;
    ui::KeyFuncValue* values_ = nullptr;
    KeyCaptureField* keyField_ = nullptr;
    ui::MText* keyHint_ = nullptr;
    std::array<ui::MButton3*, 4> toggles_{};
    std::array<ui::CRadioButton*, 4> repeats_{};
    ui::MEdit* count_ = nullptr;
    ui::MEdit* entry_ = nullptr;
    ui::CImageButton* pick_ = nullptr;
    ui::MText* pathLabel_ = nullptr;
    ui::MText* note_ = nullptr;
    ui::MButton* editTexts_ = nullptr;
    ui::MButton* apply_ = nullptr;
    ui::MButton* revert_ = nullptr;
};

}  // namespace kestry::app
