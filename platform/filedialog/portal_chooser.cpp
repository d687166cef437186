// The desktop portal's file chooser (org.freedesktop.portal.FileChooser) over GDBus.
//
// OpenFile/SaveFile return a Request object at once; the answer comes later as its Response
// signal. Everything runs on the chooser's own thread with a private connection and main context,
// so nothing here depends on a GLib loop elsewhere in the program.

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/filedialog/file_dialog.h"

namespace kestry::platform {
namespace {

// Every FileChooser call and every Request Close goes to this bus name; the chooser methods are
// called at kPortalPath, while Close is called at a request's own path.
constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kFileChooser[] = "org.freedesktop.portal.FileChooser";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
// Ask predicts a request's path as this prefix, the sender part and the token, e.g.
// ".../request/1_42/kestry1234_1", so it can subscribe before the request exists.
constexpr char kRequestPathPrefix[] = "/org/freedesktop/portal/desktop/request/";

// Response codes of a Request.
constexpr guint32 kResponseSuccess = 0;
// ResultOf turns this code into Cancelled and any code other than these two into Failed.
constexpr guint32 kResponseCancelled = 1;

// Filter entry kinds of a(sa(us)).
constexpr guint32 kGlobPattern = 0;
// Each filter entry pairs one of these kinds with a string; FilterVariant writes all patterns
// before all mime types.
constexpr guint32 kMimeType = 1;

// Bounds only the Close call; Ask's own chooser call waits without a timeout (-1) and is ended
// through the cancellable instead.
constexpr int kCloseTimeoutMs = 1000;

// True for any non-empty value other than "0": "1" or "no" switch the portal off, while unset, ""
// and "0" leave it on.
bool PortalSwitchedOff()
{
    const char* value = std::getenv("KM_NO_PORTAL");
    return value && *value && std::strcmp(value, "0") != 0;
}

// The session bus, without starting one (GLib would otherwise try to launch a bus through X11).
std::string SessionBusAddress()
{
    // A non-empty $DBUS_SESSION_BUS_ADDRESS wins; otherwise $XDG_RUNTIME_DIR/bus is used only when
    // it exists and is a socket, and an empty result makes Run report "no session bus".
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st {};
        if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            gchar* escaped = g_dbus_address_escape_value(socket.c_str());
            std::string address = std::string("unix:path=") + escaped;
            g_free(escaped);
            return address;
        }
    }
    return {};
}

// Our unique bus name as it appears in request paths: ":1.42" becomes "1_42".
std::string SenderPathPart(GDBusConnection* connection)
{
    // The colon is removed only when present; each dot becomes an underscore.
    std::string name = g_dbus_connection_get_unique_name(connection);
    if (!name.empty() && name.front() == ':') name.erase(0, 1);
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

std::string NewToken()
{
    // Shared by every thread and atomic, so two chooser threads never build the same token: with
    // pid 1234 the calls give "kestry1234_1", then "kestry1234_2".
    static std::atomic<unsigned> counter{0};
    return "kestry" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

// Builds one (sa(us)) entry from the label and its entries; the result is a new floating GVariant,
// consumed by whichever builder it is added to.
GVariant* FilterVariant(const FileFilter& filter)
{
    GVariantBuilder entries;
    g_variant_builder_init(&entries, G_VARIANT_TYPE("a(us)"));
    for (const std::string& p : filter.patterns) g_variant_builder_add(&entries, "(us)", kGlobPattern, p.c_str());
    for (const std::string& m : filter.mimeTypes) g_variant_builder_add(&entries, "(us)", kMimeType, m.c_str());
    return g_variant_new("(s@a(us))", filter.label.c_str(), g_variant_builder_end(&entries));
}

// handle_token is what lets Ask predict the request path. The first filter is given twice, in the
// list and as current_filter, so it starts selected. current_name goes only with Save, and
// current_folder is sent as a nul-terminated bytestring.
GVariant* Options(const FileDialogRequest& request, const std::string& token)
{
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    if (!request.filters.empty()) {
        GVariantBuilder filters;
        g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
        for (const FileFilter& f : request.filters) g_variant_builder_add_value(&filters, FilterVariant(f));
        g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
        g_variant_builder_add(&options, "{sv}", "current_filter", FilterVariant(request.filters.front()));
    }
    if (request.mode == FileDialogMode::Save && !request.fileName.empty())
        g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(request.fileName.c_str()));
    if (!request.folder.empty())
        g_variant_builder_add(&options, "{sv}", "current_folder", g_variant_new_bytestring(request.folder.c_str()));
    return g_variant_builder_end(&options);
}

// Window 0 gives an empty handle, meaning no parent; 0x3a00005 gives "x11:3a00005".
std::string ParentHandle(uint64_t window)
{
    if (window == 0) return {};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "x11:%llx", static_cast<unsigned long long>(window));
    return buffer;
}

// What the Response signal brought.
struct Answer {
    bool arrived = false;
    // Starts as neither success nor cancel; ResultOf is only reached once `arrived` is set.
    guint32 code = 2;
    GVariant* results = nullptr;  // a{sv}, owned
};

// Runs on this thread inside g_main_context_iteration. A second Response, or one of the wrong
// type, is ignored, so `results` is filled once and cannot leak an earlier value.
void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data)
{
    auto* answer = static_cast<Answer*>(data);
    if (answer->arrived || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
    g_variant_get(parameters, "(u@a{sv})", &answer->code, &answer->results);
    answer->arrived = true;
}

// Only the first URI is used. "^a&s" lends the strings, so only the array is freed, and the URI is
// copied first for the error text; a URI that is not a local file becomes Failed.
FileDialogResult ResultOf(const Answer& answer)
{
    if (answer.code == kResponseCancelled) return FileDialogResult::Cancel();
    if (answer.code != kResponseSuccess) return FileDialogResult::Fail("the desktop portal ended the file chooser");
    const gchar** uris = nullptr;
    if (!answer.results || !g_variant_lookup(answer.results, "uris", "^a&s", &uris) || !uris || !uris[0]) {
        g_free(uris);
        return FileDialogResult::Fail("the desktop portal returned no file");
    }
    gchar* path = g_filename_from_uri(uris[0], nullptr, nullptr);
    std::string uri = uris[0];
    g_free(uris);
    if (!path) return FileDialogResult::Fail("the desktop portal returned a location that is not a file: " + uri);
    FileDialogResult result = FileDialogResult::Chose(path);
    g_free(path);
    return result;
}

// One chooser session: its context, connection and subscription, released in reverse order.
class PortalSession {
public:
    // The new context is made thread-default before the connection and subscription are created,
    // so their signals are dispatched only when this thread iterates it.
    PortalSession() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
    // Unsubscribes and closes before draining, so no Response callback can reach answer_ once the
    // context is freed; `results` is released last.
    ~PortalSession()
    {
        if (subscription_) g_dbus_connection_signal_unsubscribe(connection_, subscription_);
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        // Non-blocking drain of whatever closing left queued on this context before it is popped.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
        if (cancellable_) g_object_unref(cancellable_);
        if (answer_.results) g_variant_unref(answer_.results);
    }
    PortalSession(const PortalSession&) = delete;
    PortalSession& operator=(const PortalSession&) = delete;

    // The cancel action captures raw pointers to the cancellable, context and flag, not the
    // session. SetAction({}) waits for a running action, so nothing it uses is freed under it. If
    // cancel already fired, SetAction runs the action at once and Ask's call fails immediately.
    FileDialogResult Run(const FileDialogRequest& request, uint64_t parentWindow, CancelSignal& cancel)
    {
        const std::string address = SessionBusAddress();
        if (address.empty()) return FileDialogResult::NotAvailable("no session bus");
        GError* error = nullptr;
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!connection_) return Unavailable("cannot reach the session bus", error);

        cancellable_ = g_cancellable_new();
        GCancellable* cancellable = cancellable_;
        GMainContext* context = context_;
        std::atomic<bool>* cancelled = &cancelled_;
        cancel.SetAction([cancellable, context, cancelled] {
            cancelled->store(true);
            g_cancellable_cancel(cancellable);
            g_main_context_wakeup(context);
        });
        FileDialogResult result = Ask(request, parentWindow);
        cancel.SetAction({});
        return result;
    }

private:
    // Takes ownership of `error` and frees it; a null error gives just `what`.
    static FileDialogResult Unavailable(const char* what, GError* error)
    {
        std::string why = std::string(what) + (error ? std::string(": ") + error->message : std::string());
        g_clear_error(&error);
        return FileDialogResult::NotAvailable(why);
    }

    // Replaces the subscription, so at most one Response handler writes to answer_.
    void Subscribe(const std::string& path)
    {
        if (subscription_) g_dbus_connection_signal_unsubscribe(connection_, subscription_);
        subscription_ =
            g_dbus_connection_signal_subscribe(connection_, nullptr, kRequest, "Response", path.c_str(), nullptr,
                                               G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &answer_, nullptr);
    }

    FileDialogResult Ask(const FileDialogRequest& request, uint64_t parentWindow)
    {
        // Listen on the request's path before asking, so an early answer is not missed.
        const std::string token = NewToken();
        std::string requestPath = kRequestPathPrefix + SenderPathPart(connection_) + "/" + token;
        Subscribe(requestPath);

        const char* method = request.mode == FileDialogMode::Save ? "SaveFile" : "OpenFile";
        GVariant* parameters = g_variant_new("(ss@a{sv})", ParentHandle(parentWindow).c_str(), request.title.c_str(),
                                             Options(request, token));
        GError* error = nullptr;
        GVariant* reply =
            g_dbus_connection_call_sync(connection_, kPortalName, kPortalPath, kFileChooser, method, parameters,
                                        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, &error);
        // After a cancel the failed call stands for the user's cancel, not a missing portal, so no
        // other chooser is tried.
        if (!reply) {
            if (cancelled_) {
                // The portal may have made the request already: close it at the path it uses.
                g_clear_error(&error);
                CloseRequest(requestPath);
                return FileDialogResult::Cancel();
            }
            return Unavailable("no desktop portal with a file chooser", error);
        }
        const gchar* handle = nullptr;
        g_variant_get(reply, "(&o)", &handle);
        // A portal that ignores handle_token answers at its own path, so the subscription moves
        // there.
        if (handle && requestPath != handle) {  // portals before the handle token chose their own path
            requestPath = handle;
            Subscribe(requestPath);
        }
        g_variant_unref(reply);

        while (!answer_.arrived && !cancelled_) g_main_context_iteration(context_, TRUE);
        // Reached only through a cancel: the loop above ends when the action sets the flag and
        // wakes the context.
        if (!answer_.arrived) {
            CloseRequest(requestPath);
            return FileDialogResult::Cancel();
        }
        return ResultOf(answer_);
    }

    // Takes the chooser off the screen when the program no longer waits for it.
    void CloseRequest(const std::string& path)
    {
        GVariant* reply =
            g_dbus_connection_call_sync(connection_, kPortalName, path.c_str(), kRequest, "Close", nullptr, nullptr,
                                        G_DBUS_CALL_FLAGS_NONE, kCloseTimeoutMs, nullptr, nullptr);
        if (reply) g_variant_unref(reply);
    }

    // Owned by the session, pushed in the constructor and popped in the destructor.
    GMainContext* context_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    guint subscription_ = 0;
    // Written by the cancel action on another thread and read by Ask's loop.
    std::atomic<bool> cancelled_{false};
    Answer answer_;
};

class PortalChooser : public IFileChooser {
public:
    std::string Name() const override { return "desktop portal"; }

    FileDialogResult Choose(const FileDialogRequest& request, uint64_t parentWindow, CancelSignal& cancel) override
    {
        // Checked before a session exists, so a switched-off portal pushes no context; each call
        // builds a fresh session, so nothing carries over between dialogs.
        if (PortalSwitchedOff()) return FileDialogResult::NotAvailable("switched off by KM_NO_PORTAL");
        PortalSession session;
        return session.Run(request, parentWindow, cancel);
    }
};

}  // namespace

std::unique_ptr<IFileChooser> MakePortalChooser()
{
    return std::make_unique<PortalChooser>();
}

std::unique_ptr<IFileDialog> MakeDesktopFileDialog(IWindowSystem& ws, std::function<uint64_t(Hwnd)> nativeWindow)
{
    // ChooseFirstAvailable tries them in this order and moves on only when a chooser is
    // Unavailable.
    std::vector<std::unique_ptr<IFileChooser>> choosers;
    choosers.push_back(MakePortalChooser());
    choosers.push_back(MakeZenityChooser());
    choosers.push_back(MakeKdialogChooser());
    return std::make_unique<ModalFileDialog>(ws, std::move(choosers), std::move(nativeWindow));
}

}  // namespace kestry::platform
