#pragma once
// The streaming speech services' sockets: a transport opens a connection with an ordinary
// request (address and headers), the connection sends and receives text and binary
// messages and is closed by the client. Every receive has its own time-out, so a silent
// service cannot hang a client, and a refused opening handshake is reported with its HTTP
// status at the first send or receive.
#include "VudodUro/HTTP/HTTPMessages.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

struct WebSocketMessage {
    enum class Kind { text, data };
    Kind kind = Kind::text;
    std::string text;
    std::vector<std::uint8_t> data;

    static WebSocketMessage ofText(std::string text) { return {Kind::text, std::move(text), {}}; }
    static WebSocketMessage ofData(std::vector<std::uint8_t> data) { return {Kind::data, {}, std::move(data)}; }
    // The text's UTF-8 bytes, or the data.
    std::string_view payload() const {
        return kind == Kind::text ? std::string_view(text)
                                  : std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
    }

    bool operator==(const WebSocketMessage&) const = default;
};

// The service answered the opening request with this status instead of switching protocols.
class WebSocketRefusal : public std::exception {
public:
    explicit WebSocketRefusal(std::int64_t status);
    std::int64_t status() const noexcept { return status_; }
    const char* what() const noexcept override { return text_.c_str(); }
    bool operator==(const WebSocketRefusal& other) const { return status_ == other.status_; }

private:
    std::int64_t status_;
    std::string text_;
};

// One open socket, shared by the client's threads: a send may run while a receive waits.
class WebSocketConnection {
public:
    virtual ~WebSocketConnection() = default;
    // Waits until the message is sent. Fails with WebSocketRefusal when the opening was
    // refused, else with the network's error.
    virtual void send(const WebSocketMessage& message, std::stop_token stop = {}) = 0;
    // Waits for the next message, at most the opening request's timeout counted from this
    // call. A time-out fails with VudodUroError::invalidResponse ("The provider sent
    // nothing for N seconds.") and closes the socket with 1001; a stop request fails with
    // CancellationError and closes it with 1001 too.
    virtual WebSocketMessage receive(std::stop_token stop = {}) = 0;
    // Starts the closing handshake with 1000 and returns at once; a waiting receive fails.
    virtual void close() = 0;
};

class WebSocketTransport {
public:
    virtual ~WebSocketTransport() = default;
    // Starts opening the socket and returns at once: a failed or refused opening shows at
    // the first send or receive. The request's method and body are not used.
    virtual std::shared_ptr<WebSocketConnection> connect(const HTTPRequest& request) const = 0;
};

// Boost.Beast over Asio: ws and wss (http and https stand for them), TLS through OpenSSL
// with the system's trusted certificates and host name checks, incoming messages of at
// most 16 MiB, a steady timer per receive. Network failures come as
// boost::system::system_error, unchanged.
class BeastWebSocketTransport final : public WebSocketTransport {
public:
    std::shared_ptr<WebSocketConnection> connect(const HTTPRequest& request) const override;
};

// The largest incoming message a connection takes.
inline constexpr std::size_t maximumWebSocketMessage = 16 * 1024 * 1024;

} // namespace VudodUro
