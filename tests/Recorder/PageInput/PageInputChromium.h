#pragma once
// A real headless Chromium on a private recording desktop, showing the fixture pages a
// loopback server serves, and the few protocol steps the page input tests share.
#include "tests/Recorder/CDP/CDPTestSupport.h"

#include "Recorder/RecordingCore/CDP/CDPBridgeProbe.h"
#include "Recorder/RecordingCore/CDP/CDPDiscovery.h"
#include "tests/Support/RecordingDesktop.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace WendlorinTests {

class PageInputChromium {
public:
    // Stands for "http://localhost:<port>" in a page.
    static constexpr std::string_view otherOrigin = "OTHER-ORIGIN";

    // Pages by path; "/blank.html" is the page Chromium starts on.
    explicit PageInputChromium(std::map<std::string, std::string> pages) : pages_(std::move(pages)) {
        pages_.emplace("/blank.html", "<!doctype html><title>blank</title><body></body>");
        server_ = std::make_unique<RecordingHTTPServer>([this](const http::request<http::string_body>& request) {
            const std::string target(request.target());
            const auto page = pages_.find(target.substr(0, target.find('?')));
            if (page == pages_.end())
                return makeResponse(http::status::not_found, "missing", "text/plain");
            std::string body = page->second;
            // Pages name the other origin by a placeholder, since the port is known only now.
            for (auto at = body.find(otherOrigin); at != std::string::npos; at = body.find(otherOrigin, at))
                body.replace(at, otherOrigin.size(), otherOriginURL(""));
            return makeResponse(http::status::ok, body, "text/html; charset=utf-8");
        });
        RecordingDesktopOptions options;
        options.chromium = url("/blank.html");
        options.headlessChromium = true;
        desktop_ = std::make_unique<RecordingDesktop>(options);
    }

    std::string url(const std::string& path) const { return server_->url(path); }
    // The same page from another origin (another host name for the loopback address).
    std::string otherOriginURL(const std::string& path) const {
        return "http://localhost:" + std::to_string(server_->port()) + path;
    }
    std::string endpointText() const { return "http://127.0.0.1:" + std::to_string(desktop_->devtoolsPort()); }

    // The page target Chromium started with.
    Task<CDPTarget> firstPage() const {
        auto listing = CDPDiscovery::targets(endpointText());
        const auto targets = co_await std::move(listing);
        for (const auto& target : targets)
            if (target.type == "page")
                co_return target;
        throw std::runtime_error("Chromium lists no page");
    }

    static Task<CDPJSON> send(CDPTransport& transport, std::string method, std::string params = "{}") {
        auto sent = transport.command(std::move(method), *readCDPJSON(params).objectValue());
        co_return co_await std::move(sent);
    }

    // The script's value; a script that throws fails the test's task.
    static Task<CDPJSON> value(CDPTransport& transport, std::string script) {
        auto asking = CDPBridgeProbe::evaluate(transport, std::move(script), "Fixture script");
        co_return co_await std::move(asking);
    }

    // Navigates to a fixture page and waits until it has loaded.
    Task<bool> load(CDPTransport& transport, std::string path) const {
        const std::string address = url(path);
        auto navigating = send(transport, "Page.navigate", writeCDPJSON(JSONValue::object({{"url", address}})));
        co_await std::move(navigating);
        const std::string loaded = "location.href === " + writeCDPJSON(JSONValue(address)) +
                                   " && document.readyState === 'complete'";
        for (int attempt = 0; attempt < 400; ++attempt) {
            auto asking = value(transport, loaded);
            if (co_await std::move(asking) == CDPJSON(true))
                co_return true;
            co_await sleepFor(std::chrono::milliseconds(25));
        }
        co_return false;
    }

private:
    std::map<std::string, std::string> pages_;
    std::unique_ptr<RecordingHTTPServer> server_;
    std::unique_ptr<RecordingDesktop> desktop_;
};

} // namespace WendlorinTests
