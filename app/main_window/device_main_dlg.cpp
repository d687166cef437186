// The main window: creation, the frame's controls, the pages and the layout.
#include "app/main_window/device_main_dlg.h"

#include "app/dialogs/message_box.h"
#include "app/dialogs/wait_dlg.h"
#include "app/main_window/database_notice.h"
#include "app/main_window/frame_layout.h"
#include "app/main_window/main_window_messages.h"
#include "app/main_window/upgrade_host.h"
#include "app/pages/dpi_page.h"
#include "app/pages/keys_page.h"
#include "app/pages/macros_page.h"
#include "app/pages/performance_page.h"
#include "app/pages/settings_page.h"
#include "app/pages/texts_page.h"
#include "platform/core/trace.h"
#include "platform/gfx/text_renderer.h"
#include "platform/tray/tray.h"
#include "resources/config_reader.h"
#include "resources/device_file_reader.h"
#include "resources/language.h"
#include "sim/sim_bus.h"
#include "store/profile_names.h"
#include "ui/controls/battery_ctrl.h"
#include "ui/controls/device_list.h"
#include "ui/controls/device_state.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/mtext.h"
#include "ui/window/manager.h"

namespace kestry::app {

using namespace platform;

namespace {

// One tab: item id, text, icon, page container.
struct TabSpec {
    uint32_t itemId;
    int text;
    const char* icon;
    // This is resolved through Container() at insertion time, so the page containers must already
    // exist when CreateTabs runs.
    uint32_t container;
};
// Tabs are inserted in this order, and the TabIndex values in the header follow the same order
// (home 0 to settings 5). Reordering rows changes which tab each index selects.
constexpr TabSpec kTabs[] = {
    {1, 71, "icon\\tab_home.png", kIdHome},      {2, 72, "icon\\tab_key.png", kIdKeysPage},
    {3, 73, "icon\\tab_dpi.png", kIdDpiPage},    {4, 74, "icon\\tab_macro.png", kIdMacrosPage},
    {8, 77, "icon\\tab_text.png", kIdTextsPage}, {6, 76, "icon\\tab_set.png", kIdSettingsPage},
};

// The frame's system buttons: id, image, tooltip text.
struct SystemButtonSpec {
    uint32_t id;
    const char* image;
    // This is the image's cell count, passed to SetImage.
    int states;
    int tooltip;
};
// CreateFrame matches each id to choose which member pointer the button fills.
constexpr SystemButtonSpec kSystemButtons[] = {{kIdClose, "sysbtn_close.png", 4, 5},
                                               {kIdMinimise, "sysbtn_min.png", 4, 6},
                                               {kIdSettingsButton, "sysbtn_setting.png", 4, 11}};

// Page containers in creation order; 49 (home) last.
constexpr uint32_t kContainerOrder[] = {kIdDpiPage,   kIdLightingPage, kIdKeysPage,   kIdMacrosPage,
                                        kIdTextsPage, kIdSettingsPage, kIdFramedArea, kIdHome};

template <typename T>
T* As(ui::MControl* c)
{
    // This gives null both when creation failed and when the control is not a T, so every caller
    // checks the result before use.
    return dynamic_cast<T*>(c);
}

}  // namespace

// env_ is declared first, so it is moved in before userSettings_ reads through env_.settings.
// uiQueue_ starts with no window and gets the real handle in OnInitDialog.
DeviceMainDlg::DeviceMainDlg(MainWindowEnv env)
    : env_(std::move(env)), userSettings_(*env_.settings), uiQueue_(kNoWindow, kMsgRunPosted)
{
    // Read once here. The worker asks for it later through RememberedDeviceType.
    rememberedType_ = userSettings_.ReadDeviceType();
}

DeviceMainDlg::~DeviceMainDlg()
{
    // Closing the queue first stops any more work from being posted to a window that is going
    // away, while the worker is still stopping.
    uiQueue_.Close();
    if (worker_) worker_->Stop();
    // upgrade_ is declared after worker_, so by default it would be destroyed first. The explicit
    // reset reverses that order.
    worker_.reset();  // before the upgrade tasks it runs
    if (env_.tray) env_.tray->Remove();
}

bool DeviceMainDlg::CreateMain(const std::string& title)
{
    // The window is made at the origin with the fixed main size, then moved by CenterWindow. Only
    // a failed Create returns false.
    if (!Create(kNoWindow, title, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, Rect{0, 0, kMainWidth, kMainHeight}))
        return false;
    CenterWindow();
    return true;
}

ui::MPanel* DeviceMainDlg::Container(uint32_t id)
{
    // Ids 49 to 56 map to slots 0 to 7; for example, kIdKeysPage (50) maps to slot 1. Any other
    // id, such as kIdDeviceList (57), gives null. Slots stay null until InitUI fills them.
    return id >= kIdHome && id <= kIdFramedArea ? containers_[id - kIdHome] : nullptr;
}

// ---------------------------------------------------------------- initialisation

int DeviceMainDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    // The queue only gets a usable window once m_hWnd exists, so work posted before this point has
    // no window to wake.
    uiQueue_.SetWindow(m_hWnd);
    SetIcon(107);
    // ReadDescriptions ends by calling Refresh on three pages without a null check, so the pages
    // must already be built when it runs.
    ReadDescriptions();
    // This is optional. When set, it receives the handle before the start timer is armed.
    if (env_.onWindowReady) env_.onWindowReady(m_hWnd);
    SetMTimer(10);
    // Devices, the tray icon and the first read wait until the window has been painted.
    SetTimer(kStartTimer, 1);
    return 1;
}

void DeviceMainDlg::ReadDescriptions()
{
    xml::XmlError error;
    // A failure is only traced. The steps below still run with config_ as the reader left it.
    if (!resources::ReadConfigXml(resources::ConfigFilePath(env_.programFolder), "", config_, &error))
        TraceF("km: config.xml cannot be used: %s", error.reason.c_str());
    resources::FillAllowList(config_, *env_.manager);
    if (list_) {
        // Clearing first keeps repeated calls from listing each device twice.
        list_->ClearList();
        for (const auto& d : config_.devices) list_->AddDevice(d.name, d.deviceType, d.image);
    }
    softwareVersion_ = config_.version;
    // The line reads as text 17 followed by the version, for example "<text 17>: v1.0.3".
    if (versionLine_) versionLine_->SetTitle(Text(17) + ": v" + softwareVersion_);
    ReadDeviceDescription();

    const resources::CurrentDevice current = resources::SelectCurrentDevice(config_);
    // An explicit env_.dbPath always wins. Otherwise the path comes from the user data folder and
    // the selected device's tag, using "km01" when there is no tag.
    const std::string path =
        !env_.dbPath.empty()
            ? env_.dbPath
            : store::ConfigStore::DatabasePath(env_.userDataFolder, current.tag.empty() ? "km01" : current.tag);
    // A damaged file is kept aside and a new database started; the user is told once the window shows.
    const store::DatabaseOpening opened = store::OpenKeepingDamagedAside(store_, path);
    // Start-up continues even when the store cannot be used. The notice below carries the reason
    // to the user.
    if (!opened.open) TraceF("km: the database %s cannot be used", path.c_str());
    // This is empty when the database opened as it was. The lambda runs inside this call, so
    // capturing this is only needed for the duration of the call.
    databaseNotice_ = DatabaseNotice(opened, path, [this](int id) { return Text(id); });
    // The language is asked for on each use, so profile names follow a later language change.
    store::UseProfileNameLanguage(store_, [] { return resources::CurrentLanguage(); });
    std::vector<device::ModeDescription> modes;
    for (const auto& m : config_.modes) modes.push_back({m.vid, m.pid, m.mode, m.interfaceText});
    // The worker is built only after the store is opened, because it keeps references to store_
    // and to this window.
    worker_ = std::make_unique<device::DeviceWorker>(*env_.manager, store_, *this, *env_.clock);
    worker_->SetModeDescriptions(std::move(modes));

    upgrade::UpgradeOptions upgradeOptions;
    upgradeOptions.serverAddress = env_.downloadServer;
    upgradeOptions.caFile = env_.downloadCaFile;
    upgradeOptions.programFolder = env_.programFolder;
    upgradeOptions.userDataFolder = env_.userDataFolder;
    upgradeOptions.simulate = env_.simulated;
    // A simulated flash folder is only set when a simulated bus is present.
    if (env_.simBus) upgradeOptions.simulatedFlashFolder = env_.simBus->FlashFolder();
    upgrade_ = std::make_unique<UpgradeHost>(*this, std::move(upgradeOptions));
    // The buttons and texts show what the store holds before any device is read.
    GetPage(PageId::Keys)->Refresh();
    GetPage(PageId::Macros)->Refresh();
    GetPage(PageId::Texts)->Refresh();
}

void DeviceMainDlg::ReadDeviceDescription()
{
    const resources::CurrentDevice current = resources::SelectCurrentDevice(config_);
    // Resetting first means a device without a tag leaves an empty layout rather than the previous
    // device's buttons.
    deviceLayout_ = {};
    if (!current.tag.empty())
        resources::ReadDeviceFile(
            resources::DeviceFilePath(env_.programFolder, current.tag),
            [](int id) { return resources::LanguageString(id); }, deviceLayout_);
    // The primary type becomes current whichever device was selected above.
    currentDeviceType_ = resources::kPrimaryDeviceType;
}

void DeviceMainDlg::InitUI(const Rect& client)
{
    // The order matters here. The containers must exist before CreateTabs binds them to tab items
    // and before CreateHome fills the home container. Pages are built into them, and sizing comes
    // last.
    CreateFrame(client);
    for (uint32_t id : kContainerOrder) {
        // At start only home and the keys page are shown.
        const bool visible = id == kIdHome || id == kIdKeysPage;
        containers_[id - kIdHome] = As<ui::MPanel>(CreateControl("MTabLayout", id, Rect{}, "", visible));
    }
    CreateTabs();
    CreateHome();
    BuildPages(client);
    UISize(client);
}

void DeviceMainDlg::CreateFrame(const Rect&)
{
    // A picture of `cells` cells, drawn in show mode `mode` (with its value) unless mode is -1.
    auto picture = [this](uint32_t id, const char* image, int cells, int mode, int value) {
        auto* p = As<ui::MPicture>(CreateArea("MPicture", id, Rect{}));
        if (p) {
            p->SetImage(image, cells);
            if (mode >= 0) p->SetShowMode(mode, value);
        }
        return p;
    };
    background_ = picture(kIdBackground, "main_bkg.png", 1, -1, 0);
    // The caption and bottom bars use the same image and the same show mode.
    captionBar_ = picture(kIdCaptionBar, "img_caption.png", 1, 3, 6);
    bottomBar_ = picture(kIdBottomBar, "img_caption.png", 1, 3, 6);
    tabBackground_ = picture(kIdTabBackground, "img_tab_bkg.png", 1, 3, 12);
    logo_ = picture(kIdLogo, "logo\\logo.png", 1, -1, 0);

    auto text = [this](uint32_t id, const std::string& title) {
        auto* t = As<ui::MText>(CreateArea("MText", id, Rect{}, title));
        if (t) t->SetTextColor(textColour_);
        return t;
    };
    title_ = text(kIdTitle, Text(1));
    if (title_) {
        title_->SetFont("楷体", 18, kFontBold);
        title_->SetAlignment(1, 4);
    }
    versionLine_ = text(kIdVersionLine, "");
    bottomLine_ = text(kIdBottomLine, Text(2));
    if (bottomLine_) bottomLine_->SetAlignment(1, 4);

    for (const SystemButtonSpec& s : kSystemButtons) {
        auto* b = As<ui::CImageButton>(CreateControl("CImageButton", s.id, Rect{}));
        // A button that failed to be created leaves its member null. UISize tolerates null when
        // placing it.
        if (!b) continue;
        b->SetImage(s.image, s.states);
        b->SetTooltip(Text(s.tooltip));
        if (s.id == kIdClose) close_ = b;
        if (s.id == kIdMinimise) minimise_ = b;
        if (s.id == kIdSettingsButton) settingsButton_ = b;
    }

    battery_ = As<ui::BatteryCtrl>(CreateArea("BatteryCtrl", kIdBattery, Rect{}));
    if (battery_) {
        battery_->SetImage("icon\\icon_battery_bkg.png", 1);
        battery_->SetBatteryIcon("icon\\icon_batteryvalue.png", "icon\\icon_charge.png");
        battery_->SetTextColor(Color{0xFF3E556D});
        battery_->AddMTimer();
    }
    // The status starts with the no-device text until the worker reports otherwise.
    status_ = As<ui::CDeviceState>(CreateArea("CDeviceState", kIdStatus, Rect{}, Text(device::kStatusNoDevice)));
    if (status_) {
        status_->SetImage("img_area.png", 4);
        status_->SetFont(fontName1_, 14, kFontRegular);
        status_->SetTextColor(textColour_);
    }
    profileButton_ = As<ui::CIconButton>(CreateControl("CIconButton", kIdProfileButton, Rect{}, Text(61)));
    if (profileButton_) {
        profileButton_->SetImage("img_button.png", 4);
        profileButton_->SetIconImage("icon\\icon_arrow_up.png", 4);
        profileButton_->SetFont(fontName2_, 18, kFontRegular);
        profileButton_->SetTextColor(textColour_);
    }
}

void DeviceMainDlg::CreateTabs()
{
    tabs_ = As<ui::MTabCtrl>(CreateControl("MTabCtrl", kIdTabBar, Rect{}));
    if (!tabs_) return;
    tabs_->SetTabType(ui::TAB_TYPE_VERTICAL);
    tabs_->SetImage("img_tabitem_bkg.png", 4);
    tabs_->SetTextColor(textColour_);
    tabs_->SetTabCtrlWidth(190);
    tabs_->SetTabCtrlHeight(60);
    tabs_->SetLeftRightPading(0, 190);
    tabs_->SetTopBottomPading(0, 360);
    tabs_->SetItemWidth(190, 190, true);
    tabs_->SetItemHeight(60, 60, true);
    for (const TabSpec& t : kTabs) tabs_->InsertItem(t.itemId, Text(t.text), t.icon, Container(t.container), 4, 0);
    // Index 0 is the home tab, the first row of kTabs.
    tabs_->SetSelectItem(kTabHome);
}

void DeviceMainDlg::CreateHome()
{
    ui::MPanel* home = Container(kIdHome);
    // Without a home container, nothing on the home view is made, and list_ stays null.
    // ReadDescriptions then skips filling the list.
    if (!home) return;
    list_ = As<ui::CDeviceList>(home->CreateControl("CDeviceList", kIdDeviceList, Rect{}));
    if (list_) {
        list_->SetImage("area_device.png", 1);
        list_->SetBatteryBkg("icon\\icon_battery_bkg.png");
        list_->SetBatteryIcon("icon\\icon_batteryvalue.png", "icon\\icon_charge.png");
        list_->SetDevModeImage("device_mode.png");
        list_->SetDevModeDesc(Text(58), Text(59));
    }
    noDevicePicture_ = As<ui::MPicture>(home->CreateArea("MPicture", kIdNoDevicePicture, Rect{}));
    if (noDevicePicture_) {
        noDevicePicture_->SetImage("img_area3.png", 1);
        noDevicePicture_->SetShowMode(3, 10);
    }
    noDeviceMessage_ = As<ui::MText>(home->CreateArea("MText", kIdNoDeviceMessage, Rect{}, Text(56)));
    if (noDeviceMessage_) {
        // The control keeps its own font name; only the size is changed.
        noDeviceMessage_->SetFont(noDeviceMessage_->GetFontName(), 20, kFontRegular);
        noDeviceMessage_->SetTextColor(textColour_);
        noDeviceMessage_->SetAlignment(1, 4);
    }
    pairing_ = As<ui::MButton>(home->CreateControl("MButton", kIdPairing, Rect{}, Text(723)));
    if (pairing_) {
        pairing_->SetImage("img_button.png", 4);
        pairing_->SetFont(pairing_->GetFontName(), 14, kFontRegular);
        pairing_->SetTextColor(textColour_);
    }
}

void DeviceMainDlg::BuildPages(const Rect& client)
{
    // Every one of the six slots must be filled here, because the Build loop below dereferences
    // each entry without a check.
    pages_[static_cast<size_t>(PageId::Keys)] = std::make_unique<KeysPage>(*this);
    pages_[static_cast<size_t>(PageId::Dpi)] = std::make_unique<DpiPage>(*this);
    pages_[static_cast<size_t>(PageId::Macros)] = std::make_unique<MacrosPage>(*this);
    pages_[static_cast<size_t>(PageId::Texts)] = std::make_unique<TextsPage>(*this);
    pages_[static_cast<size_t>(PageId::Performance)] = std::make_unique<PerformancePage>(*this);
    pages_[static_cast<size_t>(PageId::Settings)] = std::make_unique<SettingsPage>(*this);
    for (auto& page : pages_) page->Build(client);
}

void DeviceMainDlg::UISize(const Rect& client)
{
    // Every placement below depends on the logo's image size, so without a logo nothing is laid
    // out.
    if (!logo_) return;
    const FrameLayout f = LayoutFrame(client, logo_->GetImageSize());
    // Pages read this through VerticalScale when they lay themselves out.
    vscale_ = f.scale;
    // Null controls are skipped, so parts that failed to be created do no harm here.
    auto place = [](ui::MControl* c, const Rect& r) {
        if (c) c->SetRect(r);
    };
    place(background_, f.background);
    place(captionBar_, f.captionBar);
    place(bottomBar_, f.bottomBar);
    place(logo_, f.logo);
    place(close_, f.close);
    place(minimise_, f.minimise);
    place(settingsButton_, f.settings);
    place(title_, f.title);
    place(versionLine_, f.versionLine);
    place(bottomLine_, f.bottomLine);
    place(battery_, f.battery);
    place(profileButton_, f.profileButton);
    if (profileButton_) {
        // The name on the left, the arrow in a square at the right end.
        const int w = f.profileButton.Width(), h = f.profileButton.Height();
        // For example, a 200 by 40 button gets text in {6,0,160,40} and the arrow in
        // {160,0,200,40}.
        profileButton_->SetTextRect(Rect{6, 0, w - h, h}, Rect{w - h, 0, w, h});
    }
    place(tabBackground_, f.tabBackground);
    place(tabs_, f.tabBar);
    // Containers 50 to 56 share one rectangle; visibility decides which one shows.
    for (uint32_t id = kIdKeysPage; id <= kIdFramedArea; ++id) place(Container(id), f.pages);
    place(Container(kIdHome), f.home);
    place(list_, f.deviceList);
    place(noDevicePicture_, f.noDevice);
    // The picture and the message share one rectangle.
    place(noDeviceMessage_, f.noDevice);
    place(pairing_, f.pairing);
    // Pages are laid out last, after their containers have been placed. Unlike in BuildPages, each
    // page is null-checked here.
    for (auto& page : pages_)
        if (page) page->Layout(client);
}

}  // namespace kestry::app
