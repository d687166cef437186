// The main window's settings dialog.
#include "app/dialogs/setting_dlg.h"
#include "app/main_window/device_main_dlg.h"
#include "platform/net/net.h"
#include "upgrade/self_update.h"
#include "upgrade/server_layout.h"

namespace kestry::app {

ui::LResult DeviceMainDlg::OnSettingsButton()
{
    // No dialog while exiting or once the window is gone; 1 is returned either way.
    if (exiting_ || !IsLive()) return 1;
    SettingDlgEnv e;
    e.settings = env_.settings;
    e.autorun = env_.autorun;
    e.shell = env_.shell;
    e.clock = env_.clock;
    e.programFolder = env_.programFolder;
    e.softwareVersion = softwareVersion_;
    // The release folder, whatever folder the window's own checks use.
    const upgrade::ServerLayout server{env_.downloadServer};
    // softwareBaseUrl stays unset when the server layout is not enabled.
    if (server.Enabled()) e.softwareBaseUrl = server.SoftwareBaseUrl();
    if (!env_.userDataFolder.empty()) e.tempFolder = env_.userDataFolder + "temp/";
    e.webSiteRoot = env_.webSiteRoot;
    e.makeUpdateSource = env_.makeUpdateSource;
    // Without an injected factory, each call builds a fresh curl-backed source using the CA file
    // captured when the dialog opened.
    if (!e.makeUpdateSource)
        e.makeUpdateSource = [ca = env_.downloadCaFile]() -> std::unique_ptr<upgrade::IUpdateSource> {
            platform::NetOptions net;
            net.caFile = ca;
            return std::make_unique<upgrade::NetUpdateSource>(platform::MakeCurlNet(net));
        };
    e.messageBox = env_.messageBox;
    SettingDlg dialog(std::move(e));
    // Run returns when the dialog ends; e has already been moved into it.
    dialog.Run(m_hWnd);
    return 1;
}

}  // namespace kestry::app
