/*
 * Serves one dbusmenu object over GDBus: a root with one clickable item whose label DbusMenu
 * holds. Export registers it at kPath with DbusMenuGlue's vtable and the DbusMenu itself as user
 * data, so the object must stay in place until Unexport or the destructor ends the registration.
 * Answers are built from label_ and revision_ at call time. SetLabel raises the revision and,
 * while exported, emits signals so hosts refresh. Item events run onChosen_ only after the caller
 * has had its reply.
 */
#include "platform/tray/dbus_menu.h"

#include <gio/gio.h>

#include <string_view>
#include <vector>

namespace kestry::platform {
namespace {

// Must match the interface name in kIntrospection, or InterfaceInfo finds nothing.
constexpr char kInterface[] = "com.canonical.dbusmenu";
// These are the only ids that IsItem accepts; any other id gets an error or is skipped.
constexpr int kRootId = 0;
constexpr int kItemId = 1;

constexpr char kIntrospection[] = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* InterfaceInfo()
{
    // Parsed once and kept for the life of the process. A parse failure leaves null, and every
    // Export then fails.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node ? g_dbus_node_info_lookup_interface(node, kInterface) : nullptr;
}

GVariant* EmptyArray(const char* elementType)
{
    // A floating empty array, for example "ai" for "i", which g_variant_new's "@" format consumes.
    return g_variant_new_array(G_VARIANT_TYPE(elementType), nullptr, 0);
}

bool IsItem(int id)
{
    return id == kRootId || id == kItemId;
}

// The names asked for; empty means every property.
std::vector<std::string> Names(GVariant* strv)
{
    std::vector<std::string> out;
    GVariantIter iter;
    const char* name;
    g_variant_iter_init(&iter, strv);
    while (g_variant_iter_next(&iter, "&s", &name)) out.emplace_back(name);
    return out;
}

bool Wanted(const std::vector<std::string>& names, std::string_view name)
{
    if (names.empty()) return true;
    for (const std::string& n : names) {
        if (n == name) return true;
    }
    return false;
}

}  // namespace

std::string EscapeMenuLabel(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        out += c;
        // "Save_as" becomes "Save__as".
        if (c == '_') out += '_';
    }
    return out;
}

// The GDBus side of DbusMenu: vtable functions and the variants they return.
struct DbusMenuGlue {
    // The a{sv} properties of an item, limited to `names`.
    static GVariant* Properties(const DbusMenu& menu, int id, const std::vector<std::string>& names)
    {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
        // The builder sinks each value it adds. A value left out is still floating, so ref_sink
        // and unref free it.
        auto add = [&](const char* name, GVariant* value) {
            if (Wanted(names, name)) {
                g_variant_builder_add(&b, "{sv}", name, value);
            } else {
                g_variant_unref(g_variant_ref_sink(value));
            }
        };
        // The root carries only children-display. The item's label is escaped from the raw label_
        // on every call.
        if (id == kRootId) {
            add("children-display", g_variant_new_string("submenu"));
        } else {
            add("label", g_variant_new_string(EscapeMenuLabel(menu.label_).c_str()));
            add("enabled", g_variant_new_boolean(TRUE));
            add("visible", g_variant_new_boolean(TRUE));
        }
        return g_variant_builder_end(&b);
    }

    static GVariant* Layout(const DbusMenu& menu, int id, int depth, const std::vector<std::string>& names)
    {
        GVariantBuilder children;
        g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
        // Depth 0 gives the root with no children. Depth -1 or any positive depth adds the item,
        // which has no children of its own. Asking for parent 1 gives the item alone.
        if (id == kRootId && depth != 0) {
            g_variant_builder_add(&children, "v", Layout(menu, kItemId, depth - 1, names));
        }
        // "@a{sv}" takes the floating properties, and "&children" ends the builder.
        return g_variant_new("(i@a{sv}av)", id, Properties(menu, id, names), &children);
    }

    // Runs an event; false when its id names no item.
    static bool Event(DbusMenu& menu, int id, const char* eventId)
    {
        if (!IsItem(id)) return false;
        // Only "clicked" on the item runs the callback; other events on known ids are accepted and
        // do nothing.
        if (id == kItemId && std::string_view(eventId) == "clicked" && menu.onChosen_) menu.onChosen_();
        return true;
    }

    static void MethodCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                           GVariant* params, GDBusMethodInvocation* invocation, gpointer data)
    {
        DbusMenu& menu = *static_cast<DbusMenu*>(data);
        const std::string_view name = method;
        auto unknownId = [&] {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no such item");
        };
        if (name == "GetLayout") {
            gint32 parent, depth;
            GVariant* names;
            g_variant_get(params, "(ii@as)", &parent, &depth, &names);
            const std::vector<std::string> wanted = Names(names);
            // "@as" returned a new reference. The names were copied first, and the unref happens
            // before any early error return.
            g_variant_unref(names);
            if (!IsItem(parent)) return unknownId();
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(u@(ia{sv}av))", menu.revision_, Layout(menu, parent, depth, wanted)));
        } else if (name == "GetGroupProperties") {
            GVariant* ids;
            GVariant* names;
            g_variant_get(params, "(@ai@as)", &ids, &names);
            const std::vector<std::string> wanted = Names(names);
            GVariantBuilder b;
            g_variant_builder_init(&b, G_VARIANT_TYPE("a(ia{sv})"));
            gsize count = 0;
            // The pointer is into the data of `ids`, which is why `ids` is unreferenced only after
            // the loop.
            const gint32* list = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
            const gint32 all[] = {kRootId, kItemId};
            // An empty id list is answered with both items. Unknown ids in a non-empty list are
            // skipped without an error.
            if (count == 0) {
                list = all;
                count = 2;
            }
            for (gsize i = 0; i < count; ++i) {
                if (IsItem(list[i])) g_variant_builder_add(&b, "(i@a{sv})", list[i], Properties(menu, list[i], wanted));
            }
            g_variant_unref(ids);
            g_variant_unref(names);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &b));
        } else if (name == "GetProperty") {
            gint32 id;
            const char* property;
            g_variant_get(params, "(i&s)", &id, &property);
            if (!IsItem(id)) return unknownId();
            // Asking for just this property means the lookup yields null for one the item lacks,
            // such as "label" on the root. The filtered dictionary is floating and is freed at
            // once.
            GVariant* props = Properties(menu, id, {property});
            GVariant* value = g_variant_lookup_value(props, property, nullptr);
            g_variant_unref(g_variant_ref_sink(props));
            if (!value) {
                g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                      "no such property");
                return;
            }
            // "v" takes its own reference to the non-floating value, so the lookup's reference is
            // dropped after.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
            g_variant_unref(value);
        } else if (name == "Event") {
            gint32 id;
            const char* eventId;
            // The event data and timestamp are not used.
            g_variant_get(params, "(i&svu)", &id, &eventId, nullptr, nullptr);
            if (!IsItem(id)) return unknownId();
            // As with EventGroup, the reply goes out before onChosen_ runs.
            g_dbus_method_invocation_return_value(invocation, nullptr);
            Event(menu, id, eventId);
        } else if (name == "EventGroup") {
            GVariantIter* events;
            g_variant_get(params, "(a(isvu))", &events);
            GVariantBuilder errors;
            g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
            gint32 id;
            const char* eventId;
            // Answered first: the event may close things the caller waits on.
            std::vector<std::pair<gint32, std::string>> run;
            // With iter_loop, `eventId` is valid only until the next step, so it is copied into
            // `run`.
            while (g_variant_iter_loop(events, "(i&svu)", &id, &eventId, nullptr, nullptr)) {
                if (IsItem(id)) {
                    run.emplace_back(id, eventId);
                } else {
                    // Unknown ids go back in idErrors, and the rest run in the order sent.
                    g_variant_builder_add(&errors, "i", id);
                }
            }
            g_variant_iter_free(events);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
            for (const auto& [runId, runEvent] : run) Event(menu, runId, runEvent.c_str());
        } else if (name == "AboutToShow") {
            // The menu is always current, so opening it never asks for an update.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        } else if (name == "AboutToShowGroup") {
            GVariantIter* ids;
            g_variant_get(params, "(ai)", &ids);
            GVariantBuilder errors;
            g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
            gint32 id;
            while (g_variant_iter_next(ids, "i", &id)) {
                if (!IsItem(id)) g_variant_builder_add(&errors, "i", id);
            }
            g_variant_iter_free(ids);
            // updatesNeeded is always empty; only unknown ids are reported.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(@aiai)", EmptyArray("i"), &errors));
        } else {
            // "%s" keeps the method name from being read as a format string.
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "%s", method);
        }
    }

    static GVariant* GetProperty(GDBusConnection*, const char*, const char*, const char*, const char* property,
                                 GError** error, gpointer)
    {
        const std::string_view name = property;
        if (name == "Version") return g_variant_new_uint32(3);
        if (name == "TextDirection") return g_variant_new_string("ltr");
        if (name == "Status") return g_variant_new_string("normal");
        // An empty string array.
        if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "%s", property);
        return nullptr;
    }
};

bool DbusMenu::Export(GDBusConnection* connection)
{
    // A second Export, even onto another connection, first drops the earlier registration.
    Unexport();
    // The vtable is static because GDBus keeps the pointer for as long as the object is
    // registered. It has no set-property handler.
    static const GDBusInterfaceVTable vtable = {DbusMenuGlue::MethodCall, DbusMenuGlue::GetProperty, nullptr, {}};
    GDBusInterfaceInfo* info = InterfaceInfo();
    if (!info) return false;
    // `this` is the user data, and no free function is given, so unregistering releases nothing
    // the menu owns.
    registration_ = g_dbus_connection_register_object(connection, kPath, info, &vtable, this, nullptr, nullptr);
    // GDBus returns 0 when registration fails, for example on a path already taken on that
    // connection.
    if (registration_ == 0) return false;
    // The reference is taken only on success, which matches the single unref in Unexport.
    connection_ = G_DBUS_CONNECTION(g_object_ref(connection));
    return true;
}

void DbusMenu::Unexport()
{
    // Not exported: nothing to undo, and registration_ is already 0.
    if (!connection_) return;
    g_dbus_connection_unregister_object(connection_, registration_);
    g_object_unref(connection_);
    connection_ = nullptr;
    registration_ = 0;
}

void DbusMenu::SetLabel(const std::string& text)
{
    // Setting the same text again emits nothing and keeps the revision.
    if (text == label_) return;
    label_ = text;
    // The revision rises even while unexported, so a later GetLayout reports the newer one.
    ++revision_;
    if (!connection_) return;
    // The new label itself, then the layout's new revision for hosts that
    // fetch the whole menu again.
    GVariantBuilder updated;
    g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
    g_variant_builder_add(&updated, "(i@a{sv})", kItemId, DbusMenuGlue::Properties(*this, kItemId, {"label"}));
    // A null destination broadcasts the signal. removedProps is empty because no property is ever
    // removed.
    g_dbus_connection_emit_signal(connection_, nullptr, kPath, kInterface, "ItemsPropertiesUpdated",
                                  g_variant_new("(a(ia{sv})@a(ias))", &updated, EmptyArray("(ias)")), nullptr);
    // Parent 0 tells hosts that the layout from the root down has changed.
    g_dbus_connection_emit_signal(connection_, nullptr, kPath, kInterface, "LayoutUpdated",
                                  g_variant_new("(ui)", revision_, kRootId), nullptr);
}

}  // namespace kestry::platform
