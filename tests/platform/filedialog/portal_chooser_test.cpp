// The portal chooser against a stand-in portal on a private D-Bus session bus.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "platform/filedialog/child_process.h"
#include "platform/filedialog/file_dialog.h"
#include "tests/platform/filedialog/chooser_test_support.h"

namespace kestry::platform::testing {
namespace {

// A session bus of our own that starts no services.
class PrivateBus {
public:
    // With no dbus-daemon on PATH, address_ stays empty and the fixture skips. Otherwise this
    // writes a session bus config that listens in a unix directory inside dir_, uses EXTERNAL auth
    // and allows all sends and names. The config lists no service directories, so no service can
    // be started.
    PrivateBus()
    {
        if (FindOnPath("dbus-daemon").empty()) return;
        const std::string config = dir_.File("bus.conf");
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:dir="
                              << dir_.Path()
                              << "</listen><auth>EXTERNAL</auth>"
                                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        GError* error = nullptr;
        // --print-address=1 makes the daemon write its address to fd 1, which is the stdout pipe
        // read below.
        process_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "dbus-daemon", "--nofork",
                                    "--print-address=1", ("--config-file=" + config).c_str(), nullptr);
        if (!process_) {
            g_clear_error(&error);
            return;
        }
        GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_));
        // Blocks until the daemon prints its address or closes stdout. If the read returns null,
        // address_ stays empty and the tests skip.
        gchar* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
        if (line) address_ = line;
        g_free(line);
        g_object_unref(lines);
    }
    ~PrivateBus()
    {
        // The daemon is killed, then reaped with wait before the GSubprocess is released.
        if (!process_) return;
        g_subprocess_force_exit(process_);
        g_subprocess_wait(process_, nullptr, nullptr);
        g_object_unref(process_);
    }
    const std::string& Address() const { return address_; }

private:
    TempDir dir_;
    GSubprocess* process_ = nullptr;
    std::string address_;
};

// Introspection data for the two FileChooser methods: each takes a parent window string, a title
// and an options dict, and returns a request object path.
constexpr char kPortalXml[] =
    "<node>"
    " <interface name='org.freedesktop.portal.FileChooser'>"
    "  <method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "   <arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "  <method name='SaveFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "   <arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    " </interface>"
    "</node>";
// Every request handle exports this interface, so a caller's Close call reaches OnMethod and can
// be counted.
constexpr char kRequestXml[] =
    "<node><interface name='org.freedesktop.portal.Request'><method name='Close'/></interface></node>";

// A stand-in for the desktop portal: records each request and answers as told, on its own thread.
class FakePortal {
public:
    // options holds the g_variant_print text of the options dict; tests search it for substrings.
    struct Call {
        std::string method, parent, title, options;
    };

    // Starts the server thread and blocks until Serve reports whether it connected, requested the
    // name and registered the portal object. ready is a local captured by reference; this is sound
    // because the constructor waits for its value before returning, and Serve does not touch it
    // afterwards.
    explicit FakePortal(const std::string& address)
    {
        std::promise<bool> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, address, &ready] { Serve(address, ready); });
        ok_ = started.get();
    }
    ~FakePortal()
    {
        // loop_ is created only after the connection succeeds. Without it, Serve never runs a loop
        // and the thread ends by itself.
        if (loop_) {
            // Through the loop's own context, so the quit cannot come before the loop runs.
            GSource* quit = g_idle_source_new();
            g_source_set_callback(
                quit,
                [](gpointer loop) {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return gboolean(G_SOURCE_REMOVE);
                },
                loop_, nullptr);
            g_source_attach(quit, context_);
            g_source_unref(quit);
        }
        // The join must come before the unrefs, because Serve uses the loop and context until it
        // returns.
        thread_.join();
        if (loop_) g_main_loop_unref(loop_);
        if (context_) g_main_context_unref(context_);
    }
    bool Ok() const { return ok_; }

    // How the next requests are answered: a response code and uris, or (code < 0) not at all.
    void AnswerWith(int code, std::vector<std::string> uris)
    {
        std::lock_guard lock(mutex_);
        code_ = code;
        uris_ = std::move(uris);
    }
    // Returns a copy taken under the lock, so the caller can read it while the server thread keeps
    // appending.
    std::vector<Call> Calls()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Waits until a request was closed by its caller.
    bool WaitForClose()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return closed_ > 0; });
    }
    bool WaitForCall()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return !calls_.empty(); });
    }

private:
    // Runs on the server thread with a new context pushed as its thread default, so the
    // connection's method calls are dispatched by the loop here. context_ keeps one reference for
    // the destructor, and the local holds a second that is dropped at the end.
    void Serve(const std::string& address, std::promise<bool>& ready)
    {
        GMainContext* context = g_main_context_ref(context_ = g_main_context_new());
        g_main_context_push_thread_default(context);
        // MESSAGE_BUS_CONNECTION registers with the bus, which gives a unique name that
        // RequestName needs. The failure argument is null, so the cause of a failed connection is
        // not kept.
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        bool ok = connection != nullptr;
        if (ok) {
            // ok records only that a reply arrived; the reply's value is not checked.
            GVariant* owned = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            ok = owned != nullptr;
            if (owned) g_variant_unref(owned);
            // Parsed here and released at the end of Serve. OnMethod uses requestInfo_ to register
            // each request object.
            portalInfo_ = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
            requestInfo_ = g_dbus_node_info_new_for_xml(kRequestXml, nullptr);
            // GDBus keeps a pointer to the vtable, so it is static and lives for the whole
            // program.
            static const GDBusInterfaceVTable vtable = {OnMethod, nullptr, nullptr, {}};
            ok = ok &&
                 g_dbus_connection_register_object(connection, "/org/freedesktop/portal/desktop",
                                                   portalInfo_->interfaces[0], &vtable, this, nullptr, nullptr) != 0;
            loop_ = g_main_loop_new(context, FALSE);
        }
        // After this the constructor may return and its promise go away, so ready is not used
        // again.
        ready.set_value(ok);
        if (ok) g_main_loop_run(loop_);
        // Reached once the destructor's idle source quits the loop, or straight away if setup
        // failed.
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        if (portalInfo_) g_dbus_node_info_unref(portalInfo_);
        if (requestInfo_) g_dbus_node_info_unref(requestInfo_);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    // Handles both portal methods and Close on request objects, because the same callback is
    // registered for both interfaces. A Close only bumps closed_, wakes any waiters and sends an
    // empty reply.
    static void OnMethod(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar* interface,
                         const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<FakePortal*>(data);
        if (std::string(interface) == "org.freedesktop.portal.Request") {
            {
                std::lock_guard lock(self->mutex_);
                ++self->closed_;
            }
            self->changed_.notify_all();
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        const gchar *parent = nullptr, *title = nullptr;
        GVariant* options = nullptr;
        // &s borrows strings owned by parameters; @a{sv} returns a new reference to options, which
        // is released below.
        g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
        gchar* printed = g_variant_print(options, FALSE);
        // Falls back to "t" when the caller sent no handle_token.
        const gchar* token = "t";
        g_variant_lookup(options, "handle_token", "&s", &token);
        // The handle is built from the sender's unique name without its leading ':' and with each
        // '.' turned into '_'. For example, sender ":1.42" with token "km1" gives
        // .../request/1_42/km1.
        std::string senderPart = sender + 1;
        for (char& c : senderPart)
            if (c == '.') c = '_';
        const std::string handle = "/org/freedesktop/portal/desktop/request/" + senderPart + "/" + token;
        // The request exists before anyone hears of the call, as with a real portal.
        static const GDBusInterfaceVTable vtable = {OnMethod, nullptr, nullptr, {}};
        // The registration id is dropped; the object stays registered until the connection closes.
        g_dbus_connection_register_object(connection, handle.c_str(), self->requestInfo_->interfaces[0], &vtable, self,
                                          nullptr, nullptr);
        int code;
        std::vector<std::string> uris;
        {
            std::lock_guard lock(self->mutex_);
            // The call is recorded and the current answer read under the same lock, so each
            // request uses the answer set before it arrived.
            self->calls_.push_back({method, parent, title, printed});
            code = self->code_;
            uris = self->uris_;
        }
        self->changed_.notify_all();
        g_free(printed);
        g_variant_unref(options);

        // The handle goes back as the method reply before any Response is emitted.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
        // A negative code sends no Response, so the request stays open until it is closed.
        if (code < 0) return;
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        std::vector<const gchar*> list;
        for (const auto& u : uris) list.push_back(u.c_str());
        list.push_back(nullptr);
        // The results dict carries only "uris". The strv list must end with a null pointer because
        // -1 tells GLib to count up to it.
        g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(list.data(), -1));
        // The Response is addressed to the sender alone, with the code as uint32.
        g_dbus_connection_emit_signal(
            connection, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
            g_variant_new("(u@a{sv})", static_cast<guint32>(code), g_variant_builder_end(&results)), nullptr);
    }

    std::thread thread_;
    bool ok_ = false;
    GMainLoop* loop_ = nullptr;
    GMainContext* context_ = nullptr;
    GDBusNodeInfo* portalInfo_ = nullptr;
    GDBusNodeInfo* requestInfo_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
    int closed_ = 0;
    int code_ = 0;
    std::vector<std::string> uris_;
};

// SetUp skips when no bus was started. bus_ is declared first so address_ can read its address.
// portalOn_ unsets KM_NO_PORTAL, so the portal chooser stays enabled.
class PortalChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (bus_.Address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    }
    PrivateBus bus_;
    ScopedEnv address_{"DBUS_SESSION_BUS_ADDRESS", bus_.Address()};
    ScopedEnv portalOn_{"KM_NO_PORTAL", std::nullopt};
    CancelSignal cancel_;
};

// The portal's file URI must come back percent-decoded as a path. The parent is sent as "x11:"
// plus the id in hex with no 0x. The options are checked as substrings of their printed form, and
// the folder is sent as a byte string.
TEST_F(PortalChooserTest, TheRequestGoesToThePortalAndItsAnswerIsTheResult)
{
    FakePortal portal(bus_.Address());
    ASSERT_TRUE(portal.Ok());
    FileDialogRequest save;
    save.mode = FileDialogMode::Save;
    save.title = "Export";
    save.filters = {{"Macro (*.xml)", {"*.xml"}, {}}};
    save.fileName = "Profile 1.xml";
    save.folder = "/home/user";

    portal.AnswerWith(0, {"file:///home/user/my%20profile.xml"});
    FileDialogResult r = MakePortalChooser()->Choose(save, 0x3a00007, cancel_);
    EXPECT_TRUE(r.IsChosen()) << r.error;
    EXPECT_EQ(r.path, "/home/user/my profile.xml");
    ASSERT_EQ(portal.Calls().size(), 1u);
    const auto call = portal.Calls()[0];
    EXPECT_EQ(call.method, "SaveFile");
    EXPECT_EQ(call.parent, "x11:3a00007");
    EXPECT_EQ(call.title, "Export");
    for (const char* option :
         {"'filters': <[('Macro (*.xml)', [(uint32 0, '*.xml')])]>",
          "'current_filter': <('Macro (*.xml)', [(uint32 0, '*.xml')])>", "'current_name': <'Profile 1.xml'>",
          "'current_folder': <b'/home/user'>", "'modal': <true>"})
        EXPECT_NE(call.options.find(option), std::string::npos) << option << " in " << call.options;

    // Response code 1 means cancelled and 2 means failed. Code 0 still fails when no URI is
    // returned or the URI is not a file URI.
    struct Case {
        int code;
        std::vector<std::string> uris;
        FileDialogOutcome outcome;
    } cases[] = {
        {1, {}, FileDialogOutcome::Cancelled},
        {2, {}, FileDialogOutcome::Failed},
        {0, {}, FileDialogOutcome::Failed},
        {0, {"https://example.org/a.xml"}, FileDialogOutcome::Failed},
    };
    FileDialogRequest open;
    // Patterns are sent as type 0 and MIME types as type 1 within one filter, and parent 0 is sent
    // as an empty string.
    open.filters = {{"Programs", {"*.desktop"}, {"application/x-executable"}}};
    for (const Case& c : cases) {
        portal.AnswerWith(c.code, c.uris);
        EXPECT_EQ(MakePortalChooser()->Choose(open, 0, cancel_).outcome, c.outcome) << c.code;
    }
    EXPECT_EQ(portal.Calls().back().method, "OpenFile");
    EXPECT_EQ(portal.Calls().back().parent, "");
    EXPECT_NE(portal.Calls().back().options.find("[(uint32 0, '*.desktop'), (1, 'application/x-executable')]"),
              std::string::npos)
        << portal.Calls().back().options;
}

// With code -1 the request stays open. The canceller waits until the call is recorded and then
// cancels. Choose must return Cancelled and close the request on the bus, which WaitForClose sees.
TEST_F(PortalChooserTest, CancellingClosesTheRequest)
{
    FakePortal portal(bus_.Address());
    ASSERT_TRUE(portal.Ok());
    portal.AnswerWith(-1, {});
    std::thread canceller([&] {
        portal.WaitForCall();
        cancel_.Cancel();
    });
    FileDialogResult r = MakePortalChooser()->Choose({}, 0, cancel_);
    canceller.join();
    EXPECT_EQ(r.outcome, FileDialogOutcome::Cancelled);
    EXPECT_TRUE(portal.WaitForClose());
}

// With a bus but no portal name, the chooser reports Unavailable. With KM_NO_PORTAL set to "1", it
// is Unavailable without calling the portal at all. KM_NO_PORTAL "0" does not switch the portal
// off, so the last check reaches the bus lookup, which fails once the bus address is unset and
// XDG_RUNTIME_DIR points nowhere.
TEST_F(PortalChooserTest, WithoutAPortalOrSwitchedOffTheNextChooserIsTried)
{
    FileDialogResult none = MakePortalChooser()->Choose({}, 0, cancel_);
    EXPECT_EQ(none.outcome, FileDialogOutcome::Unavailable);
    EXPECT_NE(none.error.find("no desktop portal with a file chooser"), std::string::npos) << none.error;

    FakePortal portal(bus_.Address());
    ASSERT_TRUE(portal.Ok());
    ScopedEnv off("KM_NO_PORTAL", "1");
    EXPECT_EQ(MakePortalChooser()->Choose({}, 0, cancel_).outcome, FileDialogOutcome::Unavailable);
    EXPECT_TRUE(portal.Calls().empty());

    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt), noRuntime("XDG_RUNTIME_DIR", "/nonexistent");
    ScopedEnv on("KM_NO_PORTAL", "0");
    EXPECT_EQ(MakePortalChooser()->Choose({}, 0, cancel_).error, "no session bus");
}

}  // namespace
}  // namespace kestry::platform::testing
