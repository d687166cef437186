#pragma once

#include <array>
#include <string>

#include "app/pages/page.h"

namespace kestry::ui {
class CCheckButton;
class CHelpButton;
class CRadioButton;
class CSwitchButton;
class MComboBox;
class MPicture;
class MText;
class NumberEdit;
}  // namespace kestry::ui

namespace kestry::app {

// The lower half of the DPI tab, the performance settings: lift-off
// distance, scroll option, sensor options, high-speed mode and button
// response time, as tiles of a framed area; and the sleep-time list, which
// the settings page shows (control 254). Every change is stored in the
// current profile, then the worker's task is queued.
class PerformancePage : public Page {
public:
    using Page::Page;
    void Build(const platform::Rect& client) override;
    // Places the settings; the window runs it again when another device is picked.
    void Layout(const platform::Rect& client) override;
    platform::LResult OnMessage(uint32_t id, uint32_t code, platform::WParam wParam, platform::LParam lParam) override;
    // Fills the controls from the store; an open response-time edit and an
    // open sleep-time list are left to the user.
    void Refresh() override;
    void ApplyLanguageTexts() override;

private:
    // A labelled tile of the area.
    struct Tile {
        ui::MPicture* picture = nullptr;
        ui::MText* label = nullptr;
        int text = 0;
    };

    // The settings page's sleep-time list, with its items once it exists.
    ui::MComboBox* SleepList();
    void SetSleepTexts();
    void CommitResponseTime();
    void PlaceHelps();

    int Read(const std::string& key) const;
    std::string ReadText(const std::string& key) const;
    void Write(const std::string& key, int value);

    ui::MPicture* area_ = nullptr;
    ui::MText* title_ = nullptr;
    Tile liftoffTile_, scrollTile_, sensorTile_, highspeedTile_, responseTile_;
    ui::CHelpButton* liftoffHelp_ = nullptr;
    ui::CHelpButton* sensorHelp_ = nullptr;
    ui::CRadioButton* liftoffLow_ = nullptr;
    ui::CRadioButton* liftoffHigh_ = nullptr;
    ui::CRadioButton* scrollFirst_ = nullptr;
    ui::CRadioButton* scrollSecond_ = nullptr;
    std::array<ui::CCheckButton*, 3> sensors_{};
    ui::CSwitchButton* highspeed_ = nullptr;
    ui::NumberEdit* response_ = nullptr;
    ui::MComboBox* sleep_ = nullptr;
};

}  // namespace kestry::app
