/*
 * Recorder answers questions about its log of messages. WindowTest creates windows through ws,
 * drains the queue with Pump, and runs a modal loop with ShowModal.
 */
#include "tests/platform/window/window_fixture.h"

#include <algorithm>

namespace kestry::platform::testing {

int Recorder::Count(uint32_t message) const
{
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const Msg& m) { return m.message == message; }));
}

std::vector<uint32_t> Recorder::Messages(std::initializer_list<uint32_t> only) const
{
    std::vector<uint32_t> out;
    for (const Msg& m : log)
        if (std::find(only.begin(), only.end(), m.message) != only.end()) out.push_back(m.message);
    return out;
}

// Searches from the newest entry. The pointer is invalidated once log changes.
const Msg* Recorder::Last(uint32_t message) const
{
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->message == message) return &*it;
    return nullptr;
}

Hwnd WindowTest::MakeWindow(Recorder& r, Rect rect, Hwnd owner, uint32_t style, WindowKind kind,
                            const std::string& title)
{
    WindowDesc d;
    d.rect = rect;
    d.owner = owner;
    d.style = style;
    d.kind = kind;
    d.title = title;
    return ws.Create(d, &r);
}

void WindowTest::Pump()
{
    Msg m;
    while (ws.PeekMessage(m, true)) {
        // WM_QUIT is skipped so Pump always drains the whole queue.
        if (m.message == WM_QUIT) continue;
        ws.Dispatch(m);
    }
}

// Returns 0xFFFFFFFF for a handle that is not a window. Otherwise it disables the owner and
// dispatches until h is destroyed.
uint32_t WindowTest::ShowModal(Hwnd h, int cmdShow)
{
    if (!ws.IsWindow(h)) return 0xFFFFFFFFu;
    Hwnd owner = ws.GetOwner(h);
    ws.Show(h, cmdShow);
    if (owner) ws.Enable(owner, false);
    uint32_t result = 0;
    bool quit = false;
    int quitCode = 0;
    Msg msg;
    while (ws.IsWindow(h)) {
        if (!ws.GetMessage(msg)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        // A WM_CLOSE to h supplies the result from its wParam. The owner is re-enabled and
        // refocused before that message is dispatched.
        if (msg.message == WM_CLOSE && msg.hwnd == h) {
            result = static_cast<uint32_t>(msg.wParam);
            if (owner) {
                ws.Enable(owner, true);
                ws.SetFocus(owner);
            }
        }
        ws.Dispatch(msg);
    }
    if (owner) {
        ws.Enable(owner, true);
        ws.SetFocus(owner);
    }
    // A quit received inside the loop is posted again so the outer loop still sees it.
    if (quit) ws.PostQuit(quitCode);
    return result;
}

}  // namespace kestry::platform::testing
