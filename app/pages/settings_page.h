#pragma once

#include <string>

#include "app/pages/page.h"

namespace kestry::ui {
class MButton;
class MComboBox;
class MPicture;
class MText;
}  // namespace kestry::ui

namespace kestry::app {

// Control ids of the settings page.
enum SettingsControlId : uint32_t {
    kIdSettingsArea = 207,
    kIdSettingsHeading = 209,
    kIdMouseFirmwareRow = 238,
    kIdMouseVersionLabel = 239,
    kIdMouseUpgrade = 241,
    kIdReceiverFirmwareRow = 242,
    kIdReceiverVersionLabel = 243,
    kIdReceiverUpgrade = 245,
    kIdPairingRow = 246,
    kIdPairingLabel = 247,
    kIdPairingButton = 248,
    kIdRestoreRow = 249,
    kIdRestoreLabel = 250,
    kIdRestoreButton = 251,
    kIdSleepRow = 252,
    kIdSleepLabel = 253,
    kIdSleepTime = 254,
};

// The settings page: a framed area with its heading and five rows (mouse
// firmware, receiver firmware, pairing, sleep time, restore all defaults).
// The rows' buttons are handled by the main window; the sleep-time list by
// the performance settings.
class SettingsPage : public Page {
public:
    using Page::Page;
    void Build(const platform::Rect& client) override;
    void Layout(const platform::Rect& client) override;
    platform::LResult OnMessage(uint32_t, uint32_t, platform::WParam, platform::LParam) override { return 0; }
    void ApplyLanguageTexts() override;

    // The version labels: "<text 551>: <version>" and "<text 552>[: <version>]" (UI thread).
    void SetMouseVersion(const std::string& version);
    void SetReceiverVersion(const std::string& version);
    ui::MComboBox* SleepTime() const { return sleep_; }

private:
    struct Row {
        ui::MPicture* picture = nullptr;
        ui::MText* label = nullptr;
        uint32_t labelText = 0;
        ui::MButton* button = nullptr;
        uint32_t buttonText = 0;
    };
    void ShowVersions();

    ui::MPicture* area_ = nullptr;
    ui::MText* heading_ = nullptr;
    Row rows_[5];  // in screen order
    ui::MComboBox* sleep_ = nullptr;
    std::string mouseVersion_, receiverVersion_;
};

}  // namespace kestry::app
