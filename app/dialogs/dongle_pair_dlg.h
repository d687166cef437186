#pragma once

#include <functional>
#include <memory>
#include <string>

#include "device/pairing_worker.h"
#include "ui/window/mdialog.h"

namespace kestry::ui {
class MButton;
class MText;
}  // namespace kestry::ui

namespace kestry::app {

inline constexpr char kPairDlgTitle[] = "DonglePairDlg";

// Control ids of the pairing dialog.
enum PairControlId : uint32_t {
    kIdPairTitle = 30,
    kIdPairClose = 31,
    kIdPairStep1 = 32,
    kIdPairStep2 = 33,
    kIdPairStep3 = 34,
    kIdPairHint = 35,
    kIdPairSuccess = 36,
};

// The success button's text, as the system has always shown it.
inline constexpr char kPairSuccessText[] = "配对成功";  // when the language file has no text 982
inline constexpr int kPairSuccessTextId = 982;
// The hint shown when no pairing succeeded for a minute (language text).
inline constexpr int kPairHintText = 980;
// What the hint line says while the receiver is unplugged (language text).
inline constexpr int kPairReceiverGoneText = 981;

// The receiver pairing dialog: its instructions, a close button and the
// success button that appears once the mouse is connected through the
// receiver. Its own worker sends the start-pairing command and watches for
// the connection. It has no time-out; after a minute without success it says
// what to check, and while the receiver is unplugged it says so (pairing
// starts again when the receiver is back). Closing stops the worker and takes a second, so that the
// receiver settles before the main window looks at the devices again.
class DonglePairDlg : public ui::MDialog, private device::IPairingListener {
public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 290;
    static constexpr uint32_t kClosingMs = 1000;
    static constexpr uint32_t kHintAfterMs = 60000;

    // `waitForDevice` returns once the main worker has let go of the device
    // manager (see PairingWorker). Without `workerThread` the worker's turns
    // are run by whoever holds the dialog (tests).
    DonglePairDlg(device::HidDeviceManager& manager, platform::IClock& clock, std::function<bool()> waitForDevice,
                  bool workerThread);
    ~DonglePairDlg() override;

    // Creates the window centred on its owner. False when it cannot be made.
    bool CreateCentredOn(ui::Hwnd owner);

    int OnInitDialog() override;
    void InitUI(const ui::Rect& client) override;
    ui::LResult OnMessage(uint32_t id, uint32_t code, ui::WParam wParam, ui::LParam lParam) override;
    ui::LResult OnWindowMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override;

    // A device arrival or removal reported to the window (UI thread).
    void OnDeviceArrival(const std::string& interfacePath);
    void OnDeviceRemoval(const std::string& interfacePath);
    // Stops the worker and waits for its thread to end.
    void StopWorker();

    device::PairingWorker& Worker() { return *worker_; }
    bool SuccessShown() const;
    bool HintShown() const;
    bool Closing() const { return closing_; }

private:
    // Worker thread.
    void PairingSucceeded() override;
    void ReceiverGone() override;
    void ReceiverBack() override;
    void BeginClose();

    std::unique_ptr<device::PairingWorker> worker_;
    bool workerThread_;
    bool closing_ = false;
    ui::MButton* success_ = nullptr;
    ui::MText* hint_ = nullptr;
};

}  // namespace kestry::app
