#include "VudodUro/Keys/SecretServiceBackend.h"

#include "VudodUro/VudodUroError.h"

#include <libsecret/secret.h>

#include <memory>

namespace VudodUro {

namespace {

const SecretSchema& keySchema() {
    // Items made by other tools with the same attributes are found too.
    static const SecretSchema schema = {
        "com.orvistrand.wendlorin.APIKey",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return schema;
}

struct GErrorBox {
    GError* error = nullptr;
    ~GErrorBox() {
        if (error)
            g_error_free(error);
    }
};

[[noreturn]] void fail(const char* verb, const GError* error) {
    throw VudodUroError::keychain(std::string("Could not ") + verb + " the API key in the keyring: " +
                                  (error && error->message ? error->message : "unknown error"));
}

using Attributes = std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)>;

Attributes attributesOf(const std::string& service, const std::string& account) {
    Attributes attributes(g_hash_table_new(g_str_hash, g_str_equal), g_hash_table_unref);
    g_hash_table_insert(attributes.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    g_hash_table_insert(attributes.get(), const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    return attributes;
}

using Service = std::unique_ptr<SecretService, decltype(&g_object_unref)>;

Service connect(const char* verb) {
    GErrorBox error;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error.error);
    if (!service)
        fail(verb, error.error);
    return Service(service, g_object_unref);
}

struct ItemList {
    GList* items = nullptr;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
    SecretItem* first() const { return items ? static_cast<SecretItem*>(items->data) : nullptr; }
};

// The first item of the service and account.
ItemList search(const std::string& service, const std::string& account, SecretSearchFlags flags, const char* verb) {
    const Service connection = connect(verb);
    const Attributes attributes = attributesOf(service, account);
    GErrorBox error;
    ItemList list;
    list.items = secret_service_search_sync(connection.get(), &keySchema(), attributes.get(), flags, nullptr, &error.error);
    if (error.error)
        fail(verb, error.error);
    return list;
}

std::optional<std::string> secretOf(SecretItem* item) {
    if (!item)
        return std::nullopt;
    SecretValue* value = secret_item_get_secret(item);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string secret(bytes ? bytes : "", bytes ? length : 0);
    secret_value_unref(value);
    return secret;
}

} // namespace

std::optional<std::string> SecretServiceBackend::read(const std::string& service, const std::string& account) const {
    const ItemList list = search(service, account, static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), "read");
    return secretOf(list.first());
}

std::optional<std::string> SecretServiceBackend::readWithoutPrompt(const std::string& service, const std::string& account) const {
    const ItemList list = search(service, account, SECRET_SEARCH_LOAD_SECRETS, "read");
    SecretItem* item = list.first();
    if (!item || secret_item_get_locked(item))
        return std::nullopt;
    return secretOf(item);
}

bool SecretServiceBackend::exists(const std::string& service, const std::string& account) const {
    return search(service, account, SECRET_SEARCH_NONE, "find").first() != nullptr;
}

void SecretServiceBackend::write(const std::string& service, const std::string& account, const std::string& label,
                                 const std::string& secret) {
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    std::unique_ptr<SecretValue, decltype(&secret_value_unref)> valueOwner(value, secret_value_unref);
    const ItemList list = search(service, account, SECRET_SEARCH_UNLOCK, "update");
    GErrorBox error;
    if (SecretItem* item = list.first()) {
        // Only the secret changes: the item keeps its label.
        if (!secret_item_set_secret_sync(item, value, nullptr, &error.error))
            fail("update", error.error);
        return;
    }
    const Attributes attributes = attributesOf(service, account);
    if (!secret_password_storev_binary_sync(&keySchema(), attributes.get(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                            nullptr, &error.error))
        fail("save", error.error);
}

void SecretServiceBackend::remove(const std::string& service, const std::string& account) {
    const Attributes attributes = attributesOf(service, account);
    GErrorBox error;
    secret_password_clearv_sync(&keySchema(), attributes.get(), nullptr, &error.error);
    if (error.error)
        fail("remove", error.error);
}

} // namespace VudodUro
