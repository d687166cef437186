/*
 * Builds the settings page's framed area, heading and five rows on container 55, then places and
 * relabels them. Build creates each row's background, label and button from the kRows table,
 * except for the sleep-time row. That row's control is a combo box, kept in sleep_ and given out
 * to the performance settings. Layout takes every rectangle and the font width from
 * LayoutSettingsPage, and each step skips a control whose creation or cast failed. The two version
 * labels are rebuilt from the stored version strings after building, after a language change and
 * whenever a version is set.
 */
#include "app/pages/settings_page.h"

#include "app/main_window/frame_layout.h"
#include "app/pages/page_host.h"
#include "platform/gfx/text_renderer.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtext.h"
#include "ui/window/mdialog.h"

namespace kestry::app {

using namespace platform;

namespace {

constexpr uint32_t kContainer = 55;
constexpr int kCreatedFontSize = 14;

// The rows in screen order: background picture, label and its text, control and its text.
struct RowSpec {
    uint32_t picture, label, labelText, control, controlText;
};
// Indexed in screen order, which is also the order of rows_ and of the layout's rows; the sleep
// row's control text is 0 because its combo box gets no title.
constexpr RowSpec kRows[5] = {
    {kIdMouseFirmwareRow, kIdMouseVersionLabel, 551, kIdMouseUpgrade, 672},
    {kIdReceiverFirmwareRow, kIdReceiverVersionLabel, 552, kIdReceiverUpgrade, 672},
    {kIdPairingRow, kIdPairingLabel, 720, kIdPairingButton, 721},
    {kIdSleepRow, kIdSleepLabel, 535, kIdSleepTime, 0},
    {kIdRestoreRow, kIdRestoreLabel, 558, kIdRestoreButton, 559},
};
// The sleep-time row's index in kRows and rows_; its control is a combo box, not a button.
constexpr size_t kSleepRow = 3;

}  // namespace

void SettingsPage::Build(const Rect&)
{
    ui::MPanel* page = host_.Container(kContainer);
    if (!page) return;
    const Color colour = host_.TextColour();
    // Every control is created with an empty rectangle; Layout gives each one its place later.
    area_ = dynamic_cast<ui::MPicture*>(page->CreateArea("MPicture", kIdSettingsArea, Rect{}));
    if (area_) {
        area_->SetImage("img_area_bkg.png", 1);
        area_->SetShowModeMID(10, 50, 260, 10);
    }
    heading_ = dynamic_cast<ui::MText*>(page->CreateArea("MText", kIdSettingsHeading, Rect{}, host_.Text(500)));
    if (heading_) {
        heading_->SetFont(host_.FontName1(), 18, kFontRegular);
        heading_->SetTextColor(colour);
        heading_->SetVAlignment(4);
    }
    // Created in id order: the firmware, pairing and restore rows, then the sleep-time row.
    const size_t order[5] = {0, 1, 2, 4, kSleepRow};
    for (size_t i : order) {
        const RowSpec& spec = kRows[i];
        Row& row = rows_[i];
        row.picture = dynamic_cast<ui::MPicture*>(page->CreateArea("MPicture", spec.picture, Rect{}));
        if (row.picture) {
            row.picture->SetImage("img_area_content.png", 1);
            row.picture->SetShowMode(3, 10);
        }
        row.labelText = spec.labelText;
        row.label = dynamic_cast<ui::MText*>(page->CreateArea("MText", spec.label, Rect{}, host_.Text(spec.labelText)));
        if (row.label) {
            row.label->SetFont(host_.FontName1(), kCreatedFontSize, kFontRegular);
            row.label->SetTextColor(colour);
            row.label->SetVAlignment(4);
        }
        // The sleep row leaves row.button null and buttonText 0, so the button steps of Layout and
        // ApplyLanguageTexts skip it, and Layout places sleep_ separately.
        if (i == kSleepRow) {
            sleep_ = dynamic_cast<ui::MComboBox*>(page->CreateControl("MComboBox", spec.control, Rect{}));
            if (sleep_) {
                sleep_->SetImage("img_combobox.png", 4);
                sleep_->SetFont(host_.FontName1(), kCreatedFontSize, kFontRegular);
                sleep_->SetTextColor(colour);
                sleep_->SetAlignment(1);
            }
            continue;
        }
        row.buttonText = spec.controlText;
        row.button = dynamic_cast<ui::MButton*>(
            page->CreateControl("MButton", spec.control, Rect{}, host_.Text(spec.controlText)));
        if (row.button) {
            row.button->SetImage("img_button.png", 4);
            row.button->SetFont(host_.FontName1(), kCreatedFontSize, kFontRegular);
            row.button->SetTextColor(colour);
        }
    }
    // Replaces the first two labels' plain titles with the version form, even while both versions
    // are still empty.
    ShowVersions();
}

void SettingsPage::Layout(const Rect& client)
{
    const SettingsLayout l = LayoutSettingsPage(client);
    if (area_) area_->SetRect(l.area);
    if (heading_) heading_->SetRect(l.heading);
    for (size_t i = 0; i < 5; ++i) {
        Row& row = rows_[i];
        if (row.picture) row.picture->SetRect(l.rows[i].picture);
        if (row.label) {
            row.label->SetRect(l.rows[i].label);
            row.label->SetFontWidth(l.fontSize);
        }
        if (row.button) {
            row.button->SetRect(l.rows[i].control);
            row.button->SetFontWidth(l.fontSize);
        }
    }
    if (sleep_) {
        sleep_->SetRect(l.rows[kSleepRow].control);
        sleep_->SetFontWidth(l.fontSize);
    }
}

void SettingsPage::ApplyLanguageTexts()
{
    if (heading_) {
        heading_->SetTitle(host_.Text(500));
        heading_->SetFontName(host_.FontName1());
    }
    for (Row& row : rows_) {
        if (row.label) {
            // Titles are looked up again from the text ids saved at build time, so a language
            // switch does not need kRows.
            row.label->SetTitle(host_.Text(static_cast<int>(row.labelText)));
            row.label->SetFontName(host_.FontName1());
        }
        if (row.button) {
            row.button->SetTitle(host_.Text(static_cast<int>(row.buttonText)));
            row.button->SetFontName(host_.FontName1());
        }
    }
    // Must run after the loop, which has just reset the two version labels to their bare texts.
    ShowVersions();
}

void SettingsPage::SetMouseVersion(const std::string& version)
{
    // The string is kept so that a later language change can rebuild the label with it.
    mouseVersion_ = version;
    ShowVersions();
}

void SettingsPage::SetReceiverVersion(const std::string& version)
{
    receiverVersion_ = version;
    ShowVersions();
}

void SettingsPage::ShowVersions()
{
    // The mouse label always shows the colon, e.g. "<text 551>: " with an empty version, while the
    // receiver label drops the colon until a version is known.
    if (ui::MText* mouse = rows_[0].label) mouse->SetTitle(host_.Text(551) + ": " + mouseVersion_);
    if (ui::MText* receiver = rows_[1].label)
        receiver->SetTitle(receiverVersion_.empty() ? host_.Text(552) : host_.Text(552) + ": " + receiverVersion_);
}

}  // namespace kestry::app
