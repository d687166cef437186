#pragma once

#include <string>

#include "app/pages/page.h"

namespace kestry::ui {
class CHelpButton;
class CImageButton;
class DPIControl;
class DPISlider;
class MButton;
class MComboBox;
class MPicture;
class MText;
class ReporteCtrl;
}  // namespace kestry::ui

namespace kestry::app {

// The upper half of the DPI tab: the DPI levels with their colours, the DPI
// bar, the number of levels, the send button and the report rate, each with
// its restore. A view on the current profile: every change is stored first,
// then the worker's task is queued.
class DpiPage : public Page {
public:
    using Page::Page;
    void Build(const platform::Rect& client) override;
    void Layout(const platform::Rect& client) override;
    platform::LResult OnMessage(uint32_t id, uint32_t code, platform::WParam wParam, platform::LParam lParam) override;
    // Fills the controls from the store. An open value edit stays open (its
    // level keeps what is typed), and a dragged bar keeps its thumb.
    void Refresh() override;
    void ApplyLanguageTexts() override;
    // Ends an open value edit, which takes what was typed.
    void CloseTransient() override;

    // The mouse's DPI button chose a level (UI thread).
    void SelectLevelFromDevice(int index);
    // Rebuilds the DPI levels from the store for the count the level-count list shows.
    void RebuildDpiList();

private:
    platform::LResult OnLevels(uint32_t code);
    platform::LResult OnBar(uint32_t code, platform::WParam wParam);
    void OnLevelCount();
    void RestoreDpiDefaults();
    void RestoreReportRate();
    void OnReportRate(int index);
    void FillReportRates();
    // The bar at a level's DPI, unless the user is dragging it.
    void ShowOnBar(int dpi);
    void PlaceHelp();

    int Read(const std::string& key) const;
    void Write(const std::string& key, int value);

    ui::MPicture* dpiArea_ = nullptr;
    ui::MPicture* rateArea_ = nullptr;
    ui::MText* dpiTitle_ = nullptr;
    ui::MText* rateTitle_ = nullptr;
    ui::MText* countLabel_ = nullptr;
    ui::CHelpButton* help_ = nullptr;
    ui::CImageButton* restore_ = nullptr;
    ui::DPIControl* levels_ = nullptr;
    ui::DPISlider* bar_ = nullptr;
    ui::MButton* send_ = nullptr;
    ui::MComboBox* count_ = nullptr;
    ui::MButton* rateRestore_ = nullptr;
    ui::ReporteCtrl* rates_ = nullptr;
};

}  // namespace kestry::app
