#include "PlatformKit/Accessibility/AccessibilityBus.h"

#include <gio/gio.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace PlatformKit {

namespace {

struct VariantDeleter {
    void operator()(GVariant* v) const {
        if (v)
            g_variant_unref(v);
    }
};
using Variant = std::unique_ptr<GVariant, VariantDeleter>;

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error)
            g_error_free(error);
    }
    std::string text() const { return error ? error->message : "unknown error"; }
};

AccessibleReference reference(GVariant* pair) {
    const gchar* bus = nullptr;
    const gchar* path = nullptr;
    g_variant_get(pair, "(&s&o)", &bus, &path);
    return {bus, path};
}

// Rectangles are 32-bit integers on the bus; a toolkit reports a missing frame as -1s or
// as an empty size.
std::optional<ScreenRect> rectangle(gint32 x, gint32 y, gint32 width, gint32 height) {
    if (width < 0 || height < 0 || (x == -1 && y == -1 && width == -1 && height == -1))
        return std::nullopt;
    return ScreenRect{double(x), double(y), double(width), double(height)};
}

} // namespace

struct ATSPIBus::Connection {
    GDBusConnection* bus = nullptr;
    int timeout = 300;

    ~Connection() {
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
    }

    // One method call; absent when the application does not answer in time or refuses.
    Variant call(const std::string& name, const std::string& path, const char* interface, const char* method,
                 GVariant* parameters, const char* replyType) const {
        Variant reply(g_dbus_connection_call_sync(bus, name.c_str(), path.c_str(), interface, method, parameters,
                                                  replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout,
                                                  nullptr, nullptr));
        return reply;
    }
};

ATSPIBus::ATSPIBus(std::chrono::milliseconds messagingTimeout) : connection_(std::make_unique<Connection>()) {
    connection_->timeout = int(std::max<std::int64_t>(1, messagingTimeout.count()));
    ErrorHolder error;
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error.error);
    if (!session)
        throw AccessibilityError("No session bus: " + error.text());
    Variant address(g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                                nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                &error.error));
    g_object_unref(session);
    if (!address)
        throw AccessibilityError("No accessibility bus: " + error.text());
    const gchar* text = nullptr;
    g_variant_get(address.get(), "(&s)", &text);
    connection_->bus = g_dbus_connection_new_for_address_sync(
        text, GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error.error);
    if (!connection_->bus)
        throw AccessibilityError("Cannot connect to the accessibility bus: " + error.text());
}

ATSPIBus::~ATSPIBus() = default;

std::optional<AccessibleReference> ATSPIBus::application(std::int32_t processID) {
    auto& c = *connection_;
    Variant children = c.call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible",
                              "GetChildren", nullptr, "(a(so))");
    if (!children || processID <= 0)
        return std::nullopt;
    Variant list(g_variant_get_child_value(children.get(), 0));
    const gsize count = g_variant_n_children(list.get());
    for (gsize i = 0; i < count; ++i) {
        Variant pair(g_variant_get_child_value(list.get(), i));
        auto app = reference(pair.get());
        Variant pid = c.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", g_variant_new("(s)", app.bus.c_str()), "(u)");
        if (!pid)
            continue;
        guint32 value = 0;
        g_variant_get(pid.get(), "(u)", &value);
        if (value == guint32(processID))
            return app;
    }
    return std::nullopt;
}

std::vector<AccessibleItem> ATSPIBus::items(const AccessibleReference& application, std::size_t limit) {
    auto& c = *connection_;
    std::vector<AccessibleItem> result;
    // Bridges answer in one of two forms: the current one with the index in the parent and
    // the child count, and the older one with the list of children.
    Variant reply = c.call(application.bus, "/org/a11y/atspi/cache", "org.a11y.atspi.Cache", "GetItems", nullptr,
                           nullptr);
    const std::string type = reply ? g_variant_get_type_string(reply.get()) : "";
    const bool current = type == "(a((so)(so)(so)iiassusau))";
    const bool older = type == "(a((so)(so)(so)a(so)assusau))";
    // An application without the cache (or with an empty one) is walked element by element.
    if ((!current && !older) || g_variant_n_children(Variant(g_variant_get_child_value(reply.get(), 0)).get()) == 0)
        return walk(application, limit);
    const int offset = current ? 1 : 0; // the older form has one field fewer before the interfaces
    Variant list(g_variant_get_child_value(reply.get(), 0));
    const gsize count = g_variant_n_children(list.get());
    for (gsize i = 0; i < count && result.size() < limit; ++i) {
        Variant entry(g_variant_get_child_value(list.get(), i));
        AccessibleItem item;
        Variant self(g_variant_get_child_value(entry.get(), 0));
        Variant parent(g_variant_get_child_value(entry.get(), 2));
        item.reference = reference(self.get());
        item.parent = reference(parent.get());
        if (current) {
            Variant index(g_variant_get_child_value(entry.get(), 3));
            Variant children(g_variant_get_child_value(entry.get(), 4));
            item.indexInParent = g_variant_get_int32(index.get());
            item.childCount = g_variant_get_int32(children.get());
        } else {
            Variant children(g_variant_get_child_value(entry.get(), 3));
            item.childCount = std::int32_t(std::min<gsize>(g_variant_n_children(children.get()), INT32_MAX));
        }
        Variant interfaces(g_variant_get_child_value(entry.get(), 4 + offset));
        for (gsize k = 0; k < g_variant_n_children(interfaces.get()); ++k) {
            Variant name(g_variant_get_child_value(interfaces.get(), k));
            item.interfaces.emplace_back(g_variant_get_string(name.get(), nullptr));
        }
        Variant name(g_variant_get_child_value(entry.get(), 5 + offset));
        item.name = g_variant_get_string(name.get(), nullptr);
        Variant role(g_variant_get_child_value(entry.get(), 6 + offset));
        item.role = g_variant_get_uint32(role.get());
        Variant states(g_variant_get_child_value(entry.get(), 8 + offset));
        const gsize words = g_variant_n_children(states.get());
        std::uint32_t low = 0, high = 0;
        if (words > 0) {
            Variant word(g_variant_get_child_value(states.get(), 0));
            low = g_variant_get_uint32(word.get());
        }
        if (words > 1) {
            Variant word(g_variant_get_child_value(states.get(), 1));
            high = g_variant_get_uint32(word.get());
        }
        item.states = AccessibleStates::fromWords(low, high);
        result.push_back(std::move(item));
    }
    return result;
}

std::vector<AccessibleItem> ATSPIBus::walk(const AccessibleReference& application, std::size_t limit) {
    auto& c = *connection_;
    std::vector<AccessibleItem> result;
    // Breadth first from the application root; each element once.
    std::vector<std::pair<AccessibleReference, AccessibleReference>> queue{{application, AccessibleReference{}}};
    for (std::size_t next = 0; next < queue.size() && result.size() < limit; ++next) {
        const auto [element, parent] = queue[next];
        Variant role = c.call(element.bus, element.path, "org.a11y.atspi.Accessible", "GetRole", nullptr, "(u)");
        if (!role)
            continue;
        AccessibleItem item;
        item.reference = element;
        item.parent = parent;
        g_variant_get(role.get(), "(u)", &item.role);
        if (Variant states = c.call(element.bus, element.path, "org.a11y.atspi.Accessible", "GetState", nullptr, "(au)")) {
            Variant words(g_variant_get_child_value(states.get(), 0));
            std::uint32_t word[2] = {0, 0};
            for (gsize k = 0; k < std::min<gsize>(2, g_variant_n_children(words.get())); ++k) {
                Variant value(g_variant_get_child_value(words.get(), k));
                word[k] = g_variant_get_uint32(value.get());
            }
            item.states = AccessibleStates::fromWords(word[0], word[1]);
        }
        if (Variant name = c.call(element.bus, element.path, "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"), "(v)")) {
            Variant boxed(g_variant_get_child_value(name.get(), 0));
            Variant text(g_variant_get_variant(boxed.get()));
            if (g_variant_is_of_type(text.get(), G_VARIANT_TYPE_STRING))
                item.name = g_variant_get_string(text.get(), nullptr);
        }
        if (Variant children = c.call(element.bus, element.path, "org.a11y.atspi.Accessible", "GetChildren", nullptr,
                                      "(a(so))")) {
            Variant list(g_variant_get_child_value(children.get(), 0));
            const gsize count = g_variant_n_children(list.get());
            item.childCount = std::int32_t(std::min<gsize>(count, INT32_MAX));
            for (gsize k = 0; k < count && queue.size() < limit * 4; ++k) {
                Variant pair(g_variant_get_child_value(list.get(), k));
                queue.emplace_back(reference(pair.get()), element);
            }
        }
        result.push_back(std::move(item));
    }
    return result;
}

std::optional<ScreenRect> ATSPIBus::extents(const AccessibleReference& element) {
    // Coordinate type 0: the screen.
    Variant reply = connection_->call(element.bus, element.path, "org.a11y.atspi.Component", "GetExtents",
                                      g_variant_new("(u)", 0u), "((iiii))");
    if (!reply)
        return std::nullopt;
    gint32 x = 0, y = 0, width = 0, height = 0;
    g_variant_get(reply.get(), "((iiii))", &x, &y, &width, &height);
    return rectangle(x, y, width, height);
}

std::optional<std::string> ATSPIBus::text(const AccessibleReference& element) {
    Variant reply = connection_->call(element.bus, element.path, "org.a11y.atspi.Text", "GetText",
                                      g_variant_new("(ii)", 0, 1000000), "(s)");
    if (!reply)
        return std::nullopt;
    const gchar* value = nullptr;
    g_variant_get(reply.get(), "(&s)", &value);
    return std::string(value ? value : "");
}

std::optional<AccessibleReference> ATSPIBus::elementAtPoint(const AccessibleReference& window, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e9 || std::abs(y) > 1e9)
        return std::nullopt;
    // Each element answers for its own children: descend until nothing lies deeper.
    AccessibleReference current = window;
    for (int depth = 0; depth < 64; ++depth) {
        Variant reply = connection_->call(current.bus, current.path, "org.a11y.atspi.Component",
                                          "GetAccessibleAtPoint",
                                          g_variant_new("(iiu)", gint32(std::floor(x)), gint32(std::floor(y)), 0u),
                                          "((so))");
        if (!reply)
            return depth == 0 ? std::nullopt : std::optional(current);
        Variant pair(g_variant_get_child_value(reply.get(), 0));
        auto child = reference(pair.get());
        if (child.path == "/org/a11y/atspi/null" || child == current)
            return depth == 0 ? std::nullopt : std::optional(current);
        current = std::move(child);
    }
    return current;
}

std::vector<AccessibleAction> ATSPIBus::actions(const AccessibleReference& element) {
    std::vector<AccessibleAction> result;
    Variant reply = connection_->call(element.bus, element.path, "org.a11y.atspi.Action", "GetActions", nullptr,
                                      "(a(sss))");
    if (!reply)
        return result;
    Variant list(g_variant_get_child_value(reply.get(), 0));
    // An element offers a handful of actions; a hostile application is not listened to past 64.
    const gsize count = std::min<gsize>(g_variant_n_children(list.get()), 64);
    for (gsize i = 0; i < count; ++i) {
        const gchar* name = nullptr;
        const gchar* description = nullptr;
        const gchar* binding = nullptr;
        Variant entry(g_variant_get_child_value(list.get(), i));
        g_variant_get(entry.get(), "(&s&s&s)", &name, &description, &binding);
        result.push_back({name ? name : "", binding ? binding : ""});
    }
    return result;
}

bool ATSPIBus::doAction(const AccessibleReference& element, std::int32_t index) {
    Variant reply = connection_->call(element.bus, element.path, "org.a11y.atspi.Action", "DoAction",
                                      g_variant_new("(i)", index), "(b)");
    if (!reply)
        return false;
    gboolean done = FALSE;
    g_variant_get(reply.get(), "(b)", &done);
    return done;
}

bool ATSPIBus::switchOnAccessibility() {
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!session)
        return false;
    Variant reply(g_dbus_connection_call_sync(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)), nullptr,
        G_DBUS_CALL_FLAGS_NONE, connection_->timeout, nullptr, nullptr));
    g_object_unref(session);
    return reply != nullptr;
}

} // namespace PlatformKit
