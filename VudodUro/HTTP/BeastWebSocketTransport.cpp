#include "VudodUro/Cancellation.h"
#include "VudodUro/HTTP/WebSocketTransport.h"
#include "VudodUro/VudodUroError.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <cmath>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace VudodUro {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

WebSocketRefusal::WebSocketRefusal(std::int64_t status)
    : status_(status), text_("The provider refused the connection with HTTP status " + std::to_string(status) + ".") {}

namespace {

// How long a closing handshake may take before the socket is shut without it.
constexpr auto closingGrace = std::chrono::seconds(1);

struct Address {
    bool secure = false;
    std::string host;
    std::string port;
    std::string target;
};

// ws, wss, http and https addresses; none for anything else.
std::optional<Address> parseAddress(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    const auto part = [&](CURLUPart which) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, 0) != CURLUE_OK)
            return std::nullopt;
        std::string value(text);
        curl_free(text);
        return value;
    };
    const auto scheme = part(CURLUPART_SCHEME);
    auto host = part(CURLUPART_HOST);
    if (!scheme || !host)
        return std::nullopt;
    Address address;
    const std::string lowered = lowercasedASCII(*scheme);
    if (lowered == "wss" || lowered == "https")
        address.secure = true;
    else if (lowered != "ws" && lowered != "http")
        return std::nullopt;
    if (host->size() > 2 && host->front() == '[' && host->back() == ']')
        host = host->substr(1, host->size() - 2);
    address.host = *host;
    address.port = part(CURLUPART_PORT).value_or(address.secure ? "443" : "80");
    address.target = part(CURLUPART_PATH).value_or("/");
    if (const auto query = part(CURLUPART_QUERY))
        address.target += "?" + *query;
    return address;
}

std::chrono::steady_clock::duration secondsToDuration(double seconds) {
    const double bounded = std::isfinite(seconds) && seconds > 0 ? std::min(seconds, 1e9) : 60.0;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(bounded));
}

using PlainSocket = websocket::stream<beast::tcp_stream>;
using SecureSocket = websocket::stream<asio::ssl::stream<beast::tcp_stream>>;

// One connection: its socket lives on its own Asio thread; the callers' threads hand work
// to it and wait for the result.
template <class Socket>
class BeastConnection final : public WebSocketConnection {
public:
    BeastConnection(HTTPRequest request, std::optional<Address> address)
        : request_(std::move(request)),
          address_(std::move(address)),
          timeout_(secondsToDuration(request_.timeout)),
          work_(asio::make_work_guard(context_)),
          openSignal_(context_, std::chrono::steady_clock::time_point::max()) {
        if constexpr (std::is_same_v<Socket, SecureSocket>) {
            tls_.emplace(asio::ssl::context::tls_client);
            tls_->set_default_verify_paths();
            tls_->set_verify_mode(asio::ssl::verify_peer);
            socket_.emplace(context_, *tls_);
        } else {
            socket_.emplace(context_);
        }
    }

    ~BeastConnection() override {
        asio::post(context_, [this] {
            if (!closing_)
                beast::get_lowest_layer(*socket_).close();
        });
        work_.reset();
        if (thread_.joinable())
            thread_.join();
    }

    void start() {
        asio::co_spawn(context_, open(), asio::detached);
        thread_ = std::thread([this] { context_.run(); });
    }

    void send(const WebSocketMessage& message, std::stop_token stop) override {
        std::lock_guard lock(sendMutex_);
        auto result = asio::co_spawn(context_, write(message), asio::use_future);
        const std::stop_callback<CloseOnStop> onStop(stop, CloseOnStop{this});
        try {
            result.get();
        } catch (...) {
            if (stop.stop_requested())
                throw CancellationError();
            throwRefusalOrRethrow();
        }
    }

    WebSocketMessage receive(std::stop_token stop) override {
        std::lock_guard lock(receiveMutex_);
        auto timedOut = std::make_shared<std::atomic<bool>>(false);
        auto result = asio::co_spawn(context_, read(timedOut), asio::use_future);
        const std::stop_callback<CloseOnStop> onStop(stop, CloseOnStop{this});
        try {
            return result.get();
        } catch (...) {
            if (stop.stop_requested())
                throw CancellationError();
            if (*timedOut) {
                const auto seconds = static_cast<long long>(std::floor(std::min(request_.timeout, 1e15)));
                throw VudodUroError::invalidResponse("The provider sent nothing for " + std::to_string(seconds) + " seconds.");
            }
            throwRefusalOrRethrow();
        }
    }

    void close() override {
        // The destructor lets every posted task run before the thread ends, so `this` stays valid.
        asio::post(context_, [this] { closeSoon(websocket::close_code::normal); });
    }

private:
    // A stop request closes the socket with 1001, which ends the waiting call.
    struct CloseOnStop {
        BeastConnection* connection;
        void operator()() const {
            asio::post(connection->context_, [c = connection] { c->closeSoon(websocket::close_code::going_away); });
        }
    };

    [[noreturn]] void throwRefusalOrRethrow() {
        if (const auto status = refusal_.load(); status != 0)
            throw WebSocketRefusal(status);
        throw;
    }

    // The opening: name lookup, connection, TLS, then the WebSocket handshake whose HTTP
    // answer is kept, so that a refusal can be reported with its status.
    asio::awaitable<void> open() {
        try {
            if (!address_)
                throw VudodUroError::invalidRequest("The WebSocket address is not a ws or wss address.");
            auto& socket = *socket_;
            auto& lowest = beast::get_lowest_layer(socket);
            tcp::resolver resolver(context_);
            lowest.expires_after(timeout_);
            const auto endpoints = co_await resolver.async_resolve(address_->host, address_->port, asio::use_awaitable);
            if (closing_)
                throw boost::system::system_error(asio::error::operation_aborted);
            co_await lowest.async_connect(endpoints, asio::use_awaitable);
            if constexpr (std::is_same_v<Socket, SecureSocket>) {
                auto& tls = socket.next_layer();
                if (!SSL_set_tlsext_host_name(tls.native_handle(), address_->host.c_str()))
                    throw boost::system::system_error(
                        boost::system::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
                tls.set_verify_callback(asio::ssl::host_name_verification(address_->host));
                co_await tls.async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
            }
            // The opening keeps the connection's deadline; after it, receives have their own
            // timers and a closing handshake its grace. No timer of the stream's own stays
            // behind to hold the socket's thread.
            websocket::stream_base::timeout timeouts{};
            timeouts.handshake_timeout = websocket::stream_base::none();
            timeouts.idle_timeout = websocket::stream_base::none();
            timeouts.keep_alive_pings = false;
            socket.set_option(timeouts);
            socket.read_message_max(maximumWebSocketMessage);
            socket.set_option(websocket::stream_base::decorator([headers = request_.headers](websocket::request_type& opening) {
                for (const auto& [name, value] : headers)
                    opening.set(name, value);
            }));
            std::string host = address_->host;
            if (host.find(':') != std::string::npos)
                host = "[" + host + "]";
            if (!((address_->secure && address_->port == "443") || (!address_->secure && address_->port == "80")))
                host += ":" + address_->port;
            boost::system::error_code error;
            co_await socket.async_handshake(answer_, host, address_->target, asio::redirect_error(asio::use_awaitable, error));
            if (error) {
                const unsigned status = answer_.result_int();
                if (status != 0 && status != 101 && (status < 200 || status > 299))
                    refusal_ = status;
                throw boost::system::system_error(error);
            }
            lowest.expires_never();
            if (closing_)
                throw boost::system::system_error(asio::error::operation_aborted);
            opened_ = true;
        } catch (...) {
            openFailure_ = std::current_exception();
        }
        openDone_ = true;
        openSignal_.cancel();
    }

    asio::awaitable<void> awaitOpen() {
        while (!openDone_) {
            boost::system::error_code ignored;
            co_await openSignal_.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
        }
        if (openFailure_)
            std::rethrow_exception(openFailure_);
    }

    asio::awaitable<void> write(WebSocketMessage message) {
        co_await awaitOpen();
        auto& socket = *socket_;
        if (message.kind == WebSocketMessage::Kind::text) {
            socket.text(true);
            co_await socket.async_write(asio::buffer(message.text), asio::use_awaitable);
        } else {
            socket.binary(true);
            co_await socket.async_write(asio::buffer(message.data), asio::use_awaitable);
        }
    }

    asio::awaitable<WebSocketMessage> read(std::shared_ptr<std::atomic<bool>> timedOut) {
        // The time-out counts from the start of this call, the opening included.
        asio::steady_timer timer(context_, timeout_);
        timer.async_wait([this, timedOut](boost::system::error_code error) {
            if (error)
                return;
            *timedOut = true;
            closeSoon(websocket::close_code::going_away);
        });
        struct CancelTimer {
            asio::steady_timer& timer;
            ~CancelTimer() { timer.cancel(); }
        } cancelTimer{timer};

        co_await awaitOpen();
        beast::flat_buffer buffer;
        co_await socket_->async_read(buffer, asio::use_awaitable);
        const auto bytes = buffer.data();
        const auto* first = static_cast<const char*>(bytes.data());
        if (socket_->got_text())
            co_return WebSocketMessage::ofText(std::string(first, bytes.size()));
        co_return WebSocketMessage::ofData(std::vector<std::uint8_t>(first, first + bytes.size()));
    }

    // Starts the closing handshake with code; the socket is shut when the service answers
    // it or after a short grace, so that waiting calls end promptly.
    void closeSoon(websocket::close_code code) {
        if (closing_)
            return;
        closing_ = true;
        auto& lowest = beast::get_lowest_layer(*socket_);
        if (!opened_) {
            lowest.close(); // ends the opening where it stands
            openSignal_.cancel();
            return;
        }
        auto grace = std::make_shared<asio::steady_timer>(context_, closingGrace);
        grace->async_wait([this](boost::system::error_code error) {
            if (!error)
                beast::get_lowest_layer(*socket_).close();
        });
        socket_->async_close(code, [this, grace](boost::system::error_code) {
            grace->cancel();
            beast::get_lowest_layer(*socket_).close();
        });
    }

    HTTPRequest request_;
    std::optional<Address> address_;
    std::chrono::steady_clock::duration timeout_;
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::optional<asio::ssl::context> tls_;
    std::optional<Socket> socket_;
    websocket::response_type answer_;
    asio::steady_timer openSignal_;
    // Touched on the socket's thread only, except the refusal, which callers read.
    bool openDone_ = false;
    bool opened_ = false;
    bool closing_ = false;
    std::exception_ptr openFailure_;
    std::atomic<std::int64_t> refusal_ = 0;
    std::mutex sendMutex_;
    std::mutex receiveMutex_;
    std::thread thread_;
};

} // namespace

std::shared_ptr<WebSocketConnection> BeastWebSocketTransport::connect(const HTTPRequest& request) const {
    auto address = parseAddress(request.url);
    if (address && address->secure) {
        auto connection = std::make_shared<BeastConnection<SecureSocket>>(request, std::move(address));
        connection->start();
        return connection;
    }
    auto connection = std::make_shared<BeastConnection<PlainSocket>>(request, std::move(address));
    connection->start();
    return connection;
}

} // namespace VudodUro
