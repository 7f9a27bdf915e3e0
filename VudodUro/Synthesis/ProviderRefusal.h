#pragma once
// Plain sentences for the refusals of the speech services that the person can act on (a
// key that is not accepted, a missing permission, an account without money), and the one
// way the clients turn a JSON value into a request body.
#include "VudodUro/JSON/JSValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

namespace ProviderRefusal {

// For a status of 401, 402 or 403 whose body (already redacted and cut) is a JSON object
// of a shape the voice side knows, the sentence naming the provider and what to do.
std::optional<std::string> explanation(std::string_view provider, std::int64_t status, std::string_view body);
// The permission a message says is missing ("permission text_to_speech" gives text_to_speech).
std::optional<std::string> permissionName(std::string_view message);

} // namespace ProviderRefusal

namespace ProviderHTTP {

// The value's compact JSON text as UTF-8, members in their stored order.
std::vector<std::uint8_t> json(const JSValue& value);

} // namespace ProviderHTTP

} // namespace VudodUro
