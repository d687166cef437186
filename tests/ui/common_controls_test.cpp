// The common controls: the button state machine, click and check
// notifications, groups, the switch, panels and their scroll bars, the
// animated picture on the fake clock, the render cache and the factories.

#include <algorithm>
#include <fstream>

#include "platform/window/keys.h"
#include "tests/ui/control_fixture.h"
#include "ui/controls/area.h"
#include "ui/controls/button_state.h"
#include "ui/controls/check_button.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/gif_picture.h"
#include "ui/controls/help_button.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtext.h"
#include "ui/controls/switch_button.h"
#include "ui/popup/mair_bladder.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;
using Note = RecordingParent::Note;
using Notes = std::vector<Note>;

// Cell i of every strip written by WriteStrip has colour kCells[i % 4], and the pixel checks
// compare against these values.
constexpr Color kCells[4] = {Color{0xFFFF0000}, Color{0xFF00FF00}, Color{0xFF0000FF}, Color{0xFFFFFF00}};

// A GIF of w x h with `frames` frames of one colour each (red, green, blue,
// white, ...): LZW with a clear code every two pixels keeps codes 3 bits wide.
std::vector<uint8_t> MakeGif(int w, int h, int frames)
{
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&](int v) {
        b.push_back(uint8_t(v & 0xFF));
        b.push_back(uint8_t(v >> 8));
    };
    // Width and height go in little-endian, low byte first; for example, 300 is written as 0x2C,
    // 0x01.
    put16(w);
    put16(h);
    b.insert(b.end(), {0x81, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    for (int f = 0; f < frames; ++f) {
        b.insert(b.end(), {0x21, 0xF9, 4, 0x04, 5, 0, 0, 0, 0x2C});
        put16(0);
        put16(0);
        put16(w);
        put16(h);
        b.insert(b.end(), {0, 2});
        std::vector<uint8_t> data;
        uint32_t acc = 0;
        int bits = 0;
        // Appends a 3-bit code above the bits already pending and moves out each full byte, low
        // bits first. After three codes, bits reaches 9, one byte is written and 1 bit stays in
        // acc.
        auto emit = [&](uint32_t code) {
            acc |= code << bits;
            for (bits += 3; bits >= 8; bits -= 8, acc >>= 8) data.push_back(uint8_t(acc));
        };
        // GIF LZW codes here are read with a minimum code size of 2, so 4 is the clear code and 5
        // the end code. Resetting the table every two pixels stops it from growing to where codes
        // would need 4 bits.
        for (int p = 0; p < w * h; ++p) {
            if (p % 2 == 0) emit(4);
            // Every pixel of frame f uses palette index f % 4, so the frames cycle through the
            // four palette colours.
            emit(uint32_t(f % 4));
        }
        emit(5);
        // A trailing partial byte is written with its unused high bits zero.
        if (bits) data.push_back(uint8_t(acc));
        // GIF image data is stored in sub-blocks of at most 255 bytes, each preceded by its
        // length. The zero byte after the loop ends the frame's data.
        for (size_t i = 0; i < data.size(); i += 255) {
            const size_t n = std::min<size_t>(255, data.size() - i);
            b.push_back(uint8_t(n));
            b.insert(b.end(), data.begin() + long(i), data.begin() + long(i + n));
        }
        b.push_back(0);
    }
    b.push_back(0x3B);
    return b;
}

class CommonControlsTest : public UiTest {
protected:
    static constexpr Point kOrigin{100, 100};

    // The dialog sits at kOrigin in screen space, which is why Screen adds kOrigin to client
    // points before injecting input. Every helper pumps after injecting, so the control state can
    // be checked right away.
    Hwnd Open(TestDialog& d, int w = 400, int h = 300)
    {
        Hwnd hwnd =
            d.Create(kNoWindow, "controls", WS_POPUP | WS_VISIBLE, 0, Rect::FromXywh(kOrigin.x, kOrigin.y, w, h));
        d.EnableWndDrag(false);
        Pump();
        return hwnd;
    }
    static Point Screen(Point client) { return {client.x + kOrigin.x, client.y + kOrigin.y}; }
    void Move(Point client)
    {
        display.InjectMouseMove(Screen(client));
        Pump();
    }
    void Down(Point client)
    {
        display.InjectMouseDown(Screen(client));
        Pump();
    }
    void Up(Point client)
    {
        display.InjectMouseUp(Screen(client));
        Pump();
    }
    void Click(Point client)
    {
        // Moving first gives the control hover before the press, the way a real pointer arrives.
        Move(client);
        Down(client);
        Up(client);
    }
    // A strip of four solid cells of w x h (red, green, blue, yellow).
    void WriteStrip(const std::string& name, int w, int h, int cells = 4)
    {
        // Builds one row of `cells` cells, each w wide and h tall.
        std::vector<int> widths(size_t(cells), w);
        std::vector<std::vector<Color>> colours(1);
        for (int i = 0; i < cells; ++i) colours[0].push_back(kCells[i % 4]);
        WriteSkin(name, MakeGrid(widths, {h}, colours));
    }
};

TEST(ButtonStateMachineTest, MovesPressesAndReleasesGiveStatesAndClicks)
{
    struct Step {
        char event;  // m move, p press, r release, e enable, d disable
        bool inside;
        int state;
        bool pressed, clicked;
    };
    // Each row gives the event, whether the pointer is inside, and the expected state, pressed and
    // clicked flags after that event. A press dragged outside and released there clicks nothing. A
    // later release inside without a press only sets state 1. Only a press followed by a release
    // inside clicks. While disabled, moves and presses leave state 3, and enabling returns to 0.
    const std::vector<Step> push = {
        {'m', true, 1, false, false},  {'p', true, 2, true, false},   {'m', false, 2, false, false},
        {'r', false, 0, false, false}, {'r', true, 1, false, false},  {'p', true, 2, true, false},
        {'r', true, 1, false, true},   {'d', false, 3, false, false}, {'m', true, 3, false, false},
        {'p', true, 3, false, false},  {'e', false, 0, false, false},
    };
    ButtonStateMachine m;
    bool enabled = true;
    for (size_t i = 0; i < push.size(); ++i) {
        const Step& s = push[i];
        ButtonStep r;
        switch (s.event) {
            case 'm':
                r = m.Move(enabled, s.inside);
                break;
            case 'p':
                r = m.Press(enabled, s.inside);
                break;
            case 'r':
                r = m.Release(enabled, s.inside);
                break;
            case 'd':
                // The assignment keeps `enabled` in step, because Move, Press and Release take the
                // enabled flag from the caller.
                r = m.Enable(enabled = false);
                break;
            default:
                r = m.Enable(enabled = true);
                break;
        }
        EXPECT_EQ(m.State(), s.state) << i;
        EXPECT_EQ(r.pressed, s.pressed) << i;
        EXPECT_EQ(r.clicked, s.clicked) << i;
    }
    // Toggles click on any release inside; the switch shows hover when pressed.
    ButtonStateMachine toggle(ButtonStateMachine::Options{kButtonPressed, false});
    EXPECT_TRUE(toggle.Release(true, true).clicked);
    ButtonStateMachine sw(ButtonStateMachine::Options{kButtonHover, true});
    sw.Press(true, true);
    EXPECT_EQ(sw.State(), kButtonHover);
    EXPECT_EQ(CheckFace(kButtonDisabled, true), 7);
}

TEST_F(CommonControlsTest, AButtonSendsPressThenClickAndNothingForAReleaseOutside)
{
    TestDialog d;
    MButton* b = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        // The button spans 10..110 by 10..40 in client coordinates, so (50, 20) is inside and
        // (200, 200) is outside.
        b = static_cast<MButton*>(self.CreateControl("MButton", 5, Rect{10, 10, 110, 40}, "OK"));
    };
    Open(d);
    ASSERT_NE(b, nullptr);
    Move({50, 20});
    EXPECT_EQ(b->GetState(), kButtonHover);
    EXPECT_EQ(ws.GetCursor(), CursorKind::Hand);
    Down({50, 20});
    Up({50, 20});
    // Code 1 comes from the press and code 2 from the click.
    EXPECT_EQ(d.notes, (Notes{{5, 1, 0, 0}, {5, 2, 0, 0}}));

    d.notes.clear();
    // Advancing the fake clock by 1000 keeps the next press from pairing with the previous click.
    clock.Advance(1000);  // no double click
    Down({50, 20});
    Move({200, 200});
    Up({200, 200});
    EXPECT_EQ(d.notes, (Notes{{5, 1, 0, 0}}));
    EXPECT_EQ(b->GetState(), kButtonNormal);

    d.notes.clear();
    clock.Advance(1000);
    Down({200, 200});  // press outside, release inside: nothing
    Up({50, 20});
    EXPECT_TRUE(d.notes.empty());

    // A second click that arrives as a double click is a second press.
    Move({50, 20});
    display.InjectClick(Screen({50, 20}));
    display.InjectClick(Screen({50, 20}));
    Pump();
    EXPECT_EQ(d.notes, (Notes{{5, 1, 0, 0}, {5, 2, 0, 0}, {5, 1, 0, 0}, {5, 2, 0, 0}}));

    d.notes.clear();
    b->SetEnabled(false);
    EXPECT_EQ(b->GetState(), kButtonDisabled);
    Click({50, 20});
    EXPECT_TRUE(d.notes.empty());
    EXPECT_EQ(b->GetState(), kButtonDisabled);
    b->SetEnabled(true);
    EXPECT_EQ(b->GetState(), kButtonNormal);
}

TEST_F(CommonControlsTest, ACheckBoxTogglesByClickAndBySpaceWhileFocused)
{
    TestDialog d;
    CCheckButton* c = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        c = static_cast<CCheckButton*>(self.CreateControl("CCheckButton", 7, Rect{10, 10, 150, 40}, "Option"));
    };
    Open(d);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsTabStop());
    // The click also gives the check box focus, which the space-key part needs.
    Click({20, 20});
    EXPECT_TRUE(c->GetCheck());
    EXPECT_EQ(c->GetFace(), 5);  // checked, hovered
    EXPECT_EQ(d.notes, (Notes{{7, 2, 0, 0}}));
    ASSERT_TRUE(c->IsFocused());

    d.notes.clear();
    // Three spaces are sent here: the first unchecks, the second re-checks, and the shifted one is
    // ignored. Only the two plain spaces leave notes.
    display.InjectKey(VK_SPACE);
    Pump();
    EXPECT_FALSE(c->GetCheck());
    display.InjectKey(VK_SPACE);
    display.InjectKey(VK_SPACE, kModShift);  // with a modifier: not taken
    Pump();
    EXPECT_EQ(d.notes, (Notes{{7, 7, 0, 0}, {7, 7, 0, 1}}));
    EXPECT_TRUE(c->GetCheck());

    c->SetEnabled(false);
    EXPECT_EQ(c->GetFace(), 7);
    EXPECT_TRUE(c->SetCheck(false));  // ignored while disabled
    c->SetEnabled(true);
    EXPECT_EQ(c->GetFace(), 4);
}

TEST_F(CommonControlsTest, RadioButtonsClearTheirGroupOnlyAmongSiblings)
{
    TestDialog d;
    CRadioButton *a = nullptr, *b = nullptr, *inPage = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        a = static_cast<CRadioButton*>(self.CreateControl("CRadioButton", 1, Rect{10, 10, 100, 30}, "A"));
        b = static_cast<CRadioButton*>(self.CreateControl("CRadioButton", 2, Rect{10, 40, 100, 60}, "B"));
        // The tab layout is another parent, so the radio button made on it shares the group name
        // "g" without sharing the group.
        auto* page = static_cast<MTabLayout*>(self.CreateControl("MTabLayout", 9, Rect{150, 0, 400, 300}));
        inPage = static_cast<CRadioButton*>(page->CreateControl("CRadioButton", 3, Rect{160, 10, 260, 30}, "C"));
        for (auto* r : {a, b, inPage}) r->SetGroupName("g");
    };
    Open(d);
    inPage->SetCheck(true);
    Click({20, 20});
    EXPECT_TRUE(a->GetCheck());
    Click({20, 50});
    EXPECT_FALSE(a->GetCheck());
    EXPECT_TRUE(b->GetCheck());
    EXPECT_TRUE(inPage->GetCheck());  // another parent: independent
    d.notes.clear();
    // Clicking a radio button that is already checked keeps it checked and still sends a click.
    Click({20, 50});  // the checked one stays checked and still notifies
    EXPECT_TRUE(b->GetCheck());
    EXPECT_EQ(d.notes, (Notes{{2, 2, 0, 0}}));
    // A control inside a page reports to the dialog with its own id.
    d.notes.clear();
    Click({170, 20});
    EXPECT_EQ(d.notes, (Notes{{3, 2, 0, 0}}));
}

TEST_F(CommonControlsTest, TheSwitchTogglesWithItsStateAndShowsTheDisabledFace)
{
    TestDialog d;
    CSwitchButton* s = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        s = static_cast<CSwitchButton*>(self.CreateControl("CSwitchButton", 227, Rect{10, 10, 60, 30}));
    };
    Open(d);
    Click({20, 20});
    Click({20, 20});
    // The last field of the notes differs between the two clicks, as the switch's state flips from
    // one click to the next.
    EXPECT_EQ(d.notes, (Notes{{227, 2, 0, 1}, {227, 2, 0, 0}}));
    s->SetEnabled(false);
    EXPECT_EQ(s->GetState(), kButtonDisabled);
    s->SetCheck(true);  // allowed while disabled; the face stays disabled
    EXPECT_TRUE(s->GetCheck());
    EXPECT_EQ(s->GetState(), kButtonDisabled);
    s->SetEnabled(true);
    EXPECT_EQ(s->GetState(), kButtonNormal);
}

TEST_F(CommonControlsTest, OfOverlappingControlsTheLaterTakesTheMouseAndAPageOnlyWhereItHasChildren)
{
    TestDialog d;
    MButton *lower = nullptr, *upper = nullptr, *under = nullptr, *onPage = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        lower = static_cast<MButton*>(self.CreateControl("MButton", 1, Rect{10, 10, 110, 60}, "lower"));
        upper = static_cast<MButton*>(self.CreateControl("MButton", 2, Rect{60, 30, 160, 80}, "upper"));
        under = static_cast<MButton*>(self.CreateControl("MButton", 3, Rect{10, 200, 110, 240}, "under"));
        auto* page = static_cast<MTabLayout*>(self.CreateControl("MTabLayout", 9, Rect{0, 150, 400, 300}));
        onPage = static_cast<MButton*>(page->CreateControl("MButton", 4, Rect{200, 200, 300, 240}, "page"));
    };
    Open(d);
    PaintManager& pm = d.GetPaintManager();
    // (80, 40) lies inside both lower (10..110 by 10..60) and upper (60..160 by 30..80). The
    // later-created upper takes the mouse.
    Click({80, 40});
    EXPECT_EQ(pm.GetHoverControl(), upper);
    EXPECT_EQ(d.notes, (Notes{{2, 1, 0, 0}, {2, 2, 0, 0}}));
    EXPECT_NE(lower, nullptr);

    d.notes.clear();
    // (50, 220) is inside the page's rectangle but not over any of its children, so the click
    // falls through to `under`.
    Click({50, 220});  // the page is transparent here
    EXPECT_EQ(pm.GetHoverControl(), under);
    Click({250, 220});
    EXPECT_EQ(onPage->GetState(), kButtonHover);
    EXPECT_EQ(d.notes, (Notes{{3, 1, 0, 0}, {3, 2, 0, 0}, {4, 1, 0, 0}, {4, 2, 0, 0}}));
}

TEST_F(CommonControlsTest, FacesComeFromTheSkinCellsAndAStateChangeOnlyPicksAnotherCachedFace)
{
    // The strip's four cells feed the button's four faces. The expected colours below follow the
    // faces of normal, hover, pressed and disabled in that order.
    WriteStrip("btn.png", 20, 20);
    TestDialog d;
    MButton *b = nullptr, *bare = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        b = static_cast<MButton*>(self.CreateControl("MButton", 1, Rect{10, 10, 90, 40}));
        b->SetImage("btn.png", 4);
        bare = static_cast<MButton*>(self.CreateControl("MButton", 2, Rect{10, 60, 90, 90}, "no skin"));
        // A missing skin file leaves the button with no image; it must still be drawn.
        bare->SetImage("missing.png", 4);
    };
    const Hwnd h = Open(d);
    auto centre = [&] {
        Pump();
        // Client (50, 25) is inside the button's 10..90 by 10..40 rectangle, so the sample shows
        // the current face.
        return PixelColour(display.Presented(h), 50, 25).value;
    };
    EXPECT_EQ(centre(), kCells[0].value);
    EXPECT_EQ(b->GetMemDC().Width(), (4 + 1) * 80);  // four faces and the background they are drawn over
    EXPECT_EQ(b->CachedFaces(), 1u);                 // only the face shown so far is drawn
    Move({50, 25});
    EXPECT_EQ(centre(), kCells[1].value);
    EXPECT_TRUE(b->GetUpdate());  // the hover face was added to the cache, not rebuilt
    EXPECT_EQ(b->CachedFaces(), 3u);
    Down({50, 25});
    EXPECT_EQ(centre(), kCells[2].value);
    Up({50, 25});
    b->SetEnabled(false);
    EXPECT_EQ(centre(), kCells[3].value);
    EXPECT_EQ(bare->GetImage(), nullptr);  // drawn without an image
}

TEST_F(CommonControlsTest, APanelShowsItsBarForTallContentAndScrollsByWheelSteps)
{
    TestDialog d;
    MPanel* panel = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        panel = static_cast<MPanel*>(
            self.AddControl(std::make_unique<MPanel>(&self, 20, Rect{10, 10, 210, 110}, true, true)));
        panel->CreateControl("MButton", 21, Rect{20, 20, 120, 50}, "a");
        // The content runs down to 150 while the panel ends at 110, which makes the vertical bar
        // needed.
        panel->CreateControl("MButton", 22, Rect{20, 110, 120, 150}, "b");  // 40 below the panel
        panel->SetRect(panel->GetRect());
    };
    Open(d);
    MScroll* bar = panel->GetScrollVertical();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_FALSE(panel->GetScrollHorizontal()->IsVisible());
    // The bar is a 5-pixel strip along the panel's right edge, and 140 is the expected range.
    EXPECT_EQ(bar->GetRect(), (Rect{205, 10, 210, 110}));
    EXPECT_EQ(bar->GetScrollMaxRange(), 140);
    auto wheel = [&](int notches) {
        Move({100, 60});
        display.InjectWheel(Screen({100, 60}), notches);
        Pump();
        return bar->GetScrollCurrentPos();
    };
    // One notch down scrolls 10. Twenty notches are clamped at the range of 140, two notches up
    // return to 120, and twenty up are clamped at 0.
    EXPECT_EQ(wheel(-1), 10);
    EXPECT_EQ(wheel(-20), 140);
    EXPECT_EQ(wheel(2), 120);
    EXPECT_EQ(wheel(20), 0);

    // Content that fits: no bar and no wheel steps.
    panel->SetVirtualHeight(50);
    EXPECT_FALSE(bar->IsVisible());
}

TEST_F(CommonControlsTest, TheScrollBarPagesDragsAndReportsItsPosition)
{
    RecordingParent parent;
    CScrollVertical bar(&parent, 1, Rect{0, 0, 10, 300});
    bar.SetVisible(true);
    bar.SetScrollMaxRange(1000);
    // With range 1000 on a 300-pixel track, the thumb is expected to be 100 tall. This leaves it
    // 200 pixels of travel, and the reported positions below map onto that: position 250 is 50
    // pixels of travel.
    EXPECT_EQ(bar.GetScrollPage(), 300);
    EXPECT_EQ(bar.GetThumbRect(), (Rect{0, 0, 10, 100}));
    ASSERT_TRUE(bar.IsThumbVisible());

    // Pressing at 50 and moving to 100 drags the thumb 50 pixels, reported as 250. Moving to 400,
    // past the track, is clamped at position 1000.
    bar.OnLButtonDown(MK_LBUTTON, {5, 50});  // on the thumb: drag
    bar.OnMouseMove(MK_LBUTTON, {5, 100});
    bar.OnMouseMove(MK_LBUTTON, {5, 400});  // held at the end of the track
    bar.OnLButtonUp(0, {5, 400});
    EXPECT_EQ(bar.GetThumbRect(), (Rect{0, 200, 10, 300}));
    EXPECT_EQ(parent.notes, (Notes{{1, 8, 250, 0}, {1, 8, 1000, 0}}));

    parent.notes.clear();
    // A press on the track above the thumb pages up; the expected 550 puts the thumb top at 550 *
    // 200 / 1000 = 110.
    bar.OnLButtonDown(MK_LBUTTON, {5, 20});  // the track above the thumb: one page up
    bar.OnLButtonUp(0, {5, 20});
    EXPECT_EQ(bar.GetThumbRect().top, 110);
    EXPECT_EQ(parent.notes, (Notes{{1, 8, 550, 0}}));

    // A zero range: no thumb, no mouse, no division.
    bar.SetScrollMaxRange(0);
    EXPECT_FALSE(bar.IsThumbVisible());
    EXPECT_EQ(bar.OnCheckMouseResponse(0, {5, 5}), 0);
    EXPECT_FALSE(bar.ScrollRow(3));
    // A bar shorter than the thumb shortening still gets a thumb inside it.
    CScrollHorizontal tiny(&parent, 2, Rect{0, 0, 30, 5});
    // The horizontal bar is only 5 tall, so this checks the thumb stays inside 0..30 with a
    // positive width.
    tiny.SetScrollInfo(1000, 500, 0, 10);
    EXPECT_TRUE(tiny.IsThumbVisible());
    EXPECT_GE(tiny.GetThumbRect().left, 0);
    EXPECT_LE(tiny.GetThumbRect().right, 30);
    EXPECT_GT(tiny.GetThumbRect().Width(), 0);
}

TEST_F(CommonControlsTest, TheGifAdvancesOneFrameEveryFiveTicksWhileRunningAndVisible)
{
    // This first call comes before the GIF is written into the folder, so the folder must exist by
    // then.
    SkinFolder();
    {
        const auto gif = MakeGif(8, 8, 4);
        std::ofstream(SkinFolder() + "loading.gif", std::ios::binary)
            .write(reinterpret_cast<const char*>(gif.data()), long(gif.size()));
    }
    WriteStrip("still.png", 8, 8, 1);
    TestDialog d;
    CGifPicture *gif = nullptr, *still = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        gif = static_cast<CGifPicture*>(self.CreateControl("CGifPicture", 30, Rect{1, 1, 101, 101}));
        // SetImage returns false for the GIF even though it loads, as GetFrameCount shows 4 after
        // Open.
        EXPECT_FALSE(gif->SetImage("loading.gif", 1));  // always 0
        gif->AddMTimer();
        still = static_cast<CGifPicture*>(self.CreateControl("CGifPicture", 31, Rect{120, 1, 140, 21}));
        still->SetImage("still.png", 1);
    };
    Open(d);
    ASSERT_EQ(gif->GetFrameCount(), 4);
    // A single-frame still picture refuses to run.
    EXPECT_FALSE(still->SetRunState(true, 0));
    EXPECT_FALSE(still->IsRunning());
    // A non-zero id from SetMTimer(10) means the dialog's timer runs every 10 ms of the fake
    // clock.
    ASSERT_NE(d.SetMTimer(10), 0u);
    EXPECT_TRUE(gif->SetRunState(true, 0));
    std::vector<int> frames;
    for (int i = 0; i < 25; ++i) {
        clock.Advance(10);
        frames.push_back(gif->GetCurrentFrame());
    }
    // The frame changes at the fifth tick and then every five ticks. After frame 3 it wraps to 0,
    // so 25 ticks end on frame 1.
    const std::vector<int> expected = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(frames, expected);
    Pump();
    EXPECT_EQ(PixelColour(display.Presented(d.GetSafeHwnd()), 50, 50).value, 0xFF00FF00u);  // frame 1: green

    // While hidden, the frame stays at 1 through ten ticks and the dialog timer stops ticking.
    // Showing the picture again restarts the timer.
    gif->SetVisible(false);  // hidden: no ticks
    clock.Advance(100);
    EXPECT_EQ(gif->GetCurrentFrame(), 1);
    EXPECT_FALSE(d.GetPaintManager().IsMTimerTicking());
    gif->SetVisible(true);
    EXPECT_TRUE(d.GetPaintManager().IsMTimerTicking());
    // Stopping at frame 2 holds that frame, and the timer sleeps when nothing runs.
    gif->SetRunState(false, 2);
    clock.Advance(100);
    EXPECT_EQ(gif->GetCurrentFrame(), 2);
    EXPECT_FALSE(d.GetPaintManager().IsMTimerTicking());  // stopped: the dialog's timer sleeps
    EXPECT_TRUE(gif->SetRunState(true, 2));
    EXPECT_TRUE(d.GetPaintManager().IsMTimerTicking());
    // The timer is killed at the end so the dialog does not leave it behind.
    d.KillMTimer(d.GetPaintManager().GetMTimerId());
}

TEST_F(CommonControlsTest, ALongPressRepeatsAfterADelayUntilReleased)
{
    TestDialog d;
    MPanel* panel = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        panel = static_cast<MPanel*>(self.CreateControl("MTabLayout", 9, Rect{0, 0, 400, 300}));
        panel->CreateControl("LongPressButton", 40, Rect{10, 10, 60, 40}, "+");
    };
    Open(d);
    Move({20, 20});
    Down({20, 20});
    // The button is held for ten steps of 100 ms, pumping after each one; the 500 ms after release
    // must add no repeats.
    for (int i = 0; i < 10; ++i) {
        clock.Advance(100);
        Pump();
    }
    Up({20, 20});
    clock.Advance(500);
    Pump();
    auto count = [&](uint32_t code) {
        return std::count_if(d.notes.begin(), d.notes.end(), [&](const Note& n) { return n.code == code; });
    };
    // The test expects one press (1), six repeats (32) while held, and one click (2), which comes
    // last.
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(count(32), 6);
    EXPECT_EQ(count(2), 1);
    EXPECT_EQ(d.notes.back().code, 2u);
}

TEST_F(CommonControlsTest, TheHelpButtonShowsItsTitleInTheBubbleWhileTheMouseIsOverIt)
{
    TestDialog d;
    CHelpButton* help = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        help = static_cast<CHelpButton*>(self.CreateControl("CHelpButton", 212, Rect{10, 10, 30, 30}, "Lift-off"));
    };
    Open(d);
    // Hovering creates the dialog's bubble with the button's title; moving away hides it.
    Move({20, 20});
    ASSERT_NE(d.GetPaintManager().GetAirBladder(), nullptr);
    EXPECT_EQ(d.GetPaintManager().GetAirBladder()->GetText(), "Lift-off");
    EXPECT_TRUE(help->IsBubbleShown());
    Move({200, 200});
    EXPECT_FALSE(help->IsBubbleShown());
}

TEST_F(CommonControlsTest, AreasPicturesAndTextsDrawWhatTheyAreSetTo)
{
    WriteStrip("pic.png", 10, 10, 1);
    TestDialog d;
    CArea* framed = nullptr;
    MPicture* pic = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        framed = static_cast<CArea*>(self.CreateArea("CArea", 1, Rect{10, 10, 50, 50}));
        // The blue transparent fill and the red frame are checked at the area's edge (10, 30) and
        // inside it (30, 30). The inside check ignores alpha.
        framed->SetTransparent(0, 0, ColorRef::FromRgb(0, 0, 255));
        framed->SetFrame(true, Color{0xFFFF0000}, 0);
        pic = static_cast<MPicture*>(self.CreateControl("MPicture", 2, Rect{100, 10, 140, 50}));
        EXPECT_TRUE(pic->SetImage("pic.png", 1));
        pic->SetShowMode(SHOW_MODE_STRETCH, 0);
        auto* text = static_cast<MText*>(self.CreateControl("MText", 3, Rect{10, 100, 200, 130}, "Hello"));
        EXPECT_FALSE(text->IsEnabled());
    };
    const Hwnd h = Open(d);
    const Surface& shown = display.Presented(h);
    EXPECT_EQ(PixelColour(shown, 10, 30).value, 0xFFFF0000u);
    EXPECT_EQ(PixelColour(shown, 30, 30).value & 0x00FFFFFFu, 0x0000FFu);
    // The 10x10 picture is stretched to 40x40, so its bottom-right pixel (139, 49) still shows the
    // single red cell.
    EXPECT_EQ(PixelColour(shown, 139, 49).value, kCells[0].value);
    EXPECT_EQ(framed->GetMemDC().Width(), 40);  // its one face, without a background slot

    RecordingParent parent;
    MPicture loose(&parent, 4, Rect{0, 0, 10, 10}, true, true);
    // Only the first SetShowMode call changes the mode, and only it asks the parent for an update.
    // The repeated call returns false.
    EXPECT_TRUE(loose.SetShowMode(SHOW_MODE_NINE_GRID, 10));
    EXPECT_FALSE(loose.SetShowMode(SHOW_MODE_NINE_GRID, 10));
    EXPECT_EQ(parent.updates.size(), 1u);
    EXPECT_FALSE(loose.SetImage("nothing-here.png", 1));
    EXPECT_FALSE(loose.HasImage());
}

TEST_F(CommonControlsTest, PicturesOfOneFileShareItsImageWhileOneShowsIt)
{
    WriteStrip("frame.png", 10, 10, 1);
    RecordingParent parent;
    MPicture a(&parent, 1, Rect{0, 0, 10, 10}, true, true), b(&parent, 2, Rect{0, 0, 10, 10}, true, true);
    ASSERT_TRUE(a.SetImage("frame.png", 1));
    // Both pictures load the same file and get the same picture object.
    ASSERT_TRUE(b.SetImage("frame.png", 1));
    EXPECT_EQ(a.GetPicture(), b.GetPicture());

    // Once no picture shows it, the file is read again.
    a.SetImage("missing.png", 1);
    b.SetImage("missing.png", 1);
    WriteSkin("frame.png", MakeGrid({10}, {10}, {{kCells[3]}}));
    ASSERT_TRUE(a.SetImage("frame.png", 1));
    EXPECT_EQ(PixelColour(a.GetPicture()->Frame(0), 5, 5), kCells[3]);
}

TEST(CommonControlsFactoryTest, EveryCommonClassIsMadeByItsFactories)
{
    const char* dialogAndPanel[] = {"CArea",          "CRoundArea",    "MText",         "MPicture",     "CPhotoFrame",
                                    "CSliderPicture", "CGifPicture",   "MButton",       "CImageButton", "CTextButton",
                                    "CCheckButton",   "CRadioButton",  "CSelectButton", "CColorButton", "MSpinButton",
                                    "CSpinButton",    "CSwitchButton", "CIconButton",   "CTimerButton", "CHelpButton",
                                    "MTabLayout"};
    for (const char* name : dialogAndPanel) {
        for (FactoryKind f : {FactoryKind::Dialog, FactoryKind::Panel}) {
            // Every class in the list must be made by both the dialog and the panel factory, and
            // the result must report the name it was asked for.
            auto c = MakeControl(f, name, nullptr, 1, Rect{0, 0, 10, 10}, "t", true, true);
            ASSERT_NE(c, nullptr) << name;
            EXPECT_TRUE(c->IsClass(name)) << name;
        }
    }
    for (const char* name :
         {"UpgradeButton", "DownloadButton", "LongPressButton", "ColorButtonEx", "MButton2", "MButton3"}) {
        // These classes come only from the panel factory; the dialog factory returns nullptr for
        // them.
        EXPECT_EQ(MakeControl(FactoryKind::Dialog, name, nullptr, 1, Rect{}, "", true, true), nullptr) << name;
        auto c = MakeControl(FactoryKind::Panel, name, nullptr, 1, Rect{0, 0, 10, 10}, "", true, false);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->IsEnabled()) << name;  // made enabled regardless
    }
    auto text = MakeControl(FactoryKind::Dialog, "TextCheckButton", nullptr, 1, Rect{}, "x", true, false);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsEnabled());
    auto pic = MakeControl(FactoryKind::Dialog, "MPicture", nullptr, 1, Rect{}, "", true, true);
    // The dialog factory's MPicture starts with an image count of one.
    EXPECT_EQ(static_cast<MPicture*>(pic.get())->GetImageCount(), 1);
}

TEST(CommonControlsGroupTest, Button2AndButton3CheckOnAReleaseInside)
{
    DialogParent parent;
    MPanel panel(&parent, 1, Rect{0, 0, 300, 100}, true, true);
    auto* a = static_cast<MButton2*>(panel.CreateControl("MButton2", 2, Rect{0, 0, 50, 30}));
    auto* b = static_cast<MButton2*>(panel.CreateControl("MButton2", 3, Rect{60, 0, 110, 30}));
    auto* t = static_cast<MButton3*>(panel.CreateControl("MButton3", 4, Rect{120, 0, 170, 30}));
    panel.OnMouseMove(0, {10, 10});
    // A release inside checks an MButton2 without any press before it. Checking b unchecks a.
    panel.OnLButtonUp(0, {10, 10});  // no press needed
    EXPECT_TRUE(a->GetCheck());
    EXPECT_EQ(a->GetFace(), kButtonPressed);
    panel.OnMouseMove(0, {70, 10});
    panel.OnLButtonUp(0, {70, 10});
    EXPECT_FALSE(a->GetCheck());
    EXPECT_TRUE(b->GetCheck());
    panel.OnMouseMove(0, {130, 10});
    // Two releases on the MButton3 toggle it on and off again, and each one still sends a click.
    panel.OnLButtonUp(0, {130, 10});
    panel.OnLButtonUp(0, {130, 10});
    EXPECT_FALSE(t->GetCheck());
    EXPECT_EQ(parent.notes, (Notes{{2, 2, 0, 0}, {3, 2, 0, 0}, {4, 2, 0, 0}, {4, 2, 0, 0}}));
}

}  // namespace
}  // namespace kestry::ui::testing
