#include "Recorder/RecordingCore/CDP/CDPNetwork.h"

#include <boost/asio/ip/address.hpp>

namespace RecordingCore::CDPNetwork {

boost::asio::ip::tcp::endpoint address(const CDPEndpoint& endpoint) {
    std::string host = endpoint.host();
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return {boost::asio::ip::make_address(host), static_cast<unsigned short>(endpoint.port())};
}

std::string hostHeader(const CDPEndpoint& endpoint) {
    const std::string& host = endpoint.host();
    const bool bare6 = host.find(':') != std::string::npos && host.front() != '[';
    return (bare6 ? "[" + host + "]" : host) + ":" + std::to_string(endpoint.port());
}

RecordingError failure(std::string_view step, const boost::system::error_code& error) {
    return RecordingError::interrupted(std::string(step) + ": " + error.message() + ".");
}

} // namespace RecordingCore::CDPNetwork
