/*
 * Test doubles for the control tests. RecordingParent stands in for a control's parent and stores
 * each repaint request and notification in public vectors, and DialogParent is the same parent
 * reporting the class name "MDialog". ProbeControl logs the input handlers it receives and takes
 * scroll and key input only when a test sets its flags. TestDialog is a real MDialog whose
 * controls are built by a callback the test supplies; it records notifications, resizes and
 * program messages. Tests drive input and then read these vectors directly, so each record sits in
 * the order the calls arrived.
 */
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/controls/mcontrol.h"
#include "ui/window/mdialog.h"

namespace kestry::ui::testing {

// A parent object that records what its children ask of it.
class RecordingParent : public MObject {
public:
    // One repaint request exactly as the control passed it: the rect to repaint, whether a redraw
    // was asked for, and the asking control.
    struct Update {
        Rect rect;
        bool redraw;
        MControl* control;
    };
    // One notification from a child; the defaulted equality lets tests compare whole vectors of
    // notes against expected lists.
    struct Note {
        uint32_t id, code;
        WParam wParam;
        LParam lParam;
        friend bool operator==(const Note&, const Note&) = default;
    };
    // Stores the request and returns 1; nothing is repainted, so tests check the recorded rect and
    // flag rather than pixels.
    LResult OnControlUpdate(const Rect& rect, bool redraw, MControl* control) override
    {
        updates.push_back({rect, redraw, control});
        return 1;
    }
    // Stores the notification with its control id and code and returns 0.
    LResult OnBaseMessage(uint32_t id, uint32_t code, WParam w, LParam l) override
    {
        notes.push_back({id, code, w, l});
        return 0;
    }
    std::vector<Update> updates;
    std::vector<Note> notes;
};

// A parent that calls itself a dialog.
class DialogParent : public RecordingParent {
public:
    // Only the class name differs, so parent walks that stop at a dialog stop at this object, as
    // the parent-visibility test relies on.
    const char* GetClassNameW() const override { return "MDialog"; }
};

// A control that logs its own handlers and takes what it is told to take.
class ProbeControl : public MControl {
public:
    ProbeControl(MObject* parent, uint32_t id, const Rect& r) : MControl(parent, id, r, true, true, true) {}
    // A press records whether it fell inside the control's own rect, so that the release can
    // decide whether the pair is a click.
    int OnControlLButtonDown(uint32_t, platform::Point p) override
    {
        armed = PtInRect(p);
        return Log("down");
    }
    // A release inside after a press inside is a click (code 2), as buttons report it.
    int OnControlLButtonUp(uint32_t, platform::Point p) override
    {
        lastUp = p;
        if (armed && PtInRect(p)) SendMessageW(2, 0, 0);
        // Cleared on every release, so a later release without a new press inside never counts as
        // a click.
        armed = false;
        return Log("up");
    }
    int OnControlLButtonDblClk(uint32_t, platform::Point) override { return Log("dbl"); }
    int OnControlRButtonDown(uint32_t, platform::Point) override { return Log("rdown"); }
    int OnControlRButtonUp(uint32_t, platform::Point) override { return Log("rup"); }
    int OnControlMouseMove(uint32_t, platform::Point p) override
    {
        lastMove = p;
        ++moves;
        return 0;
    }
    // Counts every offer and keeps the direction; returns 1 (taken) only when takeScroll is set,
    // which lets tests see whether routing goes on to children.
    int OnControlScroll(int, bool down, platform::Point) override
    {
        ++scrolls;
        lastDown = down;
        return takeScroll ? 1 : 0;
    }
    // As with scrolling, the return value tells the caller whether the key was taken, and takeKeys
    // decides it; the modifiers of the last key are kept.
    int OnControlKeyDown(uint32_t, uint32_t, uint32_t mods) override
    {
        ++keys;
        lastMods = mods;
        return takeKeys ? 1 : 0;
    }
    // Counts every tick and always takes it.
    int OnControlTimer() override
    {
        ++ticks;
        return 1;
    }
    // Records each focus change before passing it to MControl, so tests also see the calls a
    // parent makes when it moves focus away.
    int SetControlFocus(bool focus) override
    {
        focusChanges.push_back(focus);
        return MControl::SetControlFocus(focus);
    }
    int Log(const char* what)
    {
        log.push_back(what);
        return 1;
    }
    std::vector<std::string> log;
    std::vector<bool> focusChanges;
    // Start far outside any test rect, so a test can tell that no point was ever recorded.
    platform::Point lastMove{-100, -100}, lastUp{-100, -100};
    int moves = 0, scrolls = 0, keys = 0;
    std::atomic<int> ticks{0};
    uint32_t lastMods = 0;
    bool lastDown = false;
    bool takeScroll = false, takeKeys = false;
    bool armed = false;
};

// A dialog that records the notifications of its controls and lets a test
// build its controls.
class TestDialog : public MDialog {
public:
    // Runs the test's build callback, if set; tests set build before Open, so the controls exist
    // once the window has been created.
    void InitUI(const Rect& client) override
    {
        if (build) build(*this, client);
    }
    LResult OnMessage(uint32_t id, uint32_t code, WParam w, LParam l) override
    {
        notes.push_back({id, code, w, l});
        return 0;
    }
    void UISize(const Rect& client) override { sizes.push_back(client); }
    // Program messages (from WM_USER on, less the close request) are recorded.
    LResult OnWindowMessage(uint32_t m, WParam w, LParam l) override
    {
        // Still passed on to MDialog afterwards, so recording never changes how the dialog handles
        // the message.
        if (m >= platform::WM_USER && m != platform::MSG_CLOSE_REQUEST) user.push_back({m, w, l});
        return MDialog::OnWindowMessage(m, w, l);
    }
    struct UserMsg {
        uint32_t message;
        WParam wParam;
        LParam lParam;
        friend bool operator==(const UserMsg&, const UserMsg&) = default;
    };
    std::vector<UserMsg> user;
    // Adds a ProbeControl as a child of the dialog; the static_cast back holds because the object
    // just added is a ProbeControl.
    ProbeControl* AddProbe(uint32_t id, const Rect& r, bool tabStop = false)
    {
        auto* c = static_cast<ProbeControl*>(AddControl(std::make_unique<ProbeControl>(this, id, r)));
        c->SetTabStop(tabStop);
        return c;
    }
    std::function<void(TestDialog&, const Rect&)> build;
    std::vector<RecordingParent::Note> notes;
    std::vector<Rect> sizes;
};

}  // namespace kestry::ui::testing
