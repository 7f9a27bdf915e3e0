// The take's status item: its texts, the switch that turns it off, and the item as a tray
// sees it on a recording desktop's session bus, through a stand-in tray watcher.
#include "Recorder/RecordingKit/RecordingStatusIndicator.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/ScopedEnvironment.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

using RecordingKit::RecordingStatusIndicator;
using WendlorinTests::RecordingDesktop;

TEST(RecordingStatusIndicator, TitlesToolTipsAndLabels) {
    const std::vector<std::pair<std::string, std::string>> titles = {
        {"Recording", "● REC"},
        {"recording", "Ⅱ TUTORIAL"},
        {"Recording now", "Ⅱ TUTORIAL"},
        {"Paused for inspection", "Ⅱ TUTORIAL"},
        {"Drag held", "↔ DRAG HELD"},
        {"Recovery required", "! RECOVERY"},
        {"Recovery", "! RECOVERY"},
        {"Restoring checkpoint — not recording", "↶ RESET · NOT REC"},
        {"", "Ⅱ TUTORIAL"},
    };
    for (const auto& [status, title] : titles)
        EXPECT_EQ(RecordingStatusIndicator::title(status), title) << status;
    EXPECT_EQ(RecordingStatusIndicator::toolTip("Recording", std::nullopt),
              "Wendlorin — Recording. Emergency stop: Control+Option+Shift+Escape.");
    EXPECT_EQ(RecordingStatusIndicator::toolTip("Recording", std::string()),
              "Wendlorin — Recording. . Emergency stop: Control+Option+Shift+Escape.");
    EXPECT_EQ(RecordingStatusIndicator::toolTip("Paused for inspection", std::string("Background input: focus lease")),
              "Wendlorin — Paused for inspection. Background input: focus lease. Emergency stop: "
              "Control+Option+Shift+Escape.");
    EXPECT_EQ(RecordingStatusIndicator::accessibilityLabel("Recording"), "Tutorial recording: Recording");
}

// A tray's watcher: owns org.kde.StatusNotifierWatcher and keeps the items registered with it.
class StandInWatcher {
public:
    StandInWatcher() {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        g_main_context_push_thread_default(context_);
        bus_ = connect();
        node_ = g_dbus_node_info_new_for_xml(R"(<node><interface name="org.kde.StatusNotifierWatcher">
            <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
          </interface></node>)",
                                             nullptr);
        static const GDBusInterfaceVTable table = {&StandInWatcher::call, nullptr, nullptr, {}};
        g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", node_->interfaces[0], &table, this, nullptr,
                                          nullptr);
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            nullptr);
        if (reply)
            g_variant_unref(reply);
        g_main_context_pop_thread_default(context_);
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(context_);
            g_main_loop_run(loop_);
            g_main_context_pop_thread_default(context_);
        });
    }
    ~StandInWatcher() {
        g_main_context_invoke(
            context_, [](gpointer loop) -> gboolean { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return FALSE; },
            loop_);
        thread_.join();
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
        g_dbus_node_info_unref(node_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    static GDBusConnection* connect() {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        return bus;
    }

    std::vector<std::string> items() {
        const std::lock_guard guard(lock_);
        return items_;
    }

private:
    static void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                     GDBusMethodInvocation* invocation, gpointer data) {
        auto& watcher = *static_cast<StandInWatcher*>(data);
        const gchar* service = nullptr;
        g_variant_get(parameters, "(&s)", &service);
        {
            const std::lock_guard guard(watcher.lock_);
            watcher.items_.emplace_back(service);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    GMainContext* context_;
    GMainLoop* loop_;
    GDBusConnection* bus_;
    GDBusNodeInfo* node_;
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::string> items_;
};

// What the tray reads of an item.
std::string titleOf(GDBusConnection* bus, const std::string& service) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, service.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Title"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr, nullptr);
    if (!reply)
        return "<no reply>";
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::string text = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    g_variant_unref(reply);
    return text;
}

std::pair<std::string, std::string> toolTipOf(GDBusConnection* bus, const std::string& service) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, service.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierItem", "ToolTip"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr, nullptr);
    if (!reply)
        return {"<no reply>", ""};
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const gchar* title = nullptr;
    const gchar* description = nullptr;
    g_variant_get(value, "(&s@a(iiay)&s&s)", nullptr, nullptr, &title, &description);
    std::pair<std::string, std::string> result{title, description};
    g_variant_unref(value);
    g_variant_unref(reply);
    return result;
}

bool onBus(GDBusConnection* bus, const std::string& service) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", service.c_str()),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    return owned;
}

TEST(RecordingStatusIndicator, ATrayWatcherSeesTheItemAndItsStatus) {
    RecordingDesktop desktop;
    StandInWatcher watcher;
    GDBusConnection* tray = StandInWatcher::connect();
    std::string service;
    {
        const WendlorinTests::ScopedEnvironment on("WENDLORIN_STATUS_INDICATOR", std::string("false"));
        RecordingStatusIndicator indicator;
        ASSERT_TRUE(indicator.isShown());
        service = indicator.serviceName();
        EXPECT_EQ(watcher.items(), std::vector<std::string>{service});
        EXPECT_EQ(titleOf(tray, service), "Ⅱ TUTORIAL");
        EXPECT_EQ(toolTipOf(tray, service),
                  std::make_pair(std::string("Wendlorin — Paused for inspection. Emergency stop: Control+Option+Shift+Escape."),
                                 std::string("Tutorial recording: Paused for inspection")));
        indicator.update("Recording");
        EXPECT_EQ(titleOf(tray, service), "● REC");
        EXPECT_EQ(toolTipOf(tray, service),
                  std::make_pair(std::string("Wendlorin — Recording. Emergency stop: Control+Option+Shift+Escape."),
                                 std::string("Tutorial recording: Recording")));
        EXPECT_TRUE(onBus(tray, service));
    }
    // Gone with the indicator.
    EXPECT_FALSE(onBus(tray, service));
    {
        const WendlorinTests::ScopedEnvironment off("WENDLORIN_STATUS_INDICATOR", std::string("0"));
        RecordingStatusIndicator indicator;
        EXPECT_FALSE(indicator.isShown());
        indicator.update("Recording");
        EXPECT_EQ(watcher.items().size(), 1u);
    }
    g_dbus_connection_close_sync(tray, nullptr, nullptr);
    g_object_unref(tray);
}

} // namespace
