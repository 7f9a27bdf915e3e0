#include "Recorder/RecordingKit/RecordingStatusIndicator.h"

#include <gio/gio.h>

#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace RecordingKit {

namespace {

constexpr const char* itemPath = "/StatusNotifierItem";
constexpr const char* itemInterface = "org.kde.StatusNotifierItem";

constexpr const char* introspection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <signal name="NewTitle"/>
    <signal name="NewToolTip"/>
  </interface>
</node>)xml";

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::string RecordingStatusIndicator::title(std::string_view status) {
    if (startsWith(status, "Recovery"))
        return "! RECOVERY";
    if (status == "Recording")
        return "\u25CF REC";
    if (status == "Drag held")
        return "\u2194 DRAG HELD";
    if (startsWith(status, "Restoring"))
        return "\u21B6 RESET \u00B7 NOT REC";
    return "\u2161 TUTORIAL";
}

std::string RecordingStatusIndicator::toolTip(std::string_view status, const std::optional<std::string>& background) {
    std::string text = "Wendlorin \u2014 " + std::string(status);
    if (background)
        text += ". " + *background;
    return text + ". Emergency stop: Control+Option+Shift+Escape.";
}

std::string RecordingStatusIndicator::accessibilityLabel(std::string_view status) {
    return "Tutorial recording: " + std::string(status);
}

// The item lives on a main loop of its own thread, which answers the tray's property
// requests; updates from any thread change the texts under the lock and are announced
// from that thread.
struct RecordingStatusIndicator::Item {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* node = nullptr;
    guint registration = 0;
    guint ownership = 0;
    std::string name;
    std::thread thread;
    mutable std::mutex lock;
    std::string title;
    std::string toolTip;
    std::string label;

    static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* key, GError**,
                              gpointer data) {
        auto& item = *static_cast<Item*>(data);
        const std::lock_guard guard(item.lock);
        const std::string_view property(key);
        if (property == "Category")
            return g_variant_new_string("ApplicationStatus");
        if (property == "Id")
            return g_variant_new_string("wendlorin-recording");
        if (property == "Title")
            return g_variant_new_string(item.title.c_str());
        if (property == "Status")
            return g_variant_new_string("Active");
        if (property == "IconName")
            return g_variant_new_string("media-record");
        if (property == "ItemIsMenu")
            return g_variant_new_boolean(FALSE);
        if (property == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", "media-record", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                                 item.toolTip.c_str(), item.label.c_str());
        return nullptr;
    }

    ~Item() {
        if (loop) {
            // Leaves the bus on the item's own thread, then ends it.
            g_main_context_invoke(
                context,
                [](gpointer data) -> gboolean {
                    auto& item = *static_cast<Item*>(data);
                    if (item.registration)
                        g_dbus_connection_unregister_object(item.bus, item.registration);
                    if (item.ownership)
                        g_bus_unown_name(item.ownership);
                    g_dbus_connection_flush_sync(item.bus, nullptr, nullptr);
                    g_dbus_connection_close_sync(item.bus, nullptr, nullptr);
                    g_main_loop_quit(item.loop);
                    return G_SOURCE_REMOVE;
                },
                this);
            thread.join();
            g_main_loop_unref(loop);
        }
        if (node)
            g_dbus_node_info_unref(node);
        if (bus)
            g_object_unref(bus);
        if (context)
            g_main_context_unref(context);
    }
};

RecordingStatusIndicator::RecordingStatusIndicator() {
    if (const char* setting = std::getenv("WENDLORIN_STATUS_INDICATOR"); setting && std::string_view(setting) == "0")
        return;
    auto item = std::make_unique<Item>();
    item->title = title("Paused for inspection");
    item->toolTip = toolTip("Paused for inspection", std::nullopt);
    item->label = accessibilityLabel("Paused for inspection");
    item->context = g_main_context_new();
    g_main_context_push_thread_default(item->context);
    GError* error = nullptr;
    // A connection of the item's own: the process never ends with the bus, and the
    // item's objects answer on the item's thread.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address)
        item->bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
    g_free(address);
    if (item->bus)
        g_dbus_connection_set_exit_on_close(item->bus, FALSE);
    if (!item->bus) {
        g_clear_error(&error);
        g_main_context_pop_thread_default(item->context);
        return;
    }
    item->node = g_dbus_node_info_new_for_xml(introspection, nullptr);
    static const GDBusInterfaceVTable table = {nullptr, &Item::property, nullptr, {}};
    item->registration = g_dbus_connection_register_object(item->bus, itemPath, item->node->interfaces[0], &table,
                                                           item.get(), nullptr, nullptr);
    static int counter = 0;
    item->name = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    item->ownership = g_bus_own_name_on_connection(item->bus, item->name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                                   nullptr, nullptr, nullptr);
    // The tray learns of the item; without a tray the item waits on the bus.
    GVariant* reply = g_dbus_connection_call_sync(
        item->bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
        "RegisterStatusNotifierItem", g_variant_new("(s)", item->name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000,
        nullptr, &error);
    if (reply)
        g_variant_unref(reply);
    g_clear_error(&error);
    g_main_context_pop_thread_default(item->context);
    item->loop = g_main_loop_new(item->context, FALSE);
    Item* running = item.get();
    item->thread = std::thread([running] {
        g_main_context_push_thread_default(running->context);
        g_main_loop_run(running->loop);
        g_main_context_pop_thread_default(running->context);
    });
    item_ = std::move(item);
}

RecordingStatusIndicator::~RecordingStatusIndicator() = default;

bool RecordingStatusIndicator::isShown() const {
    return item_ != nullptr;
}

std::string RecordingStatusIndicator::serviceName() const {
    return item_ ? item_->name : std::string();
}

void RecordingStatusIndicator::update(const std::string& status, const std::optional<std::string>& background) {
    if (!item_)
        return;
    {
        const std::lock_guard guard(item_->lock);
        item_->title = title(status);
        item_->toolTip = toolTip(status, background);
        item_->label = accessibilityLabel(status);
    }
    for (const char* signal : {"NewTitle", "NewToolTip"})
        g_dbus_connection_emit_signal(item_->bus, nullptr, itemPath, itemInterface, signal, nullptr, nullptr);
}

} // namespace RecordingKit
