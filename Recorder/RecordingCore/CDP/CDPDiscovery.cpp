#include "Recorder/RecordingCore/CDP/CDPDiscovery.h"

#include "Recorder/RecordingCore/CDP/CDPEndpoint.h"
#include "Recorder/RecordingCore/CDP/CDPNetwork.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

namespace RecordingCore {

namespace beast = boost::beast;
namespace http = boost::beast::http;

Task<std::vector<CDPTarget>> CDPDiscovery::targets(std::string endpointText) {
    const CDPEndpoint endpoint(endpointText);
    beast::tcp_stream stream(co_await asio::this_coro::executor);
    // The whole exchange, connection included, has five seconds.
    stream.expires_after(std::chrono::seconds(5));
    boost::system::error_code error;
    co_await stream.async_connect(CDPNetwork::address(endpoint), asio::redirect_error(asio::use_awaitable, error));
    if (error)
        throw CDPNetwork::failure("Listing the browser's targets", error);

    http::request<http::empty_body> request(http::verb::get, "/json/list", 11);
    request.set(http::field::host, CDPNetwork::hostHeader(endpoint));
    request.set(http::field::accept, "application/json");
    co_await http::async_write(stream, request, asio::redirect_error(asio::use_awaitable, error));
    if (error)
        throw CDPNetwork::failure("Listing the browser's targets", error);

    // The head first: its status and announced length decide before any body is read.
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(boost::none);
    co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
    if (error)
        throw CDPNetwork::failure("Listing the browser's targets", error);
    const auto announced = parser.content_length();
    if (parser.get().result_int() != 200 || (announced && *announced > maximumBodyBytes))
        throw RecordingError::invalid("Invalid or oversized CDP discovery response.");
    parser.body_limit(maximumBodyBytes);
    co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
    if (error == http::error::body_limit)
        throw RecordingError::invalid("CDP discovery exceeded the response limit.");
    if (error)
        throw CDPNetwork::failure("Listing the browser's targets", error);
    boost::system::error_code ignored;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);

    const JSONValue list = parseRecordText(parser.get().body(), "targets");
    const JSONValue::Array* entries = list.arrayValue();
    if (!entries)
        throw RecordingError::invalid("targets: the browser's target list is not an array.");
    if (entries->size() > maximumTargets)
        throw RecordingError::invalid("Too many CDP targets.");
    std::vector<CDPTarget> pages;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        CDPTarget target = CDPTarget::fromJSON((*entries)[i], "targets[" + std::to_string(i) + "]");
        if (target.type == "page")
            pages.push_back(std::move(target));
    }
    for (const auto& page : pages)
        if (page.webSocketDebuggerUrl)
            endpoint.validateWebSocket(*page.webSocketDebuggerUrl, page.id);
    co_return pages;
}

} // namespace RecordingCore
