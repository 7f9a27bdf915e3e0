// Page loads, tabs and the zoom preview on a real headless Chromium: a followed load is
// adopted, a page whose body never ends and a navigation that never answers are noted;
// new tabs are followed, left and returned from when the page closes its own tab; and the
// page is previewed at other zooms and put back.
#include "CDPChromiumPages.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace WendlorinTests;

std::string bridgePage(const std::string& name) {
    return R"HTML(<!doctype html><html><head><title>)HTML" + name + R"HTML(</title>
<script>window.bramelBridge = { protocol: 1, app: { id: "org.example.)HTML" + name + R"HTML(", name: ")HTML" + name +
           R"HTML(" } };</script></head><body style="margin:0"><p>)HTML" + name + R"HTML(</p></body></html>)HTML";
}

// Answers a page's head and the start of its body, then holds the rest until the test ends.
void holdBody(tcp::socket& socket, std::stop_token stop) {
    asio::streambuf request;
    boost::system::error_code error;
    asio::read_until(socket, request, "\r\n\r\n", error);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n"
                             "<!doctype html><html><body style=\"margin:0\"><p>Arriving";
    asio::write(socket, asio::buffer(head), error);
    while (!stop.stop_requested())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Takes the request and never answers it.
void neverAnswer(tcp::socket& socket, std::stop_token stop) {
    asio::streambuf request;
    boost::system::error_code error;
    asio::read_until(socket, request, "\r\n\r\n", error);
    while (!stop.stop_requested())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

class CDPTabsAndLoadsChromium : public testing::Test {
protected:
    static void SetUpTestSuite() {
        held_ = new LocalServer(holdBody);
        silent_ = new LocalServer(neverAnswer);
        pages_ = new ChromiumPages(ChromiumPages::Pages{{"/opener.html", bridgePage("Opener")},
                                                        {"/child.html", bridgePage("Child")},
                                                        {"/closer.html", bridgePage("Closer")},
                                                        {"/second.html", bridgePage("Second")}});
    }
    static void TearDownTestSuite() {
        delete pages_;
        delete silent_;
        delete held_;
    }

    // Starts a load or a tab as a person's click would: a script run with a user gesture.
    static Task<void> withGesture(CDPTransport& transport, std::string script) {
        JSONObject params;
        params.set("expression", JSONValue(std::move(script)));
        params.set("userGesture", JSONValue(true));
        auto sent = transport.command("Runtime.evaluate", std::move(params));
        co_await std::move(sent);
    }

    // An engine bound to the page, with a tab connector to the browser when asked.
    static Task<std::unique_ptr<CDPInputEngine>> bound(std::string path, std::vector<JournalEvent>& journal,
                                                       bool followNewTabs) {
        auto showing = pages_->show(pages_->url(path));
        const CDPTarget target = co_await std::move(showing);
        auto making = pages_->engine(target, journal, followNewTabs, true);
        auto engine = co_await std::move(making);
        const auto on = co_await asio::this_coro::executor;
        const std::string endpoint = pages_->endpoint();
        engine->setTabs(CDPTabConnector(
            [endpoint]() -> Task<std::vector<CDPTarget>> {
                auto listing = CDPDiscovery::targets(endpoint);
                co_return co_await std::move(listing);
            },
            [endpoint, on](const CDPTarget& target) -> std::unique_ptr<CDPTransport> {
                return std::make_unique<CDPWebSocketTransport>(on, CDPEndpoint(endpoint), target, 5000);
            }));
        auto opening = engine->open();
        co_await std::move(opening);
        co_return engine;
    }

    // Closes every page target but the first.
    static Task<void> closeOtherTabs() {
        auto listing = pages_->targets();
        const auto listed = co_await std::move(listing);
        const auto on = co_await asio::this_coro::executor;
        for (std::size_t i = 1; i < listed.size(); ++i) {
            auto transport = pages_->connect(listed[i], on);
            try {
                auto closing = ChromiumPages::send(*transport, "Page.close");
                co_await std::move(closing);
            } catch (const std::exception&) {
            }
        }
    }

    static std::vector<std::string> kinds(const std::vector<JournalEvent>& journal) {
        std::vector<std::string> found;
        for (const auto& event : journal)
            if (event.kind.rfind("cdp.", 0) == 0)
                found.push_back(event.kind);
        return found;
    }

    static ChromiumPages* pages_;
    static LocalServer* held_;
    static LocalServer* silent_;
};

ChromiumPages* CDPTabsAndLoadsChromium::pages_ = nullptr;
LocalServer* CDPTabsAndLoadsChromium::held_ = nullptr;
LocalServer* CDPTabsAndLoadsChromium::silent_ = nullptr;

TEST_F(CDPTabsAndLoadsChromium, LoadsAreAdoptedOrNoted) {
    RecorderExecutor executor;
    std::vector<JournalEvent> journal;
    executor.run({}, [&](TaskContext&) -> Task<void> {
        auto binding = bound("/opener.html", journal, false);
        auto engine = co_await std::move(binding);

        auto loading = withGesture(engine->transport(), "location.href = '/second.html'");
        co_await std::move(loading);
        auto following = engine->followPageLoad(1000);
        const auto adopted = co_await std::move(following);
        CO_ASSERT_TRUE(adopted);
        EXPECT_EQ(adopted->to, pages_->url("/second.html"));
        EXPECT_TRUE(adopted->loaded);
        EXPECT_EQ(engine->pageLoads(), 1);
        CO_ASSERT_TRUE(engine->bridge());
        CO_ASSERT_TRUE(engine->bridge()->app);
        EXPECT_EQ(engine->bridge()->app->name, std::optional<std::string>("Second"));

        // The head arrives, the body never ends: adopted as still loading.
        engine->setPageLoadTimeoutMilliseconds(1500);
        auto holding = withGesture(engine->transport(), "location.href = '" + held_->url("/held.html") + "'");
        co_await std::move(holding);
        auto followingHeld = engine->followPageLoad(1000);
        const auto unfinished = co_await std::move(followingHeld);
        CO_ASSERT_TRUE(unfinished);
        EXPECT_EQ(unfinished->to, held_->url("/held.html"));
        EXPECT_FALSE(unfinished->loaded);
        EXPECT_EQ(unfinished->note, std::optional<std::string>("The new page was still loading after 1 s; the picture "
                                                               "may show it unfinished. Look, and wait before the "
                                                               "next action if it is."));

        // A navigation that never answers: the take stays and says so.
        auto showing = withGesture(engine->transport(), "location.href = '" + pages_->url("/second.html") + "'");
        co_await std::move(showing);
        auto settle = engine->followPageLoad(1000);
        co_await std::move(settle);
        const std::string before = engine->boundURL();
        auto asking = withGesture(engine->transport(), "location.href = '" + silent_->url("/silent.html") + "'");
        co_await std::move(asking);
        auto followingSilent = engine->followPageLoad(1000);
        const auto nothing = co_await std::move(followingSilent);
        EXPECT_EQ(nothing, std::nullopt);
        EXPECT_EQ(engine->takePageLoadNote(),
                  std::optional<std::string>("The page started to load another address, and nothing had arrived after "
                                             "1 s. The take is still on " + before +
                                             "; if the new page arrives later, the next call follows it."));
        auto closing = engine->close();
        co_await std::move(closing);
    });
    EXPECT_EQ(kinds(journal), (std::vector<std::string>{"cdp.connected", "cdp.page-loaded", "cdp.page-loaded",
                                                        "cdp.page-loaded", "cdp.page-load-stalled"}));
}

TEST_F(CDPTabsAndLoadsChromium, NewTabsAreFollowedLeftAndReturnedFrom) {
    RecorderExecutor executor;
    std::vector<JournalEvent> journal;
    executor.run({}, [&](TaskContext&) -> Task<void> {
        auto binding = bound("/opener.html", journal, true);
        auto engine = co_await std::move(binding);
        const std::string firstTarget = engine->targetID();

        auto opening = withGesture(engine->transport(), "window.open('/child.html'); true");
        co_await std::move(opening);
        auto following = engine->followPageLoad(1000);
        const auto opened = co_await std::move(following);
        CO_ASSERT_TRUE(opened);
        EXPECT_EQ(opened->tab, std::optional<CDPTabChange>(CDPTabChange::opened));
        EXPECT_EQ(opened->from, pages_->url("/opener.html"));
        EXPECT_EQ(opened->to, pages_->url("/child.html"));
        EXPECT_EQ(opened->targetID, std::optional<std::string>(engine->targetID()));
        EXPECT_NE(engine->targetID(), firstTarget);
        EXPECT_EQ(engine->tabTrail(), (std::vector<CDPTabPlace>{{firstTarget, pages_->url("/opener.html")}}));
        CO_ASSERT_TRUE(engine->bridge() && engine->bridge()->app);
        EXPECT_EQ(engine->bridge()->app->name, std::optional<std::string>("Child"));
        EXPECT_TRUE(engine->canLeaveTab());
        EXPECT_EQ(engine->status().firstTargetID, std::optional<std::string>(firstTarget));

        auto leaving = engine->leaveTab(false);
        const auto left = co_await std::move(leaving);
        EXPECT_EQ(left.tab, std::optional<CDPTabChange>(CDPTabChange::left));
        EXPECT_EQ(left.to, pages_->url("/opener.html"));
        EXPECT_EQ(engine->targetID(), firstTarget);
        EXPECT_FALSE(engine->canLeaveTab());
        EXPECT_EQ(engine->bridge()->app->name, std::optional<std::string>("Opener"));

        // The followed page closes its own tab: the take comes back.
        auto noting = engine->noteOpenTabs();
        co_await std::move(noting);
        auto again = withGesture(engine->transport(), "window.open('/closer.html'); true");
        co_await std::move(again);
        auto followingAgain = engine->followPageLoad(1000);
        const auto closer = co_await std::move(followingAgain);
        CO_ASSERT_TRUE(closer);
        EXPECT_EQ(closer->to, pages_->url("/closer.html"));
        auto closing = withGesture(engine->transport(), "setTimeout(() => window.close(), 50); true");
        co_await std::move(closing);
        std::optional<CDPPageChange> back;
        for (int attempt = 0; attempt < 40 && !back; ++attempt) {
            auto returning = engine->followPageLoad(100);
            back = co_await std::move(returning);
        }
        CO_ASSERT_TRUE(back);
        EXPECT_EQ(back->tab, std::optional<CDPTabChange>(CDPTabChange::closed));
        EXPECT_EQ(back->to, pages_->url("/opener.html"));
        EXPECT_EQ(back->note, std::optional<std::string>("The page closed its own tab."));
        EXPECT_EQ(engine->targetID(), firstTarget);
        EXPECT_EQ(engine->tabChanges(), 4);
        EXPECT_EQ(engine->failure(), std::nullopt);
        auto ending = engine->close();
        co_await std::move(ending);
        auto cleaning = closeOtherTabs();
        co_await std::move(cleaning);
    });
    EXPECT_EQ(kinds(journal), (std::vector<std::string>{"cdp.connected", "cdp.page-loaded", "cdp.tab-left",
                                                        "cdp.page-loaded", "cdp.page-loaded", "cdp.tab-closed",
                                                        "cdp.page-loaded"}));
}

TEST_F(CDPTabsAndLoadsChromium, ANewTabTheWindowDoesNotShowStopsTheTake) {
    RecorderExecutor executor;
    std::vector<JournalEvent> journal;
    executor.run({}, [&](TaskContext&) -> Task<void> {
        auto binding = bound("/opener.html", journal, true);
        auto engine = co_await std::move(binding);
        // The recorded window never shows the new tab's picture. (Headless Chromium does not
        // picture a tab in the background, so the comparison with the old tab is not reached.)
        int confirmations = 0;
        engine->setConfirmShown([&](std::vector<std::uint8_t> png) -> Task<void> {
            ++confirmations;
            EXPECT_EQ(png.at(1), 'P');
            throw RecordingError::interrupted("The window shows another picture.");
            co_return;
        });
        const std::string firstTarget = engine->targetID();
        auto opening = withGesture(engine->transport(), "window.open('/child.html'); true");
        co_await std::move(opening);
        auto following = failureIn(engine->followPageLoad(1000));
        const std::string message = co_await std::move(following);
        EXPECT_EQ(message, "The page opened a new tab (" + pages_->url("/child.html") +
                               "), and the recorded window does not show it: it opened behind the tab the take is on, "
                               "or in another window. A take follows a tab only where its window shows it, so input "
                               "stops here; the footage so far is kept. Stop the take (it can be imported).");
        EXPECT_EQ(confirmations, 10);
        EXPECT_EQ(engine->failure(), std::optional<std::string>(message));
        // A failed move leaves the engine on its old tab.
        EXPECT_EQ(engine->targetID(), firstTarget);
        EXPECT_TRUE(engine->tabTrail().empty());
        auto closing = engine->close();
        co_await std::move(closing);
        auto cleaning = closeOtherTabs();
        co_await std::move(cleaning);
    });
}

TEST_F(CDPTabsAndLoadsChromium, WithoutFollowingANewTabStopsTheTake) {
    RecorderExecutor executor;
    std::vector<JournalEvent> journal;
    executor.run({}, [&](TaskContext&) -> Task<void> {
        auto binding = bound("/opener.html", journal, false);
        auto engine = co_await std::move(binding);
        auto opening = withGesture(engine->transport(), "window.open('/child.html'); true");
        co_await std::move(opening);
        auto following = failureIn(engine->followPageLoad(1000));
        const std::string message = co_await std::move(following);
        EXPECT_EQ(message, CDPInputEngine::newTabMessage(pages_->url("/child.html")));
        EXPECT_EQ(engine->failure(), std::optional<std::string>(message));
        auto closing = engine->close();
        co_await std::move(closing);
        auto cleaning = closeOtherTabs();
        co_await std::move(cleaning);
    });
}

TEST_F(CDPTabsAndLoadsChromium, ZoomPreviewPicturesThePageAndPutsItBack) {
    RecorderExecutor executor;
    executor.run({}, [&](TaskContext&) -> Task<void> {
        const std::string address = pages_->url("/second.html");
        auto showing = pages_->show(address);
        const CDPTarget target = co_await std::move(showing);
        auto transport = pages_->connect(target, co_await asio::this_coro::executor);
        auto measuring = ChromiumPages::evaluate(*transport, "[innerWidth, innerHeight]");
        const CDPJSON size = co_await std::move(measuring);
        const auto settle = [](std::int64_t milliseconds) -> Task<void> {
            co_await sleepFor(std::chrono::milliseconds(milliseconds));
        };
        auto previewing = CDPInputEngine::zoomPreview(*transport, {1, 1.25}, address, std::nullopt, settle);
        const CDPZoomPreview preview = co_await std::move(previewing);
        EXPECT_EQ(preview.currentZoom, 1);
        CO_ASSERT_TRUE(preview.entries.size() == 2u);
        EXPECT_TRUE(preview.restored);
        EXPECT_EQ(preview.pointWidth, *(*size.arrayValue())[0].numberValue());
        for (const auto& entry : preview.entries) {
            EXPECT_GT(entry.png.size(), 8u);
            EXPECT_EQ(entry.png[1], 'P');
            EXPECT_TRUE(entry.exact) << entry.zoom;
        }
        EXPECT_NEAR(preview.entries[1].viewportWidth, preview.entries[0].viewportWidth / 1.25, 1);

        // A page that navigates during the preview: refused, and the override is cleared.
        auto leaving = [&](std::int64_t milliseconds) -> Task<void> {
            JSONObject params;
            params.set("expression", JSONValue("location.href = '/opener.html'"));
            auto sent = transport->command("Runtime.evaluate", std::move(params));
            co_await std::move(sent);
            co_await sleepFor(std::chrono::milliseconds(milliseconds + 300));
        };
        auto failing = failureIn(CDPInputEngine::zoomPreview(*transport, {0.5}, address, std::nullopt, leaving));
        EXPECT_EQ(co_await std::move(failing), "The selected document changed during the zoom preview.");
        auto after = ChromiumPages::evaluate(*transport, "[innerWidth, innerHeight]");
        EXPECT_EQ(co_await std::move(after), size);
    });
}

} // namespace
