#pragma once
// A small TCP server on 127.0.0.1 for the transport and client tests: every accepted
// connection runs the test's handler on its own thread, with a stop token that is set
// when the server stops. Helpers speak HTTP and WebSocket over Boost.Beast.
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace WendlorinTests {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

class LocalServer {
public:
    using Handler = std::function<void(tcp::socket&, std::stop_token)>;

    explicit LocalServer(Handler handler)
        : handler_(std::move(handler)), acceptor_(context_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        port_ = acceptor_.local_endpoint().port();
        acceptThread_ = std::jthread([this](std::stop_token stop) { acceptLoop(stop); });
    }
    ~LocalServer() { stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    unsigned short port() const { return port_; }
    std::string url(const std::string& path = "/", const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    int connections() const { return connections_; }

    void stop() {
        if (stopped_.exchange(true))
            return;
        acceptThread_.request_stop();
        // Wake the blocking accept with a connection of our own.
        try {
            asio::io_context wake;
            tcp::socket socket(wake);
            socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        } catch (...) {
        }
        acceptThread_.join();
        std::list<std::jthread> workers;
        {
            std::lock_guard lock(mutex_);
            workers.swap(workers_);
        }
        for (auto& worker : workers)
            worker.request_stop();
        {
            // Ends blocking reads and writes of handlers still at work.
            std::lock_guard lock(mutex_);
            for (const int fd : open_)
                ::shutdown(fd, SHUT_RDWR);
        }
        workers.clear();
    }

private:
    void acceptLoop(std::stop_token stop) {
        while (!stop.stop_requested()) {
            tcp::socket socket(context_);
            boost::system::error_code error;
            acceptor_.accept(socket, error);
            if (error || stop.stop_requested())
                break;
            ++connections_;
            std::lock_guard lock(mutex_);
            open_.insert(socket.native_handle());
            workers_.emplace_back([this, s = std::move(socket)](std::stop_token workerStop) mutable {
                const int fd = s.native_handle();
                try {
                    handler_(s, workerStop);
                } catch (...) {
                }
                std::lock_guard lock(mutex_);
                open_.erase(fd);
                boost::system::error_code ignored;
                s.shutdown(tcp::socket::shutdown_both, ignored);
                s.close(ignored);
            });
        }
    }

    Handler handler_;
    asio::io_context context_;
    tcp::acceptor acceptor_;
    unsigned short port_ = 0;
    std::atomic<int> connections_ = 0;
    std::atomic<bool> stopped_ = false;
    std::mutex mutex_;
    std::set<int> open_;
    std::list<std::jthread> workers_;
    std::jthread acceptThread_;
};

// Sleeps up to the duration, less when the stop token is set.
inline void sleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (!stop.stop_requested() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Reads requests on one connection and answers each with respond(request) until the
// client closes it; the requests are recorded for the test.
class RecordingHTTPServer {
public:
    using Respond = std::function<http::response<http::string_body>(const http::request<http::string_body>&)>;

    explicit RecordingHTTPServer(Respond respond)
        : respond_(std::move(respond)), server_([this](tcp::socket& socket, std::stop_token stop) { serve(socket, stop); }) {}

    std::string url(const std::string& path = "/") const { return server_.url(path); }
    unsigned short port() const { return server_.port(); }
    std::vector<http::request<http::string_body>> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    void stop() { server_.stop(); }

private:
    void serve(tcp::socket& socket, std::stop_token stop) {
        beast::flat_buffer buffer;
        while (!stop.stop_requested()) {
            http::request<http::string_body> request;
            boost::system::error_code error;
            http::read(socket, buffer, request, error);
            if (error)
                return;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            auto response = respond_(request);
            response.version(request.version());
            response.prepare_payload();
            http::write(socket, response, error);
            if (error || !request.keep_alive())
                return;
        }
    }

    Respond respond_;
    mutable std::mutex mutex_;
    std::vector<http::request<http::string_body>> requests_;
    LocalServer server_;
};

inline http::response<http::string_body> makeResponse(http::status status, std::string body = {},
                                                      std::string contentType = "application/json") {
    http::response<http::string_body> response(status, 11);
    response.set(http::field::content_type, contentType);
    response.body() = std::move(body);
    return response;
}

// Base64 with "=" padding, as services put audio into JSON answers.
inline std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t group = (bytes[i] << 16) | ((i + 1 < bytes.size() ? bytes[i + 1] : 0) << 8) |
                                    (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return out;
}

} // namespace WendlorinTests
