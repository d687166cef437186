/*
 * Builds, lays out and keeps in step with the store the performance area: lift-off height, scroll
 * mode, sensor options, the high-speed switch and the response time. Build creates each control in
 * its container with an empty rect, and Layout places them in the tiles from LayoutDpiTab. Refresh
 * reads the current profile's values into the controls. OnMessage writes a changed value back to
 * the store and queues the matching device task. The sleep-time list belongs to the settings page;
 * this page finds it by id, fills it once and handles its choice.
 */
#include "app/pages/performance_page.h"

#include <type_traits>

#include "app/pages/dpi_tab_ids.h"
#include "app/pages/dpi_tab_layout.h"
#include "app/pages/page_host.h"
#include "app/pages/page_widgets.h"
#include "app/pages/performance_values.h"
#include "app/pages/settings_page.h"
#include "platform/core/trace.h"
#include "platform/gfx/text_renderer.h"
#include "store/config_keys.h"
#include "store/config_store.h"
#include "ui/controls/check_button.h"
#include "ui/controls/help_button.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtext.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/switch_button.h"
#include "ui/window/mdialog.h"

namespace kestry::app {

using namespace platform;

namespace {

// This page's container among the host's containers 50 to 55.
constexpr uint32_t kContainer = 51;
constexpr int kTitleSize = 18;
constexpr int kCreatedFontSize = 14;
constexpr int kAreaTitleText = 942;
constexpr int kSensorTexts[3] = {936, 937, 938};
// The lift-off titles are the same in every language, so they are not language texts.
constexpr const char* kLiftoffTitles[2] = {"1.0mm", "2.0mm"};
constexpr int kScrollTexts[2] = {932, 933};
// Connection of the current device: by cable the high-speed mode is always on.
constexpr int kModeCable = 0;
constexpr int kModeReceiver = 1;

// Sizes of the choices inside a tile.
constexpr int kChoiceWidth = 130;
constexpr int kSensorChoiceWidth = 210;
constexpr int kChoiceHeight = 30;
constexpr int kSwitchWidth = 48, kSwitchHeight = 24;
constexpr int kNumberWidth = 96, kNumberHeight = 30;

}  // namespace

// ---------------------------------------------------------------- building

void PerformancePage::Build(const Rect&)
{
    ui::MPanel* page = host_.Container(kContainer);
    if (!page) return;
    const Color white = host_.TextColour();

    area_ = MakeFramedArea(*page, 0);
    title_ = MakeLabel(*page, host_, 0, host_.Text(kAreaTitleText), kTitleSize);
    // Each tile keeps its text number, so ApplyLanguageTexts can reload its label.
    auto tile = [&](Tile& t, int text) {
        t.picture = MakeTile(*page, 0);
        t.label = MakeLabel(*page, host_, 0, host_.Text(text), kCreatedFontSize);
        t.text = text;
    };
    tile(liftoffTile_, 930);
    tile(scrollTile_, 931);
    tile(sensorTile_, 935);
    tile(highspeedTile_, 934);
    tile(responseTile_, 939);

    auto help = [&](uint32_t id, const std::string& text) {
        auto* h = Make<ui::CHelpButton>(*page, "CHelpButton", id, text);
        if (h) h->SetImage("img_help.png", 1);
        return h;
    };
    liftoffHelp_ = help(kIdLiftoffHelp, host_.Text(502));
    sensorHelp_ = help(kIdSensorHelp, SensorHelpText([this](int id) { return host_.Text(id); }));

    // One generic lambda styles radio and check buttons alike. Only radio buttons get a group
    // name, so the lift-off pair and the scroll pair each form their own group.
    auto choice = [&](auto* c, const char* image, const std::string& group) {
        if (!c) return c;
        c->SetImage(image, 8);
        c->SetFont(host_.FontName1(), kCreatedFontSize, kFontRegular);
        c->SetTextColor(white);
        c->SetCheckedTextColor(white);
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(c)>, ui::CRadioButton>) c->SetGroupName(group);
        return c;
    };
    liftoffLow_ = choice(Make<ui::CRadioButton>(*page, "CRadioButton", kIdLiftoffLow, kLiftoffTitles[0]),
                         "btn_radiobox.png", "liftoff");
    liftoffHigh_ = choice(Make<ui::CRadioButton>(*page, "CRadioButton", kIdLiftoffHigh, kLiftoffTitles[1]),
                          "btn_radiobox.png", "liftoff");
    scrollFirst_ = choice(Make<ui::CRadioButton>(*page, "CRadioButton", kIdScrollFirst, host_.Text(kScrollTexts[0])),
                          "btn_radiobox.png", "scroll");
    scrollSecond_ = choice(Make<ui::CRadioButton>(*page, "CRadioButton", kIdScrollSecond, host_.Text(kScrollTexts[1])),
                           "btn_radiobox.png", "scroll");
    // All three sensor boxes share kIdSensorOption, so a toggle of any one of them makes OnMessage
    // read all three.
    for (size_t i = 0; i < sensors_.size(); ++i)
        sensors_[i] =
            choice(Make<ui::CCheckButton>(*page, "CCheckButton", kIdSensorOption, host_.Text(kSensorTexts[i])),
                   "btn_checkbox.png", "");

    highspeed_ = Make<ui::CSwitchButton>(*page, "CSwitchButton", kIdHighspeed);
    if (highspeed_) highspeed_->SetImage("btn_switch_on.png", "btn_switch_off.png", 4);

    response_ = Make<ui::NumberEdit>(*page, "NumberEdit", kIdResponseTime);
    if (response_) {
        response_->SetImage("img_numberedit.png", 4);
        response_->SetFont(host_.FontName1(), kCreatedFontSize, kFontRegular);
        response_->SetTextColor(white);  // the field's own dark text does not read on the dark skin
        response_->SetEditBKColor(0x0B0B0B);
        // Shows kResponseTimeMin until Refresh reads the store.
        response_->SetEditText(std::to_string(kResponseTimeMin));
    }
}

void PerformancePage::Layout(const Rect& client)
{
    const DpiTabLayout l = LayoutDpiTab(client);
    auto place = [](ui::MControl* c, const Rect& r) {
        if (c) c->SetRect(r);
    };
    place(area_, l.performance.frame);
    place(title_, l.performance.title);
    auto tile = [&](Tile& t, const DpiTabLayout::Tile& at) {
        place(t.picture, at.picture);
        place(t.label, at.label);
        if (t.label) t.label->SetFontWidth(l.fontSize);
    };
    tile(liftoffTile_, l.liftoff);
    tile(scrollTile_, l.scroll);
    tile(sensorTile_, l.sensor);
    tile(highspeedTile_, l.highspeed);
    tile(responseTile_, l.responseTime);

    auto choice = [&](ui::CCheckButton* c, const DpiTabLayout::Tile& at, int index, int width) {
        if (!c) return;
        // Example: the second choice starts at controlsLeft + 130 and is 120 wide, which leaves a
        // 10 px gap. Sensor boxes step by 210 and are 200 wide.
        c->SetRect(InTile(at, at.controlsLeft + index * width, width - 10, kChoiceHeight));
        c->SetFontWidth(l.fontSize);
    };
    choice(liftoffLow_, l.liftoff, 0, kChoiceWidth);
    choice(liftoffHigh_, l.liftoff, 1, kChoiceWidth);
    choice(scrollFirst_, l.scroll, 0, kChoiceWidth);
    choice(scrollSecond_, l.scroll, 1, kChoiceWidth);
    for (size_t i = 0; i < sensors_.size(); ++i) choice(sensors_[i], l.sensor, static_cast<int>(i), kSensorChoiceWidth);
    place(highspeed_, InTile(l.highspeed, l.highspeed.controlsLeft, kSwitchWidth, kSwitchHeight));
    place(response_, InTile(l.responseTime, l.responseTime.controlsLeft, kNumberWidth, kNumberHeight));
    if (response_) response_->SetFontWidth(l.fontSize);
    // Help marks follow the label text, so they are placed after the labels have their rects and
    // font width.
    PlaceHelps();
    // Layout is where the sleep list is first looked up, once the settings page's controls exist.
    SleepList();
}

void PerformancePage::PlaceHelps()
{
    if (liftoffHelp_ && liftoffTile_.label)
        liftoffHelp_->SetRect(HelpMarkAfter(liftoffTile_.label->GetRect(), TitleWidth(*liftoffTile_.label)));
    if (sensorHelp_ && sensorTile_.label)
        sensorHelp_->SetRect(HelpMarkAfter(sensorTile_.label->GetRect(), TitleWidth(*sensorTile_.label)));
}

ui::MComboBox* PerformancePage::SleepList()
{
    // The list is cached after the first successful lookup. A failed lookup is tried again on the
    // next call.
    if (sleep_) return sleep_;
    // The settings page is built after this page: the list is looked up when first needed.
    sleep_ = dynamic_cast<ui::MComboBox*>(host_.Dialog().GetControl(kIdSleepTime));
    if (!sleep_) return nullptr;
    // Filled only when empty, so later calls never add its items twice.
    if (sleep_->GetItemCount() == 0) {
        for (const SleepTimeChoice& c : SleepTimeChoices())
            sleep_->AddItem(SleepTimeLabel(c, [this](int id) { return host_.Text(id); }), c.seconds);
        sleep_->SetCurSel(kInitialSleepItem);
    }
    return sleep_;
}

void PerformancePage::SetSleepTexts()
{
    ui::MComboBox* list = SleepList();
    if (!list) return;
    const auto choices = SleepTimeChoices();
    for (size_t i = 0; i < choices.size(); ++i)
        list->SetItemText(static_cast<int>(i), SleepTimeLabel(choices[i], [this](int id) { return host_.Text(id); }));
    list->SetFontName(host_.FontName1());
}

// ---------------------------------------------------------------- store

int PerformancePage::Read(const std::string& key) const
{
    // Every value is read and written for the current profile.
    return host_.Store().GetConfigInt(host_.CurrentProfile(), key);
}

std::string PerformancePage::ReadText(const std::string& key) const
{
    std::string value;
    host_.Store().GetConfigValue(host_.CurrentProfile(), key, value);
    return value;
}

void PerformancePage::Write(const std::string& key, int value)
{
    host_.Store().SetConfigValue(host_.CurrentProfile(), key, value);
}

// ---------------------------------------------------------------- refresh

void PerformancePage::Refresh()
{
    if (!response_ || !highspeed_ || !liftoffLow_ || !scrollFirst_) return;
    // A focused field keeps what is being typed.
    if (!response_->IsEditFocused()) response_->SetEditText(ReadText(store::kKeyButtonRespondTime));

    highspeed_->SetCheck(Read(store::kKeyHighspeedMode) == 1);
    // When the device is not reached (-1), the switch keeps its enabled state as it was.
    const int mode = host_.CurrentDevMode();
    if (mode == kModeCable) {
        // By cable the mouse runs at full speed whatever is stored.
        highspeed_->SetCheck(true);
        highspeed_->SetEnabled(false);
    } else if (mode == kModeReceiver) {
        highspeed_->SetEnabled(true);
    }

    // Bit i of the stored flag checks sensors_[i]. For example, 5 (binary 101) checks the first
    // and third boxes.
    const int sensor = Read(store::kKeySensorFlag);
    for (ui::CCheckButton* c : sensors_)
        if (c) c->SetCheck(false);
    for (size_t i = 0; i < sensors_.size(); ++i)
        if (sensors_[i] && (sensor & (1 << i))) sensors_[i]->SetCheck(true);

    (ReadText(store::kKeyLiftoffHeight) == "0" ? liftoffLow_ : liftoffHigh_)->SetCheck(true);
    (ReadText(store::kKeyScrollFlag) == "0" ? scrollFirst_ : scrollSecond_)->SetCheck(true);
    TraceF("km: performance page: lift-off %d, scroll %d", liftoffLow_->GetCheck() ? 0 : 1,
           scrollFirst_->GetCheck() ? 0 : 1);

    // An open popup is not disturbed.
    if (ui::MComboBox* list = SleepList(); list && !list->IsPopupOpen()) {
        // A time the list does not offer shows no item rather than a wrong one.
        if (!list->SelectData(Read(store::kKeyDeepSleep))) list->SetCurSel(-1);
    }
}

// ---------------------------------------------------------------- events

LResult PerformancePage::OnMessage(uint32_t id, uint32_t code, WParam, LParam)
{
    // Check boxes and radio buttons report a click (2) or Space (7).
    const bool toggled = code == ui::kNotifyClick || code == ui::kNotifyKeyCheck;
    // Every id of this page returns 1, even when its notification is ignored. Returning 0 hands
    // any other id back to the caller.
    switch (id) {
        case kIdLiftoffLow:
        case kIdLiftoffHigh:
            if (!toggled || !liftoffLow_) return 1;
            // The low button's check decides the stored value: 0 for low, 1 for high.
            Write(store::kKeyLiftoffHeight, liftoffLow_->GetCheck() ? 0 : 1);
            host_.QueueTask(kTaskSendLiftoff);
            return 1;
        case kIdScrollFirst:
        case kIdScrollSecond:
            if (!toggled || !scrollFirst_) return 1;
            Write(store::kKeyScrollFlag, scrollFirst_->GetCheck() ? 0 : 1);
            host_.QueueTask(kTaskSendScroll);
            return 1;
        case kIdSensorOption:
            if (!toggled || !sensors_[0] || !sensors_[1] || !sensors_[2]) return 1;
            Write(store::kKeySensorFlag, SensorFlag(Read(store::kKeySensorFlag), sensors_[0]->GetCheck(),
                                                    sensors_[1]->GetCheck(), sensors_[2]->GetCheck()));
            host_.QueueTask(kTaskSendSensor);
            return 1;
        case kIdHighspeed:
            // The switch acts on a click only, not on Space.
            if (code != ui::kNotifyClick || !highspeed_) return 1;
            Write(store::kKeyHighspeedMode, highspeed_->GetCheck() ? 1 : 0);
            host_.QueueTask(kTaskSendHighspeed);
            return 1;
        case kIdResponseTime:
            // The value is committed on a click or when the edit closes.
            if (code == ui::kNotifyClick || code == ui::kNotifyEditClose) CommitResponseTime();
            return 1;
        case kIdSleepTime:
            if (code != ui::kNotifyClick) return 1;
            if (ui::MComboBox* list = SleepList()) {
                // The item data of each choice is its number of seconds.
                Write(store::kKeyDeepSleep, static_cast<int>(list->GetCurData()));
                host_.QueueTask(kTaskSendSleep);
            }
            return 1;
        default:
            return 0;
    }
}

void PerformancePage::CommitResponseTime()
{
    if (!response_) return;
    const std::string typed = response_->GetEditText();
    const int value = ClampedResponseTime(typed);
    const std::string shown = std::to_string(value);
    // The field then shows exactly the value that would be stored.
    if (typed != shown) response_->SetEditText(shown);
    // The mouse gets the value whenever the store changes, typed or stepped.
    if (ReadText(store::kKeyButtonRespondTime) == shown) return;
    // An unchanged value has already returned above, so closing the field without an edit sends
    // nothing.
    Write(store::kKeyButtonRespondTime, value);
    host_.QueueTask(kTaskSendResponseTime);
}

// ---------------------------------------------------------------- language

void PerformancePage::ApplyLanguageTexts()
{
    const std::string& font = host_.FontName1();
    auto text = [&](ui::MControlFont* c, const std::string& title) {
        if (!c) return;
        c->SetTitle(title);
        c->SetFontName(font);
    };
    text(title_, host_.Text(kAreaTitleText));
    // Each tile's label reloads from its stored text number.
    for (Tile* t : {&liftoffTile_, &scrollTile_, &sensorTile_, &highspeedTile_, &responseTile_})
        text(t->label, host_.Text(t->text));
    text(liftoffHelp_, host_.Text(502));
    text(sensorHelp_, SensorHelpText([this](int id) { return host_.Text(id); }));
    text(liftoffLow_, kLiftoffTitles[0]);
    text(liftoffHigh_, kLiftoffTitles[1]);
    text(scrollFirst_, host_.Text(kScrollTexts[0]));
    text(scrollSecond_, host_.Text(kScrollTexts[1]));
    for (size_t i = 0; i < sensors_.size(); ++i) text(sensors_[i], host_.Text(kSensorTexts[i]));
    if (response_) response_->SetFontName(font);
    SetSleepTexts();
    // New titles change the label widths, so the help marks are placed again.
    PlaceHelps();
}

}  // namespace kestry::app
