// Following page loads after input on a page played by the test with a virtual clock:
// the grace, stalls, adoption of the new document and its refusals, and the page scroll.
#include "CDPScriptedTransport.h"
#include "CDPTestSupport.h"

#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"

#include <gtest/gtest.h>

namespace {

using namespace WendlorinTests;

const std::string firstAddress = "http://127.0.0.1:9/one.html";

template <class Body>
auto onExecutor(Body body) {
    RecorderExecutor executor;
    return executor.run({}, [&](TaskContext&) { return body(); });
}

// A page whose frame tree, metrics and loader the test changes as it goes.
struct LoadingPage {
    std::shared_ptr<ScriptedTransport::State> state = std::make_shared<ScriptedTransport::State>();
    VirtualClock clock;
    std::string loader = "L1";
    std::string url = firstAddress;
    std::string ready = "complete";
    double devicePixelRatio = 1;
    double width = 1280;
    JSONObject extraMetrics;
    int metricsReads = 0;
    std::function<void()> onMetrics;
    std::vector<JournalEvent> journal;
    std::unique_ptr<CDPInputEngine> engine;

    explicit LoadingPage(CoordinateRect viewport = {0, 0, 1280, 720}) {
        state->handler = [this](const std::string& method, const CDPJSON& params) -> CDPJSON {
            if (method == "Page.getFrameTree")
                return readCDPJSON(R"({"frameTree":{"frame":{"id":"MAIN","loaderId":")" + loader + R"(","url":")" + url +
                                   R"("}}})");
            if (method == "Runtime.evaluate" &&
                *cdpMember(params, "expression").stringValue() == CDPInputEngine::metricsExpression) {
                ++metricsReads;
                if (onMetrics)
                    onMetrics();
                JSONObject values = extraMetrics;
                values.set("width", JSONValue(width));
                values.set("height", JSONValue(720));
                values.set("devicePixelRatio", JSONValue(devicePixelRatio));
                values.set("scale", JSONValue(1));
                values.set("offsetX", JSONValue(0));
                values.set("offsetY", JSONValue(0));
                values.set("url", JSONValue(url));
                values.set("ready", JSONValue(ready));
                return JSONValue::object({{"result", JSONValue::object({{"value", JSONValue(values)}})}});
            }
            return JSONValue(JSONObject());
        };
        CDPConfiguration configuration("http://127.0.0.1:9222", "PAGE1", firstAddress, viewport, true, true,
                                       CDPDragMode::pointer, false, std::nullopt, false);
        engine = std::make_unique<CDPInputEngine>(
            configuration, std::make_unique<ScriptedTransport>(state), 0, 0, TutorialPacing::standard(), [] {},
            [this](const JournalEvent& event) { journal.push_back(event); }, clock.now(), [] {}, clock.sleep());
        onExecutor([&]() -> Task<void> { return engine->open(); });
        clock.sleeps.clear();
        journal.clear();
    }

    template <class Body>
    auto run(Body body) {
        return onExecutor(std::move(body));
    }

    void navigate(const std::string& to, const std::string& loaderID, bool finished) {
        state->events.push_back({"Page.frameNavigated", readCDPJSON(R"({"frame":{"id":"MAIN","loaderId":")" + loaderID +
                                                                    R"(","url":")" + to + R"("}})")});
        if (finished)
            state->events.push_back({"Page.loadEventFired", readCDPJSON("{}")});
        url = to;
        loader = loaderID;
    }

    std::optional<CDPPageChange> follow(std::int64_t grace) {
        return run([&]() -> Task<std::optional<CDPPageChange>> { return engine->followPageLoad(grace); });
    }
    std::string followFailure(std::int64_t grace) {
        return run([&]() -> Task<std::string> { return failureIn(engine->followPageLoad(grace)); });
    }
};

TEST(CDPPageLoad, GraceWaitsInTenMillisecondSteps) {
    LoadingPage page;
    EXPECT_EQ(page.follow(0), std::nullopt);
    EXPECT_TRUE(page.clock.sleeps.empty());
    EXPECT_EQ(page.follow(50), std::nullopt);
    EXPECT_EQ(page.clock.sleeps, (std::vector<std::int64_t>{10, 10, 10, 10, 10}));
    EXPECT_TRUE(page.journal.empty());
}

TEST(CDPPageLoad, AStartedLoadThatNeverArrivesLeavesAStallNote) {
    LoadingPage page;
    page.engine->setPageLoadTimeoutMilliseconds(1500);
    page.state->events.push_back({"Page.frameStartedLoading", readCDPJSON(R"({"frameId":"MAIN"})")});
    EXPECT_EQ(page.follow(50), std::nullopt);
    const std::string note = "The page started to load another address, and nothing had arrived after 1 s. The take "
                             "is still on " + firstAddress + "; if the new page arrives later, the next call follows it.";
    ASSERT_EQ(page.journal.size(), 1u);
    EXPECT_EQ(page.journal[0].kind, "cdp.page-load-stalled");
    EXPECT_EQ(page.journal[0].details, std::optional<std::string>(note));
    EXPECT_EQ(page.engine->takePageLoadNote(), std::optional<std::string>(note));
    EXPECT_EQ(page.engine->takePageLoadNote(), std::nullopt);
    // 1500 ms of 25 ms waits, then the stall.
    EXPECT_EQ(page.clock.sleeps.size(), 60u);
}

TEST(CDPPageLoad, AFinishedLoadIsAdoptedAtOnce) {
    LoadingPage page;
    page.navigate("http://127.0.0.1:9/two.html", "L2", true);
    const int readsBefore = page.metricsReads;
    const auto change = page.follow(50);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->from, firstAddress);
    EXPECT_EQ(change->to, "http://127.0.0.1:9/two.html");
    EXPECT_TRUE(change->loaded);
    EXPECT_EQ(change->note, std::nullopt);
    // One metrics read: the adoption's own, no readiness probe.
    EXPECT_EQ(page.metricsReads, readsBefore + 1);
    EXPECT_TRUE(page.clock.sleeps.empty());
    EXPECT_EQ(page.engine->boundURL(), "http://127.0.0.1:9/two.html");
    EXPECT_EQ(page.engine->pageLoads(), 1);
    EXPECT_FALSE(page.engine->pageMoved());
    ASSERT_EQ(page.journal.size(), 1u);
    EXPECT_EQ(page.journal[0].kind, "cdp.page-loaded");
    EXPECT_EQ(page.journal[0].details,
              std::optional<std::string>(R"({"from":"http://127.0.0.1:9/one.html","loaded":true,"to":"http://127.0.0.1:9/two.html","waitedMilliseconds":0})"));
    EXPECT_EQ(page.engine->status().url, std::optional<std::string>("http://127.0.0.1:9/two.html"));

    // A second load before the session takes the change: the changes fold into one.
    page.navigate("http://127.0.0.1:9/three.html", "L3", true);
    page.follow(0);
    const auto taken = page.engine->takePageChange();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->from, firstAddress);
    EXPECT_EQ(taken->to, "http://127.0.0.1:9/three.html");
    EXPECT_EQ(page.engine->takePageChange(), std::nullopt);
    EXPECT_EQ(page.journal.back().details->find("one.html"), std::string::npos);
}

TEST(CDPPageLoad, ALoaderChangeDuringTheProbeWaitsOn) {
    LoadingPage page;
    page.navigate("http://127.0.0.1:9/two.html", "L2", false);
    int probes = 0;
    page.onMetrics = [&] {
        // The first probe sees the page complete while another navigation arrives.
        if (++probes == 1)
            page.navigate("http://127.0.0.1:9/again.html", "L3", false);
    };
    const auto change = page.follow(0);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->to, "http://127.0.0.1:9/again.html");
    EXPECT_TRUE(change->loaded);
    // The second probe, 200 ms later, found the page complete: eight 25 ms waits.
    EXPECT_EQ(probes, 3); // two probes and the adoption's read
    EXPECT_EQ(page.clock.sleeps, std::vector<std::int64_t>(8, 25));
}

TEST(CDPPageLoad, ALoadThatNeverFinishesIsAdoptedAsStillLoading) {
    LoadingPage page;
    page.engine->setPageLoadTimeoutMilliseconds(1500);
    page.ready = "loading";
    page.navigate("http://127.0.0.1:9/slow.html", "L2", false);
    const auto change = page.follow(0);
    ASSERT_TRUE(change);
    EXPECT_FALSE(change->loaded);
    EXPECT_EQ(change->waitedMilliseconds, 1500);
    EXPECT_EQ(change->note, std::optional<std::string>("The new page was still loading after 1 s; the picture may "
                                                       "show it unfinished. Look, and wait before the next action if "
                                                       "it is."));
}

TEST(CDPPageLoad, AdoptionRefusesADocumentThatDoesNotFitTheTake) {
    {
        SCOPED_TRACE("the frame keeps its old loader");
        LoadingPage page;
        page.navigate("http://127.0.0.1:9/two.html", "L2", true);
        page.loader = "L1";
        const std::string kept = "The page kept loading new documents and the take could not settle on one. Input "
                                 "stops for this take; the footage so far is kept. Stop the take (it can be imported), "
                                 "then prepare and start a new take once the page stays put.";
        EXPECT_EQ(page.followFailure(0), kept);
        EXPECT_EQ(page.clock.sleeps, std::vector<std::int64_t>(5, 25));
        EXPECT_EQ(page.engine->failure(), std::optional<std::string>(kept));
    }
    {
        SCOPED_TRACE("another pixel ratio");
        LoadingPage page;
        page.navigate("http://127.0.0.1:9/zoomed.html", "L2", true);
        page.devicePixelRatio = 2;
        const std::string message = page.followFailure(0);
        EXPECT_EQ(message.rfind("The new page (http://127.0.0.1:9/zoomed.html) shows at another zoom or display scale "
                                "than the take (device pixel ratio 2.0, the take's is 1.0). ",
                                0),
                  0u)
            << message;
    }
    {
        SCOPED_TRACE("another viewport");
        LoadingPage page;
        page.navigate("http://127.0.0.1:9/narrow.html", "L2", true);
        page.width = 1279.5;
        EXPECT_EQ(page.followFailure(0),
                  "The new page (http://127.0.0.1:9/narrow.html) does not fill the take's viewport as the page before "
                  "it did (its size changed, or it is pinch-zoomed). Input stops for this take; the footage so far is "
                  "kept. Stop the take (it can be imported), then prepare and start a new take on the new page.");
    }
    {
        SCOPED_TRACE("a failing command");
        LoadingPage page;
        page.navigate("http://127.0.0.1:9/two.html", "L2", true);
        auto base = page.state->handler;
        page.state->handler = [&](const std::string& method, const CDPJSON& params) -> CDPJSON {
            if (method == "Emulation.setFocusEmulationEnabled")
                throw RecordingError::interrupted("Target closed.");
            return base(method, params);
        };
        EXPECT_EQ(page.followFailure(0), "Target closed.");
        EXPECT_EQ(page.engine->failure(),
                  std::optional<std::string>("The page loaded a new document (http://127.0.0.1:9/two.html) and the take "
                                             "could not follow it: Target closed. Input stops for this take; the "
                                             "footage so far is kept. Stop the take (it can be imported), then prepare "
                                             "and start a new take on the new page."));
    }
}

TEST(CDPPageLoad, ScrollPositionInScreenPoints) {
    struct Case {
        std::string name;
        CoordinateRect viewport;
        std::string metrics;
        std::optional<CDPPageScroll> expected;
    };
    const std::vector<Case> cases = {
        {"one point per pixel", {0, 0, 1280, 720}, R"({"scrollX":0,"scrollY":123.45,"scrollMaxX":0,"scrollMaxY":2000})",
         CDPPageScroll{0, 123.5, 0, 2000}},
        {"half a point per pixel", {0, 0, 640, 360}, R"({"scrollX":10,"scrollY":0,"scrollMaxX":0,"scrollMaxY":1000})",
         CDPPageScroll{5, 0, 0, 500}},
        {"no horizontal maximum", {0, 0, 1280, 720}, R"({"scrollX":0,"scrollY":0,"scrollMaxY":10})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadingPage page(c.viewport);
        page.extraMetrics = *readCDPJSON(c.metrics).objectValue();
        EXPECT_EQ(page.run([&]() -> Task<std::optional<CDPPageScroll>> { return page.engine->pageScroll(); }),
                  c.expected);
    }
    const CDPPageScroll scroll{0.5, 499, 100, 500};
    EXPECT_TRUE(scroll.atEnd("down"));
    EXPECT_FALSE((CDPPageScroll{0, 1.1, 0, 500}.atEnd("up")));
    EXPECT_TRUE(scroll.atEnd("left"));
    EXPECT_TRUE(scroll.atEnd("sideways"));
    EXPECT_FALSE(scroll.atEnd("right"));
    EXPECT_EQ(CDPPageScroll::fromJSON(scroll.json(), "scroll"), scroll);
    EXPECT_EQ(writeCDPJSON(scroll.json()), R"({"x":0.5,"y":499,"max_x":100,"max_y":500})");
}

} // namespace
