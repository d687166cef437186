// The "controls" page: every common control in its states. Each row shows a
// live control (first column) and posed copies that keep one state
// (hovered, pressed, disabled, checked, focused). The live controls take
// the mouse and keys; their notifications are printed to standard output as
// "notify id=ID code=CODE w=W l=L", and check boxes also print
// "check id=ID state=S".

#include <cstdio>
#include <string>

#include "platform/window/messages.h"
#include "ui/controls/area.h"
#include "ui/controls/button_state.h"
#include "ui/controls/check_button.h"
#include "ui/controls/color_button.h"
#include "ui/controls/gif_picture.h"
#include "ui/controls/help_button.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtext.h"
#include "ui/controls/spin_button.h"
#include "ui/controls/switch_button.h"
#include "ui/gallery/gallery_dialog.h"
#include "ui/window/manager.h"

namespace kestry::ui::gallery {
namespace {

using namespace platform;

// Ids the end-to-end checks click.
constexpr uint32_t kLiveCheckId = 301;
// The live MButton of the first row; the posed copies in that row get id 0.
constexpr uint32_t kLiveButtonId = 101;

constexpr int kPageWidth = 980;
constexpr int kPageHeight = 760;
// Paired by index with kColumnNames, six each. Columns start 130 px apart and cells are 124 wide,
// leaving a 6 px gap.
constexpr int kColumnX[] = {150, 280, 410, 540, 670, 800};
constexpr const char* kColumnNames[] = {"live / normal", "hover", "pressed", "disabled", "checked", "focused"};
// Row n starts at 64 + 46n, and each row is 36 px tall, so rows are 10 px apart. For example, row
// 3 starts at 64 + 138 = 202.
constexpr int kFirstRowY = 64;
constexpr int kRowPitch = 46;

const Color kCaption{0xFFFFFFFF};
const Color kHeading{0xFFFF4B00};
const Color kNote{0xFFB3B3B3};

// A control held in one state: it does not take the mouse, so the pose stays.
template <typename T>
class Posed : public T {
public:
    using T::T;
    // The state number goes straight to the state machine; ButtonRow and CheckRow pass the column
    // index (1 for hover, 2 for pressed). Response is then switched off so mouse input cannot move
    // the control out of that state.
    void Pose(int state)
    {
        this->m_machine.Reset(state);
        this->SetRresponse(false);
    }
};

// A 1-pixel ring just inside the dialog's focus control (drawn last).
class FocusRing : public MControl {
public:
    // Covers the whole page and asks the manager for the focus control at each draw, so the ring
    // moves only when the dialog repaints; Notify invalidates for that reason.
    FocusRing(MObject* parent, const Rect& r) : MControl(parent, 0, r, true, true, false) {}
    void DrawControl(Painter& dc, const Rect&) override
    {
        // With no manager, no focus control, or a hidden one, nothing is drawn.
        const MControl* focus = m_manager ? m_manager->GetFocusControl() : nullptr;
        if (focus && focus->IsVisible()) dc.Frame(focus->GetRect(), Color{0xFF3399E6}, 1);
    }
};

int RowY(int row)
{
    return kFirstRowY + row * kRowPitch;
}

// Centres a control of height h in the 36 px row. For example, h = 30 in row 0 gives y = 64 + 3 =
// 67, and h = 24 gives 64 + 6. The column must be 0..5 because it indexes kColumnX.
Rect Cell(int column, int row, int w, int h)
{
    return Rect::FromXywh(kColumnX[column], RowY(row) + (36 - h) / 2, w, h);
}

void RowLabel(GalleryDialog& d, int row, const std::string& name)
{
    // The label column runs from x 20 to 146, just short of column 0 at 150.
    Text(d, Rect::FromXywh(20, RowY(row), 126, 36), name, kCaption, 13, 1);
}

// The four button states of a class: live, hover, pressed, disabled.
template <typename T, typename Setup>
void ButtonRow(GalleryDialog& d, int row, uint32_t liveId, int w, int h, const std::string& title, Setup setup)
{
    // Only column 0 takes liveId; the copies get id 0. Setup runs on every copy before posing or
    // disabling, so all four share the same images.
    for (int col = 0; col < 4; ++col) {
        auto* b = d.Add<Posed<T>>(&d, col == 0 ? liveId : 0, Cell(col, row, w, h), title, true, true);
        setup(*b);
        if (col == 1 || col == 2) b->Pose(col);
        if (col == 3) b->SetEnabled(false);
    }
}

template <typename T>
void CheckRow(GalleryDialog& d, int row, uint32_t liveId, const std::string& image, const std::string& title)
{
    for (int col = 0; col < 6; ++col) {
        // Copies get liveId + 10 + column, so the ids never collide with the live one. For
        // example, check box 301 gives 311..315 and radio 401 gives 411..415.
        auto* c = d.Add<Posed<T>>(&d, col == 0 ? liveId : liveId + 10 + uint32_t(col), Cell(col, row, 124, 30), title,
                                  true, true);
        c->SetImage(image, 8);
        // Each column gets its own group name ("gallery0".."gallery5"), so no two radios of the
        // row share a group.
        if constexpr (std::is_same_v<T, CRadioButton>) c->SetGroupName("gallery" + std::to_string(col));
        if (col == 1 || col == 2) c->Pose(col);
        if (col == 3) c->SetEnabled(false);
        if (col == 4) c->SetCheck(true);
        // Column 5 differs by type: the check box takes the dialog's focus and so gets the ring,
        // while the radio, which cannot hold the focus here, shows checked and disabled.
        if (col == 5) {
            // One control has the focus: the check box; the radio shows checked and disabled.
            c->SetCheck(true);
            if constexpr (std::is_same_v<T, CRadioButton>)
                c->SetEnabled(false);
            else
                d.SetFocusControl(c);
        }
    }
}

void Build(GalleryDialog& d)
{
    PaintManager& pm = d.Paint();
    // The page draws a layered window over the gallery background image, laid out as a nine-grid.
    pm.SetLayeredWindow(true);
    pm.LoadBKImage(kGalleryBackgroundId, "PNG");
    pm.SetBackMode(BACK_MODE_NINE_GRID, 30);

    Text(d, Rect{20, 0, 600, 29}, "Ptk gallery \xE2\x80\x94 common controls", kCaption, 15, 1);
    Text(d, Rect{700, 0, kPageWidth - 20, 29}, "Esc closes \xC2\xB7 Tab moves the focus", kNote, 11, 0, kAlignRight);
    for (int col = 0; col < 6; ++col)
        Text(d, Rect::FromXywh(kColumnX[col], 34, 124, 22), kColumnNames[col], kHeading, 12, 1);

    // Advanced after each row, except where extra controls join a row that ButtonRow has already
    // filled.
    int row = 0;
    RowLabel(d, row, "MButton");
    ButtonRow<MButton>(d, row++, kLiveButtonId, 120, 36, "Apply", [](MButton& b) { b.SetImage("img_button.png", 4); });

    RowLabel(d, row, "CIconButton");
    ButtonRow<CIconButton>(d, row++, 102, 120, 30, "Profile", [](CIconButton& b) {
        b.SetImage("img_button.png", 4);
        b.SetIconImage("icon\\icon_arrow_up.png", 4);
        b.SetTextRect(Rect{24, 0, 120, 30}, Rect{10, 0, 22, 30});
    });

    RowLabel(d, row, "CImageButton");
    ButtonRow<CImageButton>(d, row++, 103, 30, 30, "", [](CImageButton& b) { b.SetImage("sysbtn_close.png", 4); });
    {
        // row - 1 because row++ has already moved past the CImageButton row. These two fill its
        // columns 4 and 5.
        auto* open = d.Add<CImageButton>(&d, 104, Cell(4, row - 1, 32, 32), "", true, true);
        open->SetImage("btn_openfile.png", 4);
        auto* reset = d.Add<CImageButton>(&d, 105, Cell(5, row - 1, 32, 32), "", true, true);
        reset->SetImage("btn_reset.png", 4);
    }

    RowLabel(d, row, "CTextButton");
    ButtonRow<CTextButton>(d, row++, 106, 120, 30, "Restore defaults", [](CTextButton&) {});

    RowLabel(d, row, "MButton3");
    // ButtonRow fills only columns 0..3. The checked "Ctrl" button takes column 4 of the same row,
    // so row advances only after it.
    ButtonRow<MButton3>(d, row, 107, 60, 30, "Shift", [](MButton3& b) { b.SetImage("img_button.png", 4); });
    {
        auto* on = d.Add<MButton3>(&d, 108, Cell(4, row, 60, 30), "Ctrl", true, true);
        on->SetImage("img_button.png", 4);
        on->SetCheck(true);
    }
    ++row;

    RowLabel(d, row, "CCheckButton");
    CheckRow<CCheckButton>(d, row++, kLiveCheckId, "btn_checkbox.png", "Angle snap");
    RowLabel(d, row, "CRadioButton");
    CheckRow<CRadioButton>(d, row++, 401, "btn_radiobox.png", "1.0 mm");

    RowLabel(d, row, "CSwitchButton");
    // Five columns only, with no focused copy. Column 0 is live with id 227, columns 1 and 2 are
    // posed, 3 is disabled and 4 is checked.
    for (int col = 0; col < 5; ++col) {
        auto* s = d.Add<Posed<CSwitchButton>>(&d, col == 0 ? 227 : 0, Cell(col, row, 48, 24), true, true);
        s->SetImage("btn_switch_on.png", "btn_switch_off.png", 4);
        if (col == 1 || col == 2) s->Pose(1);
        if (col == 3) s->SetEnabled(false);
        if (col == 4) s->SetCheck(true);
    }
    ++row;

    // Buttons of a group, swatches, help, long press, spin.
    RowLabel(d, row, "Groups");
    {
        // One tab-layout panel spans x 150..660 of this row and holds both the three group buttons
        // and the swatches. Its children are made by class name and cast back.
        MPanel* group =
            static_cast<MPanel*>(d.CreateControl("MTabLayout", 500, Rect{150, RowY(row), 660, RowY(row) + 36}));
        const char* names[] = {"Left", "Right", "Middle"};
        for (int i = 0; i < 3; ++i) {
            auto* b = static_cast<MButton2*>(
                group->CreateControl("MButton2", 501 + i, Cell(0, row, 80, 30).Offset(i * 86, 0), names[i]));
            b->SetImage("img_button.png", 4);
            b->SetTitle(names[i]);  // the panel factory makes MButton2 without a title
            if (i == 0) b->SetCheck(true);
        }
        const ColorRef swatches[] = {ColorRef{0x0108F1}, ColorRef{0xED6B00}, ColorRef{0x4DF600}, ColorRef{0x20A3FF}};
        // The swatches sit at x 420 + 34i, 26 px wide, and share the group "swatch". The second
        // one starts checked.
        for (int i = 0; i < 4; ++i) {
            auto* c = static_cast<CColorButton*>(
                group->CreateControl("CColorButton", 511 + i, Rect::FromXywh(420 + i * 34, RowY(row) + 5, 26, 26)));
            c->SetColor(swatches[i]);
            c->SetGroupName("swatch");
            if (i == 1) c->SetCheck(true);
        }
    }
    {
        auto* help = d.Add<CHelpButton>(
            &d, 212, Cell(4, row, 20, 20),
            "Lift-off distance: how high the mouse\nmay be lifted before it stops tracking.", true, true);
        help->SetImage("img_help.png", 1);
        auto* lp = d.Add<LongPressButton>(&d, 520, Cell(5, row, 60, 30), "Hold", true, true);
        lp->SetImage("img_button.png", 4);
        // The spin sits 70 px right of the 60 px long-press button in column 5, leaving a 10 px
        // gap. Its range is 0..10, starting at 5.
        auto* spin = d.Add<MSpinButton>(&d, 521, Cell(5, row, 18, 30).Offset(70, 0), true, true);
        spin->SetRange(0, 10);
        spin->SetValue(5);
    }
    ++row;

    // Texts, pictures, areas.
    const int y = RowY(row) + 6;
    // The texts stack 22 px apart from y, which is the row top + 6. The multi-line box starts at y
    // + 68 and is 60 tall, so its wrapped lines have room.
    Text(d, Rect::FromXywh(20, y, 126, 20), "MText", kCaption, 13, 1);
    Text(d, Rect::FromXywh(150, y, 120, 20), "near", kNote, 13, 0, kAlignLeft);
    Text(d, Rect::FromXywh(150, y + 22, 120, 20), "centre", kNote, 13, 0, kAlignCenter);
    Text(d, Rect::FromXywh(150, y + 44, 120, 20), "far", kNote, 13, 0, kAlignRight);
    {
        auto* multi =
            Text(d, Rect::FromXywh(150, y + 68, 120, 60), "Several lines of text that wrap in the box.", kNote, 12);
        multi->EnableMultiLine(true);
        multi->SetVAlignment(kAlignTop);
    }
    Text(d, Rect::FromXywh(280, y, 140, 20), "MPicture modes 0-4", kCaption, 13, 1);
    {
        auto* logo = static_cast<MPicture*>(d.CreateControl("MPicture", 0, Rect::FromXywh(280, y + 24, 120, 40)));
        logo->SetImage("logo\\logo.png", 1);
        logo->SetAlignment(kAlignCenter, kAlignVCenter);
        auto* tile = static_cast<MPicture*>(d.CreateControl("MPicture", 0, Rect::FromXywh(280, y + 70, 56, 56)));
        tile->SetImage("img_help.png", 1);
        tile->SetShowMode(SHOW_MODE_TILE, 0);
        auto* stretch = static_cast<MPicture*>(d.CreateControl("MPicture", 0, Rect::FromXywh(344, y + 70, 56, 56)));
        stretch->SetImage("img_help.png", 1);
        stretch->SetShowMode(SHOW_MODE_STRETCH, 0);
        auto* nine = static_cast<MPicture*>(d.CreateControl("MPicture", 0, Rect::FromXywh(410, y + 24, 110, 50)));
        nine->SetImage("img_area_content.png", 1);
        nine->SetShowMode(SHOW_MODE_NINE_GRID, 10);
        auto* mid = static_cast<MPicture*>(d.CreateControl("MPicture", 0, Rect::FromXywh(410, y + 80, 110, 46)));
        mid->SetImage("img_area2.png", 1);
        mid->SetShowModeMID(20, 20, 20, 20);
    }
    Text(d, Rect::FromXywh(540, y, 120, 20), "CGifPicture", kCaption, 13, 1);
    {
        auto* gif =
            static_cast<CGifPicture*>(d.CreateControl("CGifPicture", 30, Rect::FromXywh(540, y + 24, 100, 100)));
        gif->SetImage("loading.gif", 1);
        // The GIF is registered for the control timer, set running and given a dialog timer, so
        // its frames advance.
        gif->AddMTimer();
        gif->SetRunState(true, 0);
        d.SetMTimer(10);
    }
    Text(d, Rect::FromXywh(670, y, 160, 20), "CArea, CRoundArea", kCaption, 13, 1);
    {
        auto* fade = static_cast<CArea*>(d.CreateArea("CArea", 0, Rect::FromXywh(670, y + 24, 120, 46)));
        fade->SetTransparent(0, 100, ColorRef{0x004BFF});
        auto* framed = static_cast<CArea*>(d.CreateArea("CArea", 0, Rect::FromXywh(800, y + 24, 60, 46)));
        framed->SetTransparent(0, 0, ColorRef{0x312B2B});
        framed->SetFrame(true, Color{0xFFFF4B00}, 0);
        d.CreateArea("CArea", 0, Rect::FromXywh(870, y + 24, 60, 46));  // default: white at 20 %
        // This round area has the same rectangle as the caption created just after it, so that
        // text sits on the area.
        d.CreateArea("CRoundArea", 0, Rect::FromXywh(670, y + 80, 260, 46));
    }
    Text(d, Rect::FromXywh(670, y + 80, 260, 46), "\xE2\x86\x90 MPanel: content larger than the panel", kNote, 12, 0,
         kAlignCenter);

    // A panel whose content is taller and wider than itself shows both bars.
    {
        // Six 116 px buttons at x + 124i and y + 12i reach 10 + 620 + 116 = 746 px across and 8 +
        // 60 + 30 = 98 px down. Both exceed the panel's 640 by 80, so both scroll bars appear.
        const Rect r = Rect::FromXywh(20, RowY(row) + 150, 640, 80);
        auto* panel = d.Add<MPanel>(&d, 600, r, true, true);
        for (int i = 0; i < 6; ++i) {
            auto* b = static_cast<MButton*>(panel->CreateControl(
                "MButton", 601 + i, Rect::FromXywh(r.left + 10 + i * 124, r.top + 8 + i * 12, 116, 30),
                "Item " + std::to_string(i + 1)));
            b->SetImage("img_button.png", 4);
        }
        panel->SetRect(r);
        // It starts scrolled 40 down and 60 across, so both bars show a moved thumb.
        panel->GetScrollVertical()->SetScrollCurrentPos(40);
        panel->GetScrollHorizontal()->SetScrollCurrentPos(60);
    }

    // Added after every other control and spanning the whole page, so the ring can be drawn around
    // any of them.
    d.Add<FocusRing>(&d, Rect{0, 0, kPageWidth, kPageHeight});
}

// Every notification as a line on standard output, for scripts and by hand.
void Notify(GalleryDialog& dialog, uint32_t id, uint32_t code, WParam w, LParam l)
{
    // w and l are cast to long long to match %lld, whatever the widths of WParam and LParam.
    std::printf("notify id=%u code=%u w=%lld l=%lld\n", id, code, static_cast<long long>(w), static_cast<long long>(l));
    // Only for a check button and only for codes 2 and 7 is the current check state printed after
    // the notify line.
    if (auto* c = dynamic_cast<CCheckButton*>(dialog.GetControl(id)); c && (code == 2 || code == 7))
        std::printf("check id=%u state=%d\n", id, c->GetCheck() ? 1 : 0);
    // Flushed after each notification, so a script reading a pipe sees every line at once.
    std::fflush(stdout);
    // The focus ring follows clicks.
    dialog.Paint().Invalidate();
}

// The page has no scripted input and no message handler; only notifications are handled.
const GalleryPageRegistrar kRegistrar(GalleryPage{"controls", "common controls in their states", kPageWidth,
                                                  kPageHeight, &Build, nullptr, &Notify});

}  // namespace
}  // namespace kestry::ui::gallery
