// The key store against a real keyring: gnome-keyring-daemon on a private session bus
// (dbus-run-session), its login keyring created and unlocked with a test password in a
// temporary home.
#include "../Support/TemporaryFolder.h"

#include "VudodUro/Keys/KeyStore.h"
#include "VudodUro/Keys/SecretServiceBackend.h"
#include "VudodUro/VudodUroError.h"

#include <gtest/gtest.h>
#include <gio/gio.h>
#include <libsecret/secret.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace VudodUro {
namespace {

constexpr const char* testPassword = "wendlorin-test-password";

class Keyring : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home_ = new WendlorinTests::TemporaryFolder();
        const std::string root = home_->path().string();
        for (const char* sub : {"/data", "/config", "/runtime"})
            std::filesystem::create_directories(root + sub);
        std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);

        int input[2], output[2];
        ASSERT_EQ(::pipe(input), 0);
        ASSERT_EQ(::pipe(output), 0);
        daemon_ = ::fork();
        ASSERT_GE(daemon_, 0);
        if (daemon_ == 0) {
            ::setpgid(0, 0);
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::close(input[1]);
            ::close(output[0]);
            ::execlp("dbus-run-session", "dbus-run-session", "--", "sh", "-c",
                     "echo \"$DBUS_SESSION_BUS_ADDRESS\"; exec gnome-keyring-daemon --unlock --foreground --components=secrets >/dev/null 2>&1",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(daemon_, daemon_);
        ::close(input[0]);
        ::close(output[1]);
        std::string address;
        char c;
        while (::read(output[0], &c, 1) == 1 && c != '\n')
            address += c;
        ::close(output[0]);
        ASSERT_FALSE(address.empty()) << "dbus-run-session did not start";
        ASSERT_EQ(::write(input[1], testPassword, std::strlen(testPassword)), static_cast<ssize_t>(std::strlen(testPassword)));
        ::close(input[1]);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

        // Wait until our daemon owns the secrets name, asking the bus without starting
        // anything: a Secret Service call made earlier would have the bus start a second,
        // locked keyring daemon that could take the name first.
        bool owned = false;
        for (int attempt = 0; attempt < 200 && !owned; ++attempt) {
            owned = secretsNameOwned(address);
            if (!owned)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(owned) << "the keyring daemon did not take org.freedesktop.secrets";

        // Then until the keyring answers with its collections.
        for (int attempt = 0; attempt < 100; ++attempt) {
            GError* error = nullptr;
            if (SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error)) {
                GList* collections = nullptr;
                if (secret_service_load_collections_sync(service, nullptr, nullptr))
                    collections = secret_service_get_collections(service);
                const bool ready = collections != nullptr;
                g_list_free_full(collections, g_object_unref);
                g_object_unref(service);
                if (ready)
                    return;
            }
            if (error)
                g_error_free(error);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the keyring did not come up";
    }

    static bool secretsNameOwned(const std::string& address) {
        GError* error = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!bus) {
            g_clear_error(&error);
            return false;
        }
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
            nullptr, &error);
        gboolean owned = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        g_clear_error(&error);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        return owned;
    }

    static void TearDownTestSuite() {
        secret_service_disconnect();
        if (daemon_ > 0) {
            ::kill(-daemon_, SIGTERM);
            ::waitpid(daemon_, nullptr, 0);
        }
        delete home_;
    }

    static std::string secretOf(const APIKey& key) {
        return key.withSecret([](std::string_view secret) { return std::string(secret); });
    }

    // The label the keyring shows for the item of the service.
    static std::string labelOf(const std::string& service) {
        GError* error = nullptr;
        SecretService* connection = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
        g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
        GList* items = secret_service_search_sync(connection, nullptr, attributes, SECRET_SEARCH_NONE, nullptr, &error);
        std::string label;
        if (items) {
            gchar* text = secret_item_get_label(static_cast<SecretItem*>(items->data));
            label = text ? text : "";
            g_free(text);
        }
        g_list_free_full(items, g_object_unref);
        g_hash_table_unref(attributes);
        g_object_unref(connection);
        return label;
    }

    static inline WendlorinTests::TemporaryFolder* home_ = nullptr;
    static inline pid_t daemon_ = -1;
};

TEST_F(Keyring, SetReadUpdateAndRemove) {
    auto backend = std::make_shared<SecretServiceBackend>();
    KeyringKeyStore store("com.orvistrand.wendlorin.test", backend);
    EXPECT_FALSE(store.hasAPIKey(KeyProvider::openAI));
    EXPECT_EQ(store.apiKey(KeyProvider::openAI), std::nullopt);
    store.removeAPIKey(KeyProvider::openAI); // never stored: fine

    store.setAPIKey(*APIKey::make("sk-first-key-0123456789"), KeyProvider::openAI);
    EXPECT_TRUE(store.hasAPIKey(KeyProvider::openAI));
    EXPECT_EQ(secretOf(store.requireKey(KeyProvider::openAI)), "sk-first-key-0123456789");
    EXPECT_EQ(labelOf("com.orvistrand.wendlorin.test.openai"), "OpenAI API key");
    EXPECT_EQ(backend->read("com.orvistrand.wendlorin.test.openai", "api-key"), "sk-first-key-0123456789");

    // Relabel by hand: an update replaces only the secret.
    store.setAPIKey(*APIKey::make("sk-second-key-0123456789"), KeyProvider::openAI);
    EXPECT_EQ(secretOf(store.requireKey(KeyProvider::openAI)), "sk-second-key-0123456789");
    EXPECT_EQ(labelOf("com.orvistrand.wendlorin.test.openai"), "OpenAI API key");
    EXPECT_FALSE(store.hasAPIKey(KeyProvider::gemini));

    store.removeAPIKey(KeyProvider::openAI);
    EXPECT_FALSE(store.hasAPIKey(KeyProvider::openAI));
    EXPECT_THROW(store.requireKey(KeyProvider::openAI), VudodUroError);
}

TEST_F(Keyring, LabelSurvivesAnUpdateOfAnItemLabelledElsewhere) {
    SecretServiceBackend backend;
    backend.write("com.orvistrand.wendlorin.label.soniox", "api-key", "Kept label", "one");
    backend.write("com.orvistrand.wendlorin.label.soniox", "api-key", "Soniox API key", "two");
    EXPECT_EQ(labelOf("com.orvistrand.wendlorin.label.soniox"), "Kept label");
    EXPECT_EQ(backend.read("com.orvistrand.wendlorin.label.soniox", "api-key"), "two");
    backend.remove("com.orvistrand.wendlorin.label.soniox", "api-key");
}

TEST_F(Keyring, BytesThatAreNotTextAskForTheKeyAgainWithoutShowingThem) {
    auto backend = std::make_shared<SecretServiceBackend>();
    const std::string unreadable = "sk-\xFF\xFE-hidden-value";
    backend->write("com.orvistrand.wendlorin.bytes.openai", "api-key", "OpenAI API key", unreadable);
    KeyringKeyStore store("com.orvistrand.wendlorin.bytes", backend);
    EXPECT_TRUE(store.hasAPIKey(KeyProvider::openAI));
    try {
        store.requireKey(KeyProvider::openAI);
        ADD_FAILURE();
    } catch (const VudodUroError& error) {
        EXPECT_EQ(error.kind(), VudodUroError::Kind::keychain);
        EXPECT_EQ(error.errorDescription(), "The stored OpenAI key is not readable text. Enter it again.");
        EXPECT_EQ(std::string(error.what()).find("hidden-value"), std::string::npos);
    }
    store.removeAPIKey(KeyProvider::openAI);
}

TEST_F(Keyring, ReadingWithoutPromptNeverUnlocks) {
    SecretServiceBackend backend;
    backend.write("com.orvistrand.wendlorin.locked.gemini", "api-key", "Gemini API key", "AIza-locked-value");
    ASSERT_EQ(backend.readWithoutPrompt("com.orvistrand.wendlorin.locked.gemini", "api-key"), "AIza-locked-value");

    GError* error = nullptr;
    SecretService* connection = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    ASSERT_NE(connection, nullptr);
    GList* collections = secret_service_get_collections(connection);
    ASSERT_EQ(secret_service_lock_sync(connection, collections, nullptr, nullptr, &error), static_cast<gint>(g_list_length(collections)));
    EXPECT_EQ(backend.readWithoutPrompt("com.orvistrand.wendlorin.locked.gemini", "api-key"), std::nullopt);
    EXPECT_TRUE(backend.exists("com.orvistrand.wendlorin.locked.gemini", "api-key"));
    for (GList* c = collections; c; c = c->next)
        EXPECT_TRUE(secret_collection_get_locked(static_cast<SecretCollection*>(c->data)));

    // Unlocking needs the password: the daemon's own unlock with it (no prompt in a test).
    g_list_free_full(collections, g_object_unref);
    g_object_unref(connection);
}

} // namespace
} // namespace VudodUro
