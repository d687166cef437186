// The "keys" page: the key and macro controls live and in their states. The
// mouse picture takes its buttons from the device description (device/km01.xml
// beside the program, labels from the English language file); the function
// lists offer the assignment kinds with their icons and the mouse functions;
// the macro list holds more macros than it shows; the event list shows key,
// mouse and delay rows of the chosen macro.
//
// The page acts as the key page would, without a store: choosing a button
// shows its assignment in the lists, choosing a function assigns it to the
// button, choosing a macro shows its events. Notifications are printed as
// "notify id=ID code=CODE w=W l=L". Headless, the script opens the delay edit
// of an event and points at a kind.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/core/paths.h"
#include "resources/device_file_reader.h"
#include "resources/language.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/key_func_type.h"
#include "ui/controls/key_func_value.h"
#include "ui/controls/macro_list.h"
#include "ui/controls/mouse_ctrl.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtext.h"
#include "ui/controls/record_list.h"
#include "ui/gallery/gallery_dialog.h"
#include "ui/window/manager.h"

namespace kestry::ui::gallery {
namespace {

using namespace platform;

constexpr int kPageWidth = 1370;
constexpr int kPageHeight = 790;

// Control ids, as the key and macro pages number them.
enum : uint32_t {
    kIdKinds = 69,
    kIdValues = 74,
    kIdMouse = 82,
    kIdMacros = 119,
    kIdEvents = 131,
    kIdStatus = 300,
};

// Where things are. The callouts' labels reach beyond the picture on both
// sides: the mouse control is wider than the picture, and the device
// file's points (picture coordinates) are moved by the picture's place in it.
const Rect kMousePicture = Rect::FromXywh(90, 110, 400, 500);
const Rect kMouseCallouts{20, 110, 630, 610};
const Rect kKindsFrame{650, 100, 850, 520};
const Rect kValuesFrame{870, 100, 1070, 360};
const Rect kMacrosFrame{1090, 100, 1350, 408};
const Rect kEventsHeader{870, 440, 1350, 472};
const Rect kEvents{870, 472, 1350, 760};
constexpr int kFrameInset = 10;

const Color kCaption{0xFFFFFFFF};
const Color kHeading{0xFFFF4B00};
const Color kNote{0xFFB3B3B3};

// The key page's kinds: language text, stored kind, icon.
struct Kind {
    int text;
    int kind;
    const char* icon;
};
const Kind kKinds[] = {
    {221, 0, "icon\\keytype_0.png"},   {222, 1, "icon\\keytype_1.png"},  {223, 2, "icon\\keytype_2.png"},
    {224, 5, "icon\\keytype_4.png"},   {225, 4, "icon\\keytype_6.png"},  {226, 7, "icon\\keytype_7.png"},
    {227, 8, "icon\\keytype_9.png"},   {228, 9, "icon\\keytype_10.png"}, {229, 10, "icon\\keytype_11.png"},
    {230, 11, "icon\\keytype_12.png"},
};
// Values of the mouse functions and of the multimedia functions: (value, text).
const std::pair<int, int> kMouseFunctions[] = {{1, 150}, {2, 152}, {3, 151}, {5, 153}, {6, 154},
                                               {4, 155}, {7, 156}, {8, 157}, {9, 158}, {10, 159}};
const std::pair<int, int> kMultimedia[] = {{6, 165}, {7, 166}, {8, 167}, {1, 168},  {2, 169},
                                           {4, 170}, {5, 171}, {3, 172}, {12, 129}, {13, 132}};

// One recorded event of a gallery macro.
struct Event {
    std::string name;
    int type;
    int key;
    int delay;
};

// Per page state (window thread).
struct KeysPage {
    MouseCtrl* mouse = nullptr;
    KeyFuncType* kinds = nullptr;
    KeyFuncValue* values = nullptr;
    MacroList* macros = nullptr;
    CRecordList* events = nullptr;
    MText* status = nullptr;
    // Button key -> (kind, value) of its assignment; the page starts at the defaults.
    std::map<int, std::pair<int, int>> assignment;
    int stamp = 0;
};
KeysPage g_page;

std::string Lan(int id)
{
    return resources::LookupLanguageText(resources::LanguageFilePath(resources::kLanguageEnglish), id);
}

// "↓  A", "↑  A" and the plain name of wheel steps, as the recorder writes them.
std::string EventText(const Event& e)
{
    if (e.type == 2 || e.type == 4) return std::string("\xE2\x86\x93  ") + e.name;
    if (e.type == 6 || e.type == 7 || e.type == 1) return e.name;
    return std::string("\xE2\x86\x91  ") + e.name;
}

std::vector<Event> MacroEvents(int macro)
{
    if (macro == 0)
        return {{"Ctrl", 2, 162, 50}, {"C", 2, 67, 80}, {"C", 3, 67, 40},  {"Ctrl", 3, 162, 120},
                {"Delay", 1, 0, 500}, {"LB", 4, 1, 60}, {"LB", 5, 1, 200}, {"Scroll Down", 7, 255, 10}};
    const int letter = 'A' + macro % 26;
    const std::string name(1, static_cast<char>(letter));
    return {{name, 2, letter, 30}, {name, 3, letter, 100 + 10 * macro}, {"RB", 4, 2, 40}, {"RB", 5, 2, 10}};
}

void ShowMacro(int macro)
{
    CRecordList& list = *g_page.events;
    list.DeleteAllItems();
    for (const Event& e : MacroEvents(macro)) {
        list.AddString(EventText(e), e.type, e.key, e.delay);
        // Each release carries the stamp of its press.
        if (e.type == 3 || e.type == 5) list.UpdateTimeStamp(e.type, e.key, ++g_page.stamp);
    }
}

void FillValues(int kind)
{
    KeyFuncValue& v = *g_page.values;
    v.ClearList();
    if (kind == 1)
        for (auto [value, text] : kMouseFunctions) v.AddItem(Lan(text), value);
    else if (kind == 4)
        for (auto [value, text] : kMultimedia) v.AddItem(Lan(text), value);
    v.UpdateControl(true);
}

// The chosen button's assignment in the lists.
void ShowAssignment(int key)
{
    auto it = g_page.assignment.find(key);
    const auto [kind, value] = it == g_page.assignment.end() ? std::pair{0, 0} : it->second;
    g_page.kinds->SetCurData(kind);
    FillValues(kind);
    g_page.values->SetCurData(value);
}

void SetStatus(const std::string& text)
{
    if (g_page.status) g_page.status->SetTitle(text);
}

MPicture* Frame(GalleryDialog& d, const Rect& r)
{
    auto* frame = static_cast<MPicture*>(d.CreateControl("MPicture", 0, r));
    frame->SetImage("img_area2.png", 1);
    frame->SetShowMode(SHOW_MODE_NINE_GRID, 10);
    return frame;
}

template <typename T>
T* Create(GalleryDialog& d, const char* cls, uint32_t id, const Rect& r)
{
    return dynamic_cast<T*>(d.AddControl(MakeControl(FactoryKind::Panel, cls, &d, id, r, "", true, true)));
}

void BuildMouse(GalleryDialog& d)
{
    Text(d, Rect::FromXywh(20, 44, 600, 22), "MouseCtrl \xE2\x80\x94 buttons from device/km01.xml", kHeading, 12, 1);
    resources::DeviceLayout layout;
    const bool read = resources::ReadDeviceFile(ProgramFolder() + "device/km01.xml", Lan, layout);
    auto* picture = static_cast<MPicture*>(d.CreateControl("MPicture", 0, kMousePicture));
    picture->SetImage(read && layout.hasImage ? layout.mouseImage : "device/km01_keys.png", 1);
    picture->SetShowMode(SHOW_MODE_TILE, 0);

    MouseCtrl& mouse = *Create<MouseCtrl>(d, "MouseCtrl", kIdMouse, kMouseCallouts);
    g_page.mouse = &mouse;
    mouse.SetImage("img_mouse_label.png", 2);
    mouse.SetFontName(Manager::GetFontName());
    // As the device file is read: one button per key, then the first selected;
    // as the key page refreshes: the second selected, each button showing its assignment.
    const int dx = kMousePicture.left - kMouseCallouts.left, dy = kMousePicture.top - kMouseCallouts.top;
    for (const resources::DeviceKey& k : layout.keys) {
        mouse.AddItem(k.label, k.keyValue, k.direction, {k.rect.x1 + dx, k.rect.y + dy},
                      {k.rect.x2 + dx, k.rect.y + dy});
        g_page.assignment[k.keyValue] = {k.funcType, k.funcValue};
        mouse.SetItemKeyDesc(k.keyValue, Lan(std::atoi(k.funcDesc.c_str())));
    }
    mouse.SetSelectItem(0);
    mouse.SetSelectItem(1);
    // Two buttons carry assignments of their own.
    mouse.SetItemKeyDesc(3, "Ctrl + C");
    g_page.assignment[3] = {2, 0};
    mouse.SetItemKeyDesc(4, Lan(168));
    g_page.assignment[4] = {4, 1};
    if (!read) Text(d, Rect::FromXywh(60, 620, 520, 20), "device/km01.xml did not load: no buttons", kNote, 12);
}

void BuildLists(GalleryDialog& d)
{
    const std::string font = Manager::GetFontName();
    Text(d, Rect::FromXywh(kKindsFrame.left, 44, 200, 22), "KeyFuncType", kHeading, 12, 1);
    Text(d, Rect::FromXywh(kKindsFrame.left, 66, 200, 22), "kinds, with icons", kNote, 11);
    Frame(d, kKindsFrame);
    KeyFuncType& kinds =
        *Create<KeyFuncType>(d, "KeyFuncType", kIdKinds, kKindsFrame.Inflate(-kFrameInset, -kFrameInset));
    g_page.kinds = &kinds;
    kinds.SetFont(font, 15, 0);
    for (const Kind& k : kKinds) kinds.AddItem(Lan(k.text), k.kind, k.icon);

    Text(d, Rect::FromXywh(kValuesFrame.left, 44, 200, 22), "KeyFuncValue", kHeading, 12, 1);
    Text(d, Rect::FromXywh(kValuesFrame.left, 66, 200, 22), "functions of the kind", kNote, 11);
    Frame(d, kValuesFrame);
    KeyFuncValue& values =
        *Create<KeyFuncValue>(d, "KeyFuncValue", kIdValues, kValuesFrame.Inflate(-kFrameInset, -kFrameInset));
    g_page.values = &values;
    values.SetFont(font, 14, 0);
    ShowAssignment(g_page.mouse->GetItemKeyValue(g_page.mouse->GetSelectItem()));

    Text(d, Rect::FromXywh(kMacrosFrame.left, 44, 270, 22), "MacroList", kHeading, 12, 1);
    Text(d, Rect::FromXywh(kMacrosFrame.left, 66, 270, 22), "12 macros in 8 rows; double click renames", kNote, 11);
    Frame(d, kMacrosFrame);
    MacroList& macros = *Create<MacroList>(d, "MacroList", kIdMacros, kMacrosFrame.Inflate(-kFrameInset, -kFrameInset));
    g_page.macros = &macros;
    macros.SetFont(font, 14, 0);
    macros.SetImage("img_list_bkg.png", 2);
    macros.SetEditImage("btn_more.png", 4);
    macros.EnableShowEdit(true);
    for (int i = 1; i <= 12; ++i) macros.AddString(Lan(351) + " " + std::to_string(i), static_cast<long>(i), -1);
    macros.SetCurSel(0);

    Text(d, Rect::FromXywh(kEvents.left, 410, 300, 22), "CRecordList", kHeading, 12, 1);
    Text(d, Rect::FromXywh(kEvents.left + 100, 410, 390, 22), "events of the chosen macro; double click edits a delay",
         kNote, 11);
    auto* strip = static_cast<MPicture*>(d.CreateControl("MPicture", 0, kEventsHeader));
    strip->SetImage("img_eventcaption.png", 1);
    strip->SetShowMode(SHOW_MODE_STRETCH, 0);
    const std::pair<int, int> columns[] = {{15, 388}, {70, 389}, {130, 390}, {220, 418}};
    for (auto [x, text] : columns)
        Text(d, Rect::FromXywh(kEventsHeader.left + x, kEventsHeader.top, 90, kEventsHeader.Height()), Lan(text), kNote,
             12, 1);
    CRecordList& events = *Create<CRecordList>(d, "CRecordList", kIdEvents, kEvents);
    g_page.events = &events;
    events.SetFont(font, 14, 0);
    events.SetImage("img_list_bkg.png", 2);
    events.SetItemImage("icon\\icon_record.png", 6);
    events.SetMoreImage("btn_more.png", 4);
    ShowMacro(0);
    events.SetCurSel(1);
    events.SetTimeStampSelect(events.GetRecrodTimeStamp(1));
}

void Build(GalleryDialog& d)
{
    PaintManager& pm = d.Paint();
    pm.LoadBKImage(kGalleryBackgroundId, "PNG");
    pm.SetBackMode(BACK_MODE_NINE_GRID, 30);
    g_page = KeysPage{};

    Text(d, Rect{20, 0, 800, 36}, "Ptk gallery \xE2\x80\x94 key and macro controls", kCaption, 15, 1);
    Text(d, Rect{800, 0, kPageWidth - 20, 36}, "Esc closes", kNote, 11, 0, kAlignRight);
    BuildMouse(d);
    BuildLists(d);
    g_page.status =
        Text(d, Rect::FromXywh(20, 740, 780, 24), "Choose a button, a kind, a function or a macro", kNote, 12);
}

void Notify(GalleryDialog&, uint32_t id, uint32_t code, WParam w, LParam l)
{
    std::printf("notify id=%u code=%u w=%lld l=%lld\n", id, code, static_cast<long long>(w), static_cast<long long>(l));
    std::fflush(stdout);
    KeysPage& p = g_page;
    if (!p.mouse) return;
    const int index = static_cast<int>(static_cast<intptr_t>(w));
    switch (id) {
        case kIdMouse:
            if (code != 2 || index < 0) break;
            if (p.mouse->GetItemKeyValue(index) == 0) {
                // The first button keeps its function: the second is chosen again.
                p.mouse->SetSelectItem(1);
                ShowAssignment(p.mouse->GetItemKeyValue(1));
                SetStatus("The left button cannot be reassigned");
                break;
            }
            ShowAssignment(p.mouse->GetItemKeyValue(index));
            SetStatus("Button: " + p.mouse->GetItemText(index));
            break;
        case kIdKinds:
            if (code == 2) FillValues(p.kinds->GetCurData());
            break;
        case kIdValues:
            if (code == 2) {
                const int key = p.mouse->GetItemKeyValue(p.mouse->GetSelectItem());
                const std::string text = p.values->GetItemText(static_cast<int>(l));
                p.assignment[key] = {p.kinds->GetCurData(), p.values->GetCurData()};
                p.mouse->SetItemKeyDesc(key, text);
                SetStatus("Assigned: " + text);
            }
            break;
        case kIdMacros:
            if (code == 2) ShowMacro(p.macros->GetCurSel());
            if (code == 9) SetStatus("More: copy or delete " + p.macros->GetItemText(p.macros->GetCurSel()));
            if (code == 29) SetStatus("Renamed: " + p.macros->GetItemText(static_cast<int>(l)));
            break;
        case kIdEvents:
            if (code == 29) {
                std::string text;
                int type = 0, key = 0, delay = 0;
                p.events->GetRecordInfo(static_cast<int>(l), text, type, key, delay);
                SetStatus("Delay of event " + std::to_string(l) + ": " + std::to_string(delay) + " ms");
            }
            break;
        default:
            break;
    }
}

// Opens the delay edit of the left-button press and points at a kind.
void Script(GalleryScript& s)
{
    const Point delay{kEvents.left + 240, kEvents.top + 5 * 36 + 18};
    s.Click(delay);
    s.Click(delay);  // at once: a double click
    s.Wait(20);
    s.MoveTo({kKindsFrame.left + 100, kKindsFrame.top + kFrameInset + 2 * 40 + 20});
    s.Wait(20);
}

const GalleryPageRegistrar kRegistrar(GalleryPage{"keys", "mouse picture, function lists, macro and event lists",
                                                  kPageWidth, kPageHeight, &Build, &Script, &Notify});

}  // namespace
}  // namespace kestry::ui::gallery
