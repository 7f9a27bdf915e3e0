#include "VudodUro/Synthesis/ProviderRefusal.h"

#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"


namespace VudodUro {

namespace ProviderRefusal {

namespace {

std::optional<std::string> stringMember(const JSValue& object, std::string_view key) {
    const JSValue* member = object[key];
    if (!member || !member->stringValue())
        return std::nullopt;
    return *member->stringValue();
}

std::string invalidKey(std::string_view provider, std::string_view kind) {
    return std::string(provider) + " does not accept this key (" + std::string(kind) +
           "). Check the key in the app's Settings, under Voices.";
}

std::optional<std::string> detailShape(std::string_view provider, const JSValue& detail) {
    const std::string message = stringMember(detail, "message").value_or("");
    auto kind = stringMember(detail, "status");
    if (!kind)
        kind = stringMember(detail, "code");
    if (!kind)
        return std::nullopt;
    const std::string name(provider);
    if (*kind == "missing_permissions") {
        const std::string where = ". Turn it on for the key in " + name + " (Developers \xE2\x80\xBA API keys)";
        if (const auto permission = permissionName(message)) {
            std::string hint;
            if (*permission == "speech_to_text")
                hint = ", or use another listening option";
            else if (*permission == "text_to_speech")
                hint = ", or choose another voice in the app's Settings, under Voices";
            return "This " + name + " key lacks the " + *permission + " permission (missing_permissions)" + where + hint + ".";
        }
        return "This " + name + " key lacks a permission this request needs (missing_permissions: " + message + ")" + where + ".";
    }
    if (*kind == "invalid_api_key")
        return invalidKey(provider, "invalid_api_key");
    return std::nullopt;
}

} // namespace

std::optional<std::string> explanation(std::string_view provider, std::int64_t status, std::string_view body) {
    if (status != 401 && status != 402 && status != 403)
        return std::nullopt;
    JSValue document;
    try {
        document = JSONParser::parse(body);
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
    if (!document.isObject())
        return std::nullopt;
    const std::string name(provider);

    if (const JSValue* detail = document["detail"]; detail && detail->isObject())
        return detailShape(provider, *detail);

    if (const JSValue* error = document["error"]; error && error->isObject()) {
        const std::string message = stringMember(*error, "message").value_or("");
        constexpr std::string_view marker = "Missing scopes: ";
        if (const auto at = message.find(marker); at != std::string::npos) {
            std::string scope = message.substr(at + marker.size());
            scope = scope.substr(0, scope.find(' '));
            const auto first = scope.find_first_not_of(".,");
            scope = first == std::string::npos ? std::string() : scope.substr(first, scope.find_last_not_of(".,") - first + 1);
            if (!scope.empty())
                return "This " + name + " key lacks the " + scope + " permission. Give the key that permission in " + name +
                       "'s API key settings, or use another key.";
        }
        if (stringMember(*error, "code") == "invalid_api_key")
            return invalidKey(provider, "invalid_api_key");
    }

    const auto type = stringMember(document, "error_type");
    if (!type)
        return std::nullopt;
    if (*type == "unauthenticated")
        return invalidKey(provider, "unauthenticated");
    if (*type == "permission_denied")
        return "This " + name + " key may not do this (permission_denied). Check the key's project in the Soniox Console, or use another key.";
    if (*type == "organization_balance_exhausted" || *type == "organization_monthly_budget_exhausted" ||
        *type == "project_monthly_budget_exhausted")
        return "The " + name + " account cannot pay for this request (" + *type +
               "). Add credit or raise the budget in the Soniox Console.";
    return std::nullopt;
}

// The first match of permissions?:?\s+['"]?([a-z][a-z0-9_]*), case-sensitive. Each step of
// the pattern either takes its character or cannot match by leaving it, so one left-to-right
// pass per candidate decides it.
std::optional<std::string> permissionName(std::string_view message) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    const auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    for (std::size_t start = message.find("permission"); start != std::string_view::npos;
         start = message.find("permission", start + 1)) {
        std::size_t at = start + 10;
        if (at < message.size() && message[at] == 's')
            ++at;
        if (at < message.size() && message[at] == ':')
            ++at;
        const std::size_t spaces = at;
        while (at < message.size() && isSpace(message[at]))
            ++at;
        if (at == spaces)
            continue;
        if (at < message.size() && (message[at] == '\'' || message[at] == '"'))
            ++at;
        if (at >= message.size() || !isLower(message[at]))
            continue;
        const std::size_t word = at;
        while (at < message.size() && (isLower(message[at]) || (message[at] >= '0' && message[at] <= '9') || message[at] == '_'))
            ++at;
        const std::string name(message.substr(word, at - word));
        if (name == "to" || name == "for" || name == "the" || name == "a")
            return std::nullopt;
        return name;
    }
    return std::nullopt;
}

} // namespace ProviderRefusal

namespace ProviderHTTP {

std::vector<std::uint8_t> json(const JSValue& value) {
    const std::string text = jsonString(value);
    return {text.begin(), text.end()};
}

} // namespace ProviderHTTP

} // namespace VudodUro
