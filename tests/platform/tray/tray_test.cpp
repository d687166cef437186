/*
 * Exercises the status-notifier tray end to end over a real session bus. Each fixture opens its
 * own client connection and writes a solid 32×32 PNG icon. Tests start a TestWatcher before or
 * after MakeStatusNotifierTray, so the tray registers with it. The client then reads the item's
 * properties and calls item and menu methods, either directly or through the gdbus command line.
 * Handler calls are checked through Events, which is filled from whichever thread runs the
 * handlers and is waited on with a 5 s timeout. Later tests cover watchers coming and going,
 * Remove and re-Add, thread cleanup, and an unreachable bus.
 */
#include "platform/tray/tray.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "platform/gfx/colour.h"
#include "platform/gfx/surface.h"
#include "tests/platform/settings/scoped_env.h"
#include "tests/platform/tray/test_watcher.h"

// Passed to posix_spawnp so the spawned gdbus inherits this process's environment, including
// DBUS_SESSION_BUS_ADDRESS, and therefore talks to the same session bus.
extern char** environ;

namespace kestry::platform {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::TestWatcher;

// Object path of the exported item; Property and the item calls below all address it.
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";

// What the tray's handlers were called with, in order, as text.
class Events {
public:
    // The three callbacks follow TrayHandlers' order: activate with a position, context with a
    // position, and the menu entry's choice. Each captures this, so the Events object must outlive
    // any use of them.
    TrayHandlers Handlers()
    {
        return {[this](int x, int y) { Push("activate " + std::to_string(x) + " " + std::to_string(y)); },
                [this](int x, int y) { Push("context " + std::to_string(x) + " " + std::to_string(y)); },
                [this] { Push("menu"); }};
    }
    // Every event so far, once there are `count` (or after 5 s).
    std::vector<std::string> Wait(size_t count)
    {
        std::unique_lock lock(mutex_);
        // The predicate form also returns on timeout, so a missing event makes the caller's
        // comparison fail instead of hanging. It returns the whole log, which may be longer than
        // count.
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return log_.size() >= count; });
        // The copy is taken while the lock is held, so a concurrent Push cannot tear it.
        return log_;
    }

private:
    void Push(std::string e)
    {
        {
            std::lock_guard lock(mutex_);
            log_.push_back(std::move(e));
        }
        // Notifying after the lock is released means a woken Wait does not immediately block on
        // the mutex again.
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> log_;
};

// A variant released at the end of the scope.
struct VariantPtr {
    // Owns one reference. The null default lets &v serve as an out-parameter for g_variant_get and
    // similar calls.
    explicit VariantPtr(GVariant* v = nullptr) : v(v) {}
    ~VariantPtr()
    {
        if (v) g_variant_unref(v);
    }
    // Copying is deleted so each reference is released exactly once.
    VariantPtr(const VariantPtr&) = delete;
    VariantPtr& operator=(const VariantPtr&) = delete;
    GVariant* v;
};

// Whether a call had a reply; releases it.
bool Ok(GVariant* reply)
{
    // g_dbus_connection_call_sync returns null on any error. Ok consumes the reply either way, so
    // callers only learn whether the call succeeded.
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

std::string Print(GVariant* v)
{
    if (!v) return "(none)";
    // FALSE leaves type annotations out, so a string prints as 'x'. TypeAndValue adds the type
    // separately.
    gchar* text = g_variant_print(v, FALSE);
    std::string out = text;
    g_free(text);
    return out;
}

// "<type> <value>": hosts rely on the exact types.
std::string TypeAndValue(GVariant* v)
{
    // For example, a boolean false becomes "b false", and a null from a failed Get becomes
    // "(none)".
    return v ? g_variant_get_type_string(v) + std::string(" ") + Print(v) : "(none)";
}

// Runs a program by argument vector; its exit status.
int RunProgram(std::vector<std::string> args)
{
    // argv points into args' own buffers, which is why args is taken by value and must live until
    // the spawn returns.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    // spawnp searches PATH. Both a failed spawn and an abnormal exit give -1, which cannot be
    // confused with a real exit code of 0–255.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tests' side of the bus: a client connection, a watcher, and the tray.
class TrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion here stops the test before its body runs.
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        ASSERT_NE(address, nullptr) << "no session bus: run under dbus-run-session";
        // A new connection rather than the shared one from g_bus_get, so TearDown can close and
        // release it. MESSAGE_BUS_CONNECTION performs the bus handshake so the connection gets a
        // name and can send calls.
        client_ =
            g_dbus_connection_new_for_address_sync(address,
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, nullptr);
        g_free(address);
        ASSERT_NE(client_, nullptr) << "no session bus: run under dbus-run-session";

        // The icon lives in a per-test temporary directory. Its colour is opaque, so
        // premultiplying it changes nothing.
        const std::string icon = dir_.Path() + "/icon.png";
        Surface s(32, 32);
        s.Clear(Premultiply(Color::FromArgb(0xFF, 0x20, 0x60, 0xC0)));
        ASSERT_TRUE(s.WritePng(icon));
        // Fields are in order: id, title, tooltip text, icon path, and menu text, as the property
        // and menu checks below read them back.
        item_ = {"kestry-mouse", "Kestry Mouse", "Kestry M1", icon, "Exit"};
    }
    void TearDown() override
    {
        // Null when SetUp failed before connecting.
        if (client_) {
            g_dbus_connection_close_sync(client_, nullptr, nullptr);
            g_object_unref(client_);
        }
    }

    // A method call to `service`; the reply, or nothing on an error.
    GVariant* Call(const std::string& service, const char* path, const char* interface, const char* method,
                   GVariant* params)
    {
        // NO_AUTO_START makes a vanished name fail instead of trying to activate a service. The
        // 2000 ms timeout keeps calls to a removed item short.
        return g_dbus_connection_call_sync(client_, service.c_str(), path, interface, method, params, nullptr,
                                           G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
    }
    GVariant* Property(const std::string& service, const char* name)
    {
        // Properties.Get replies with (v). The inner value is unwrapped with a new reference the
        // caller owns, while VariantPtr frees the outer reply.
        VariantPtr reply(Call(service, kItemPath, "org.freedesktop.DBus.Properties", "Get",
                              g_variant_new("(ss)", kItemInterface, name)));
        if (!reply.v) return nullptr;
        GVariant* value = nullptr;
        g_variant_get(reply.v, "(v)", &value);
        return value;
    }
    GVariant* Menu(const std::string& service, const char* method, GVariant* params)
    {
        // The menu is exported at /MenuBar, the path the Menu property reports.
        return Call(service, "/MenuBar", kMenuInterface, method, params);
    }
    // Adds the tray and waits until the watcher has it; its service name.
    std::string AddAndRegister(ITray& tray, TestWatcher& watcher, size_t registrations = 1)
    {
        // EXPECT rather than ASSERT because this helper returns a value. On a timeout it returns
        // the last name seen, or an empty string.
        EXPECT_TRUE(tray.Add(item_, events_.Handlers()));
        // The watcher returns every name it has ever received. After a re-Add, back() is therefore
        // the newest registration.
        const std::vector<std::string> names = watcher.WaitForRegistrations(registrations);
        EXPECT_EQ(names.size(), registrations);
        return names.empty() ? std::string() : names.back();
    }

    TempDir dir_;
    GDBusConnection* client_ = nullptr;
    TrayItem item_;
    Events events_;
};

TEST_F(TrayTest, RegistersWithTheWatcherAndShowsTheItemsProperties)
{
    TestWatcher watcher;
    ASSERT_TRUE(watcher.Start());
    auto tray = MakeStatusNotifierTray();
    const std::string service = AddAndRegister(*tray, watcher);
    EXPECT_TRUE(tray->IsAdded());
    EXPECT_TRUE(tray->HostPresent());
    // The service name is the item interface name followed by this process's PID and a further
    // suffix.
    EXPECT_TRUE(service.starts_with("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-")) << service;

    // Each entry pairs a property name with its expected type string and printed value.
    struct Expected {
        const char* name;
        std::string printed;
    } expected[] = {
        {"Id", "s 'kestry-mouse'"},
        {"Title", "s 'Kestry Mouse'"},
        {"Category", "s 'Hardware'"},
        {"Status", "s 'Active'"},
        {"ItemIsMenu", "b false"},
        {"Menu", "o '/MenuBar'"},
        {"ToolTip", "(sa(iiay)ss) ('', [], 'Kestry M1', '')"},
    };
    for (const Expected& e : expected) {
        VariantPtr value(Property(service, e.name));
        EXPECT_EQ(TypeAndValue(value.v), e.printed) << e.name;
    }

    VariantPtr pixmaps(Property(service, "IconPixmap"));
    ASSERT_NE(pixmaps.v, nullptr);
    // Each entry is (width, height, pixel bytes).
    ASSERT_TRUE(g_variant_is_of_type(pixmaps.v, G_VARIANT_TYPE("a(iiay)")));
    std::vector<int> sizes;
    for (gsize i = 0; i < g_variant_n_children(pixmaps.v); ++i) {
        gint32 w, h;
        VariantPtr bytes;
        // @ay keeps the bytes as a GVariant so both their count and their raw data can be
        // inspected.
        g_variant_get_child(pixmaps.v, i, "(ii@ay)", &w, &h, &bytes.v);
        EXPECT_EQ(w, h);
        // Four bytes per pixel; for example, 16×16 gives 1024 bytes.
        EXPECT_EQ(g_variant_n_children(bytes.v), gsize(w) * h * 4);
        const guint8* data = static_cast<const guint8*>(g_variant_get_data(bytes.v));
        // The first pixel's bytes come out as alpha, red, green, blue, matching the colour written
        // in SetUp.
        EXPECT_EQ(std::vector<guint8>(data, data + 4), (std::vector<guint8>{0xFF, 0x20, 0x60, 0xC0}));
        sizes.push_back(w);
    }
    // Three square sizes in ascending order, even though only a 32 px icon was written.
    EXPECT_EQ(sizes, (std::vector<int>{16, 22, 32}));

    // The new tooltip shows on the next Get without re-adding the item.
    tray->SetTooltip("Kestry M2");
    VariantPtr tip(Property(service, "ToolTip"));
    EXPECT_EQ(Print(tip.v), "('', [], 'Kestry M2', '')");
}

TEST_F(TrayTest, ClicksOnTheIconReachTheHandlers)
{
    TestWatcher watcher;
    ASSERT_TRUE(watcher.Start());
    auto tray = MakeStatusNotifierTray();
    const std::string service = AddAndRegister(*tray, watcher);

    // As a user would try it from a terminal.
    ASSERT_EQ(RunProgram({"gdbus", "call", "--session", "--dest", service, "--object-path", kItemPath, "--method",
                          "org.kde.StatusNotifierItem.Activate", "10", "20"}),
              0);
    EXPECT_EQ(events_.Wait(1), std::vector<std::string>{"activate 10 20"});

    EXPECT_TRUE(Ok(Call(service, kItemPath, kItemInterface, "ContextMenu", g_variant_new("(ii)", 3, 4))));
    // SecondaryActivate and Scroll must be accepted, yet neither produces an event. Wait(3) below
    // therefore sees only the two activates and the context call.
    EXPECT_TRUE(Ok(Call(service, kItemPath, kItemInterface, "SecondaryActivate", g_variant_new("(ii)", 5, 6))));
    EXPECT_TRUE(Ok(Call(service, kItemPath, kItemInterface, "Scroll", g_variant_new("(is)", 1, "vertical"))));
    EXPECT_TRUE(Ok(Call(service, kItemPath, kItemInterface, "Activate", g_variant_new("(ii)", 7, 8))));
    EXPECT_EQ(events_.Wait(3), (std::vector<std::string>{"activate 10 20", "context 3 4", "activate 7 8"}));
}

TEST_F(TrayTest, TheMenuHasOneItemWhoseClickChoosesIt)
{
    TestWatcher watcher;
    ASSERT_TRUE(watcher.Start());
    auto tray = MakeStatusNotifierTray();
    // The underscore comes back doubled in the menu label.
    item_.menuText = "Exit_Now";
    const std::string service = AddAndRegister(*tray, watcher);

    // Arguments are parent 0, depth -1 for every level, and an empty property filter.
    VariantPtr layout(Menu(service, "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0))));
    ASSERT_NE(layout.v, nullptr);
    guint32 revision = 0;
    VariantPtr tree;
    // The reply is (revision, (id, properties, children)). The revision is kept to check that
    // SetMenuText raises it.
    g_variant_get(layout.v, "(u@(ia{sv}av))", &revision, &tree.v);
    EXPECT_EQ(Print(tree.v),
              "(0, {'children-display': <'submenu'>}, "
              "[<(1, {'label': <'Exit__Now'>, 'enabled': <true>, 'visible': <true>}, @av [])>])");

    // Event takes (id, event name, data, timestamp) and reports whether the call got a reply.
    auto event = [&](int id, const char* name) {
        return Ok(Menu(service, "Event", g_variant_new("(isvu)", id, name, g_variant_new_int32(0), 0u)));
    };
    EXPECT_TRUE(event(1, "hovered"));
    EXPECT_TRUE(event(0, "clicked"));
    // Hovering item 1 and clicking the root both succeed but add nothing. An unknown id is an
    // error. Only the click on item 1 reaches the menu handler.
    EXPECT_FALSE(event(7, "clicked"));
    EXPECT_TRUE(event(1, "clicked"));
    EXPECT_EQ(events_.Wait(1), std::vector<std::string>{"menu"});

    GVariantBuilder group;
    g_variant_builder_init(&group, G_VARIANT_TYPE("a(isvu)"));
    g_variant_builder_add(&group, "(isvu)", 9, "clicked", g_variant_new_int32(0), 0u);
    g_variant_builder_add(&group, "(isvu)", 1, "clicked", g_variant_new_int32(0), 0u);
    // EventGroup answers with the ids it could not find, here [9], while the valid click on item 1
    // still runs the handler.
    VariantPtr errors(Menu(service, "EventGroup", g_variant_new("(a(isvu))", &group)));
    EXPECT_EQ(Print(errors.v), "([9],)");
    EXPECT_EQ(events_.Wait(2), (std::vector<std::string>{"menu", "menu"}));

    // Changing the text updates the label and raises the layout revision.
    tray->SetMenuText("退出");
    VariantPtr label(Menu(service, "GetProperty", g_variant_new("(is)", 1, "label")));
    EXPECT_EQ(Print(label.v), "(<'退出'>,)");
    VariantPtr after(Menu(service, "GetLayout", g_variant_new("(ii@as)", 0, 0, g_variant_new_strv(nullptr, 0))));
    guint32 newRevision = 0;
    VariantPtr root;
    g_variant_get(after.v, "(u@(ia{sv}av))", &newRevision, &root.v);
    EXPECT_GT(newRevision, revision);
    EXPECT_EQ(Print(root.v), "(0, {'children-display': <'submenu'>}, [])");  // depth 0: no children
}

// Without a watcher the icon is added all the same and shows up when one
// starts; each new watcher gets the item again; a watcher without a host
// means nobody shows it.
TEST_F(TrayTest, RegistersWithEachWatcherThatAppears)
{
    // Add succeeds with no watcher on the bus; HostPresent stays false until a watcher appears.
    auto tray = MakeStatusNotifierTray();
    ASSERT_TRUE(tray->Add(item_, events_.Handlers()));
    EXPECT_TRUE(tray->IsAdded());
    EXPECT_FALSE(tray->HostPresent());

    TestWatcher first;
    ASSERT_TRUE(first.Start());
    EXPECT_EQ(first.WaitForRegistrations(1).size(), 1u);
    EXPECT_TRUE(tray->HostPresent());
    // Stopping the watcher clears HostPresent while the item stays added.
    first.Stop();
    EXPECT_FALSE(tray->HostPresent());

    // This watcher still receives the registration, but HostPresent stays false with it.
    TestWatcher second(false);
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(second.WaitForRegistrations(1).size(), 1u);
    EXPECT_FALSE(tray->HostPresent());
    second.Stop();

    TestWatcher third;
    ASSERT_TRUE(third.Start());
    const std::vector<std::string> names = third.WaitForRegistrations(1);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(tray->HostPresent());
}

size_t ThreadCount()
{
    size_t n = 0;
    // Linux lists one entry per thread of this process under /proc/self/task.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST_F(TrayTest, RemoveTakesTheItemOffTheBusAndDestroyingEndsTheThread)
{
    TestWatcher watcher;
    ASSERT_TRUE(watcher.Start());
    // The baseline is taken after the watcher has started, so only threads created by the tray
    // affect the comparison.
    const size_t threads = ThreadCount();
    {
        auto tray = MakeStatusNotifierTray();
        const std::string service = AddAndRegister(*tray, watcher);
        tray->Remove();
        EXPECT_FALSE(tray->IsAdded());
        EXPECT_FALSE(tray->HostPresent());
        // Once removed, the old service name answers nothing, so the call fails.
        EXPECT_FALSE(Ok(Call(service, kItemPath, kItemInterface, "Activate", g_variant_new("(ii)", 0, 0))));
        tray->Remove();  // nothing to remove

        // The watcher still holds the first registration, so this waits for a second one and takes
        // the newest name.
        const std::string again = AddAndRegister(*tray, watcher, 2);
        EXPECT_TRUE(tray->IsAdded());
        EXPECT_TRUE(Ok(Call(again, kItemPath, kItemInterface, "Activate", g_variant_new("(ii)", 1, 2))));
        EXPECT_EQ(events_.Wait(1), std::vector<std::string>{"activate 1 2"});
    }
    // Destroying the tray at the end of the block must end every thread it started.
    EXPECT_EQ(ThreadCount(), threads);
}

TEST(TrayWithoutBus, AddFailsWhenTheSessionBusCannotBeReached)
{
    // For this scope the bus address points at a socket that does not exist, so connecting fails.
    // The empty handlers are never called.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kestry-test-bus");
    auto tray = MakeStatusNotifierTray();
    EXPECT_FALSE(tray->Add({"kestry-mouse", "Kestry Mouse", "", "", "Exit"}, {}));
    EXPECT_FALSE(tray->IsAdded());
    EXPECT_FALSE(tray->HostPresent());
}

}  // namespace
}  // namespace kestry::platform
