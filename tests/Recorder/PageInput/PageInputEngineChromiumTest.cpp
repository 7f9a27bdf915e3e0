// The page input engine driving a real headless Chromium: clicks as the page receives
// them, a click that opens a tab, typing into text, date, time and select fields with
// the typed-text check, the keyboard refusal of secret fields, an HTML5 drag, the scroll
// gesture, a page alert, and a page at another address than the one discovered.
#include "tests/Recorder/CDP/CDPChromiumPages.h"

#include <gtest/gtest.h>

namespace {

using namespace WendlorinTests;

const char* clicksPage = R"HTML(<!doctype html><html><body style="margin:0">
<button id="b" style="position:absolute;left:50px;top:50px;width:200px;height:80px">Click</button>
<button id="opener" style="position:absolute;left:50px;top:200px;width:200px;height:80px"
  onclick="window.open('/opened.html')">Open</button>
<div style="height:3000px"></div>
<script>
window.log = [];
document.addEventListener("mousedown", function (e) { log.push("down" + e.detail); });
document.addEventListener("click", function (e) { log.push("click" + e.detail); });
</script></body></html>)HTML";

const char* typingPage = R"HTML(<!doctype html><html><body style="margin:0">
<style>input, select { position: absolute; left: 20px; width: 300px; height: 30px; }</style>
<input id="plain" value="old text" style="top:20px">
<input id="pw" type="password" style="top:70px">
<input id="dropper" style="top:120px">
<input id="emptier" style="top:170px">
<input id="when" type="date" style="top:220px">
<input id="time" type="time" step="60" style="top:270px">
<select id="fruit" style="top:320px"><option>Apple</option><option>Apricot</option><option>Banana</option></select>
<select id="peas" style="top:370px"><option>Peach</option><option>Pea</option></select>
<script>
window.keys = [];
document.addEventListener("keydown", function (e) { keys.push(e.key); });
var dropped = false;
document.getElementById("dropper").addEventListener("input", function () {
  var field = this;
  if (!dropped && field.value === "abcdefghij") {
    dropped = true;
    setTimeout(function () { field.value = field.value.slice(0, 7); }, 0);
  }
});
document.getElementById("emptier").addEventListener("input", function () {
  var field = this;
  if (field.value.length >= 5) setTimeout(function () { field.value = ""; }, 0);
});
</script></body></html>)HTML";

const char* dragPage = R"HTML(<!doctype html><html><body style="margin:0">
<div id="source" draggable="true" style="position:absolute;left:20px;top:20px;width:120px;height:60px;background:#48c">Drag me</div>
<div id="sink" style="position:absolute;left:300px;top:20px;width:120px;height:60px;background:#c84">Drop here</div>
<script>
window.dropped = null;
document.getElementById("source").addEventListener("dragstart", function (e) { e.dataTransfer.setData("text/plain", "a note"); });
var sink = document.getElementById("sink");
sink.addEventListener("dragover", function (e) { e.preventDefault(); });
sink.addEventListener("drop", function (e) { e.preventDefault(); window.dropped = e.dataTransfer.getData("text/plain"); });
</script></body></html>)HTML";

class PageInputChromium : public testing::Test {
protected:
    static void SetUpTestSuite() {
        pages_ = new ChromiumPages(ChromiumPages::Pages{{"/clicks.html", clicksPage},
                                                        {"/typing.html", typingPage},
                                                        {"/drag.html", dragPage},
                                                        {"/opened.html", "<!doctype html><title>opened</title>"}});
    }
    static void TearDownTestSuite() { delete pages_; }

    // Runs the body with an opened engine on the page; closes it afterwards.
    template <class Body>
    void onPage(const std::string& path, Body body, bool followNewTabs = false,
                CDPDragMode dragMode = CDPDragMode::pointer) {
        RecorderExecutor executor;
        journal_.clear();
        executor.run({}, [&](TaskContext&) -> Task<void> {
            auto showing = pages_->show(pages_->url(path));
            const CDPTarget target = co_await std::move(showing);
            auto making = pages_->engine(target, journal_, followNewTabs, false, dragMode);
            auto engine = co_await std::move(making);
            if (followNewTabs) {
                const auto on = co_await asio::this_coro::executor;
                engine->setTabs(CDPTabConnector([] { return pages_->targets(); },
                                                [on](const CDPTarget& tab) -> std::unique_ptr<CDPTransport> {
                                                    return pages_->connect(tab, on);
                                                }));
            }
            auto opening = engine->open();
            co_await std::move(opening);
            auto running = body(*engine);
            co_await std::move(running);
            auto closing = engine->close();
            co_await std::move(closing);
        });
    }

    static Task<CDPJSON> value(CDPInputEngine& engine, std::string script) {
        auto asking = ChromiumPages::evaluate(engine.transport(), std::move(script));
        co_return co_await std::move(asking);
    }

    static ChromiumPages* pages_;
    std::vector<JournalEvent> journal_;
};

ChromiumPages* PageInputChromium::pages_ = nullptr;

TEST_F(PageInputChromium, ATripleClickArrivesAsCountsOneTwoThree) {
    onPage("/clicks.html", [&](CDPInputEngine& engine) -> Task<void> {
        auto clicking = engine.click({150, 90}, 0, 3, {}, std::nullopt);
        co_await std::move(clicking);
        auto reading = value(engine, "log.join(' ')");
        const CDPJSON log = co_await std::move(reading);
        EXPECT_EQ(log, CDPJSON("down1 click1 down2 click2 down3 click3"));
        EXPECT_FALSE(engine.hasOwnedInput());
    });
}

TEST_F(PageInputChromium, ADoubleClickWhoseFirstClickOpensATabStopsBeforeTheSecondPress) {
    onPage(
        "/clicks.html",
        [&](CDPInputEngine& engine) -> Task<void> {
            std::optional<CDPPageLoaded> stopped;
            try {
                auto clicking = engine.click({150, 240}, 0, 2, {"shift"}, std::nullopt);
                co_await std::move(clicking);
            } catch (const CDPPageLoaded& loaded) {
                stopped = loaded;
            }
            CO_ASSERT_TRUE(stopped);
            EXPECT_EQ(stopped->tab(), CDPTabChange::opened);
            EXPECT_EQ(stopped->address(), pages_->url("/opened.html"));
            // The modifier stays held and counts as owned input.
            EXPECT_TRUE(engine.hasOwnedInput());
            EXPECT_EQ(engine.keys().size(), 1u);
            auto reading = value(engine, "log.join(' ')");
            const CDPJSON log = co_await std::move(reading);
            EXPECT_EQ(log, CDPJSON("down1 click1"));
            auto releasing = engine.releaseOwnedInputs();
            EXPECT_EQ(co_await std::move(releasing), std::nullopt);
            // The opened tab closes itself again.
            auto listing = pages_->targets();
            const auto targets = co_await std::move(listing);
            for (const auto& tab : targets)
                if (tab.url == pages_->url("/opened.html")) {
                    auto other = pages_->connect(tab, co_await asio::this_coro::executor);
                    auto closing = ChromiumPages::evaluate(*other, "window.close(); true");
                    co_await std::move(closing);
                }
        },
        true);
}

TEST_F(PageInputChromium, TypingReplacesAFieldsTextAndFillsDateTimeAndSelectFields) {
    onPage("/typing.html", [&](CDPInputEngine& engine) -> Task<void> {
        const auto focus = [&](std::string id) -> Task<void> {
            auto focusing = value(engine, "keys = []; document.getElementById('" + id + "').focus(); true");
            co_await std::move(focusing);
        };
        const auto field = [&](std::string id) -> Task<CDPJSON> {
            auto reading = value(engine, "document.getElementById('" + id + "').value + ' | ' + keys.filter("
                                         "function (k) { return k.length === 1; }).join(',')");
            co_return co_await std::move(reading);
        };
        auto plain = focus("plain");
        co_await std::move(plain);
        auto typing = engine.type("Zo\u00EB \U0001F600", true, false);
        co_await std::move(typing);
        auto plainValue = field("plain");
        EXPECT_EQ(co_await std::move(plainValue), CDPJSON("Zo\u00EB \U0001F600 | a"));

        auto date = focus("when");
        co_await std::move(date);
        auto typingDate = engine.type("2026-11-16", false, false);
        co_await std::move(typingDate);
        auto dateValue = field("when");
        EXPECT_EQ(co_await std::move(dateValue), CDPJSON("2026-11-16 | 1,1,1,6,2,0,2,6"));

        auto time = focus("time");
        co_await std::move(time);
        auto typingTime = engine.type("13:05", false, false);
        co_await std::move(typingTime);
        auto timeValue = field("time");
        EXPECT_EQ(co_await std::move(timeValue), CDPJSON("13:05 | 0,1,0,5,p"));

        auto fruit = focus("fruit");
        co_await std::move(fruit);
        auto choosing = engine.type("apr", false, false);
        co_await std::move(choosing);
        auto chosen = value(engine, "document.getElementById('fruit').selectedIndex");
        EXPECT_EQ(co_await std::move(chosen), CDPJSON(1));

        auto peas = focus("peas");
        co_await std::move(peas);
        auto refused = failureIn(engine.type("pea", false, false));
        EXPECT_EQ(co_await std::move(refused),
                  "Typing \u201Cpea\u201D would choose \u201CPeach\u201D, which comes first. Click the select and "
                  "then the option \u201CPea\u201D instead.");

        auto secret = focus("pw");
        co_await std::move(secret);
        auto protectedField = failureIn(engine.type("hunter2", false, false));
        EXPECT_EQ(co_await std::move(protectedField),
                  "CDP keyboard target is unfocused, protected, opaque, non-editable or changed during typing. "
                  "Inspect the page; no native or paste fallback.");
        auto secretValue = field("pw");
        EXPECT_EQ(co_await std::move(secretValue), CDPJSON(" | "));
        EXPECT_EQ(engine.failure(), std::nullopt);
        EXPECT_EQ(engine.shape(), CursorShape::arrow);
    });
}

TEST_F(PageInputChromium, TheTypedTextCheckTypesADroppedRestAgainAndRefusesAnEmptiedField) {
    onPage("/typing.html", [&](CDPInputEngine& engine) -> Task<void> {
        auto dropper = value(engine, "document.getElementById('dropper').focus(); true");
        co_await std::move(dropper);
        auto typing = engine.type("abcdefghij", false, false);
        co_await std::move(typing);
        auto dropped = value(engine, "document.getElementById('dropper').value");
        EXPECT_EQ(co_await std::move(dropped), CDPJSON("abcdefghij"));
        std::size_t inserted = 0;
        for (const auto& event : journal_)
            inserted += event.kind == "text.inserted";
        EXPECT_EQ(inserted, 13u);

        auto emptier = value(engine, "document.getElementById('emptier').focus(); true");
        co_await std::move(emptier);
        auto emptied = failureIn(engine.type("hello", false, false));
        EXPECT_EQ(co_await std::move(emptied),
                  "The field does not hold the typed text: it is not in the field. The page changes the field while "
                  "keys arrive. Use an enter step, which puts the whole text in at once, or click the field and type "
                  "again.");
    });
}

TEST_F(PageInputChromium, AnHTML5DropDeliversTheInterceptedData) {
    onPage(
        "/drag.html",
        [&](CDPInputEngine& engine) -> Task<void> {
            auto grabbing = engine.beginHeldDrag({80, 50}, false, {});
            co_await std::move(grabbing);
            auto moving = engine.moveHeldDrag({360, 50}, std::nullopt);
            co_await std::move(moving);
            CO_ASSERT_TRUE(engine.dragData().has_value());
            auto dropping = engine.dropHeldDrag();
            co_await std::move(dropping);
            EXPECT_FALSE(engine.hasOwnedInput());
            auto delivered = value(engine, "window.dropped");
            EXPECT_EQ(co_await std::move(delivered), CDPJSON("a note"));
        },
        false, CDPDragMode::html5);
    std::vector<std::string> kinds;
    for (const auto& event : journal_)
        if (event.kind != "input.handoff-attempted" && event.kind != "pointer.move")
            kinds.push_back(event.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"cdp.connected", "pointer.down", "cdp.drag-intercepted", "cdp.drop",
                                               "pointer.up", "cursor.shape"}));
}

TEST_F(PageInputChromium, ThreeTicksDownScrollThePageByOneHundredTwentyPixels) {
    onPage("/clicks.html", [&](CDPInputEngine& engine) -> Task<void> {
        auto scrolling = engine.scroll("down", 3, std::nullopt);
        co_await std::move(scrolling);
        bool scrolled = false;
        for (int attempt = 0; attempt < 100 && !scrolled; ++attempt) {
            auto reading = value(engine, "scrollY");
            const CDPJSON y = co_await std::move(reading);
            scrolled = y == CDPJSON(120);
            if (!scrolled)
                co_await sleepFor(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(scrolled);
    });
}

TEST_F(PageInputChromium, APageAlertRefusesEveryLaterAction) {
    onPage("/clicks.html", [&](CDPInputEngine& engine) -> Task<void> {
        auto alerting = value(engine, "setTimeout(function () { alert('Saved'); }, 0); true");
        co_await std::move(alerting);
        co_await sleepFor(std::chrono::milliseconds(300));
        const std::string dialog = "A JavaScript dialog opened. Resolve it manually; CDP does not auto-dismiss dialogs.";
        auto moving = failureIn(engine.move({100, 100}));
        EXPECT_EQ(co_await std::move(moving), dialog);
        auto scrolling = failureIn(engine.scroll("down", 1, std::nullopt));
        EXPECT_EQ(co_await std::move(scrolling), dialog);
        EXPECT_EQ(engine.status().state, "suspended");
        // The person would answer it; the test does, so that the page is usable again.
        auto answering = ChromiumPages::send(engine.transport(), "Page.handleJavaScriptDialog", R"({"accept":true})");
        co_await std::move(answering);
        auto again = failureIn(engine.move({100, 100}));
        EXPECT_EQ(co_await std::move(again), dialog);
    });
}

TEST_F(PageInputChromium, APageAtAnotherAddressIsNotBound) {
    RecorderExecutor executor;
    executor.run({}, [&](TaskContext&) -> Task<void> {
        auto showing = pages_->show(pages_->url("/clicks.html"));
        CDPTarget target = co_await std::move(showing);
        target.url = pages_->url("/clicks.html?elsewhere");
        auto making = pages_->engine(target, journal_);
        auto engine = co_await std::move(making);
        auto opening = failureIn(engine->open());
        EXPECT_EQ(co_await std::move(opening), "The selected CDP document changed since discovery. No input was sent.");
        EXPECT_EQ(engine->status().state, "suspended");
        EXPECT_EQ(engine->emittedEventCount(), 0u);
    });
}

} // namespace
