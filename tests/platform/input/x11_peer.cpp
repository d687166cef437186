/*
 * Test peers for X11 input tests: a helper that polls a condition, an Xvfb server started on a
 * display number it reports itself, and a TextField window that records key presses and, on
 * Ctrl+V, asks for the CLIPBOARD selection as UTF8_STRING and appends what comes back to its text.
 * TextField handles events on its own thread over its own Display connection; the text and key
 * list are shared with test threads under a mutex and focus is an atomic flag. The server must be
 * started before a TextField opens its display, or XOpenDisplay fails and the field never gets
 * focus or text.
 */
#include "tests/platform/input/x11_peer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

extern char** environ;

namespace kestry::platform::testing {

using namespace std::chrono_literals;

// Checks the condition at once, then every 20 ms; once the limit has passed it returns false
// without checking again.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool XServer::Start()
{
    int fds[2];
    // Xvfb writes its display number to the write end named by -displayfd; the child closes the
    // read end and sends stdout and stderr to /dev/null.
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "640x480x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end closed, read returns 0 if Xvfb exits without
    // writing, ending the loop.
    close(fds[1]);
    if (spawned != 0) {
        pid_ = -1;
        close(fds[0]);
        return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Reads one byte at a time until a newline, waiting up to 5 seconds for each; for example
    // "1\n" gives the display ":1".
    while (poll(&p, 1, 5000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    // When no number arrives, pid_ stays set, so the destructor still stops the spawned server.
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
}

XServer::~XServer()
{
    // pid_ is -1 after a failed spawn; otherwise the server is sent SIGTERM and reaped so no
    // zombie is left.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

struct TextField::Impl {
    ::Display* dpy = nullptr;
    Window window = 0;
    // property names the window property the selection owner writes the pasted text into.
    Atom clipboard = 0, utf8 = 0, property = 0;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> focused{false};
    std::mutex mutex;
    std::string text;
    std::vector<std::string> keys;

    // Drains queued events, then waits up to 20 ms on the connection's descriptor, so stop is
    // rechecked often and the destructor's join returns.
    void Run()
    {
        const int fd = ConnectionNumber(dpy);
        while (!stop) {
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                Handle(e);
            }
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 20);
        }
    }

    void Handle(XEvent& e)
    {
        if (e.type == MapNotify) {
            // Focus is set only after MapNotify, since X refuses to focus a window that is not yet
            // viewable.
            XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
            XFlush(dpy);
        } else if (e.type == FocusIn) {
            focused = true;
        } else if (e.type == KeyPress) {
            // Index 0 gives the unshifted keysym, so keys are recorded as, say, "Ctrl+v" whatever
            // the Shift state.
            const KeySym sym = XLookupKeysym(&e.xkey, 0);
            const bool control = (e.xkey.state & ControlMask) != 0;
            {
                std::lock_guard lock(mutex);
                const char* name = XKeysymToString(sym);
                keys.push_back(std::string(control ? "Ctrl+" : "") + (name ? name : "?"));
            }
            if (sym == XK_v && control) {
                // The key event's timestamp is passed so that the selection owner can judge the
                // request against when it took the selection; the answer comes as SelectionNotify.
                XConvertSelection(dpy, clipboard, utf8, property, window, e.xkey.time);
                XFlush(dpy);
            }
        } else if (e.type == SelectionNotify && e.xselection.property != None) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            // Passing True deletes the property once read, so each paste reads only its own reply;
            // LONG_MAX / 4 asks for the whole value in 32-bit units.
            XGetWindowProperty(dpy, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &items,
                               &after, &data);
            if (data) {
                std::lock_guard lock(mutex);
                text.append(reinterpret_cast<char*>(data), items);
                XFree(data);
            }
        }
    }
};

// If the display cannot be opened the constructor returns with no window or thread, and the waits
// simply time out.
TextField::TextField(const std::string& display) : impl_(std::make_unique<Impl>())
{
    Impl& f = *impl_;
    f.dpy = XOpenDisplay(display.c_str());
    if (!f.dpy) return;
    f.window = XCreateSimpleWindow(f.dpy, DefaultRootWindow(f.dpy), 10, 10, 300, 40, 0, 0, 0xFFFFFF);
    // StructureNotifyMask delivers the MapNotify that triggers the focus request, and
    // FocusChangeMask delivers FocusIn.
    XSelectInput(f.dpy, f.window, KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask);
    f.clipboard = XInternAtom(f.dpy, "CLIPBOARD", False);
    f.utf8 = XInternAtom(f.dpy, "UTF8_STRING", False);
    f.property = XInternAtom(f.dpy, "FIELD_PASTE", False);
    XMapWindow(f.dpy, f.window);
    XFlush(f.dpy);
    // The thread holds a reference into the heap-allocated Impl, which stays in place for the life
    // of the field.
    f.thread = std::thread([&f] { f.Run(); });
}

// The thread is joined before XCloseDisplay so that it never uses a closed connection.
TextField::~TextField()
{
    impl_->stop = true;
    if (impl_->thread.joinable()) impl_->thread.join();
    if (impl_->dpy) XCloseDisplay(impl_->dpy);
}

bool TextField::WaitFocused()
{
    return WaitUntil([this] { return impl_->focused.load(); });
}

bool TextField::WaitText(const std::string& expected)
{
    // Compares the whole accumulated text, so every paste so far must add up to expected.
    return WaitUntil([&] { return Text() == expected; });
}

std::string TextField::Text()
{
    std::lock_guard lock(impl_->mutex);
    return impl_->text;
}

std::vector<std::string> TextField::Keys()
{
    std::lock_guard lock(impl_->mutex);
    return impl_->keys;
}

}  // namespace kestry::platform::testing
