/*
 * Runs a StatusNotifierWatcher for tests on a private session-bus connection. Start and Stop do
 * their bus work through GlibThread's Run. Start reads its result after Run returns, so it relies
 * on Run having finished the lambda by then. Incoming method calls and property reads reach
 * TestWatcherGlue through the registered vtable. Each RegisterStatusNotifierItem call is appended
 * to registered_ under mutex_ and announced on changed_. WaitForRegistrations blocks on changed_
 * from the test's own thread until enough items have arrived.
 */
#include "tests/platform/tray/test_watcher.h"

#include <gio/gio.h>

#include <chrono>
#include <string_view>

namespace kestry::platform::testing {
namespace {

// The well-known name is taken with RequestName and is also the interface name in emitted signals.
// The object path is the one registered and the one signals come from.
constexpr char kName[] = "org.kde.StatusNotifierWatcher";
constexpr char kPath[] = "/StatusNotifierWatcher";

// Only the first interface of this node is registered, and the vtable answers its calls and
// properties.
constexpr char kIntrospection[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
</node>)xml";

}  // namespace

// The friend declaration lets these static callbacks reach TestWatcher's private members. Their
// data argument is the TestWatcher passed at registration.
struct TestWatcherGlue {
    static void MethodCall(GDBusConnection* connection, const char*, const char*, const char*, const char* method,
                           GVariant* params, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<TestWatcher*>(data);
        if (std::string_view(method) == "RegisterStatusNotifierItem") {
            const char* service = nullptr;
            // "&s" borrows the string from params, and emplace_back copies it into the vector
            // before the call ends.
            g_variant_get(params, "(&s)", &service);
            {
                std::lock_guard lock(self->mutex_);
                self->registered_.emplace_back(service);
            }
            // Waiters are woken after the lock is released, so they can take it at once.
            self->changed_.notify_all();
            // A null destination sends the signal to every listener on the bus.
            g_dbus_connection_emit_signal(connection, nullptr, kPath, kName, "StatusNotifierItemRegistered",
                                          g_variant_new("(s)", service), nullptr);
        }
        // Every method, RegisterStatusNotifierHost included, gets an empty reply; only item
        // registrations are recorded.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    static GVariant* GetProperty(GDBusConnection*, const char*, const char*, const char*, const char* property,
                                 GError**, gpointer data)
    {
        auto* self = static_cast<TestWatcher*>(data);
        const std::string_view name = property;
        // hostRegistered_ is const and set at construction, so it is read without the lock.
        if (name == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(self->hostRegistered_);
        if (name == "ProtocolVersion") return g_variant_new_int32(0);
        // The c_str pointers stay valid while the lock is held, and g_variant_new_strv copies the
        // strings into the value.
        std::lock_guard lock(self->mutex_);
        std::vector<const char*> items;
        for (const std::string& s : self->registered_) items.push_back(s.c_str());
        return g_variant_new_strv(items.data(), static_cast<gssize>(items.size()));
    }
};

bool TestWatcher::Start()
{
    bool ok = false;
    thread_.Run([&] {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // With no session bus address, Start returns false.
        if (!address) return;
        // A connection of its own rather than the shared one lets Stop close it, and the watcher's
        // name with it, without touching anything else.
        connection_ =
            g_dbus_connection_new_for_address_sync(address,
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, nullptr);
        g_free(address);
        if (!connection_) return;
        // These statics outlive every registration, which may keep pointers to them, and the XML
        // is parsed only once.
        static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {
            TestWatcherGlue::MethodCall, TestWatcherGlue::GetProperty, nullptr, {}};
        registration_ =
            g_dbus_connection_register_object(connection_, kPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
        // This blocks with the default time-out; a failed call leaves ok false.
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", kName, 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (!reply) return;
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        // Start succeeds only when the object is registered and the name reply is 1.
        ok = registration_ != 0 && result == 1;
    });
    return ok;
}

void TestWatcher::Stop()
{
    thread_.Run([&] {
        // With no connection this returns at once. A second call, such as the destructor's after
        // an explicit Stop, therefore does nothing.
        if (!connection_) return;
        if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
        registration_ = 0;
        // Closing the connection drops the name from the bus, as happens when a watcher ends.
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
        connection_ = nullptr;
    });
}

std::vector<std::string> TestWatcher::WaitForRegistrations(size_t count)
{
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wake-ups. After 5 s the copy is returned anyway, so it
    // may hold fewer than count names.
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return registered_.size() >= count; });
    return registered_;
}

}  // namespace kestry::platform::testing
