// The main window's global input capture: started and stopped for the pages'
// key fields and the macro recorder, its WM_INPUT messages turned into events
// and handed to the page that asked for them.
#include "app/main_window/device_main_dlg.h"
#include "app/pages/keys_page.h"
#include "app/pages/macros_page.h"
#include "platform/core/trace.h"
#include "ui/window/manager.h"

namespace kestry::app {

using namespace platform;

namespace {

// The left and right Shift, Ctrl and Alt keys, and the Windows keys.
bool IsModifierKey(int code)
{
    return (code >= 160 && code <= 165) || code == 91 || code == 92;
}

}  // namespace

bool DeviceMainDlg::StartInputCapture(int mode)
{
    // One capture at a time: another page's use of it ends as if the window had ended it.
    if (capture_ && captureMode_ != mode) EndInputCapture();
    StopCapture();
    IWindowSystem* ws = ui::Manager::GetWindowSystem();
    if (!env_.capture || !ws || exiting_ || !IsLive()) return false;
    auto session = std::make_unique<CaptureSession>(*env_.capture, *ws, m_hWnd);
    if (!session->Start()) {
        TraceF("km: the global input capture did not start: %s", env_.capture->Error().c_str());
        return false;
    }
    capture_ = std::move(session);
    captureMode_ = mode;
    TraceF("km: input capture %d started", mode);
    capturedKey_ = 0;
    capturedKeyName_.clear();
    return true;
}

void DeviceMainDlg::StopInputCapture(int mode)
{
    if (captureMode_ == mode) StopCapture();
}

void DeviceMainDlg::StopCapture()
{
    if (capture_) capture_->Stop();
    capture_.reset();
    captureMode_ = kCaptureModeNone;
}

void DeviceMainDlg::EndInputCapture(bool keyFieldsOnly)
{
    const int mode = captureMode_;
    if (!capture_ || (keyFieldsOnly && mode == kCaptureModeRecording)) return;
    StopCapture();
    if (mode == kCaptureModeKeyField) {
        if (auto* keys = dynamic_cast<KeysPage*>(GetPage(PageId::Keys))) keys->CloseKeyField();
    } else if (auto* macros = dynamic_cast<MacrosPage*>(GetPage(PageId::Macros))) {
        macros->CaptureEnded(mode);
    }
}

LResult DeviceMainDlg::OnRawInput()
{
    CapturedEvent e;
    if (!capture_ || !capture_->Next(e) || e.name.empty()) return 1;
    switch (captureMode_) {
        case kCaptureModeRecording:
            if (auto* macros = dynamic_cast<MacrosPage*>(GetPage(PageId::Macros))) macros->RecordCapturedEvent(e);
            break;
        case kCaptureModeKeyField: {
            // Presses only: the release of a key pressed before the field opened is no choice.
            if (e.kind != kCaptureKeyboard || e.action != kActionDown) break;
            auto* keys = dynamic_cast<KeysPage*>(GetPage(PageId::Keys));
            if (IsModifierKey(e.code)) {
                if (keys) keys->SwitchModifier(e.code);
                return 0;
            }
            capturedKey_ = e.code;
            capturedKeyName_ = e.name;
            TraceF("km: key field captured %d (%s)", e.code, e.name.c_str());
            if (keys) keys->ShowCapturedKey(e.code, e.name);
            break;
        }
        case kCaptureModeInsertKey:
            if (e.kind != kCaptureKeyboard) break;
            capturedKey_ = e.code;
            capturedKeyName_ = e.name;
            TraceF("km: insert field captured %d (%s)", e.code, e.name.c_str());
            if (auto* macros = dynamic_cast<MacrosPage*>(GetPage(PageId::Macros)))
                macros->ShowInsertKey(e.code, e.name);
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace kestry::app
