/*
 * Builds and drives the DPI and report-rate page inside panel 51. Build creates the controls,
 * Layout places them with LayoutDpiTab, and Refresh reloads them from the store for the current
 * profile. Each user change writes the store through Write before queueing a send task on the
 * host. The level list, the count combo and the slider stay in step: the combo decides how many
 * levels are listed, and the slider shows the selected level's DPI. ApplyLanguageTexts re-titles
 * the controls and places the help mark again.
 */
#include "app/pages/dpi_page.h"

#include "app/dialogs/message_box.h"
#include "app/pages/dpi_tab_ids.h"
#include "app/pages/dpi_tab_layout.h"
#include "app/pages/page_host.h"
#include "app/pages/page_widgets.h"
#include "app/pages/performance_values.h"
#include "device/device_worker.h"
#include "device/task_codes.h"
#include "platform/core/trace.h"
#include "platform/gfx/text_renderer.h"
#include "store/config_keys.h"
#include "store/config_store.h"
#include "ui/controls/dpi_control.h"
#include "ui/controls/dpi_slider.h"
#include "ui/controls/help_button.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtext.h"
#include "ui/controls/reporte_ctrl.h"
#include "ui/window/mdialog.h"

namespace kestry::app {

using namespace platform;

namespace {

constexpr uint32_t kContainer = 51;
constexpr int kTitleSize = 18;
constexpr int kCreatedFontSize = 14;
constexpr int kLevelFontSize = 15;

}  // namespace

// ---------------------------------------------------------------- building

void DpiPage::Build(const Rect&)
{
    ui::MPanel* page = host_.Container(kContainer);
    // Without the container no control is created, and later methods test their controls for null.
    if (!page) return;
    const Color white = host_.TextColour();

    dpiArea_ = MakeFramedArea(*page, 0);
    rateArea_ = MakeFramedArea(*page, 0);
    dpiTitle_ = MakeLabel(*page, host_, kIdDpiAreaTitle, host_.Text(250), kTitleSize);
    rateTitle_ = MakeLabel(*page, host_, kIdRateAreaTitle, host_.Text(251), kTitleSize);
    countLabel_ = MakeLabel(*page, host_, 0, host_.Text(940), kCreatedFontSize);
    if (countLabel_) countLabel_->SetAlignment(ui::kAlignRight);

    help_ = Make<ui::CHelpButton>(*page, "CHelpButton", kIdDpiHelp, host_.Text(252));
    if (help_) help_->SetImage("img_help.png", 1);

    restore_ = Make<ui::CImageButton>(*page, "CImageButton", kIdDpiRestore);
    if (restore_) {
        restore_->SetImage("btn_reset.png", 4);
        restore_->SetTooltip(host_.Text(253));
    }

    count_ = Make<ui::MComboBox>(*page, "MComboBox", kIdDpiCount);
    if (count_) {
        count_->SetImage("img_combobox.png", 4);
        count_->SetFont(host_.FontName1(), kCreatedFontSize, kFontRegular);
        count_->SetTextColor(white);
        count_->SetAlignment(ui::kAlignCenter);
        // Items are 1 to kMaxDpiLevels, with data equal to the count; the last one, meaning all
        // levels, is selected until Refresh reads the store.
        for (int n = 1; n <= kMaxDpiLevels; ++n) count_->AddItem(std::to_string(n), n);
        count_->SetCurSel(kMaxDpiLevels - 1);
    }

    levels_ = Make<ui::DPIControl>(*page, "DPIControl", kIdDpiLevels);
    if (levels_) levels_->SetFont(host_.FontName1(), kLevelFontSize, kFontRegular);

    send_ = Make<ui::MButton>(*page, "MButton", kIdDpiSend, host_.Text(41));
    if (send_) {
        send_->SetImage("img_button.png", 4);
        send_->SetFont(host_.FontName1(), kCreatedFontSize, kFontRegular);
        send_->SetTextColor(white);
    }

    bar_ = Make<ui::DPISlider>(*page, "DPISlider", kIdDpiBar);
    if (bar_) {
        bar_->SetBkgImage("img_dpi_slider_bkg.png");
        bar_->SetImage("img_dpi_slider_thumb.png", 1);
        bar_->SetFont(host_.FontName1(), 13, kFontBold);
        bar_->SetTextColor(white);  // the bar's own dark text does not read on the dark skin
    }

    rateRestore_ = Make<ui::MButton>(*page, "MButton", kIdRateRestore, host_.Text(941));
    if (rateRestore_) {
        rateRestore_->SetImage("img_button.png", 4);
        rateRestore_->SetFont(host_.FontName1(), kCreatedFontSize, kFontRegular);
        rateRestore_->SetTextColor(white);
        rateRestore_->SetTooltip(host_.Text(257));
    }

    rates_ = Make<ui::ReporteCtrl>(*page, "ReporteCtrl", kIdReportRate);
    if (rates_) {
        rates_->SetFont(host_.FontName1(), kCreatedFontSize, kFontBold);
        rates_->SetTextColor(white);
        // Filled here already, so the list is not empty before the first Refresh.
        FillReportRates();
    }
}

void DpiPage::Layout(const Rect& client)
{
    const DpiTabLayout l = LayoutDpiTab(client);
    auto place = [](ui::MControl* c, const Rect& r) {
        if (c) c->SetRect(r);
    };
    place(dpiArea_, l.dpi.frame);
    place(dpiTitle_, l.dpi.title);
    place(rateArea_, l.rate.frame);
    place(rateTitle_, l.rate.title);
    place(countLabel_, l.countLabel);
    place(count_, l.count);
    place(restore_, l.restore);
    place(levels_, l.levels);
    place(send_, l.send);
    place(bar_, l.bar);
    place(rateRestore_, l.rateRestore);
    place(rates_, l.rates);
    // The four text controls share the font width the layout computed.
    for (ui::MControlFont* c : {static_cast<ui::MControlFont*>(countLabel_), static_cast<ui::MControlFont*>(count_),
                                static_cast<ui::MControlFont*>(send_), static_cast<ui::MControlFont*>(rateRestore_)})
        if (c) c->SetFontWidth(l.fontSize);
    // The number centred left of the arrow.
    if (count_) count_->SetTextRect(Rect{l.count.left + 4, l.count.top, l.count.right - 32, l.count.bottom});
    PlaceHelp();
}

void DpiPage::PlaceHelp()
{
    // The help mark follows the title's text width, which changes with the language.
    if (help_ && dpiTitle_) help_->SetRect(HelpMarkAfter(dpiTitle_->GetRect(), TitleWidth(*dpiTitle_)));
}

void DpiPage::FillReportRates()
{
    // Cleared first so that refilling never duplicates items.
    rates_->DeleteAllItems();
    for (const ReportRateChoice& r : ReportRateChoices()) rates_->AddItem(r.text, r.key, ColorRef{r.colour});
}

// ---------------------------------------------------------------- store

int DpiPage::Read(const std::string& key) const
{
    // Always reads the profile that is current at call time, so a profile switch changes every
    // later read.
    return host_.Store().GetConfigInt(host_.CurrentProfile(), key);
}

void DpiPage::Write(const std::string& key, int value)
{
    host_.Store().SetConfigValue(host_.CurrentProfile(), key, value);
}

// ---------------------------------------------------------------- refresh

void DpiPage::Refresh()
{
    // Refresh needs all four controls; if any is missing it does nothing.
    if (!levels_ || !bar_ || !rates_ || !count_) return;
    // The bar's range first, so that the levels' DPI lands on the right place.
    bar_->SetMaxValue(DpiBarMaximum(host_.CurrentDeviceType()));

    FillReportRates();
    // The rate is chosen by its stored value, not by a list index.
    rates_->SetSelectItemValue(Read(store::kKeyReportRate));

    const int count = LevelCount(Read(store::kKeyDpiCount));
    // Partial refresh only while the edit is open and the list still has the stored number of
    // levels; if the count has changed, the full rebuild below runs even during editing.
    if (levels_->IsEditVisible() && levels_->GetItemCount() == count) {
        // The user is typing a value: the other levels follow the store, the edited one waits for the edit.
        const int edited = levels_->GetSelectItem();
        for (int i = 0; i < count; ++i)
            if (i != edited) levels_->SetDPIValue(i, Read(store::DpiValueKey(i)));
        return;
    }
    // All kMaxDpiLevels values are set, although only count of them are listed.
    for (int i = 0; i < kMaxDpiLevels; ++i) levels_->SetDPIValue(i, Read(store::DpiValueKey(i)));
    // The combo is set before RebuildDpiList, which takes the count from the combo's current data.
    count_->SelectData(count);
    RebuildDpiList();
    ShowOnBar(levels_->GetDPIValue(levels_->GetSelectItem()));
    std::string shown;
    // Joins the listed values with spaces for the trace, such as "400 800 1600".
    for (int i = 0; i < levels_->GetItemCount(); ++i) shown += (i ? " " : "") + std::to_string(levels_->GetDPIValue(i));
    TraceF("km: dpi page: %s, level %d, rate %d", shown.c_str(), levels_->GetSelectItem(),
           rates_->GetItemKeyValue(rates_->GetSelectItem()));
}

void DpiPage::RebuildDpiList()
{
    if (!levels_ || !count_) return;
    // Takes the count from the combo rather than the store, so it matches what the user just
    // picked.
    const int count = LevelCount(static_cast<int>(count_->GetCurData()));
    levels_->ClearList();
    for (int i = 0; i < count; ++i)
        levels_->AddItem(Read(store::DpiValueKey(i)), ColorRef{static_cast<uint32_t>(Read(store::DpiRgbKey(i)))});
    // ShownLevel fits the stored index into the listed range.
    levels_->SetSelectItem(ShownLevel(Read(store::kKeyDpiIndex), count));
}

void DpiPage::ShowOnBar(int dpi)
{
    // The bar is left alone while its thumb is being dragged; the integer division puts a DPI
    // between steps on the lower step.
    if (bar_ && bar_->GetState() != ui::DPISlider::kDragging) bar_->SetProgress(dpi / kDpiStep);
}

void DpiPage::SelectLevelFromDevice(int index)
{
    if (!levels_) return;
    // The device's index is fitted to the listed levels and is only shown, not stored.
    const int level = ShownLevel(index, levels_->GetItemCount());
    levels_->SetSelectItem(level);
    ShowOnBar(levels_->GetDPIValue(level));
}

void DpiPage::CloseTransient()
{
    if (levels_) levels_->OnFocus(false);
}

// ---------------------------------------------------------------- events

LResult DpiPage::OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam)
{
    // Returns 0, meaning not handled, when the levels control does not exist or the id is not this
    // page's.
    if (!levels_) return 0;
    switch (id) {
        case kIdDpiLevels:
            return OnLevels(code);
        case kIdDpiBar:
            return OnBar(code, wParam);
        case kIdDpiSend:
            // Resends the stored levels without changing them.
            host_.QueueTask(kTaskSendDpi);
            return 1;
        case kIdDpiCount:
            OnLevelCount();
            return 1;
        case kIdDpiRestore:
            RestoreDpiDefaults();
            return 1;
        case kIdRateRestore:
            RestoreReportRate();
            return 1;
        case kIdReportRate:
            OnReportRate(static_cast<int>(wParam));
            return 1;
        default:
            return 0;
    }
}

LResult DpiPage::OnLevels(uint32_t code)
{
    const int selected = levels_->GetSelectItem();
    switch (code) {
        case ui::kNotifyClick:
        // A click on the colour band is handled as a click on its level.
        case ui::kNotifyExtraImage:  // the colour band
            Write(store::kKeyDpiIndex, selected);
            ShowOnBar(levels_->GetDPIValue(selected));
            break;
        case ui::kNotifyEditOpen:
            // Opening the edit records the level but leaves the bar; a send is still queued.
            Write(store::kKeyDpiIndex, selected);
            break;
        case ui::kNotifyEditClose: {
            // TypedDpi turns the typed text into the DPI that is kept for this device type.
            const int dpi = TypedDpi(levels_->GetEditText(), host_.CurrentDeviceType());
            levels_->SetTitle(std::to_string(dpi));  // the edit shows what is kept
            levels_->SetDPIValue(selected, dpi);
            ShowOnBar(dpi);
            Write(store::DpiValueKey(selected), dpi);
            break;
        }
        default:
            // Other codes write nothing and send nothing.
            return 1;
    }
    host_.QueueTask(kTaskSendDpi);
    return 1;
}

LResult DpiPage::OnBar(uint32_t code, WParam wParam)
{
    if (code != ui::kNotifyScroll && code != ui::kNotifyClick) return 1;
    // A scroll carries the position in wParam; a click reads the bar's own position.
    const int value = code == ui::kNotifyScroll ? static_cast<int>(wParam) : bar_->GetProgress();
    const int dpi = BarDpi(value, host_.CurrentDeviceType());
    const int selected = levels_->GetSelectItem();
    // The level and the store follow every step, although only the release sends.
    levels_->SetDPIValue(selected, dpi);
    Write(store::DpiValueKey(selected), dpi);
    // Only the release sends: a drag would otherwise queue a command per step.
    if (code == ui::kNotifyClick) host_.QueueTask(kTaskSendDpi);
    return 1;
}

void DpiPage::OnLevelCount()
{
    const int count = LevelCount(static_cast<int>(count_->GetCurData()));
    Write(store::kKeyDpiCount, count);
    // The level on show stays chosen when it still exists, else the last one.
    int index = levels_->GetSelectItem();
    // With 3 levels and level 5 selected the index becomes 2; an empty selection of -1 becomes 0.
    if (index >= count) index = count - 1;
    if (index < 0) index = 0;
    // The index is written only when it differs from the stored one.
    if (index != Read(store::kKeyDpiIndex)) Write(store::kKeyDpiIndex, index);
    // Rebuilt after the store is updated, so the list shows the new count and index.
    RebuildDpiList();
    ShowOnBar(levels_->GetDPIValue(levels_->GetSelectItem()));
    host_.QueueTask(kTaskSendDpi);
}

void DpiPage::RestoreDpiDefaults()
{
    // Nothing changes unless the user confirms.
    if (host_.ShowMessage(host_.Text(258), host_.Text(253), kMessageQuestion) != kMessageConfirmed) return;
    Write(store::kKeyDpiCount, kMaxDpiLevels);
    count_->SelectData(kMaxDpiLevels);
    const auto defaults = DefaultLevels();
    for (size_t i = 0; i < defaults.size(); ++i) Write(store::DpiValueKey(static_cast<int>(i)), defaults[i].dpi);
    Write(store::kKeyDpiIndex, kDefaultLevelIndex);
    // The default colours are shown; the stored colours stay as they are.
    levels_->ClearList();
    for (const DefaultLevel& level : defaults) levels_->AddItem(level.dpi, ColorRef{level.colour});
    levels_->SetSelectItem(kDefaultLevelIndex);
    ShowOnBar(defaults[kDefaultLevelIndex].dpi);
    // The worker's page-restore task with the performance selector is queued instead of a plain
    // DPI send.
    host_.QueueTask(device::kTaskRestorePage, device::kRestorePerformance);
}

void DpiPage::RestoreReportRate()
{
    if (host_.ShowMessage(host_.Text(259), host_.Text(257), kMessageQuestion) != kMessageConfirmed) return;
    // The restored rate depends on the device type.
    const int rate = RestoredReportRate(host_.CurrentDeviceType());
    Write(store::kKeyReportRate, rate);
    rates_->SetSelectItemValue(rate);
    host_.QueueTask(kTaskSendReportRate);
}

void DpiPage::OnReportRate(int index)
{
    // An index outside the list is ignored.
    if (index < 0 || index >= rates_->GetItemCount()) return;
    // Stores the item's key value, not its index.
    Write(store::kKeyReportRate, rates_->GetItemKeyValue(index));
    host_.QueueTask(kTaskSendReportRate);
}

// ---------------------------------------------------------------- language

void DpiPage::ApplyLanguageTexts()
{
    auto text = [this](ui::MControlFont* c, int id) {
        if (!c) return;
        c->SetTitle(host_.Text(id));
        c->SetFontName(host_.FontName1());
    };
    text(dpiTitle_, 250);
    text(rateTitle_, 251);
    text(countLabel_, 940);
    text(help_, 252);
    text(send_, 41);
    text(rateRestore_, 941);
    if (restore_) restore_->SetTooltip(host_.Text(253));
    if (rateRestore_) rateRestore_->SetTooltip(host_.Text(257));
    // These controls take only the font name; their contents are not language texts.
    for (ui::MControlFont* c : {static_cast<ui::MControlFont*>(count_), static_cast<ui::MControlFont*>(levels_),
                                static_cast<ui::MControlFont*>(bar_), static_cast<ui::MControlFont*>(rates_)})
        if (c) c->SetFontName(host_.FontName1());
    // Placed again because the title's text width has changed.
    PlaceHelp();
}

}  // namespace kestry::app
