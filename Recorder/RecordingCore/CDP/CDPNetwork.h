#pragma once
// What the debugging endpoint's HTTP listing and the page sockets share: the loopback
// address they connect to (never through a proxy or a name lookup), the Host header they
// send, and how a network failure reads.
#include "Recorder/RecordingCore/CDP/CDPEndpoint.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <string>
#include <string_view>

namespace RecordingCore::CDPNetwork {

// The endpoint's numeric host and port.
boost::asio::ip::tcp::endpoint address(const CDPEndpoint& endpoint);
// "127.0.0.1:9222", "[::1]:9222".
std::string hostHeader(const CDPEndpoint& endpoint);
// RecordingError interrupted: what was done, ": " and the system's text, with a full stop.
RecordingError failure(std::string_view step, const boost::system::error_code& error);

} // namespace RecordingCore::CDPNetwork
