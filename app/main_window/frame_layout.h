#pragma once

#include <array>

#include "platform/gfx/geometry.h"

namespace kestry::app {

using platform::Rect;
using platform::Size;

// The main window's frame for a client rectangle (dialog coordinates).
struct FrameLayout {
    float scale = 1.0f;  // client height / 780
    Rect background, captionBar, bottomBar, logo, close, minimise, settings, title, versionLine, bottomLine, battery,
        profileButton, tabBackground, tabBar, pages, home, deviceList, noDevice, pairing;
};

// `logo` is the logo image's size.
FrameLayout LayoutFrame(const Rect& client, Size logo);

// The keys page's mouse picture: right of the callouts, below the caption;
// empty when the picture is 1 px wide or less.
Rect MousePictureRect(const Rect& client, Size picture);

// The settings page: its framed area, heading and five rows, each a
// background picture, a label and a control. Rows are in screen order from
// the top: firmware of the mouse, of the receiver, pairing, sleep time, restore.
struct SettingsRowRects {
    Rect picture, label, control;
};
struct SettingsLayout {
    Rect area, heading;
    std::array<SettingsRowRects, 5> rows;
    int fontSize = 14;  // of every label and control
};
SettingsLayout LayoutSettingsPage(const Rect& client);

}  // namespace kestry::app
