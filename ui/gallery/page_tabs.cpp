// The "tabs" page: the vertical tab column with six tabs and their pages,
// the section list, sliders, progress bars and the hue bar. The tab column
// and the section list switch their pages; notifications are printed as
// "notify id=ID code=CODE w=W l=L", and a tab selection also as
// "tab index=I selected=S".

#include <cstdio>
#include <string>

#include "ui/controls/area.h"
#include "ui/controls/ctab_ctrl1.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mprogress.h"
#include "ui/controls/mslider.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/mtext.h"
#include "ui/controls/palette_bar.h"
#include "ui/gallery/gallery_dialog.h"
#include "ui/window/manager.h"

namespace kestry::ui::gallery {
namespace {

using namespace platform;

// The page size, used in Build's rectangles and in the registration.
constexpr int kPageWidth = 1000;
constexpr int kPageHeight = 640;
// Ids the end-to-end check relies on.
constexpr uint32_t kTabsId = 48;
// Each tab's page container gets kFirstPageId plus its index in kTabs, so the ids run from 49 to
// 54.
constexpr uint32_t kFirstPageId = 49;
// The top of the tab column. Script derives its hover position from it.
constexpr int kTabTop = 50;

const Color kCaption{0xFFFFFFFF};
const Color kHeading{0xFFFF4B00};
const Color kNote{0xFFB3B3B3};

// The item id, label and icon file of one vertical tab.
struct Tab {
    uint32_t id;
    const char* text;
    const char* icon;
};
// The ids are not in index order (8 comes fifth). InsertItem receives these ids, while pages are
// paired with tabs by array position.
constexpr Tab kTabs[] = {{1, "Home", "icon\\tab_home.png"},  {2, "Buttons", "icon\\tab_key.png"},
                         {3, "DPI", "icon\\tab_dpi.png"},    {4, "Macros", "icon\\tab_macro.png"},
                         {8, "Texts", "icon\\tab_text.png"}, {6, "Settings", "icon\\tab_set.png"}};

// Builds the containers for the tab pages first, then the tab column that is given them. The
// section list, sliders, progress bars and hue bar follow.
void Build(GalleryDialog& d)
{
    PaintManager& pm = d.Paint();
    pm.SetLayeredWindow(true);
    pm.LoadBKImage(kGalleryBackgroundId, "PNG");
    pm.SetBackMode(BACK_MODE_NINE_GRID, 30);

    Text(d, Rect{20, 0, 600, 29}, "Ptk gallery \xE2\x80\x94 tabs, sliders and bars", kCaption, 15, 1);
    Text(d, Rect{600, 0, kPageWidth - 20, 29}, "Esc closes", kNote, 11, 0, kAlignRight);

    // The tab column over its background, and one page per tab.
    auto* bk = static_cast<MPicture*>(d.CreateArea("MPicture", 0, Rect{10, kTabTop - 6, 210, kPageHeight - 20}));
    // The tab column's background is drawn as a nine-grid with 12 px corners.
    bk->SetImage("img_tab_bkg.png", 1);
    bk->SetShowMode(SHOW_MODE_NINE_GRID, 12);
    std::vector<MControl*> pages;
    // All six pages share one rectangle, and only the first is created with the flag i == 0. The
    // inset text is {240, 60, 550, 290}, for example "Page of tab “Home” (container 49)".
    for (size_t i = 0; i < std::size(kTabs); ++i) {
        const Rect r{230, kTabTop, 560, 300};
        auto* page = d.CreateControl("MTabLayout", kFirstPageId + static_cast<uint32_t>(i), r, "", i == 0);
        auto* panel = static_cast<MPanel*>(page);
        auto* frame = static_cast<CArea*>(panel->CreateArea("CArea", 0, r));
        frame->SetTransparent(0, 0, ColorRef{0x312B2B});
        frame->SetFrame(true, Color{0xFFFF4B00}, 0);
        auto* t = static_cast<MText*>(panel->CreateControl("MText", 0, r.Inflate(-10, -10),
                                                           std::string("Page of tab \xE2\x80\x9C") + kTabs[i].text +
                                                               "\xE2\x80\x9D (container " +
                                                               std::to_string(kFirstPageId + i) + ")"));
        t->SetFont(Manager::GetFontName(), 16, 0);
        t->SetTextColor(kCaption);
        t->SetAlignment(kAlignCenter, kAlignVCenter);
        // The pages stay in kTabs order, so that pages[i] goes with kTabs[i] in the InsertItem
        // loop.
        pages.push_back(page);
    }
    // The column is one pixel inside the picture at its left and bottom. The tab control gets
    // kTabsId, the id that Notify matches.
    auto* tabs = static_cast<MTabCtrl*>(d.CreateControl("MTabCtrl", kTabsId, Rect{11, kTabTop, 211, kPageHeight - 21}));
    tabs->SetTabType(TAB_TYPE_VERTICAL);
    tabs->SetImage("img_tabitem_bkg.png", 4);
    tabs->SetFont(Manager::GetFontName(), 16, 0);
    tabs->SetTabCtrlWidth(190);
    tabs->SetTabCtrlHeight(60);
    tabs->SetLeftRightPading(0, 190);
    tabs->SetTopBottomPading(0, 360);
    tabs->SetItemWidth(190, 190, true);
    tabs->SetItemHeight(60, 60, true);
    for (size_t i = 0; i < std::size(kTabs); ++i)
        tabs->InsertItem(kTabs[i].id, kTabs[i].text, kTabs[i].icon, pages[i], 4, 0);
    // Selects index 1 ("Buttons"), even though page 0 was the one created with the flag set.
    // Script expects this selection to stay.
    tabs->SetSelectItem(1);

    // The section list of the settings dialog.
    Text(d, Rect{580, kTabTop - 6, 980, kTabTop + 14}, "CTabCtrl1", kHeading, 12, 1);
    // Both section containers occupy the same rectangle, and CTabCtrl1 switches between them.
    // "Updates" is given no container.
    MControl* general = d.CreateArea("CArea", 0, Rect{790, kTabTop + 20, 980, 200});
    MControl* about = d.CreateArea("CRoundArea", 0, Rect{790, kTabTop + 20, 980, 200}, "", false);
    auto* sections = static_cast<CTabCtrl1*>(d.CreateControl("CTabCtrl1", 33, Rect{580, kTabTop + 20, 780, 200}));
    sections->SetImage("img_setting_tab.png", 1);
    sections->SetFont(Manager::GetFontName(), 16, 0);
    sections->AddItem("General", 1, general);
    sections->AddItem("About", 4, about);
    sections->AddItem("Updates", 5, nullptr);
    sections->SetSelectItem(0);

    // Sliders, progress bars, hue bar.
    int y = 320;
    Text(d, Rect{230, y, 560, y + 20}, "MSlider: live, with text, disabled", kHeading, 12, 1);
    // A slider with a 0–100 range at 40 that shows its value after the title "Speed ".
    auto* slider = static_cast<MSlider*>(d.CreateControl("MSlider", 104, Rect{230, y + 24, 560, y + 64}));
    slider->SetThumbImage("img_dpi_slider_thumb.png");
    slider->SetMaxProgress(100);
    slider->SetProgress(40);
    slider->SetShowText(true);
    slider->SetTitle("Speed ");
    slider->SetTextColor(kCaption);
    slider->SetFontWidth(12);
    auto* plain = static_cast<MSlider*>(d.CreateControl("MSlider", 105, Rect{580, y + 24, 980, y + 64}));
    plain->SetThumbImage("img_dpi_slider_thumb.png");
    plain->SetProgress(7);
    // Has id 0, and its last argument is false. It is the slider the heading calls disabled.
    auto* off = static_cast<MSlider*>(d.CreateControl("MSlider", 0, Rect{580, y + 70, 980, y + 100}, "", true, false));
    off->SetThumbImage("img_dpi_slider_thumb.png");
    off->SetProgress(3);

    y = 440;
    Text(d, Rect{230, y, 560, y + 20}, "MProgress: plain, with text, running", kHeading, 12, 1);
    auto* bar = static_cast<MProgress*>(d.CreateControl("MProgress", 101, Rect{230, y + 24, 560, y + 44}));
    bar->SetProgress(60);
    auto* text = static_cast<MProgress*>(d.CreateControl("MProgress", 102, Rect{230, y + 50, 560, y + 90}));
    text->SetFontWidth(12);
    text->EnableShowText(true);
    text->SetProgress(35);
    auto* run = static_cast<MProgress*>(d.CreateControl("MProgress", 103, Rect{580, y + 24, 980, y + 44}));
    // The running bar is set up with SetRun(true, 10). The dialog's timer is then started with the
    // same value.
    run->SetRun(true, 10);
    d.SetMTimer(10);

    y = 540;
    Text(d, Rect{230, y, 560, y + 20}, "PaletteBar (hue)", kHeading, 12, 1);
    // A hue bar with id 120, set to hue 120.
    auto* hue = d.Add<PaletteBar>(&d, 120, Rect{230, y + 24, 600, y + 44}, true, true);
    hue->SetCurrentHue(120);
}

// Every notification is printed first. A code of 1 from the tab column is also reported as a tab
// selection, with w as the index, together with the control's own current selection so the two can
// be compared.
void Notify(GalleryDialog& d, uint32_t id, uint32_t code, WParam w, LParam l)
{
    std::printf("notify id=%u code=%u w=%lld l=%lld\n", id, code, static_cast<long long>(w), static_cast<long long>(l));
    if (id == kTabsId && code == 1) {
        // dynamic_cast yields null if the control with id 48 is missing or is not an MTabCtrl, and
        // then the tab line is skipped.
        if (auto* tabs = dynamic_cast<MTabCtrl*>(d.GetControl(kTabsId))) {
            const int index = static_cast<int>(w);
            d.Paint().Invalidate();
            std::printf("tab index=%d selected=%d\n", index, tabs->GetSelectItem());
        }
    }
    // When stdout is not a terminal it is fully buffered. Flushing makes each line visible to a
    // reader straight away, not only at exit.
    std::fflush(stdout);
}

// The point is x 100, y 50 + 183 + 30 = 263. That lies inside the column (x 11–211) and in the
// fourth row, counting 61 px per row.
void Script(GalleryScript& s)
{
    // Hover the fourth tab; the second stays selected.
    s.MoveTo({100, kTabTop + 3 * 61 + 30});
    s.Wait(20);
}

// Registers the "tabs" page with its size, Build, Script and Notify.
const GalleryPageRegistrar kRegistrar(GalleryPage{"tabs", "tab column, section list, sliders, progress and hue bars",
                                                  kPageWidth, kPageHeight, &Build, &Script, &Notify});

}  // namespace
}  // namespace kestry::ui::gallery
