/*
 * Publishes the program's notification-area icon as a StatusNotifierItem on a private session-bus
 * connection. Every public call runs synchronously on the tray's GlibThread, so the connection,
 * the registered object, the exported menu and the name watch all dispatch there. Add connects,
 * registers the object and the menu, claims a name and watches for a StatusNotifierWatcher,
 * registering the item each time one appears. Hosts then read properties through ItemGetProperty,
 * and clicks come back through ItemMethodCall to the handlers. Remove undoes these steps and
 * closes the connection. An Add while the icon is shown only updates the values and signals the
 * hosts.
 */
#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

#include "platform/tray/dbus_menu.h"
#include "platform/tray/glib_thread.h"
#include "platform/tray/icon_pixmap.h"
#include "platform/tray/tray.h"

namespace kestry::platform {
namespace {

constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
// How long a question to the watcher may keep the caller waiting.
constexpr int kWatcherTimeoutMs = 1000;

// The item's interface as GDBus checks calls against it. Every property is read-only, which is why
// the vtable has no property setter.
constexpr char kIntrospection[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* ItemInterfaceInfo()
{
    // Parsed on the first call and kept for the whole process. A parse failure yields nullptr, and
    // Add then fails because no object can be registered.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node ? g_dbus_node_info_lookup_interface(node, kItemInterface) : nullptr;
}

// Builds the a(iiay) list that hosts read: width, height and the A, R, G, B bytes for each size.
// An empty vector gives an empty array, which is how the overlay and attention icons are reported
// as absent.
GVariant* PixmapsVariant(const std::vector<IconPixmap>& pixmaps)
{
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a(iiay)"));
    for (const IconPixmap& p : pixmaps) {
        g_variant_builder_add(&b, "(ii@ay)", p.width, p.height,
                              g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, p.argb.data(), p.argb.size(), 1));
    }
    return g_variant_builder_end(&b);
}

// A fresh connection to the session bus, private to the tray so that
// closing it takes the item, its menu and its name away at once.
GDBusConnection* ConnectSessionBus()
{
    // Null when no session bus address can be found; Add then returns false.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address) return nullptr;
    // These flags make the connection authenticate and say Hello like a normal bus client, so it
    // gets a unique name that can serve as a fallback service name.
    const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr);
    g_free(address);
    // Keeps the process alive if the bus closes the connection.
    if (connection) g_dbus_connection_set_exit_on_close(connection, FALSE);
    return connection;
}

// Takes `name` on the bus; false when someone else has it.
bool RequestName(GDBusConnection* connection, const std::string& name)
{
    // Values from the bus's RequestName method. With do-not-queue, a name held by someone else
    // fails at once instead of waiting in line. Only primary owner or already owner count as
    // success; any other reply, or no reply, gives false.
    constexpr guint32 kDoNotQueue = 4;
    constexpr guint32 kPrimaryOwner = 1, kAlreadyOwner = 4;
    GVariant* reply =
        g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", name.c_str(), kDoNotQueue),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return false;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    return result == kPrimaryOwner || result == kAlreadyOwner;
}

// The StatusNotifierItem. All D-Bus work happens on the tray's own GLib
// thread; the public calls hand theirs over and wait.
class StatusNotifierTray final : public ITray {
public:
    // The menu reports its one item through MenuChosen, which forwards to whichever handlers the
    // last Add supplied.
    StatusNotifierTray() : menu_([this] { MenuChosen(); }) {}
    // The destructor body runs before any member is destroyed, so Remove can still hop onto
    // thread_.
    ~StatusNotifierTray() override { Remove(); }

    bool Add(const TrayItem& item, TrayHandlers handlers) override
    {
        bool ok = false;
        // Capturing by reference is enough, because Run returns only after the work has finished.
        thread_.Run([&] { ok = AddOnThread(item, std::move(handlers)); });
        return ok;
    }

    void SetTooltip(const std::string& tooltip) override
    {
        thread_.Run([&] {
            item_.tooltip = tooltip;
            // Hosts re-read the ToolTip property when they get this signal. Before Add, no
            // connection exists yet, so only the value is stored.
            Emit("NewToolTip");
        });
    }

    void SetMenuText(const std::string& text) override
    {
        thread_.Run([&] {
            item_.menuText = text;
            // The menu text has no item signal; the exported menu carries the new label itself.
            menu_.SetLabel(text);
        });
    }

    void Remove() override
    {
        thread_.Run([&] { RemoveOnThread(); });
    }

    // Reads the atomic directly, so unlike the other calls it never waits for the tray thread.
    bool IsAdded() const override { return added_; }

    bool HostPresent() const override
    {
        // The method is const but Run is not, which is why thread_ is mutable.
        bool present = false;
        thread_.Run([&] { present = AskHostPresent(); });
        return present;
    }

private:
    bool AddOnThread(const TrayItem& item, TrayHandlers handlers)
    {
        // Decodes again only when the path changed or nothing is cached. An earlier failed decode
        // leaves pixmaps_ empty, so the next Add tries again.
        const bool newIcon = item.iconPath != item_.iconPath || pixmaps_.empty();
        item_ = item;
        handlers_ = std::move(handlers);
        if (newIcon) pixmaps_ = TrayIconPixmaps(item_.iconPath);
        menu_.SetLabel(item_.menuText);
        // A live connection means the item is already published. Hosts are told to re-read the
        // title, icon and tooltip instead of registering anything twice.
        if (connection_) {  // shown already: the hosts read the new values
            Emit("NewTitle");
            Emit("NewIcon");
            Emit("NewToolTip");
            return true;
        }

        connection_ = ConnectSessionBus();
        if (!connection_) return false;
        static const GDBusInterfaceVTable vtable = {ItemMethodCall, ItemGetProperty, nullptr, {}};
        GDBusInterfaceInfo* info = ItemInterfaceInfo();
        // this becomes the user data for both callbacks. It needs no free function, because
        // RemoveOnThread unregisters the object before the tray goes away.
        registration_ =
            info ? g_dbus_connection_register_object(connection_, kItemPath, info, &vtable, this, nullptr, nullptr) : 0;
        if (registration_ == 0 || !menu_.Export(connection_)) {
            // Undoes whatever part of the setup had succeeded, including closing the new
            // connection.
            RemoveOnThread();
            return false;
        }
        // The name hosts expect; the connection's own name when it is taken.
        static std::atomic<int> counter{0};
        // The process id plus a per-process count keeps names distinct across processes and across
        // repeated Adds. For example, the first Add in process 1234 asks for
        // org.kde.StatusNotifierItem-1234-1, and a later Add asks for ...-1234-2.
        const std::string wanted =
            std::string(kItemInterface) + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        serviceName_ = RequestName(connection_, wanted) ? wanted : g_dbus_connection_get_unique_name(connection_);
        // Registers whenever a watcher appears: now, and after each restart.
        watchGone_ = false;
        // There is no vanished callback: a restarted watcher simply calls WatcherAppeared again.
        // WatchGone is the user-data free function, run once the watch is finally released.
        watch_ = g_bus_watch_name_on_connection(connection_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                WatcherAppeared, nullptr, this, WatchGone);
        // Set last, so IsAdded turns true only after every step has succeeded.
        added_ = true;
        return true;
    }

    void RemoveOnThread()
    {
        // Without a connection there is nothing to undo. This makes Remove repeatable, including
        // the destructor's call after an explicit Remove.
        if (!connection_) return;
        added_ = false;
        if (watch_) {
            g_bus_unwatch_name(watch_);
            watch_ = 0;
            // The watch's last callbacks are queued on this context: run
            // them now, so nothing of it outlives the connection.
            for (int i = 0; i < 100 && !watchGone_; ++i) g_main_context_iteration(thread_.Context(), FALSE);
        }
        menu_.Unexport();
        if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
        registration_ = 0;
        // Closing the connection drops the bus name, along with anything still exported on it.
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
        connection_ = nullptr;
        serviceName_.clear();
    }

    // Reads the watcher's IsStatusNotifierHostRegistered property. NO_AUTO_START keeps the
    // question from launching a watcher. No connection, no reply, a non-boolean value and false
    // all give false.
    bool AskHostPresent() const
    {
        if (!connection_) return false;
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
            G_DBUS_CALL_FLAGS_NO_AUTO_START, kWatcherTimeoutMs, nullptr, nullptr);
        if (!reply) return false;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        const bool present = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
        return present;
    }

    void Emit(const char* signal)
    {
        if (connection_) {
            // A null destination broadcasts the signal to every listener on the bus.
            g_dbus_connection_emit_signal(connection_, nullptr, kItemPath, kItemInterface, signal, nullptr, nullptr);
        }
    }

    void MenuChosen()
    {
        if (handlers_.menuChosen) handlers_.menuChosen();
    }

    static void WatcherAppeared(GDBusConnection* connection, const char*, const char* owner, gpointer data)
    {
        auto* self = static_cast<StatusNotifierTray*>(data);
        // Sent to the owner that just appeared; no reply is awaited.
        g_dbus_connection_call(connection, owner, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                               g_variant_new("(s)", self->serviceName_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                               nullptr, nullptr, nullptr);
    }

    static void WatchGone(gpointer data) { static_cast<StatusNotifierTray*>(data)->watchGone_ = true; }

    static void ItemMethodCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                               GVariant* params, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<StatusNotifierTray*>(data);
        const std::string_view name = method;
        gint32 x = 0, y = 0;
        // Only the click methods carry (ii). For Scroll, x and y stay 0 and are not used.
        if (g_variant_is_of_type(params, G_VARIANT_TYPE("(ii)"))) g_variant_get(params, "(ii)", &x, &y);
        // Every method gets an empty reply before any handler runs, so the caller on the bus is
        // not held up by the handler's work.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (name == "Activate" && self->handlers_.activate) self->handlers_.activate(x, y);
        if (name == "ContextMenu" && self->handlers_.contextMenu) self->handlers_.contextMenu(x, y);
        // SecondaryActivate (middle click) and Scroll do nothing here.
    }

    static GVariant* ItemGetProperty(GDBusConnection*, const char*, const char*, const char*, const char* property,
                                     GError** error, gpointer data)
    {
        const auto* self = static_cast<StatusNotifierTray*>(data);
        const TrayItem& item = self->item_;
        const std::string_view name = property;
        // The category and the Active status are fixed. Icon names are all empty, so hosts fall
        // back to IconPixmap.
        if (name == "Category") return g_variant_new_string("Hardware");
        if (name == "Id") return g_variant_new_string(item.id.c_str());
        if (name == "Title") return g_variant_new_string(item.title.c_str());
        if (name == "Status") return g_variant_new_string("Active");
        if (name == "WindowId") return g_variant_new_int32(0);
        if (name == "IconPixmap") return PixmapsVariant(self->pixmaps_);
        if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return PixmapsVariant({});
        if (name == "IconThemePath" || name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" ||
            name == "AttentionMovieName") {
            return g_variant_new_string("");
        }
        if (name == "ToolTip") {
            // Without a device name the tip names the program.
            const std::string& text = item.tooltip.empty() ? item.title : item.tooltip;
            // The icon name and pixmap slots of the tooltip are empty; only its title text is
            // filled.
            return g_variant_new("(s@a(iiay)ss)", "", PixmapsVariant({}), text.c_str(), "");
        }
        // False means a primary click arrives as Activate and does not open the menu.
        if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
        // Points hosts at the object that DbusMenu exports on the same connection.
        if (name == "Menu") return g_variant_new_object_path(DbusMenu::kPath);
        // Any name outside the introspection list is answered with an UnknownProperty error.
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "%s", property);
        return nullptr;
    }

    // Everything below is used on the tray thread only, except `added_`.
    TrayItem item_;
    TrayHandlers handlers_;
    std::vector<IconPixmap> pixmaps_;
    DbusMenu menu_;
    GDBusConnection* connection_ = nullptr;
    unsigned registration_ = 0;
    unsigned watch_ = 0;
    // True while no watch is outstanding, so RemoveOnThread has nothing to wait for.
    bool watchGone_ = true;
    std::string serviceName_;
    // Atomic because IsAdded reads it from any thread.
    std::atomic<bool> added_{false};
    // Last, so it stops first: no callback runs once the members above go.
    mutable GlibThread thread_;
};

}  // namespace

// The tray's GLib thread starts here, when the object is constructed, not when Add is called.
std::unique_ptr<ITray> MakeStatusNotifierTray()
{
    return std::make_unique<StatusNotifierTray>();
}

}  // namespace kestry::platform
