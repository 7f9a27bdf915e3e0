#include "VudodUro/Synthesis/ProviderExchange.h"

#include "VudodUro/Cancellation.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Keys/Redactor.h"
#include "VudodUro/Synthesis/ProviderRefusal.h"
#include "VudodUro/VudodUroError.h"

namespace VudodUro::ProviderExchange {

HTTPResponse send(const HTTPTransport& transport, const HTTPRequest& request, const APIKey& key, std::stop_token stop) {
    try {
        return transport.send(request, stop);
    } catch (const VudodUroError&) {
        throw;
    } catch (const CancellationError&) {
        throw CancellationError();
    } catch (const std::exception& failure) {
        throw VudodUroError::invalidResponse(Redactor::sanitize(std::string("The request failed: ") + failure.what(), {key}));
    }
}

void refuse(std::string_view provider, const HTTPResponse& response, const APIKey& key, std::size_t limit) {
    const std::string body = Redactor::sanitize(JSText::prefix(response.text(), static_cast<std::ptrdiff_t>(limit)), {key});
    const auto explained = ProviderRefusal::explanation(provider, response.status, body);
    throw VudodUroError::provider(std::string(provider), response.status,
                                  explained ? Redactor::sanitize(*explained, {key}) : body);
}

} // namespace VudodUro::ProviderExchange
