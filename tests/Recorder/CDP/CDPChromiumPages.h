#pragma once
// Fixture pages served from loopback and shown in a real headless Chromium of a private
// recording desktop, and page input engines bound to them the way a take binds its page.
#include "CDPTestSupport.h"

#include "Recorder/RecordingCore/CDP/CDPBridgeProbe.h"
#include "Recorder/RecordingCore/CDP/CDPDiscovery.h"
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "tests/Support/RecordingDesktop.h"

#include <map>
#include <memory>
#include <string>

namespace WendlorinTests {

class ChromiumPages {
public:
    // Path → HTML of each fixture page; other paths answer 404.
    using Pages = std::map<std::string, std::string>;
    // Stands for "http://localhost:<port>" in a page: the same server from another origin.
    static constexpr std::string_view otherOrigin = "OTHER-ORIGIN";

    explicit ChromiumPages(Pages pages)
        : pages_(std::move(pages)), server_([this](const http::request<http::string_body>& request) {
              const std::string target(request.target());
              const auto found = pages_.find(target.substr(0, target.find('?')));
              if (found == pages_.end())
                  return makeResponse(http::status::not_found, "missing", "text/plain");
              std::string body = found->second;
              // Pages name the other origin by a placeholder, since the port is known only now.
              for (auto at = body.find(otherOrigin); at != std::string::npos; at = body.find(otherOrigin, at))
                  body.replace(at, otherOrigin.size(), "http://localhost:" + std::to_string(server_.port()));
              return makeResponse(http::status::ok, body, "text/html; charset=utf-8");
          }) {
        RecordingDesktopOptions options;
        options.chromium = server_.url(pages_.begin()->first);
        options.headlessChromium = true;
        desktop_ = std::make_unique<RecordingDesktop>(options);
    }

    std::string url(const std::string& path) const { return server_.url(path); }
    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(desktop_->devtoolsPort()); }

    static Task<CDPJSON> send(CDPTransport& transport, std::string method, std::string params = "{}") {
        auto sent = transport.command(std::move(method), *readCDPJSON(params).objectValue());
        co_return co_await std::move(sent);
    }
    static Task<CDPJSON> evaluate(CDPTransport& transport, std::string script) {
        auto asking = CDPBridgeProbe::evaluate(transport, std::move(script), "Fixture script");
        co_return co_await std::move(asking);
    }

    // The page targets now.
    Task<std::vector<CDPTarget>> targets() const {
        auto listing = CDPDiscovery::targets(endpoint());
        co_return co_await std::move(listing);
    }

    // Shows the address in the browser's first page and waits until its document is complete.
    Task<CDPTarget> show(std::string address) const {
        auto listing = targets();
        const auto listed = co_await std::move(listing);
        if (listed.empty())
            throw std::runtime_error("Chromium lists no page");
        const auto on = co_await asio::this_coro::executor;
        CDPWebSocketTransport transport(on, CDPEndpoint(endpoint()), listed.front(), 5000);
        auto navigating = send(transport, "Page.navigate", R"({"url":)" + writeCDPJSON(JSONValue(address)) + "}");
        co_await std::move(navigating);
        for (int attempt = 0; attempt < 400; ++attempt) {
            auto asking = evaluate(transport, "document.readyState === 'complete' && location.href === " +
                                                  writeCDPJSON(JSONValue(address)));
            if (co_await std::move(asking) == CDPJSON(true)) {
                CDPTarget target = listed.front();
                target.url = address;
                co_return target;
            }
            co_await sleepFor(std::chrono::milliseconds(25));
        }
        throw std::runtime_error("the fixture page did not load: " + address);
    }

    // A transport to a page target.
    std::unique_ptr<CDPWebSocketTransport> connect(const CDPTarget& target, asio::any_io_executor on) const {
        return std::make_unique<CDPWebSocketTransport>(on, CDPEndpoint(endpoint()), target, 5000);
    }

    // An engine on a page target with the page's whole viewport at the window's top-left
    // corner, one point per CSS pixel; not yet opened.
    Task<std::unique_ptr<CDPInputEngine>> engine(CDPTarget target, std::vector<JournalEvent>& journal,
                                                 bool followNewTabs = false, bool appEvents = false,
                                                 CDPDragMode dragMode = CDPDragMode::pointer) const {
        const auto on = co_await asio::this_coro::executor;
        auto transport = connect(target, on);
        auto measuring = evaluate(*transport, "[window.innerWidth, window.innerHeight]");
        const CDPJSON size = co_await std::move(measuring);
        const double width = *(*size.arrayValue())[0].numberValue();
        const double height = *(*size.arrayValue())[1].numberValue();
        CDPConfiguration configuration(endpoint(), target.id, target.url, CoordinateRect{0, 0, width, height}, true,
                                       true, dragMode, appEvents, std::nullopt, followNewTabs);
        co_return std::make_unique<CDPInputEngine>(
            configuration, std::move(transport), 0, 0, TutorialPacing::standard(), [] {},
            [&journal](const JournalEvent& event) { journal.push_back(event); },
            [] { return CDPWebSocketTransport::monotonicNanoseconds(); }, [] {},
            [](std::int64_t milliseconds) -> Task<void> {
                co_await sleepFor(std::chrono::milliseconds(milliseconds));
            });
    }

private:
    Pages pages_;
    RecordingHTTPServer server_;
    std::unique_ptr<RecordingDesktop> desktop_;
};

} // namespace WendlorinTests
