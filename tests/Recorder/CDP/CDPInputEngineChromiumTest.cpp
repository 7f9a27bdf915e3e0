// The page input engine on a real headless Chromium: binding a fixture page, the page
// guard on links and form fields, and releasing the page with its settings undone.
#include "CDPChromiumPages.h"

#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

#include <gtest/gtest.h>

namespace {

using namespace WendlorinTests;

const char* guardPage = R"HTML(<!doctype html>
<html><head><title>Guard</title>
<style>body { margin: 0 } a { color: rgb(200, 0, 0); position: absolute; left: 20px; top: 20px;
  font-size: 40px; } #plain { position: absolute; left: 20px; top: 200px; }</style></head>
<body>
<a id="link" href="/next.html">Next page</a>
<form id="form"><input id="plain" name="plain"><input id="secret" type="password" autocomplete="current-password">
<input id="code" autocomplete="one-time-code"><input id="off" autocomplete="OFF "></form>
</body></html>)HTML";

class CDPInputEngineChromium : public testing::Test {
protected:
    static void SetUpTestSuite() { pages_ = new ChromiumPages(ChromiumPages::Pages{{"/guard.html", guardPage}}); }
    static void TearDownTestSuite() { delete pages_; }

    static ChromiumPages* pages_;
};

ChromiumPages* CDPInputEngineChromium::pages_ = nullptr;

TEST_F(CDPInputEngineChromium, BindsAPageGuardsItsLinksAndFieldsAndReleasesIt) {
    RecorderExecutor executor;
    std::vector<JournalEvent> journal;
    executor.run({}, [&](TaskContext&) -> Task<void> {
        auto showing = pages_->show(pages_->url("/guard.html"));
        const CDPTarget target = co_await std::move(showing);
        auto making = pages_->engine(target, journal, false, true);
        auto engine = co_await std::move(making);
        auto opening = engine->open();
        co_await std::move(opening);
        EXPECT_EQ(engine->status().state, "ready");
        EXPECT_EQ(engine->appEvents(), CDPAppEventsState::installed);
        auto& page = engine->transport();

        const std::string fields = "[...document.querySelectorAll('form, input')].map(e => e.id + '=' + "
                                   "e.getAttribute('autocomplete')).join(' ')";
        auto reading = ChromiumPages::evaluate(page, fields);
        EXPECT_EQ(*(co_await std::move(reading)).stringValue(),
                  "form=off plain=off secret=current-password code=one-time-code off=OFF ");
        auto again = ChromiumPages::evaluate(page, std::string(CDPPageScripts::pageGuard));
        EXPECT_EQ(*(co_await std::move(again)).stringValue(), "on");

        // Resting on the link parks its address; its look stays.
        const std::string link = "[String(document.getElementById('link').getAttribute('href')), "
                                 "getComputedStyle(document.getElementById('link')).color].join(' ')";
        auto moving = engine->mouse("mouseMoved", {60, 40}, std::nullopt, 0, false);
        co_await std::move(moving);
        auto parked = ChromiumPages::evaluate(page, link);
        EXPECT_EQ(*(co_await std::move(parked)).stringValue(), "null rgb(200, 0, 0)");
        // A press puts it back, so the click follows the link.
        auto pressing = engine->mouse("mousePressed", {60, 40}, 0, 1, false);
        co_await std::move(pressing);
        EXPECT_EQ(engine->mouseButton(), std::optional<std::int64_t>(0));
        auto pressed = ChromiumPages::evaluate(page, link);
        EXPECT_EQ(*(co_await std::move(pressed)).stringValue(), "/next.html rgb(200, 0, 0)");

        // Closing releases the held button (the click then loads the next page, which the
        // engine no longer watches), stops the guard and restores the fields.
        auto observer = pages_->connect(target, co_await asio::this_coro::executor);
        auto closing = engine->close();
        EXPECT_EQ(co_await std::move(closing), std::nullopt);
        EXPECT_EQ(engine->mouseButton(), std::nullopt);
        EXPECT_EQ(engine->status().state, "closed");
        EXPECT_FALSE(engine->status().setupEffectsPossible);
        auto leftOver = ChromiumPages::evaluate(
            *observer, "location.pathname + ' ' + (window.__wendlorinPageGuard ? window.__wendlorinPageGuard.on : 'none')");
        const std::string afterClose = *(co_await std::move(leftOver)).stringValue();
        // The page may have followed the click by then; a guard it has is off.
        EXPECT_TRUE(afterClose == "/guard.html false" || afterClose == "/next.html false" ||
                    afterClose == "/next.html none")
            << afterClose;
    });
    std::vector<std::string> kinds;
    for (const auto& event : journal)
        kinds.push_back(event.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"cdp.connected", "input.handoff-attempted", "pointer.move",
                                               "input.handoff-attempted", "pointer.down", "input.handoff-attempted",
                                               "pointer.up"}));
}

} // namespace
