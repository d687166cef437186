// The "fields" page: text fields, number fields, combo boxes and lists in
// their states. The first column holds live controls; the others keep one
// state each (hover, focused or open, disabled). Headless, the script opens the
// live combo box, so the screenshot shows
// its drop-down. Notifications are printed as "notify id=ID code=CODE w=W l=L".

#include <cstdio>
#include <string>

#include "ui/controls/dlist_box.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/medit.h"
#include "ui/controls/mtext.h"
#include "ui/controls/number_edit.h"
#include "ui/gallery/gallery_dialog.h"
#include "ui/window/manager.h"

namespace kestry::ui::gallery {
namespace {

using namespace platform;

// The page is 900 by 600 pixels; the registrar passes both sizes to the gallery.
constexpr int kPageWidth = 900;
constexpr int kPageHeight = 600;
// Left edges of the four state columns. Cell and the headings index this array with 0 to 3, and
// column 0 holds the live controls.
constexpr int kColumnX[] = {150, 330, 510, 690};
constexpr const char* kColumnNames[] = {"live / normal", "hover", "focused / open", "disabled"};
constexpr int kFirstRowY = 70;
// Rows start at y 70 and are 60 pixels apart, so row 3, the combo box row, starts at y 250.
constexpr int kRowPitch = 60;
// Only column 0 gets these ids; the posed copies are created with id 0, so the printed
// notifications identify the live controls.
constexpr uint32_t kLiveEditId = 152;
constexpr uint32_t kLiveComboId = 254;
constexpr uint32_t kLiveNumberId = 231;
constexpr uint32_t kLiveListId = 31;

const Color kCaption{0xFFFFFFFF};
const Color kHeading{0xFFFF4B00};
const Color kNote{0xFFB3B3B3};
// Field faces are dark: their text is drawn white here.
const Color kFieldText{0xFFFFFFFF};

// Controls held in one face: they do not take the mouse.
class PosedEdit : public MEdit {
public:
    using MEdit::MEdit;
    // The state is written directly and mouse response is switched off, so hover and leave events
    // cannot overwrite the posed face.
    void Pose(int state)
    {
        m_state = state;
        SetRresponse(false);
    }
};

class PosedNumber : public NumberEdit {
public:
    using NumberEdit::NumberEdit;
    void Pose(int state)
    {
        m_state = state;
        SetRresponse(false);
        // The number field's child controls are silenced as well; otherwise they would still react
        // to the pointer over the posed copy.
        for (MControl* c : GetControls()) c->SetRresponse(false);
    }
};

class PosedCombo : public MComboBox {
public:
    using MComboBox::MComboBox;
    void Pose(int state, bool open)
    {
        m_state = state;
        // The popup flag is forced, so this copy is drawn with its drop-down open without a click.
        m_popupOpen = open;
        SetRresponse(false);
    }
};

int RowY(int row)
{
    return kFirstRowY + row * kRowPitch;
}

Rect Cell(int column, int row, int w, int h)
{
    // Centres a control of height h in the 40-pixel row. For example, Cell(1, 0, 160, 32) gives x
    // 330, y 70 + 4 = 74.
    return Rect::FromXywh(kColumnX[column], RowY(row) + (40 - h) / 2, w, h);
}

void RowLabel(GalleryDialog& d, int row, const std::string& name)
{
    // The label is 126 pixels wide starting at x 20, so it ends before column 0 at x 150.
    Text(d, Rect::FromXywh(20, RowY(row), 126, 40), name, kCaption, 13, 1);
}

void AddComboItems(MComboBox& c)
{
    const char* items[] = {"1 minute",   "2 minutes", "5 minutes", "10 minutes", "15 minutes",
                           "30 minutes", "1 hour",    "2 hours",   "never"};
    // Item data counts up from 1 in list order: "1 minute" gets 1 and "never" gets 9. Every column
    // gets the same items and selection.
    long data = 1;
    for (const char* item : items) c.AddItem(item, data++);
    c.SetCurSel(2);
}

void Build(GalleryDialog& d)
{
    PaintManager& pm = d.Paint();
    // The background image is drawn as a nine-grid with a 30-pixel border.
    pm.SetLayeredWindow(true);
    pm.LoadBKImage(kGalleryBackgroundId, "PNG");
    pm.SetBackMode(BACK_MODE_NINE_GRID, 30);

    Text(d, Rect{20, 0, 600, 29}, "Ptk gallery \xE2\x80\x94 text fields and lists", kCaption, 15, 1);
    Text(d, Rect{600, 0, kPageWidth - 20, 29}, "Esc closes \xC2\xB7 Tab moves the focus", kNote, 11, 0, kAlignRight);
    for (int col = 0; col < 4; ++col)
        Text(d, Rect::FromXywh(kColumnX[col], 36, 160, 22), kColumnNames[col], kHeading, 12, 1);

    int row = 0;
    RowLabel(d, row, "MEdit");
    for (int col = 0; col < 4; ++col) {
        auto* e =
            d.Add<PosedEdit>(&d, col == 0 ? kLiveEditId : 0, Cell(col, row, 160, 32), "Program name", true, col != 3);
        e->SetImage("img_edit.png", 4);
        e->SetTextColor(kFieldText);
        e->SetLimitText(20);
        // Column 1 is posed as hovered. Column 2 gets text and is posed as focused; column 3 only
        // gets text.
        if (col == 1) e->Pose(MEdit::kHover);
        if (col == 2) {
            e->SetEditText("notepad.exe");
            e->Pose(MEdit::kFocused);
        }
        if (col == 3) e->SetEditText("disabled");
    }
    ++row;

    RowLabel(d, row, "MEdit centred");
    {
        // This single live control has id 144, which is not among the constants above.
        auto* e = d.Add<MEdit>(&d, 144, Cell(0, row, 160, 32), "10", true, true);
        e->SetImage("img_edit.png", 4);
        e->SetTextColor(kFieldText);
        e->SetAlignment(kAlignCenter);
        e->SetNumberOnly(true);
        e->SetEditText("250");
        Text(d, Cell(1, row, 340, 32), "number-only, centred (fixed delay)", kNote, 12);
    }
    ++row;

    RowLabel(d, row, "NumberEdit");
    for (int col = 0; col < 4; ++col) {
        auto* n = d.Add<PosedNumber>(&d, col == 0 ? kLiveNumberId : 0, Cell(col, row, 90, 30), true, true);
        n->SetImage("img_numberedit.png", 4);
        n->SetTextColor(kFieldText);
        n->SetEditText(col == 3 ? "8" : "16");
        if (col == 1) n->Pose(NumberEdit::kHover);
        if (col == 2) n->Pose(NumberEdit::kFocused);
        // The number field's disabled copy is switched off with SetEnabled instead of the
        // constructor argument.
        if (col == 3) n->SetEnabled(false);
    }
    ++row;

    RowLabel(d, row, "MComboBox");
    for (int col = 0; col < 4; ++col) {
        auto* c = d.Add<PosedCombo>(&d, col == 0 ? kLiveComboId : 0, Cell(col, row, 150, 36), true, col != 3);
        c->SetImage("img_combobox.png", 4);
        // The text area is the same cell shrunk by 10 pixels on the left and right and 3 pixels on
        // the top and bottom.
        c->SetTextRect(Cell(col, row, 150, 36).Inflate(-10, -3));
        AddComboItems(*c);
        if (col == 1) c->Pose(MComboBox::kHover, false);
        // Column 2 shows the pressed face with its popup open.
        if (col == 2) c->Pose(MComboBox::kPressed, true);
    }
    ++row;

    // Lists: a live one with renaming on right click, and one with a selection and a hover.
    const int listTop = RowY(row) + 10;
    RowLabel(d, row, "DListBox");
    Text(d, Rect::FromXywh(20, listTop + 30, 126, 60), "right click renames", kNote, 11);
    {
        auto* live =
            static_cast<DListBox*>(d.CreateControl("DListBox", kLiveListId, Rect::FromXywh(150, listTop, 160, 180)));
        live->SetFont(Manager::GetFontName(), 16, 0);
        live->EnableShowEdit(true);
        // The seven profiles carry data 1 to 7.
        for (int i = 1; i <= 7; ++i) live->AddString("Profile " + std::to_string(i), static_cast<long>(i), -1);
        live->SetCurSel(1);
        auto* posed = static_cast<DListBox*>(d.CreateControl("DListBox", 0, Rect::FromXywh(330, listTop, 160, 180)));
        posed->SetFont(Manager::GetFontName(), 16, 0);
        for (const char* s : {"Office", "Game", "Design", "Travel"}) posed->AddString(s, 0L, -1);
        posed->SetCurSel(2);
        // The posed list keeps its selected row but ignores the mouse.
        posed->SetRresponse(false);
        auto* off = static_cast<DListBox*>(d.CreateControl("DListBox", 0, Rect::FromXywh(690, listTop, 160, 180)));
        off->SetFont(Manager::GetFontName(), 16, 0);
        for (const char* s : {"Office", "Game"}) off->AddString(s, 0L, -1);
        off->SetTextColor(Color{0xFF808080});
        off->SetEnabled(false);
        Text(d, Rect::FromXywh(510, listTop, 170, 60), "\xE2\x86\x90 selected row", kNote, 12);
    }
}

void Notify(GalleryDialog&, uint32_t id, uint32_t code, WParam w, LParam l)
{
    // w and l are widened to long long to match %lld, whatever the width of WParam and LParam.
    std::printf("notify id=%u code=%u w=%lld l=%lld\n", id, code, static_cast<long long>(w), static_cast<long long>(l));
    // Flushing makes each line appear at once even when stdout is piped.
    std::fflush(stdout);
}

void Script(GalleryScript& s)
{
    // Open the live combo box and point at one of its rows.
    s.Click({kColumnX[0] + 60, RowY(3) + 20});
    s.Wait(20);
    // The click at (210, 270) lands inside the live combo box, which spans y 252 to 288. This move
    // goes to y 250 + 97 = 347, below the box, over its opened list.
    s.MoveTo({kColumnX[0] + 60, RowY(3) + 36 + 6 + 30 + 15 + 10});
    s.Wait(20);
}

// The page registers as "fields" with its Build, Script and Notify functions.
const GalleryPageRegistrar kRegistrar(GalleryPage{"fields", "text fields, number fields, combo boxes and lists",
                                                  kPageWidth, kPageHeight, &Build, &Script, &Notify});

}  // namespace
}  // namespace kestry::ui::gallery
