/*
 * Tests the app's message box and wait dialog inside their modal loops on the test display.
 * ShowMessageBox and ShowModal block, so each test first posts a message to a small Step window.
 * The modal loop then dispatches that message, and the step's function clicks a button, closes
 * transient windows, or takes a screenshot and ends the dialog. The tests check the value each way
 * of closing returns and where the wait dialog is placed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/dialogs/message_box.h"
#include "app/dialogs/wait_dlg.h"
#include "tests/app/main_window_fixture.h"
#include "ui/controls/mbutton.h"

namespace kestry::apptest {
namespace {

using namespace platform;

// Runs a step inside the next modal loop: a window whose message runs it.
class Step : public ui::testing::TestWindow {
public:
    std::function<void()> fn;
    LResult OnWindowMessage(uint32_t m, WParam w, LParam l) override
    {
        // Only the private WM_USER + 1 message runs the step, and only when a function is set;
        // every message still reaches the base window.
        if (m == WM_USER + 1 && fn) fn();
        return TestWindow::OnWindowMessage(m, w, l);
    }
};

class DialogsTest : public MainWindowTest {
protected:
    // Clicks the control of the message box that is open.
    void ClickInBox(uint32_t id)
    {
        // The box is found by its window class and title, and the test stops if none is open.
        const Hwnd box = ws.FindWindow("MWindow", app::kMessageBoxTitle);
        ASSERT_NE(box, kNoWindow);
        // The buttons' places follow from the box's size.
        const Rect r = ws.GetWindowRect(box);
        // For example, a box 400 wide and 200 high gets id 33 clicked at client (130, 168), and
        // any other id at (270, 168).
        const int w = r.Width(), h = r.Height(), m = w / 2;
        const Point client = id == 33 ? Point{m - 70, h - 32} : Point{m + 70, h - 32};
        const Point screen{r.left + client.x, r.top + client.y};
        display.InjectMouseMove(screen);
        display.InjectClick(screen, MouseButton::Left);
    }
    Step step;
};

TEST_F(DialogsTest, QuestionBoxReturnsOneForTheFirstButtonAndTwoForTheSecond)
{
    Open();
    // The Step window must exist before a message can be posted to it.
    CreateWindow(step, Rect{0, 0, 10, 10});
    for (uint32_t button : {33u, 34u}) {
        // The button is captured by value so that each pass clicks its own id; 33 must return 1
        // and 34 must return 2.
        step.fn = [&, button] { ClickInBox(button); };
        step.PostMessageW(WM_USER + 1);
        const int result = app::ShowMessageBox(window->GetSafeHwnd(), "Restore every setting of this profile?",
                                               "Restore", app::kMessageQuestion);
        EXPECT_EQ(result, button == 33 ? 1 : 2);
    }
}

TEST_F(DialogsTest, BoxClosedByTheTransientWindowsCloseReturnsTwo)
{
    Open();
    CreateWindow(step, Rect{0, 0, 10, 10});
    step.fn = [&] {
        Screenshot("message-box-one-button");
        window->CloseTransientWindows();  // as the worker does after a device refresh
    };
    step.PostMessageW(WM_USER + 1);
    // Closed from outside with no button clicked, the box answers 2, the same as the second
    // button.
    EXPECT_EQ(app::ShowMessageBox(window->GetSafeHwnd(),
                                  "The mouse is not connected. Connect it by cable or switch it on, then try again.",
                                  "Notification", app::kMessageInfo),
              2);
}

TEST_F(DialogsTest, ScreenshotsOfTheTwoButtonBoxAndTheWaitDialog)
{
    Open();
    CreateWindow(step, Rect{0, 0, 10, 10});
    step.fn = [&] {
        Screenshot("message-box-two-buttons");
        ClickInBox(34);
    };
    step.PostMessageW(WM_USER + 1);
    app::ShowMessageBox(window->GetSafeHwnd(), "Restore every setting of this profile to its default?", "Restore",
                        app::kMessageQuestion);

    // The wait dialog sits centred on its owner, wherever that is.
    window->MoveWindow(100, 50, 1280, 780);
    app::WaitDlg wait;
    ASSERT_TRUE(wait.CreateCentredOn(window->GetSafeHwnd()));
    Rect r;
    wait.GetWindowRect(r);
    // A 102×102 dialog centred on a 1280×780 owner at (100, 50) sits at (1280 − 102) / 2 = 589 and
    // (780 − 102) / 2 = 339 from its corner.
    EXPECT_EQ(r, (Rect{100 + 589, 50 + 339, 100 + 589 + 102, 50 + 339 + 102}));
    EXPECT_TRUE(ws.GetExStyle(wait.GetSafeHwnd()) & WS_EX_TOPMOST);
    step.fn = [&] {
        Screenshot("wait-dialog");
        wait.DoOK();
    };
    step.PostMessageW(WM_USER + 1);
    // DoOK, called from the step, ends the modal loop, which then returns 1.
    EXPECT_EQ(wait.ShowModal(SW_SHOW), 1u);
}

}  // namespace
}  // namespace kestry::apptest
