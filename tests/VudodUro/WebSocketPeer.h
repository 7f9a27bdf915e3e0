#pragma once
// A WebSocket peer on 127.0.0.1 for the transport and client tests: accepts each opening,
// records its headers, runs the test's exchange (told which connection it is, from 0) and
// reports the close code the client sent on the first connection, if any.
#include "tests/Support/LocalServer.h"

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <string>

namespace WendlorinTests {

class WebSocketPeer {
public:
    using Exchange = std::function<void(websocket::stream<tcp::socket&>&, std::stop_token)>;
    using CountedExchange = std::function<void(websocket::stream<tcp::socket&>&, int, std::stop_token)>;

    explicit WebSocketPeer(Exchange exchange)
        : WebSocketPeer(CountedExchange([exchange = std::move(exchange)](auto& ws, int, std::stop_token stop) { exchange(ws, stop); })) {}
    explicit WebSocketPeer(CountedExchange exchange)
        : exchange_(std::move(exchange)), server_([this](tcp::socket& socket, std::stop_token stop) { serve(socket, stop); }) {}

    std::string url(const std::string& path = "/") const { return server_.url(path, "ws"); }
    std::future<int> closeCode() { return closeCode_.get_future(); }
    // The named header (or "target") of the latest opening.
    std::string header(const std::string& name) {
        std::lock_guard lock(mutex_);
        return headers_[name];
    }
    int connections() const { return server_.connections(); }

private:
    void serve(tcp::socket& socket, std::stop_token stop) {
        const int index = next_++;
        websocket::stream<tcp::socket&> ws(socket);
        http::request<http::string_body> opening;
        beast::flat_buffer buffer;
        http::read(socket, buffer, opening);
        {
            std::lock_guard lock(mutex_);
            for (const auto& field : opening)
                headers_[std::string(field.name_string())] = std::string(field.value());
            headers_["target"] = std::string(opening.target());
        }
        ws.accept(opening);
        int code = -1;
        try {
            exchange_(ws, index, stop);
            // Wait for the client's close.
            beast::flat_buffer rest;
            for (;;)
                ws.read(rest);
        } catch (const boost::system::system_error& error) {
            if (error.code() == websocket::error::closed)
                code = ws.reason().code;
        }
        if (index == 0)
            closeCode_.set_value(code);
    }

    CountedExchange exchange_;
    std::atomic<int> next_ = 0;
    std::promise<int> closeCode_;
    std::mutex mutex_;
    std::map<std::string, std::string> headers_;
    LocalServer server_;
};

} // namespace WendlorinTests
