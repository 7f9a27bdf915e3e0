// The page locate script in a real headless Chromium, through the engine's read-only
// locate, describe and target listing: choosing among matches, clipped and covered
// elements, exposed spots of a card, a surface in a half-scaled frame, rejected selectors
// and long target lists.
#include "CDPChromiumPages.h"

#include "Recorder/RecordingCore/CDP/CDPLocateReport.h"

#include <gtest/gtest.h>

namespace {

using namespace WendlorinTests;

const char* elementsPage = R"HTML(<!doctype html>
<html><head><title>Elements</title><style>body { margin: 0 } * { box-sizing: border-box }</style></head><body>
<button class="dup" style="display:none">Hidden</button>
<button class="dup" style="position:absolute;left:10px;top:10px;width:80px;height:30px">Shown</button>
<button class="two" style="position:absolute;left:10px;top:50px;width:80px;height:30px">A</button>
<button class="two" style="position:absolute;left:110px;top:50px;width:80px;height:30px">B</button>
<div id="panel" style="position:absolute;left:10px;top:100px;width:200px;height:100px;overflow:hidden">
  <div id="half" style="position:absolute;left:100px;top:20px;width:200px;height:40px;background:#ccc">half</div>
</div>
<button id="covered" style="position:absolute;left:300px;top:10px;width:100px;height:40px">Under</button>
<div id="overlay" class="dialog shade" style="position:absolute;left:290px;top:0;width:140px;height:70px;background:rgba(0,0,0,0.3)"></div>
<div id="card" data-testid="card" style="position:absolute;left:10px;top:250px;width:300px;height:150px;background:#eef">
  <h3 id="title" style="position:absolute;left:0;top:55px;width:300px;height:40px;margin:0;font-size:20px">Card title</h3>
</div>
</body></html>)HTML";

const char* surfacePage = R"HTML(<!doctype html>
<html><head><title>Surface</title>
<script>window.bramelBridge = { protocol: 1, surfaces: [{ id: "editor", frame: "iframe#editor" }] };</script>
<style>body { margin: 0 }</style></head><body>
<iframe id="editor" style="position:absolute;left:100px;top:100px;width:400px;height:300px;border:0;transform:scale(0.5);transform-origin:0 0"
 srcdoc="<body style='margin:0'><input id='field' style='position:absolute;left:40px;top:60px;width:200px;height:40px;box-sizing:border-box;font-size:16px'></body>"></iframe>
</body></html>)HTML";

const char* manyPage = R"HTML(<!doctype html>
<html><head><title>Many</title></head><body>
<script>for (let i = 0; i < 600; i++) { const d = document.createElement("div"); d.setAttribute("data-testid", "item-" + i);
d.textContent = "Item " + i; document.body.appendChild(d); }</script></body></html>)HTML";

const char* bridgeListPage = R"HTML(<!doctype html>
<html><head><title>Bridge list</title>
<script>window.bramelBridge = { protocol: 1, listTargets: function (q) {
  const list = []; for (let i = 0; i < 600; i++) list.push({ uiId: "row-" + i, label: "Row " + i }); return list; } };</script>
</head><body>Rows</body></html>)HTML";

class CDPLocateChromium : public testing::Test {
protected:
    static void SetUpTestSuite() {
        pages_ = new ChromiumPages(ChromiumPages::Pages{{"/elements.html", elementsPage},
                                                        {"/surface.html", surfacePage},
                                                        {"/many.html", manyPage},
                                                        {"/bridge-list.html", bridgeListPage}});
    }
    static void TearDownTestSuite() { delete pages_; }

    // Binds an engine to the page and runs the body with it.
    template <class Body>
    static void onPage(const std::string& path, Body body) {
        RecorderExecutor executor;
        std::vector<JournalEvent> journal;
        executor.run({}, [&](TaskContext&) -> Task<void> {
            auto showing = pages_->show(pages_->url(path));
            const CDPTarget target = co_await std::move(showing);
            auto making = pages_->engine(target, journal);
            auto engine = co_await std::move(making);
            auto opening = engine->open();
            co_await std::move(opening);
            auto running = body(*engine);
            co_await std::move(running);
            auto closing = engine->close();
            co_await std::move(closing);
        });
    }

    static Task<CDPLocatedElement> locate(CDPInputEngine& engine, std::string json) {
        auto locating = engine.locate(CDPDOMQuery::fromJSON(readCDPJSON(json)), CDPReadAdmission::readOnly);
        co_return co_await std::move(locating);
    }

    static ChromiumPages* pages_;
};

ChromiumPages* CDPLocateChromium::pages_ = nullptr;

TEST_F(CDPLocateChromium, ChoosesAmongMatchesAndTellsWhyAnElementCannotBeUsed) {
    onPage("/elements.html", [](CDPInputEngine& engine) -> Task<void> {
        auto a = locate(engine, R"({"selector":".dup"})");
        const auto shownOne = co_await std::move(a);
        EXPECT_TRUE(shownOne.usable());
        EXPECT_EQ(shownOne.source, "generic");
        EXPECT_EQ(shownOne.count, 2);
        EXPECT_EQ(shownOne.visibleCount, 1);
        EXPECT_EQ(shownOne.index, std::optional<std::int64_t>(1));
        EXPECT_EQ(shownOne.text, std::optional<std::string>("Shown"));

        auto b = locate(engine, R"({"selector":".two"})");
        const auto ambiguous = co_await std::move(b);
        EXPECT_FALSE(ambiguous.found);
        EXPECT_EQ(ambiguous.reason, std::optional<std::string>("ambiguous"));
        EXPECT_EQ(ambiguous.index, std::nullopt);
        auto c = locate(engine, R"({"selector":".two","index":1})");
        const auto second = co_await std::move(c);
        EXPECT_TRUE(second.usable());
        EXPECT_EQ(second.text, std::optional<std::string>("B"));
        EXPECT_EQ(second.center, (CursorPoint{150, 65}));
        auto d = locate(engine, R"({"selector":".two","index":5})");
        const auto beyond = co_await std::move(d);
        EXPECT_EQ(beyond.reason, std::optional<std::string>("not-found"));
        EXPECT_EQ(beyond.index, std::optional<std::int64_t>(5));

        // Half of the element lies outside the panel that clips it.
        auto e = locate(engine, R"({"selector":"#half"})");
        const auto half = co_await std::move(e);
        EXPECT_EQ(half.rect, (CoordinateRect{110, 120, 200, 40}));
        EXPECT_EQ(half.visibleRect, (CoordinateRect{110, 120, 100, 40}));
        EXPECT_EQ(half.center, (CursorPoint{160, 140}));

        auto f = locate(engine, R"({"selector":"#covered"})");
        const auto covered = co_await std::move(f);
        EXPECT_TRUE(covered.occluded);
        EXPECT_EQ(covered.reason, std::optional<std::string>("occluded"));
        EXPECT_EQ(covered.occluder, std::optional<std::string>("div#overlay.dialog.shade"));
        EXPECT_EQ(covered.refusal(), "reason=occluded, count=1, visibleCount=1, occluder=div#overlay.dialog.shade");
        auto g = locate(engine, R"({"selector":"#covered","at":"empty"})");
        const auto noSpot = co_await std::move(g);
        EXPECT_EQ(noSpot.reason, std::optional<std::string>("covered"));

        // The card's centre falls on its title: the point moves to an exposed spot of the card.
        auto h = locate(engine, R"({"ui_id":"card"})");
        const auto card = co_await std::move(h);
        EXPECT_TRUE(card.usable());
        EXPECT_EQ(card.uiId, std::optional<std::string>("card"));
        EXPECT_EQ(card.directHit, std::optional<bool>(true));
        CO_ASSERT_TRUE(card.center);
        EXPECT_FALSE(card.center->y >= 305 && card.center->y <= 345) << card.center->y;
        auto i = locate(engine, R"({"ui_id":"card","at":"center"})");
        const auto centred = co_await std::move(i);
        EXPECT_EQ(centred.center, (CursorPoint{160, 325}));
        EXPECT_EQ(centred.directHit, std::optional<bool>(false));
        EXPECT_FALSE(centred.occluded);

        auto j = locate(engine, R"({"selector":"#["})");
        const auto rejected = co_await std::move(j);
        EXPECT_EQ(rejected.reason, std::optional<std::string>("invalid-selector"));

        // The report for the agent never offers its points as a coordinate reference.
        const CDPLocateReport report(second, *engine.mapping(), {0, 0});
        const CDPJSON written = report.json();
        CO_ASSERT_TRUE(written.objectValue()->get("coordinate_reference"));
        EXPECT_TRUE(written.objectValue()->get("coordinate_reference")->isNull());
        EXPECT_TRUE(report.usableAsDOMTarget);

        auto k = engine.describe({160, 325}, CDPReadAdmission::readOnly);
        const auto title = co_await std::move(k);
        EXPECT_EQ(title.tag, std::optional<std::string>("h3"));
        EXPECT_EQ(title.id, std::optional<std::string>("title"));
        EXPECT_EQ(title.uiId, std::optional<std::string>("card"));
        EXPECT_EQ(title.uiIdRect, (CoordinateRect{10, 250, 300, 150}));
        EXPECT_EQ(title.selector, std::optional<std::string>("h3#title"));
    });
}

TEST_F(CDPLocateChromium, FindsElementsOfASurfaceInAHalfScaledFrame) {
    onPage("/surface.html", [](CDPInputEngine& engine) -> Task<void> {
        auto a = locate(engine, R"({"selector":"#field","surface":"editor"})");
        const auto field = co_await std::move(a);
        EXPECT_TRUE(field.usable()) << field.refusal();
        EXPECT_EQ(field.kind, "surface");
        EXPECT_EQ(field.rect, (CoordinateRect{120, 130, 100, 20}));
        EXPECT_EQ(field.center, (CursorPoint{170, 140}));
        EXPECT_EQ(field.fontSize, std::optional<double>(8));
        auto b = locate(engine, R"({"selector":"#field","surface":"other"})");
        const auto undeclared = co_await std::move(b);
        EXPECT_EQ(undeclared.reason, std::optional<std::string>("no-surface"));
        auto c = locate(engine, R"({"page_selector":".row","page_view":1})");
        const auto noPage = co_await std::move(c);
        EXPECT_EQ(noPage.reason, std::optional<std::string>("no-surface"));

        auto d = engine.describe({170, 140}, CDPReadAdmission::readOnly);
        const auto inFrame = co_await std::move(d);
        EXPECT_EQ(inFrame.tag, std::optional<std::string>("iframe"));
        CO_ASSERT_TRUE(inFrame.surface);
        EXPECT_EQ(inFrame.surface->id, "editor");
        EXPECT_EQ(inFrame.surface->index, std::optional<std::int64_t>(0));
        EXPECT_EQ(inFrame.surface->selector, std::optional<std::string>("input#field"));
    });
}

TEST_F(CDPLocateChromium, ListsAtMost500Targets) {
    onPage("/many.html", [](CDPInputEngine& engine) -> Task<void> {
        auto a = engine.targets("", CDPReadAdmission::readOnly);
        const auto all = co_await std::move(a);
        EXPECT_EQ(all.source, "generic");
        CO_ASSERT_TRUE(all.targets.size() == 500u);
        EXPECT_FALSE(all.truncated);
        EXPECT_EQ(all.targets.front().uiId, "item-0");
        EXPECT_EQ(all.targets.back().uiId, "item-499");
        EXPECT_EQ(all.targets.front().label, std::optional<std::string>("Item 0"));
        auto b = engine.targets("item-59", CDPReadAdmission::readOnly);
        const auto some = co_await std::move(b);
        EXPECT_EQ(some.targets.size(), 11u); // item-59 and item-590 to item-599
    });
    onPage("/bridge-list.html", [](CDPInputEngine& engine) -> Task<void> {
        auto a = engine.targets("", CDPReadAdmission::readOnly);
        const auto rows = co_await std::move(a);
        EXPECT_EQ(rows.source, "bridge");
        EXPECT_EQ(rows.targets.size(), 500u);
        EXPECT_TRUE(rows.truncated);
    });
}

} // namespace
