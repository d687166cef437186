// km-test-text-field: a one-line text field of another program on the X
// server, for the end-to-end journeys. It takes the keyboard focus when it
// appears, takes typed characters, erases with Backspace, and pastes the
// clipboard's UTF-8 text on Ctrl+V by asking the clipboard's owner, as any
// X11 program does. It prints to stdout, a line each:
//   focused            when it has the keyboard focus
//   text: TEXT         whenever the text changed
//   paste failed       when the clipboard's owner gave no text
//   final: TEXT        when it is closed (its window, SIGTERM or SIGINT)
// Usage: km-test-text-field [TITLE]   (the window's name; "km-test-text-field" by default)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

// A Latin-1 character from XLookupString as UTF-8.
void AppendLatin1(std::string& text, unsigned char c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Removes the last UTF-8 character.
void EraseLast(std::string& text)
{
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

class TextField {
public:
    bool Open(const char* title)
    {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) return false;
        const int screen = DefaultScreen(dpy_);
        window_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen), 0, 0, 520, 48, 1, BlackPixel(dpy_, screen),
                                      WhitePixel(dpy_, screen));
        XStoreName(dpy_, window_, title);
        XSelectInput(dpy_, window_, KeyPressMask | ExposureMask | StructureNotifyMask | FocusChangeMask);
        deleteWindow_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(dpy_, window_, &deleteWindow_, 1);
        clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
        utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
        property_ = XInternAtom(dpy_, "KM_TEXT_FIELD_PASTE", False);
        gc_ = XCreateGC(dpy_, window_, 0, nullptr);
        XSetForeground(dpy_, gc_, BlackPixel(dpy_, screen));
        char** missing = nullptr;
        int missingCount = 0;
        char* fallback = nullptr;
        fonts_ = XCreateFontSet(dpy_, "-*-*-medium-r-normal--*-140-*-*-*-*-*-*,*", &missing, &missingCount, &fallback);
        if (missing) XFreeStringList(missing);
        XMapWindow(dpy_, window_);
        XFlush(dpy_);
        return true;
    }

    ~TextField()
    {
        if (!dpy_) return;
        if (fonts_) XFreeFontSet(dpy_, fonts_);
        XFreeGC(dpy_, gc_);
        XCloseDisplay(dpy_);
    }

    void Run()
    {
        const int fd = ConnectionNumber(dpy_);
        while (!g_stop && !closed_) {
            while (XPending(dpy_) && !closed_) {
                XEvent e;
                XNextEvent(dpy_, &e);
                Handle(e);
            }
            XFlush(dpy_);
            pollfd p{fd, POLLIN, 0};
            // A signal between the check and the wait is seen within 100 ms.
            if (poll(&p, 1, 100) < 0 && errno != EINTR) break;
        }
        std::printf("final: %s\n", text_.c_str());
        std::fflush(stdout);
    }

private:
    void Handle(XEvent& e)
    {
        switch (e.type) {
            case MapNotify:
                XSetInputFocus(dpy_, window_, RevertToParent, CurrentTime);
                break;
            case FocusIn:
                std::printf("focused\n");
                std::fflush(stdout);
                break;
            case Expose:
                if (e.xexpose.count == 0) Draw();
                break;
            case ClientMessage:
                if (static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow_) closed_ = true;
                break;
            case KeyPress:
                OnKey(e.xkey);
                break;
            case SelectionNotify:
                OnPaste(e.xselection);
                break;
            default:
                break;
        }
    }

    void OnKey(XKeyEvent& key)
    {
        char buffer[16];
        KeySym sym = NoSymbol;
        const int n = XLookupString(&key, buffer, sizeof buffer, &sym, nullptr);
        if (key.state & ControlMask) {
            if (sym == XK_v || sym == XK_V) XConvertSelection(dpy_, clipboard_, utf8_, property_, window_, key.time);
            return;
        }
        if (sym == XK_BackSpace) {
            if (text_.empty()) return;
            EraseLast(text_);
        } else if (n > 0 && static_cast<unsigned char>(buffer[0]) >= 0x20 && buffer[0] != 0x7F) {
            for (int i = 0; i < n; ++i) AppendLatin1(text_, static_cast<unsigned char>(buffer[i]));
        } else {
            return;
        }
        Changed();
    }

    void OnPaste(const XSelectionEvent& s)
    {
        if (s.property == None) {
            std::printf("paste failed\n");
            std::fflush(stdout);
            return;
        }
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const int read = XGetWindowProperty(dpy_, window_, s.property, 0, LONG_MAX / 4, True, AnyPropertyType, &type,
                                            &format, &items, &after, &data);
        const bool text = read == Success && data && format == 8 && type == utf8_;
        if (text) text_.append(reinterpret_cast<const char*>(data), items);
        if (data) XFree(data);
        if (!text) {
            std::printf("paste failed\n");
            std::fflush(stdout);
            return;
        }
        Changed();
    }

    void Changed()
    {
        std::printf("text: %s\n", text_.c_str());
        std::fflush(stdout);
        Draw();
    }

    void Draw()
    {
        XClearWindow(dpy_, window_);
        if (fonts_)
            Xutf8DrawString(dpy_, window_, fonts_, gc_, 10, 30, text_.data(), static_cast<int>(text_.size()));
        else
            XDrawString(dpy_, window_, gc_, 10, 30, text_.data(), static_cast<int>(text_.size()));
    }

    Display* dpy_ = nullptr;
    Window window_ = 0;
    GC gc_ = nullptr;
    XFontSet fonts_ = nullptr;
    Atom deleteWindow_ = 0, clipboard_ = 0, utf8_ = 0, property_ = 0;
    std::string text_;
    bool closed_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    struct sigaction action = {};
    action.sa_handler = OnSignal;  // no SA_RESTART: the wait ends with EINTR
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    TextField field;
    if (!field.Open(argc > 1 ? argv[1] : "km-test-text-field")) {
        std::fprintf(stderr, "km-test-text-field: cannot open the display\n");
        return 1;
    }
    field.Run();
    return 0;
}
