// The macro recorder: the record button, the events of the window's global
// capture turned into rows with their delays, and the page while it records.
#include <algorithm>

#include "app/dialogs/message_box.h"
#include "app/pages/key_capture_field.h"
#include "app/pages/macros_page.h"
#include "app/pages/macros_page_parts.h"
#include "app/pages/page_host.h"
#include "platform/capture/raw_input_reader.h"
#include "platform/core/trace.h"
#include "platform/window/window_system.h"
#include "ui/controls/check_button.h"
#include "ui/controls/macro_list.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/medit.h"
#include "ui/controls/record_list.h"
#include "ui/window/manager.h"
#include "ui/window/mdialog.h"

namespace kestry::app {

using namespace platform;
using namespace macros;

namespace {

// Milliseconds from the window system's clock, or 0 when no window system exists.
uint64_t NowMs()
{
    IWindowSystem* ws = ui::Manager::GetWindowSystem();
    return ws ? ws->Clock().NowMs() : 0;
}

}  // namespace

void MacrosPage::OnRecordButton()
{
    // The one button toggles the recording. Stopping here is a user stop, not a full one.
    if (recording_) {
        StopRecording(false);
        return;
    }
    StartRecording();
}

void MacrosPage::StartRecording()
{
    if (!events_ || !record_) return;
    // A recording needs a chosen macro and room for at least one more event.
    const int id = SelectedMacroId();
    if (id <= 0) {
        Tell(host_.Text(kTextNoMacro), host_.Text(kTextRecord));
        return;
    }
    if (EventCount() >= kMaxMacroEvents) {
        TellFull();
        return;
    }
    // Open fields take what was typed first (the fixed delay among them).
    CloseTransient();
    // The delay mode and the fixed delay are frozen for the whole recording. An empty fixed field
    // is first set to kMinFixedDelay.
    delayMode_ = DelayMode();
    if (delayMode_ == 2 && fixedEdit_) {
        if (Trimmed(fixedEdit_->GetEditText()).empty()) fixedEdit_->SetEditText(std::to_string(kMinFixedDelay));
        recordFixedDelay_ = std::clamp(FieldNumber(fixedEdit_->GetEditText()), kMinFixedDelay, kMaxFixedDelay);
    }
    // Cleared so the first event after the start gets no measured delay.
    lastTick_.reset();
    // If capture cannot start, the page stays as it was and is not marked as recording.
    if (!host_.StartInputCapture(kCaptureModeRecording)) {
        Tell(host_.Text(kTextNoCapture), host_.Text(kTextNotice));
        return;
    }
    recording_ = true;
    recordingMacroId_ = id;
    TraceF("km: macro %d recording (delay mode %d)", id, delayMode_);
    record_->SetTitle(host_.Text(kTextStopRecord));
    record_->SetIconImage(kStopIcon, 4);
    PlaceRecordContent();
    EnableControls(false);
}

void MacrosPage::StopRecording(bool full, bool captureEnded)
{
    if (!recording_) return;
    // captureEnded means the host already ended the capture, so it is not stopped a second time.
    if (!captureEnded) host_.StopInputCapture(kCaptureModeRecording);
    recording_ = false;
    // Into the macro it recorded, whatever the list shows meanwhile.
    SaveMacro(recordingMacroId_);
    TraceF("km: macro %d recorded: %d events", recordingMacroId_, EventCount());
    recordingMacroId_ = 0;
    if (record_) {
        record_->SetTitle(host_.Text(kTextRecord));
        record_->SetIconImage(kRecordIcon, 4);
        PlaceRecordContent();
    }
    EnableControls(true);
    if (full) TellFull();
    // A list refresh that was held back during the recording runs now.
    if (refreshPending_) LoadList();
}

void MacrosPage::TellFull()
{
    Tell(kFullMessage, kRecorderTitle);
}

void MacrosPage::CaptureEnded(int mode)
{
    // When capture ends from outside, a recording stops and is saved, and an insert-key capture
    // closes the key field.
    if (mode == kCaptureModeRecording) {
        StopRecording(false, true);
    } else if (mode == kCaptureModeInsertKey && keyField_ && keyField_->IsOpen()) {
        keyField_->OnFocus(false);
    }
}

void MacrosPage::EnableControls(bool enabled)
{
    const std::initializer_list<ui::MControl*> controls = {
        list_,           new_,
        import_,         export_,
        events_,         deleteEvent_,
        deleteAll_,      delayModes_[0],
        delayModes_[1],  delayModes_[2],
        insertWhere_,    insertKinds_[0],
        insertKinds_[1], insertKinds_[2],
        insertKinds_[3], keyField_,
        pauseField_,     buttonChoice_,
        wheelChoice_,    insert_,
    };
    for (ui::MControl* c : controls)
        if (c) c->SetEnabled(enabled);
    // The fixed delay field comes back only when the fixed mode is chosen.
    if (fixedEdit_) fixedEdit_->SetEnabled(enabled && DelayMode() == 2);
}

bool MacrosPage::OnRecordButtonArea(Point screen) const
{
    if (!record_) return false;
    Rect r = record_->GetRect();
    // A rect that cannot be mapped to the screen counts as outside the button.
    if (!host_.Dialog().ClientToScreen(r)) return false;
    return r.Contains(screen);
}

void MacrosPage::RecordCapturedEvent(const CapturedEvent& e)
{
    if (!recording_ || !events_) return;
    const int type = RecordedEventType(e);
    if (type == 0 || e.name.empty()) return;  // repeats of a held key, other devices
    // The click that stops the recording is no part of it.
    if (e.kind == kCaptureMouse && OnRecordButtonArea(e.cursor)) return;

    int delay = 0;
    // In recorded mode the delay is the time since the previous captured event, capped at
    // kMaxRecordedDelay. For example, events at 1000 and 1250 ms give 250. In default mode delays
    // stay 0.
    if (delayMode_ == 1) {
        const uint64_t now = NowMs();
        if (lastTick_) delay = static_cast<int>(std::min<uint64_t>(now - *lastTick_, kMaxRecordedDelay));
        lastTick_ = now;
    } else if (delayMode_ == 2) {
        delay = recordFixedDelay_;
    }
    // The previous row waits until this event.
    if (delay != 0) events_->UpdateDelayTime(delay);
    // The limit is checked before the new row is added and again after it, so the recording stops
    // with the full message as soon as the last slot is filled.
    if (EventCount() >= kMaxMacroEvents) {
        StopRecording(true);
        return;
    }
    const std::string text = EventRowText(type, e.name);
    // The new row's own delay is the fixed delay, or kNewRowDelay as a placeholder until the next
    // event sets it.
    const int row = events_->AddString(text, type, e.code, delayMode_ == 2 ? recordFixedDelay_ : kNewRowDelay);
    events_->EnsureVisible(row);  // the newest event shows while it records
    TraceF("km: macro row %d: %s", row, text.c_str());
    if (type == kEventKeyUp || type == kEventButtonUp) events_->UpdateTimeStamp(type, e.code, ++stamp_);
    UpdateCounter();
    if (EventCount() >= kMaxMacroEvents) StopRecording(true);
}

}  // namespace kestry::app
