#include "tests/Support/LocalServer.h"

#include "VudodUro/Cancellation.h"
#include "VudodUro/HTTP/HTTPTransport.h"
#include "VudodUro/HTTP/MultipartForm.h"
#include "VudodUro/VudodUroError.h"

#include <gtest/gtest.h>

namespace VudodUro {
namespace {

using namespace WendlorinTests;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string textOf(const std::vector<std::uint8_t>& data) { return {data.begin(), data.end()}; }

TEST(HTTPMessages, StatusHeadersTextAndRedaction) {
    for (const auto& [status, success] : std::vector<std::pair<int, bool>>{
             {200, true}, {299, true}, {101, false}, {199, false}, {300, false}, {404, false}})
        EXPECT_EQ(HTTPResponse(status, {}, {}).isSuccess(), success) << status;

    const HTTPResponse response(200, {{"Content-Type", "a"}, {"X-Thing", "b"}}, {0xFF});
    EXPECT_EQ(response.headers.count("content-type"), 1u);
    EXPECT_EQ(response.header("CONTENT-type"), "a");
    EXPECT_EQ(response.header("missing"), std::nullopt);
    EXPECT_EQ(response.text(), "\xEF\xBF\xBD");
    EXPECT_EQ(HTTPResponse(200, {}, {}).text(), "");
    EXPECT_EQ(HTTPResponse(200, {}, bytes("caf\xC3\xA9 \xE2\x82")).text(), "caf\xC3\xA9 \xEF\xBF\xBD");

    HTTPRequest request;
    request.headers = {{"Authorization", "Bearer k"}, {"X-Goog-Api-Key", "g"}, {"xi-api-key", "e"}, {"Content-Type", "application/json"}};
    const auto shown = request.redactedHeaders();
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"Authorization", "<redacted>"},
                                                         {"X-Goog-Api-Key", "<redacted>"},
                                                         {"xi-api-key", "<redacted>"},
                                                         {"Content-Type", "application/json"}}));
    EXPECT_EQ(request.headers.at("Authorization"), "Bearer k");
    EXPECT_EQ(request.header("xi-API-key"), "e");
    EXPECT_EQ(request.header("accept"), std::nullopt);
}

TEST(MultipartForm, BodyByteForByte) {
    MultipartForm form("B");
    EXPECT_EQ(form.contentType(), "multipart/form-data; boundary=B");
    EXPECT_EQ(textOf(form.body()), "--B--\r\n");

    form.addFile("file", "t\xC3\xA9.wav", "audio/wav", bytes("a\r\n--B\r\nz"));
    form.addField("empty", "");
    EXPECT_EQ(textOf(form.body()), textOf(form.body()));
    form.addField("n\xC3\xA4me", "v\"1");
    EXPECT_EQ(textOf(form.body()),
              "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"t\xC3\xA9.wav\"\r\n"
              "Content-Type: audio/wav\r\n\r\na\r\n--B\r\nz\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"empty\"\r\n\r\n\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"n\xC3\xA4me\"\r\n\r\nv\"1\r\n"
              "--B--\r\n");

    const auto random = MultipartForm::withRandomBoundary();
    EXPECT_EQ(random.boundary().size(), 45u);
    EXPECT_TRUE(random.boundary().starts_with("VudodUro-"));
    EXPECT_NE(random.boundary(), MultipartForm::withRandomBoundary().boundary());
}

TEST(CurlHTTPTransport, RefusalsAreAnswersAndRequestsArriveAsWritten) {
    RecordingHTTPServer server([](const auto& request) {
        auto response = makeResponse(http::status::not_found, R"({"detail":"no voice"})");
        response.set("X-Request-Id", "r1");
        if (request.target() == "/ok")
            response.result(http::status::ok);
        return response;
    });
    CurlHTTPTransport transport;
    HTTPRequest request{"POST", server.url("/v1/x?q=1"), {{"xi-api-key", "k1"}, {"Content-Type", "application/json"}}, bytes("{}"), 5};
    const HTTPResponse refused = transport.send(request);
    EXPECT_EQ(refused.status, 404);
    EXPECT_FALSE(refused.isSuccess());
    EXPECT_EQ(refused.text(), R"({"detail":"no voice"})");
    EXPECT_EQ(refused.header("x-request-id"), "r1");

    HTTPRequest bare{"POST", server.url("/ok"), {}, std::nullopt, 5};
    EXPECT_EQ(transport.send(bare).status, 200);
    HTTPRequest removal{"DELETE", server.url("/ok"), {}, std::nullopt, 5};
    EXPECT_EQ(transport.send(removal).status, 200);
    HTTPRequest emptyPut{"PUT", server.url("/ok"), {}, std::vector<std::uint8_t>{}, 5};
    EXPECT_EQ(transport.send(emptyPut).status, 200);

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].method_string(), "PUT");
    EXPECT_EQ(seen[3].body(), "");
    EXPECT_EQ(seen[0].method_string(), "POST");
    EXPECT_EQ(seen[0].target(), "/v1/x?q=1");
    EXPECT_EQ(seen[0]["xi-api-key"], "k1");
    EXPECT_EQ(seen[0].body(), "{}");
    EXPECT_EQ(seen[0].count(http::field::expect), 0u);
    EXPECT_EQ(seen[1].method_string(), "POST");
    EXPECT_EQ(seen[1].body(), "");
    EXPECT_EQ(seen[2].method_string(), "DELETE");
}

TEST(CurlHTTPTransport, IdleTimeOutTripsOnAStallNotOnASlowSteadyAnswer) {
    // Headers and one byte of ten, then silence.
    LocalServer stalled([](tcp::socket& socket, std::stop_token stop) {
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(socket, buffer, request);
        asio::write(socket, asio::buffer(std::string("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nx")));
        sleepUnlessStopped(std::chrono::seconds(20), stop);
    });
    // Twelve bytes, one every quarter second: three seconds in all, never idle for the time-out.
    LocalServer steady([](tcp::socket& socket, std::stop_token stop) {
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(socket, buffer, request);
        asio::write(socket, asio::buffer(std::string("HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n")));
        for (char c : std::string("hello steady")) {
            sleepUnlessStopped(std::chrono::milliseconds(250), stop);
            asio::write(socket, asio::buffer(&c, 1));
        }
    });
    CurlHTTPTransport transport;
    try {
        transport.send(HTTPRequest{"GET", stalled.url(), {}, std::nullopt, 1});
        ADD_FAILURE() << "a stalled answer was accepted";
    } catch (const std::system_error& error) {
        EXPECT_EQ(&error.code().category(), &curlCategory());
        EXPECT_EQ(error.code().value(), 28); // operation timed out
    }
    const auto response = transport.send(HTTPRequest{"GET", steady.url(), {}, std::nullopt, 1.1});
    EXPECT_EQ(response.text(), "hello steady");
}

TEST(CurlHTTPTransport, StopRequestCancels) {
    LocalServer stalled([](tcp::socket& socket, std::stop_token stop) {
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(socket, buffer, request);
        sleepUnlessStopped(std::chrono::seconds(20), stop);
    });
    std::stop_source source;
    std::jthread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        source.request_stop();
    });
    EXPECT_THROW(CurlHTTPTransport().send(HTTPRequest{"GET", stalled.url(), {}, std::nullopt, 30}, source.get_token()),
                 CancellationError);
}

TEST(CurlHTTPTransport, NoCookiesAndRedirectsOnlyWithinTheOrigin) {
    RecordingHTTPServer elsewhere([](const auto&) { return makeResponse(http::status::ok, "stolen"); });
    const std::string foreign = elsewhere.url("/collect");
    RecordingHTTPServer server([&](const auto& request) {
        if (request.target() == "/start") {
            auto response = makeResponse(http::status::found);
            response.set(http::field::set_cookie, "session=abc; Path=/");
            response.set(http::field::location, "/next");
            return response;
        }
        if (request.target() == "/away") {
            auto response = makeResponse(http::status::found);
            response.set(http::field::location, foreign);
            return response;
        }
        if (request.target() == "/see-other") {
            auto response = makeResponse(http::status::see_other);
            response.set(http::field::location, "/next");
            return response;
        }
        return makeResponse(http::status::ok, "arrived");
    });
    CurlHTTPTransport transport;
    const HTTPRequest start{"GET", server.url("/start"), {{"xi-api-key", "secret-key"}}, std::nullopt, 5};
    const HTTPResponse followed = transport.send(start);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.text(), "arrived");
    EXPECT_EQ(transport.send(HTTPRequest{"GET", server.url("/next"), {}, std::nullopt, 5}).status, 200);

    HTTPRequest away = start;
    away.url = server.url("/away");
    const HTTPResponse returned = transport.send(away);
    EXPECT_EQ(returned.status, 302);
    EXPECT_EQ(returned.header("location"), foreign);
    EXPECT_TRUE(elsewhere.requests().empty());

    const HTTPResponse seeOther = transport.send(HTTPRequest{"POST", server.url("/see-other"), {}, bytes("{}"), 5});
    EXPECT_EQ(seeOther.status, 200);

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[1].target(), "/next");
    EXPECT_EQ(seen[1]["xi-api-key"], "secret-key"); // same origin keeps the key
    for (const auto& request : seen)
        EXPECT_EQ(request.count(http::field::cookie), 0u) << request.target();
    EXPECT_EQ(seen[5].method_string(), "GET");
    EXPECT_EQ(seen[5].body(), "");
}

TEST(CurlHTTPTransport, OnlyWebAddresses) {
    for (const std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not an address", ""}) {
        try {
            CurlHTTPTransport().send(HTTPRequest{"GET", url, {}, std::nullopt, 1});
            ADD_FAILURE() << url;
        } catch (const VudodUroError& error) {
            EXPECT_EQ(error.kind(), VudodUroError::Kind::invalidResponse);
            EXPECT_EQ(error.errorDescription(), "The provider did not answer with an HTTP response.");
        }
    }
    // A server that answers with something other than HTTP.
    LocalServer notHTTP([](tcp::socket& socket, std::stop_token) {
        asio::write(socket, asio::buffer(std::string("SSH-2.0-OpenSSH\r\n")));
    });
    EXPECT_THROW(CurlHTTPTransport().send(HTTPRequest{"GET", notHTTP.url(), {}, std::nullopt, 2}), std::system_error);
}

TEST(CurlHTTPTransport, HeaderLineBreaksAreRefusedBeforeSending) {
    RecordingHTTPServer server([](const auto&) { return makeResponse(http::status::ok); });
    HTTPRequest request{"GET", server.url(), {{"X-Note", "a\r\nX-Injected: 1"}}, std::nullopt, 5};
    EXPECT_THROW(CurlHTTPTransport().send(request), VudodUroError);
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace VudodUro
