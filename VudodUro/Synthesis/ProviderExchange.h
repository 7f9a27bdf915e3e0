#pragma once
// The steps every speech client takes around one request: send it once, and turn what
// comes back wrong into the voice side's errors with every key kept out of the text.
#include "VudodUro/HTTP/HTTPTransport.h"
#include "VudodUro/Keys/APIKey.h"

#include <cstddef>
#include <stop_token>
#include <string_view>

namespace VudodUro::ProviderExchange {

// Sends once. A VudodUroError passes unchanged, a stop request ends in CancellationError,
// any other failure becomes invalidResponse "The request failed: <what happened>", redacted.
HTTPResponse send(const HTTPTransport& transport, const HTTPRequest& request, const APIKey& key, std::stop_token stop);

// The provider error of a refusal: the body cut to `limit` UTF-16 code units and redacted,
// or the plain explanation of a key, permission or budget refusal, redacted too.
[[noreturn]] void refuse(std::string_view provider, const HTTPResponse& response, const APIKey& key, std::size_t limit);

} // namespace VudodUro::ProviderExchange
