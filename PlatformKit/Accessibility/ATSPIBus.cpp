#include "PlatformKit/Accessibility/AccessibilityBus.h"

#include <atspi/atspi-constants.h>
#include <gio/gio.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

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

// Text is asked from offset 0 to the end (-1): some toolkits read past their text when
// asked for more characters than it holds. The answer is kept to its first million
// characters.
constexpr std::size_t textLimit = 1000000;

std::string boundedText(const gchar* text) {
    if (!text)
        return {};
    std::size_t characters = 0;
    std::size_t at = 0;
    for (; text[at]; ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && ++characters > textLimit)
            break;
    return std::string(text, at);
}

Variant unboxedValue(GVariant* reply) {
    Variant boxed(g_variant_get_child_value(reply, 0));
    return Variant(g_variant_get_variant(boxed.get()));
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
        if (processOf(app.bus) == processID)
            return app;
    }
    return std::nullopt;
}

std::optional<std::int32_t> ATSPIBus::processOf(const std::string& busName) {
    Variant pid = connection_->call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "GetConnectionUnixProcessID", g_variant_new("(s)", busName.c_str()), "(u)");
    if (!pid)
        return std::nullopt;
    guint32 value = 0;
    g_variant_get(pid.get(), "(u)", &value);
    if (value == 0 || value > guint32(INT32_MAX))
        return std::nullopt;
    return std::int32_t(value);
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
                                      g_variant_new("(ii)", 0, -1), "(s)");
    if (!reply)
        return std::nullopt;
    const gchar* value = nullptr;
    g_variant_get(reply.get(), "(&s)", &value);
    return boundedText(value);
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

bool ATSPIBus::accessibilityEnabled() {
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!session)
        return false;
    Variant reply(g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                                              "Get", g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"),
                                              G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, connection_->timeout,
                                              nullptr, nullptr));
    g_object_unref(session);
    if (!reply)
        return false;
    Variant value = unboxedValue(reply.get());
    return g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value.get());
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

// ---- Pipelined reads of element facts.

namespace PlatformKit {

namespace {

constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
// The accessibility bus answers only so many calls of one connection at once; more wait
// their turn here instead of being refused there.
constexpr std::size_t callsInFlight = 96;
// No element is listened to past this many children, relations or attributes.
constexpr gsize listBound = 100000;

// Every element has the accessible interface: when it does not answer to it, the element
// (or its application) is gone. Other interfaces are the element's to have or lack.
AccessibleCode codeOf(const GError* error, bool accessibleCall) {
    if (!error)
        return AccessibleCode::failure;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_LIMITS_EXCEEDED))
        return AccessibleCode::cannotComplete;
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_DISCONNECTED))
        return AccessibleCode::invalidElement;
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS))
        return accessibleCall ? AccessibleCode::invalidElement : AccessibleCode::attributeUnsupported;
    return AccessibleCode::failure;
}

template <class T>
void fail(AccessibleAnswer<T>& answer, AccessibleCode code) {
    answer.code = code;
    answer.value.reset();
}

template <class T>
void succeed(AccessibleAnswer<T>& answer, T value) {
    answer.code = AccessibleCode::success;
    answer.value = std::move(value);
}

std::vector<AccessibleReference> references(GVariant* list) {
    std::vector<AccessibleReference> result;
    const gsize count = std::min(g_variant_n_children(list), listBound);
    result.reserve(count);
    for (gsize i = 0; i < count; ++i) {
        Variant pair(g_variant_get_child_value(list, i));
        result.push_back(reference(pair.get()));
    }
    return result;
}

bool isNull(const AccessibleReference& element) { return element.path == "/org/a11y/atspi/null" || element.bus.empty(); }

// One call of a batch and what to do with its reply (null with a code on failure).
struct BatchCall {
    AccessibleReference element;
    const char* interface = nullptr;
    const char* method = nullptr;
    GVariant* parameters = nullptr; // floating until sent
    const char* replyType = nullptr;
    std::function<void(GVariant*, AccessibleCode)> done;
};

struct Batch {
    GDBusConnection* bus = nullptr;
    int timeout = 0;
    std::vector<BatchCall> calls;
    std::size_t next = 0;
    std::size_t finished = 0;

    struct Ticket {
        Batch* batch;
        std::size_t index;
    };

    void launch() {
        while (next < calls.size() && next - finished < callsInFlight) {
            BatchCall& call = calls[next];
            auto* ticket = new Ticket{this, next++};
            g_dbus_connection_call(bus, call.element.bus.c_str(), call.element.path.c_str(), call.interface, call.method,
                                   call.parameters, call.replyType ? G_VARIANT_TYPE(call.replyType) : nullptr,
                                   G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout, nullptr, &Batch::answered, ticket);
            call.parameters = nullptr;
        }
    }

    static void answered(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
        Batch& batch = *ticket->batch;
        BatchCall& call = batch.calls[ticket->index];
        ErrorHolder error;
        Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error.error));
        const bool accessible = std::strcmp(call.interface, accessibleInterface) == 0;
        call.done(reply.get(), reply ? AccessibleCode::success : codeOf(error.error, accessible));
        ++batch.finished;
        batch.launch();
    }
};


} // namespace

std::vector<AccessibleFacts> ATSPIBus::facts(const std::vector<AccessibleReference>& elements, std::uint32_t which,
                                             std::chrono::milliseconds timeout) {
    std::vector<AccessibleFacts> result(elements.size());
    Batch batch;
    batch.bus = connection_->bus;
    batch.timeout = int(std::clamp<std::int64_t>(timeout.count(), 1, 60000));
    namespace F = AccessibleFact;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const AccessibleReference& element = elements[i];
        AccessibleFacts& facts = result[i];
        if (isNull(element)) {
            facts.role.code = AccessibleCode::invalidElement;
            continue;
        }
        auto add = [&](const char* interface, const char* method, GVariant* parameters, const char* replyType,
                       std::function<void(GVariant*, AccessibleCode)> done) {
            batch.calls.push_back({element, interface, method, parameters, replyType, std::move(done)});
        };
        // A property of the accessible interface: a gone element does not answer it.
        auto property = [&](const char* interface, const char* name, auto&& take, auto& answer) {
            const bool accessible = std::strcmp(interface, accessibleInterface) == 0;
            add("org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name), "(v)",
                [&answer, take, accessible](GVariant* reply, AccessibleCode code) {
                    if (!reply) {
                        if (accessible && code == AccessibleCode::attributeUnsupported)
                            code = AccessibleCode::invalidElement;
                        return fail(answer, code);
                    }
                    Variant value = unboxedValue(reply);
                    take(value.get(), answer);
                });
        };
        if (which & F::role)
            add(accessibleInterface, "GetRole", nullptr, "(u)", [&facts](GVariant* reply, AccessibleCode code) {
                if (!reply)
                    return fail(facts.role, code);
                guint32 role = 0;
                g_variant_get(reply, "(u)", &role);
                succeed(facts.role, std::uint32_t(role));
            });
        if (which & F::states)
            add(accessibleInterface, "GetState", nullptr, "(au)", [&facts](GVariant* reply, AccessibleCode code) {
                if (!reply)
                    return fail(facts.states, code);
                Variant words(g_variant_get_child_value(reply, 0));
                std::uint32_t word[2] = {0, 0};
                for (gsize k = 0; k < std::min<gsize>(2, g_variant_n_children(words.get())); ++k) {
                    Variant value(g_variant_get_child_value(words.get(), k));
                    word[k] = g_variant_get_uint32(value.get());
                }
                succeed(facts.states, AccessibleStates::fromWords(word[0], word[1]));
            });
        auto takeString = [](GVariant* value, AccessibleAnswer<std::string>& answer) {
            if (!g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
                return fail(answer, AccessibleCode::failure);
            succeed(answer, std::string(g_variant_get_string(value, nullptr)));
        };
        if (which & F::name)
            property(accessibleInterface, "Name", takeString, facts.name);
        if (which & F::description)
            property(accessibleInterface, "Description", takeString, facts.description);
        if (which & F::accessibleID)
            property(accessibleInterface, "AccessibleId", takeString, facts.accessibleID);
        if (which & F::childCount)
            property(accessibleInterface, "ChildCount",
                     [](GVariant* value, AccessibleAnswer<std::int32_t>& answer) {
                         if (!g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
                             return fail(answer, AccessibleCode::failure);
                         succeed(answer, std::int32_t(g_variant_get_int32(value)));
                     },
                     facts.childCount);
        if (which & F::parent)
            property(accessibleInterface, "Parent",
                     [](GVariant* value, AccessibleAnswer<AccessibleReference>& answer) {
                         if (!g_variant_is_of_type(value, G_VARIANT_TYPE("(so)")))
                             return fail(answer, AccessibleCode::failure);
                         auto parent = reference(value);
                         if (isNull(parent))
                             return fail(answer, AccessibleCode::noValue);
                         succeed(answer, std::move(parent));
                     },
                     facts.parent);
        if (which & F::value)
            property("org.a11y.atspi.Value", "CurrentValue",
                     [](GVariant* value, AccessibleAnswer<double>& answer) {
                         if (!g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE))
                             return fail(answer, AccessibleCode::failure);
                         succeed(answer, double(g_variant_get_double(value)));
                     },
                     facts.value);
        if (which & F::extents)
            add("org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", 0u), "((iiii))",
                [&facts](GVariant* reply, AccessibleCode code) {
                    if (!reply)
                        return fail(facts.extents, code);
                    gint32 x = 0, y = 0, width = 0, height = 0;
                    g_variant_get(reply, "((iiii))", &x, &y, &width, &height);
                    if (auto frame = rectangle(x, y, width, height))
                        return succeed(facts.extents, *frame);
                    fail(facts.extents, AccessibleCode::noValue);
                });
        if (which & F::text)
            add("org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1), "(s)",
                [&facts](GVariant* reply, AccessibleCode code) {
                    if (!reply)
                        return fail(facts.text, code);
                    const gchar* value = nullptr;
                    g_variant_get(reply, "(&s)", &value);
                    succeed(facts.text, boundedText(value));
                });
        if (which & F::children)
            add(accessibleInterface, "GetChildren", nullptr, "(a(so))", [&facts](GVariant* reply, AccessibleCode code) {
                if (!reply)
                    return fail(facts.children, code);
                Variant list(g_variant_get_child_value(reply, 0));
                succeed(facts.children, references(list.get()));
            });
        if (which & F::interfaces)
            add(accessibleInterface, "GetInterfaces", nullptr, "(as)", [&facts](GVariant* reply, AccessibleCode code) {
                if (!reply)
                    return fail(facts.interfaces, code);
                Variant list(g_variant_get_child_value(reply, 0));
                std::vector<std::string> names;
                for (gsize k = 0; k < std::min<gsize>(g_variant_n_children(list.get()), 64); ++k) {
                    Variant name(g_variant_get_child_value(list.get(), k));
                    names.emplace_back(g_variant_get_string(name.get(), nullptr));
                }
                succeed(facts.interfaces, std::move(names));
            });
        if (which & F::actions)
            add("org.a11y.atspi.Action", "GetActions", nullptr, "(a(sss))", [&facts](GVariant* reply, AccessibleCode code) {
                if (!reply)
                    return fail(facts.actions, code);
                Variant list(g_variant_get_child_value(reply, 0));
                std::vector<AccessibleAction> actions;
                for (gsize k = 0; k < std::min<gsize>(g_variant_n_children(list.get()), 64); ++k) {
                    const gchar* name = nullptr;
                    const gchar* description = nullptr;
                    const gchar* binding = nullptr;
                    Variant entry(g_variant_get_child_value(list.get(), k));
                    g_variant_get(entry.get(), "(&s&s&s)", &name, &description, &binding);
                    actions.push_back({name ? name : "", binding ? binding : ""});
                }
                succeed(facts.actions, std::move(actions));
            });
        if (which & F::attributes)
            add(accessibleInterface, "GetAttributes", nullptr, "(a{ss})", [&facts](GVariant* reply, AccessibleCode code) {
                if (!reply)
                    return fail(facts.attributes, code);
                Variant dictionary(g_variant_get_child_value(reply, 0));
                std::map<std::string, std::string> attributes;
                for (gsize k = 0; k < std::min<gsize>(g_variant_n_children(dictionary.get()), 256); ++k) {
                    const gchar* key = nullptr;
                    const gchar* value = nullptr;
                    Variant entry(g_variant_get_child_value(dictionary.get(), k));
                    g_variant_get(entry.get(), "{&s&s}", &key, &value);
                    attributes.emplace(key ? key : "", value ? value : "");
                }
                succeed(facts.attributes, std::move(attributes));
            });
        if (which & F::labelledBy)
            add(accessibleInterface, "GetRelationSet", nullptr, "(a(ua(so)))",
                [&facts](GVariant* reply, AccessibleCode code) {
                    if (!reply)
                        return fail(facts.labelledBy, code);
                    Variant relations(g_variant_get_child_value(reply, 0));
                    std::vector<AccessibleReference> targets;
                    for (gsize k = 0; k < std::min<gsize>(g_variant_n_children(relations.get()), 256); ++k) {
                        Variant relation(g_variant_get_child_value(relations.get(), k));
                        Variant type(g_variant_get_child_value(relation.get(), 0));
                        if (g_variant_get_uint32(type.get()) != ATSPI_RELATION_LABELLED_BY)
                            continue;
                        Variant list(g_variant_get_child_value(relation.get(), 1));
                        for (auto& target : references(list.get()))
                            targets.push_back(std::move(target));
                    }
                    succeed(facts.labelledBy, std::move(targets));
                });
    }
    if (batch.calls.empty())
        return result;
    // Answers are delivered to this thread's own context only, so that a batch never runs
    // another thread's callbacks or waits on another thread's loop.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    batch.launch();
    while (batch.finished < batch.calls.size())
        g_main_context_iteration(context, TRUE);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return result;
}

AccessibleCode ATSPIBus::perform(const AccessibleReference& element, std::int32_t index,
                                 std::chrono::milliseconds timeout) {
    ErrorHolder error;
    Variant reply(g_dbus_connection_call_sync(connection_->bus, element.bus.c_str(), element.path.c_str(),
                                              "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", index),
                                              G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                              int(std::clamp<std::int64_t>(timeout.count(), 1, 60000)), nullptr,
                                              &error.error));
    if (!reply)
        return codeOf(error.error, false);
    gboolean done = FALSE;
    g_variant_get(reply.get(), "(b)", &done);
    return done ? AccessibleCode::success : AccessibleCode::failure;
}

} // namespace PlatformKit
