#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/image.h"
#include "platform/gfx/surface.h"
#include "ui/window/mwindow.h"

namespace kestry::ui {

// The bubble's type: kAirBladderSticky stays until hidden; the others hide
// themselves after kAirBladderTimeoutMs.
using AIRBLADDER_TYPE = int;
inline constexpr AIRBLADDER_TYPE kAirBladderSticky = 4;
// Where the bubble goes relative to its anchor: 1 right of and below it,
// 2 left of it, 3 below it, 4 above it (centred), 5 right of it and raised.
using AIRBLADDER_MODE = int;

// The tooltip bubble of help buttons: a layered window with rounded corners
// showing white text on a nine-grid skin, placed next to an anchor point.
// Made and kept by a dialog's paint manager (SetAirBladderMsg); never
// activated.
class MAirBladder : public MWindow {
public:
    static constexpr uint32_t kHideTimerId = 10;
    static constexpr uint32_t kAirBladderTimeoutMs = 5000;
    static constexpr int kFontPixels = 14;

    MAirBladder() = default;
    ~MAirBladder() override;

    // The hidden bubble window, owned by `owner`.
    Hwnd Create(Hwnd owner);
    platform::WindowKind GetWindowKind() const override { return platform::WindowKind::Tooltip; }
    int OnInitDialog() override;
    LResult OnWindowMessage(uint32_t message, WParam wParam, LParam lParam) override;

    // Skin images (relative to the skin folder); false when one does not load.
    bool LoadBKImage(const std::string& file);
    bool LoadArrowLImage(const std::string& file);
    bool LoadArrowRImage(const std::string& file);
    bool LoadArrowTImage(const std::string& file);

    // Text, anchor (screen), type and mode. Unchanged values: 1 and nothing
    // else. Otherwise the window is fitted and repainted and, unless the
    // type is sticky, the hide timer starts.
    int SetMessage(const std::string& text, platform::Point anchor, AIRBLADDER_TYPE type, AIRBLADDER_MODE mode);
    const std::string& GetText() const { return m_text; }
    AIRBLADDER_MODE GetMode() const { return m_mode; }
    AIRBLADDER_TYPE GetType() const { return m_type; }
    // The window rectangle the last fitting chose (screen).
    const Rect& GetFitRect() const { return m_fit; }
    // The last picture presented.
    const platform::Surface& GetPicture() const { return m_picture; }

private:
    void Fit();
    void Paint();

    std::string m_text;
    platform::Point m_anchor{-1, -1};
    AIRBLADDER_TYPE m_type = -1;
    AIRBLADDER_MODE m_mode = -1;
    platform::Image m_bk;
    platform::Image m_arrowL, m_arrowR, m_arrowT;
    std::string m_family;
    int m_lines = 1;
    bool m_centred = true;
    Rect m_fit;
    platform::Surface m_picture;
};

}  // namespace kestry::ui
