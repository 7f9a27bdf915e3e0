#include "tests/VudodUro/WebSocketPeer.h"

#include "VudodUro/Cancellation.h"
#include "VudodUro/HTTP/WebSocketTransport.h"
#include "VudodUro/VudodUroError.h"

#include <gtest/gtest.h>

#include <future>

namespace VudodUro {
namespace {

using namespace WendlorinTests;

HTTPRequest opening(const std::string& url, double timeout, std::map<std::string, std::string> headers = {}) {
    return HTTPRequest{"GET", url, std::move(headers), std::nullopt, timeout};
}

TEST(BeastWebSocketTransport, MessagesBothWaysAndCloseWith1000) {
    WebSocketPeer peer([](auto& ws, std::stop_token) {
        beast::flat_buffer buffer;
        ws.read(buffer);
        const std::string first = beast::buffers_to_string(buffer.data());
        ws.text(true);
        ws.write(asio::buffer("echo " + first));
        buffer.clear();
        ws.read(buffer);
        ws.binary(true);
        ws.write(buffer.data());
    });
    auto closed = peer.closeCode();
    auto connection = BeastWebSocketTransport().connect(opening(peer.url("/v1/stream?model=m"), 5, {{"Authorization", "Bearer k"}}));
    connection->send(WebSocketMessage::ofText("{\"type\":\"session.update\"}"));
    EXPECT_EQ(connection->receive(), WebSocketMessage::ofText("echo {\"type\":\"session.update\"}"));
    connection->send(WebSocketMessage::ofData({0, 1, 2, 255}));
    const WebSocketMessage binary = connection->receive();
    EXPECT_EQ(binary, WebSocketMessage::ofData({0, 1, 2, 255}));
    EXPECT_NE(WebSocketMessage::ofText("ab"), WebSocketMessage::ofData({'a', 'b'}));
    connection->close();
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(closed.get(), 1000);
    EXPECT_EQ(peer.header("Authorization"), "Bearer k");
    EXPECT_EQ(peer.header("target"), "/v1/stream?model=m");
}

TEST(BeastWebSocketTransport, SilenceTimesOutAndClosesWith1001) {
    WebSocketPeer peer([](auto&, std::stop_token) {});
    auto closed = peer.closeCode();
    auto connection = BeastWebSocketTransport().connect(opening(peer.url(), 2.9));
    try {
        connection->receive();
        ADD_FAILURE() << "a message arrived";
    } catch (const VudodUroError& error) {
        EXPECT_EQ(error.kind(), VudodUroError::Kind::invalidResponse);
        EXPECT_EQ(error.errorDescription(), "The provider sent nothing for 2 seconds.");
    }
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(closed.get(), 1001);
    // The socket is gone for good.
    EXPECT_ANY_THROW(connection->receive());
}

TEST(BeastWebSocketTransport, EachReceiveHasItsOwnTimeOut) {
    WebSocketPeer peer([](auto& ws, std::stop_token stop) {
        ws.text(true);
        for (int i = 0; i < 3; ++i) {
            sleepUnlessStopped(std::chrono::milliseconds(700), stop);
            ws.write(asio::buffer(std::to_string(i)));
        }
    });
    auto connection = BeastWebSocketTransport().connect(opening(peer.url(), 1));
    // 2.1 seconds in all, but never a second without a message.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(connection->receive().text, std::to_string(i));
    connection->close();
}

TEST(BeastWebSocketTransport, RefusedOpeningGivesItsStatusAtTheFirstReceiveOrSend) {
    LocalServer refusing([](tcp::socket& socket, std::stop_token) {
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(socket, buffer, request);
        http::response<http::string_body> response(http::status::unauthorized, 11);
        response.body() = R"({"error":"invalid key"})";
        response.prepare_payload();
        http::write(socket, response);
    });
    BeastWebSocketTransport transport;
    try {
        transport.connect(opening(refusing.url("/", "ws"), 5))->receive();
        ADD_FAILURE() << "no refusal";
    } catch (const WebSocketRefusal& refusal) {
        EXPECT_EQ(refusal.status(), 401);
    }
    try {
        transport.connect(opening(refusing.url("/", "ws"), 5))->send(WebSocketMessage::ofText("x"));
        ADD_FAILURE() << "no refusal";
    } catch (const WebSocketRefusal& refusal) {
        EXPECT_EQ(refusal, WebSocketRefusal(401));
    }
}

TEST(BeastWebSocketTransport, UnreachableOrForeignAddressesFailAtTheFirstUse) {
    unsigned short closedPort;
    {
        LocalServer gone([](tcp::socket&, std::stop_token) {});
        closedPort = gone.port();
    }
    auto connection = BeastWebSocketTransport().connect(opening("ws://127.0.0.1:" + std::to_string(closedPort) + "/", 5));
    EXPECT_THROW(connection->receive(), boost::system::system_error);
    EXPECT_THROW(BeastWebSocketTransport().connect(opening("ftp://127.0.0.1/", 5))->receive(), VudodUroError);
}

TEST(BeastWebSocketTransport, MessagesOver16MiBFail) {
    WebSocketPeer peer([](auto& ws, std::stop_token) {
        ws.binary(true);
        ws.write(asio::buffer(std::string(maximumWebSocketMessage, 'a')));
        ws.write(asio::buffer(std::string(maximumWebSocketMessage + 1, 'b')));
    });
    auto connection = BeastWebSocketTransport().connect(opening(peer.url(), 10));
    EXPECT_EQ(connection->receive().data.size(), maximumWebSocketMessage);
    try {
        connection->receive();
        ADD_FAILURE() << "an oversized message was taken";
    } catch (const boost::system::system_error& error) {
        EXPECT_EQ(error.code(), websocket::error::message_too_big);
    }
}

TEST(BeastWebSocketTransport, StopRequestCancelsAWaitingReceiveAndClosesWith1001) {
    WebSocketPeer peer([](auto&, std::stop_token) {});
    auto closed = peer.closeCode();
    auto connection = BeastWebSocketTransport().connect(opening(peer.url(), 30));
    std::stop_source source;
    std::jthread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        source.request_stop();
    });
    EXPECT_THROW(connection->receive(source.get_token()), CancellationError);
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(closed.get(), 1001);
}

TEST(BeastWebSocketTransport, CloseEndsAWaitingReceive) {
    WebSocketPeer peer([](auto&, std::stop_token) {});
    auto closed = peer.closeCode();
    auto connection = BeastWebSocketTransport().connect(opening(peer.url(), 30));
    std::jthread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        connection->close();
    });
    EXPECT_THROW(connection->receive(), boost::system::system_error);
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(closed.get(), 1000);
}

} // namespace
} // namespace VudodUro
