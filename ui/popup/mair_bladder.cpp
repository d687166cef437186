/*
 * A tooltip bubble window placed next to an anchor point. SetMessage stores the text, anchor, type
 * and mode, then Fit measures the text, picks a screen rectangle from the mode, moves the window
 * and calls Paint. Paint draws the skin (or a plain rounded fill) and the text into m_picture,
 * clears the corner pixels, switches the window to layered and presents it; WM_PAINT presents that
 * same picture again without redrawing. Non-sticky bubbles hide when the hide timer fires, and
 * focus loss hides every mode except 5.
 */
#include "ui/popup/mair_bladder.h"

#include <algorithm>

#include "platform/core/paths.h"
#include "platform/gfx/painter.h"
#include "platform/gfx/text_renderer.h"
#include "ui/paint/mrender.h"
#include "ui/paint/paint_manager.h"
#include "ui/popup/popup_style.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

constexpr int kCorner = 6;        // nine-grid corners of the skin
constexpr int kRegionRadius = 3;  // rounded corners of the window
constexpr int kTextMargin = 8;
constexpr Color kTextColour{0xFFFFFFFF};
// Used when the background skin did not load.
constexpr Color kFallbackBack{0xF0303030};

Image LoadSkin(const std::string& file)
{
    return ImageLoader::FromFile(Manager::GetSkinFolder() + FromWindows(file));
}

// Clears the pixels outside a rounded rectangle of radius r over the surface.
void RoundCorners(Surface& s, int r)
{
    // Pending drawing is flushed before the pixels are edited directly, and MarkDirty follows the
    // edits; the std::min bounds keep loops inside surfaces smaller than r.
    s.Flush();
    const int w = s.Width(), h = s.Height();
    for (int y = 0; y < std::min(r, h); ++y) {
        for (int x = 0; x < std::min(r, w); ++x) {
            const int dx = r - x, dy = r - y;
            // Worked with r = 3: at (0,0) dx = dy = 3 and 18 > 9, so the pixel is cleared; at
            // (2,0) 1 + 9 = 10 > 9, cleared; at (2,1) 1 + 4 = 5, kept. Each cleared pixel is
            // mirrored to all four corners.
            if (dx * dx + dy * dy <= r * r) continue;
            s.Row(y)[x] = 0;
            s.Row(y)[w - 1 - x] = 0;
            s.Row(h - 1 - y)[x] = 0;
            s.Row(h - 1 - y)[w - 1 - x] = 0;
        }
    }
    s.MarkDirty();
}

}  // namespace

MAirBladder::~MAirBladder()
{
    DestroyWindow();
}

Hwnd MAirBladder::Create(Hwnd owner)
{
    return MWindow::Create(owner, "AirBladder Window", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                           WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, Rect::FromXywh(0, 0, 1, 1));
}

int MAirBladder::OnInitDialog()
{
    // The family comes from the library font resource, or the manager's font name when none is
    // found.
    m_family = PaintManager::LibraryFontFamily(PaintManager::kFontResourceId, "ttf");
    if (m_family.empty()) m_family = Manager::GetFontName();
    return 1;
}

bool MAirBladder::LoadBKImage(const std::string& file)
{
    m_bk = LoadSkin(file);
    return !m_bk.Empty();
}

bool MAirBladder::LoadArrowLImage(const std::string& file)
{
    m_arrowL = LoadSkin(file);
    return !m_arrowL.Empty();
}

bool MAirBladder::LoadArrowRImage(const std::string& file)
{
    m_arrowR = LoadSkin(file);
    return !m_arrowR.Empty();
}

bool MAirBladder::LoadArrowTImage(const std::string& file)
{
    m_arrowT = LoadSkin(file);
    return !m_arrowT.Empty();
}

int MAirBladder::SetMessage(const std::string& text, Point anchor, AIRBLADDER_TYPE type, AIRBLADDER_MODE mode)
{
    // Identical values return at once, so sending the same message again neither repaints nor
    // restarts the hide timer.
    if (text == m_text && anchor == m_anchor && type == m_type && mode == m_mode) return 1;
    m_text = text;
    m_anchor = anchor;
    m_type = type;
    m_mode = mode;
    Fit();
    if (type != kAirBladderSticky) SetTimer(kHideTimerId, kAirBladderTimeoutMs);
    return 1;
}

void MAirBladder::Fit()
{
    const FontSpec font{m_family, kFontPixels, kFontRegular};
    // Lines are counted as newlines plus one, so "a\nb" gives 2 and empty text gives 1; the line
    // height is the measured height divided by that count.
    m_lines = static_cast<int>(std::count(m_text.begin(), m_text.end(), '\n')) + 1;
    m_centred = m_lines == 1 || m_mode == 4;
    const Size size = TextRenderer::Measure(m_text, font);
    const int w = size.cx;
    const int lineHeight = m_lines > 0 ? size.cy / m_lines : 0;
    const int x = m_anchor.x, y = m_anchor.y;
    int H = m_lines * lineHeight;
    switch (m_mode) {
        case 1:
            // For example, one 100 x 16 line anchored at (500, 300) gives (500, 300, 640, 336).
            m_fit = {x, y, x + w + 40, y + H + 20};
            break;
        case 2:
            m_fit = {x - w - 40, y - 27, x, y + H - 7};
            break;
        case 3:
            m_fit = {x - 25, y, x + w + 15, y + H + 30};
            break;
        case 4:
            // Centred on the anchor's x with its bottom at the anchor: for w = 100 the width is
            // 130, starting at x - 65.
            m_fit = {x - (w + 30) / 2, y - H - 20, x - (w + 30) / 2 + w + 30, y};
            break;
        case 5:
            // This mode takes its height from two fewer lines than the text has.
            H = (m_lines - 2) * lineHeight;
            m_fit = {x, y - 10, x + w + 40, y + H - 45};
            break;
        default:
            m_fit = {};
            break;
    }
    // A window needs at least one pixel each way.
    const Rect placed{m_fit.left, m_fit.top, std::max(m_fit.right, m_fit.left + 1),
                      std::max(m_fit.bottom, m_fit.top + 1)};
    MoveWindow(placed, false);
    Paint();
}

void MAirBladder::Paint()
{
    Rect client;
    // With an empty client area nothing is drawn and the previous picture is kept.
    if (!GetClientRect(client) || client.IsEmpty()) return;
    m_picture = Surface(client.Width(), client.Height());
    {
        Painter p(m_picture);
        const Rect frame{0, 0, client.Width() - 1, client.Height() - 1};
        // The skin is drawn as a nine-grid, keeping kCorner-pixel corners unscaled.
        if (!m_bk.Empty())
            MRender::DrawImageFrame(p, &m_bk, frame, 0, 0, m_bk.Width(), m_bk.Height(), kCorner);
        else
            p.FillRoundRect(RectF{0, 0, static_cast<double>(frame.Width()), static_cast<double>(frame.Height())},
                            kRegionRadius, kFallbackBack);
        TextFormat f;
        f.hAlign = m_centred ? HAlign::Center : HAlign::Near;
        f.vAlign = VAlign::Center;
        f.clip = false;
        // The text is inset by kTextMargin on the left and right and centred vertically across the
        // full height.
        const Rect text{kTextMargin, 0, client.Width() - kTextMargin, client.Height()};
        TextRenderer::Draw(p, text, m_text, FontSpec{m_family, kFontPixels, kFontRegular}, kTextColour, f);
    }
    // Corners are cleared after the text is drawn, so nothing drawn remains outside the rounded
    // shape.
    RoundCorners(m_picture, kRegionRadius);
    ModifyExStyle(0, WS_EX_LAYERED);
    Ws()->Present(m_hWnd, m_picture, client);
}

LResult MAirBladder::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    switch (message) {
        case WM_CREATE:
            ApplyPopupStyle(*this, reinterpret_cast<CreateStruct*>(lParam));
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            Rect r;
            // Only the update rect of the stored picture is presented; the window is validated
            // even when nothing was presented, so the paint message does not repeat.
            if (!m_picture.Empty() && Ws()->GetUpdateRect(m_hWnd, r)) Ws()->Present(m_hWnd, m_picture, r);
            Ws()->Validate(m_hWnd);
            return 0;
        }
        case WM_TIMER:
            // The hide timer fires once: it is killed before the window hides.
            if (wParam == kHideTimerId) {
                KillTimer(kHideTimerId);
                if (IsWindowVisible()) ShowWindow(SW_HIDE);
            }
            return 0;
        case WM_KILLFOCUS:
            // Mode 5 stays visible after losing focus, but its hide timer is still killed, so it
            // stays until hidden explicitly.
            if (m_mode != 5) ShowWindow(SW_HIDE);
            KillTimer(kHideTimerId);
            return 0;
        default:
            return CallPrevProc(message, wParam, lParam);
    }
}

}  // namespace kestry::ui
