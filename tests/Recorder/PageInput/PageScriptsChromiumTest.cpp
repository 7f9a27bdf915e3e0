// The page scripts of the page input engine, run in a real headless Chromium on fixture
// pages: where the keyboard focus is (through shadow roots and frames), the focused
// element, the caret, what a field holds after typing, date, select and paste fields,
// the page's controls, and the page guard under real pointer events.
#include "tests/Recorder/CDP/CDPChromiumPages.h"

#include "Recorder/RecordingCore/CDP/CDPCaret.h"
#include "Recorder/RecordingCore/CDP/CDPDateField.h"
#include "Recorder/RecordingCore/CDP/CDPPageControl.h"
#include "Recorder/RecordingCore/CDP/CDPPageElements.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"
#include "Recorder/RecordingCore/CDP/CDPPasteField.h"
#include "Recorder/RecordingCore/CDP/CDPSelectField.h"
#include "Recorder/RecordingCore/CDP/CDPTypedText.h"

#include <gtest/gtest.h>

namespace {

using namespace WendlorinTests;

#define SEND(...)                                                                                                      \
    do {                                                                                                               \
        auto sent_ = ChromiumPages::send(__VA_ARGS__);                                                             \
        co_await std::move(sent_);                                                                                     \
    } while (false)

const char* focusPage = R"HTML(<!doctype html><html><head><title>focus</title>
<style>input, x-card, x-note, textarea, select { position: absolute; box-sizing: border-box; border: 0; padding: 0; margin: 0; }
x-card, x-note { display: block; }</style></head>
<body style="margin:0">
<input id="plain" data-wendlorin-id="plain-id" data-testid="tid" aria-label="  Plain   field " name="q" style="left:10px;top:10px;width:200px;height:20px">
<input id="secret" type="password" aria-label="Password" value="hunter2" style="left:10px;top:40px;width:200px;height:20px">
<input id="otp" autocomplete="one-time-code" style="left:10px;top:70px;width:200px;height:20px">
<input id="when" type="date" style="left:10px;top:100px;width:200px;height:24px">
<x-card id="card" tabindex="0" style="left:10px;top:130px;width:50px;height:20px">card</x-card>
<x-note id="note" contenteditable="true" style="left:10px;top:160px;width:200px;height:20px">note</x-note>
<input id="time" type="time" step="60" style="left:250px;top:10px;width:200px;height:24px">
<input id="dateLocked" type="date" readonly style="left:250px;top:40px;width:200px;height:24px">
<input id="month" type="month" style="left:250px;top:70px;width:200px;height:24px">
<select id="fruit" style="left:250px;top:100px;width:200px;height:24px"><option>Apple</option><option label="Apricot label">Apricot</option><option disabled>Banana</option></select>
<select id="many" multiple style="left:250px;top:130px;width:200px;height:40px"><option>One</option></select>
<iframe id="inner" src="/inner.html" style="position:absolute;left:300px;top:200px;width:400px;height:200px;border:5px solid black"></iframe>
<iframe id="foreign" src="OTHER-ORIGIN/inner.html" style="position:absolute;left:300px;top:450px;width:400px;height:100px;border:0"></iframe>
</body></html>)HTML";

const char* innerPage = R"HTML(<!doctype html><html><body style="margin:0">
<div id="host"></div>
<input id="frameInput" style="position:absolute;left:20px;top:30px;width:100px;height:20px;box-sizing:border-box;border:0;padding:0">
<script>
var root = document.getElementById("host").attachShadow({ mode: "open" });
root.innerHTML = '<input id="deep" style="width:120px"><div id="editor" contenteditable="true">hello shadow</div>';
</script></body></html>)HTML";

const char* fieldsPage = R"HTML(<!doctype html><html><body style="margin:0">
<style>textarea, input { position: absolute; box-sizing: border-box; border: 0; padding: 0; margin: 0; font: 16px/20px monospace; }</style>
<textarea id="area" style="left:10px;top:10px;width:100px;height:120px">aaaa bbbb cccc dddd eeee</textarea>
<input id="word" value="hello" style="left:10px;top:150px;width:200px;height:24px">
<input id="phone" value="(555) 123-4567" style="left:10px;top:180px;width:200px;height:24px">
<input id="short" value="abcdefg" style="left:10px;top:210px;width:200px;height:24px">
<input id="number" type="number" style="left:10px;top:240px;width:200px;height:24px">
<input id="pin" type="password" value="1234" style="left:10px;top:270px;width:200px;height:24px">
<input id="emoji" style="left:10px;top:300px;width:200px;height:24px">
<div id="ed" contenteditable="true" style="position:absolute;left:300px;top:10px;width:200px;font:16px/20px monospace"><div>one</div><div><br></div></div>
</body></html>)HTML";

std::string controlsPage() {
    return R"HTML(<!doctype html><html><body style="margin:0">
<style>.p { position: absolute; }</style>
<button class="p" style="left:-50px;top:10px;width:100px;height:30px">Half</button>
<a class="p" href="#x" style="left:10px;top:60px;display:block;width:50px;height:3px"></a>
<label class="p" for="f1" style="left:10px;top:100px">Email</label>
<input class="p" id="f1" placeholder="you@example.com" style="left:100px;top:100px;width:150px;height:20px">
<input class="p" placeholder="  Search   here " style="left:10px;top:140px;width:150px;height:20px">
<input class="p" value="prefilled" style="left:10px;top:180px;width:150px;height:20px">
<div class="p" role="tab" style="left:10px;top:220px;width:80px;height:20px">Tab one</div>
<h2 class="p" style="left:10px;top:260px;margin:0;font-size:20px">Heading</h2>
<button class="p" style="left:10px;top:300px;width:80px;height:20px;visibility:hidden">Hidden</button>
<iframe class="p" src="/inner.html" style="left:400px;top:10px;width:200px;height:100px"></iframe>
</body></html>)HTML";
}

std::string crowdedPage() {
    std::string page = "<!doctype html><html><body style=\"margin:0\">";
    for (int i = 0; i < 1600; ++i)
        page += "<button style=\"position:absolute;left:" + std::to_string(10 + (i % 40) * 20) +
                "px;top:" + std::to_string(10 + (i / 40) * 12) + "px;width:10px;height:10px\">" + std::to_string(i) +
                "</button>";
    return page + "</body></html>";
}

const char* linksPage = R"HTML(<!doctype html><html><head><style>
a { color: rgb(0, 0, 238); text-decoration: underline; }
</style></head><body style="margin:0">
<a id="go" href="/target.html" style="position:absolute;left:20px;top:20px;font-size:30px">Go <b id="inside">there</b></a>
<form id="form"><input id="name" name="name" style="position:absolute;left:20px;top:100px">
<input id="pw" type="password" style="position:absolute;left:20px;top:130px">
<input id="off" autocomplete="off" style="position:absolute;left:20px;top:160px">
<input id="code" autocomplete="One-Time-Code" style="position:absolute;left:20px;top:190px"></form>
<input id="num" type="number" value="5" style="position:absolute;left:20px;top:240px;width:100px;height:30px">
<div style="height:4000px"></div>
<script>
window.pressLog = [];
document.getElementById("go").addEventListener("mousedown", function () { pressLog.push(this.getAttribute("href")); });
</script></body></html>)HTML";

class PageScripts : public testing::Test {
protected:
    static void SetUpTestSuite() {
        chromium_ = new ChromiumPages({{"/focus.html", focusPage},
                                           {"/inner.html", innerPage},
                                           {"/fields.html", fieldsPage},
                                           {"/controls.html", controlsPage()},
                                           {"/crowded.html", crowdedPage()},
                                           {"/links.html", linksPage},
                                           {"/target.html", "<!doctype html><title>target</title><p>arrived</p>"}});
    }
    static void TearDownTestSuite() { delete chromium_; }

    // Runs a test body against the first page, focus emulation on.
    template <class Body>
    void onPage(const std::string& path, Body body) {
        RecorderExecutor executor;
        executor.run({}, [&](TaskContext&) -> Task<void> {
            const auto on = co_await asio::this_coro::executor;
            auto showing = chromium_->show(chromium_->url(path));
            const CDPTarget page = co_await std::move(showing);
            CDPWebSocketTransport transport(on, CDPEndpoint(chromium_->endpoint()), page, 15000);
            SEND(transport, "Emulation.setFocusEmulationEnabled", R"({"enabled":true})");
            auto running = body(transport);
            co_await std::move(running);
        });
    }

    static Task<CDPJSON> value(CDPTransport& transport, std::string script) {
        auto asking = ChromiumPages::evaluate(transport, std::move(script));
        co_return co_await std::move(asking);
    }

    static ChromiumPages* chromium_;
};

ChromiumPages* PageScripts::chromium_ = nullptr;

constexpr const char* deepField =
    "document.getElementById('inner').contentDocument.getElementById('host').shadowRoot.getElementById('deep')";

TEST_F(PageScripts, KeyboardTargetThroughShadowRootsAndFrames) {
    onPage("/focus.html", [&](CDPTransport& transport) -> Task<void> {
        const auto keyboard = [&](std::string focus) -> Task<CDPJSON> {
            auto focusing = value(transport, focus + ".focus(); true");
            co_await std::move(focusing);
            auto reading = value(transport, CDPPageScripts::keyboard());
            co_return co_await std::move(reading);
        };
        auto plainRead = keyboard("document.getElementById('plain')");
        const CDPJSON plain = co_await std::move(plainRead);
        EXPECT_EQ(writeCDPJSON(plain, true),
                  R"({"editable":true,"focused":true,"opaque":false,"path":"HTML:0/BODY:1/INPUT:0","secure":false})");

        auto deepRead = keyboard(deepField);
        const CDPJSON deep = co_await std::move(deepRead);
        const std::string path = *cdpMember(deep, "path").stringValue();
        EXPECT_EQ(path, "HTML:0/BODY:1/IFRAME:11>HTML:0/BODY:1/DIV:0>INPUT:0");
        EXPECT_EQ(cdpMember(deep, "editable"), CDPJSON(true));
        EXPECT_EQ(cdpMember(deep, "opaque"), CDPJSON(false));
        auto again = value(transport, CDPPageScripts::keyboard());
        const CDPJSON repeated = co_await std::move(again);
        EXPECT_EQ(cdpMember(repeated, "path"), CDPJSON(path));

        struct Case {
            const char* focus;
            const char* expected;
        };
        const std::vector<Case> cases = {
            {"document.getElementById('secret')", R"("editable":false,"focused":true,"opaque":false,"path":"HTML:0/BODY:1/INPUT:1","secure":true)"},
            {"document.getElementById('otp')", R"("editable":true,"focused":true,"opaque":false,"path":"HTML:0/BODY:1/INPUT:2","secure":true)"},
            {"document.getElementById('when')", R"("editable":false,"focused":true,"opaque":false,"path":"HTML:0/BODY:1/INPUT:3","secure":false)"},
            {"document.getElementById('card')", R"("editable":false,"focused":true,"opaque":true,"path":"HTML:0/BODY:1/X-CARD:4","secure":false)"},
            {"document.getElementById('note')", R"("editable":true,"focused":true,"opaque":false,"path":"HTML:0/BODY:1/X-NOTE:5","secure":false)"},
            {"document.getElementById('foreign')", R"("editable":false,"focused":true,"opaque":true,"path":"HTML:0/BODY:1/IFRAME:12","secure":false)"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.focus);
            auto reading = keyboard(c.focus);
            const CDPJSON read = co_await std::move(reading);
            EXPECT_EQ(writeCDPJSON(read, true), "{" + std::string(c.expected) + "}");
        }
    });
}

TEST_F(PageScripts, FocusedElementDescribesTheFieldInTopLevelPixels) {
    onPage("/focus.html", [&](CDPTransport& transport) -> Task<void> {
        const auto describe = [&](std::string focus, std::string argument) -> Task<std::optional<CDPFocusedElement>> {
            auto focusing = value(transport, focus + ".focus(); true");
            co_await std::move(focusing);
            auto reading = value(transport, CDPPageScripts::call(CDPPageScripts::focusedElementTemplate(), argument));
            const CDPJSON got36 = co_await std::move(reading);

            co_return CDPFocusedElement::parse(got36);
        };
        auto plainRead = describe("document.getElementById('plain')", "{}");
        const auto plain = co_await std::move(plainRead);
        CO_ASSERT_TRUE(plain);
        EXPECT_EQ(writeCDPJSON(plain->json()),
                  R"({"tag":"input","label":"Plain field","uiId":"plain-id","rect":{"x":10,"y":10,"width":200,"height":20},)"
                  R"("secure":false,"inputType":"text","fieldName":"q","fieldId":"plain"})");
        auto configuredRead = describe("document.getElementById('plain')", R"({"attribute":"data-testid"})");
        const auto got31 = co_await std::move(configuredRead);

        EXPECT_EQ(got31->uiId, "tid");
        auto otherRead = describe("document.getElementById('plain')", R"({"attribute":"data-other"})");
        const auto got32 = co_await std::move(otherRead);

        EXPECT_EQ(got32->uiId, std::nullopt);

        auto secretRead = describe("document.getElementById('secret')", "{}");
        const auto secret = co_await std::move(secretRead);
        CO_ASSERT_TRUE(secret);
        EXPECT_TRUE(secret->secure);
        EXPECT_EQ(secret->label, std::nullopt);
        EXPECT_EQ(secret->inputType, "password");

        auto frameRead = describe("document.getElementById('inner').contentDocument.getElementById('frameInput')", "{}");
        const auto framed = co_await std::move(frameRead);
        CO_ASSERT_TRUE(framed);
        EXPECT_EQ(framed->rect, (CoordinateRect{325, 235, 100, 20}));

        auto foreignRead = describe("document.getElementById('foreign')", "{}");
        const auto got1 = co_await std::move(foreignRead);

        EXPECT_EQ(got1, std::nullopt);
    });
}

TEST_F(PageScripts, DateAndSelectFieldsAsTheTakeTypesThem) {
    onPage("/focus.html", [&](CDPTransport& transport) -> Task<void> {
        // The segments the browser shows, through the accessibility tree, and the keys
        // that fill them.
        const auto plan = [&](const char* id, std::string text) -> Task<std::optional<CDPDateField::Plan>> {
            auto focusing = value(transport, "document.getElementById('" + std::string(id) + "').focus(); true");
            co_await std::move(focusing);
            auto finding = ChromiumPages::send(
                transport, "Runtime.evaluate",
                writeCDPJSON(JSONValue::object({{"expression", CDPPageScripts::focusedDateField()}, {"returnByValue", false}})));
            const CDPJSON found = co_await std::move(finding);
            const std::string* object = cdpMember(cdpMember(found, "result"), "objectId").stringValue();
            if (!object)
                co_return std::nullopt;
            auto typing = ChromiumPages::send(
                transport, "Runtime.callFunctionOn",
                writeCDPJSON(JSONValue::object({{"objectId", *object},
                                                {"functionDeclaration", CDPPageScripts::dateFieldType},
                                                {"returnByValue", true}})));
            const CDPJSON type = co_await std::move(typing);
            const auto kind = CDPDateField::parseKind(*cdpMember(cdpMember(type, "result"), "value").stringValue());
            auto querying = ChromiumPages::send(
                transport, "Accessibility.queryAXTree",
                writeCDPJSON(JSONValue::object({{"objectId", *object}, {"role", "spinbutton"}})));
            const CDPJSON tree = co_await std::move(querying);
            auto releasing = ChromiumPages::send(transport, "Runtime.releaseObject",
                                                     writeCDPJSON(JSONValue::object({{"objectId", *object}})));
            co_await std::move(releasing);
            co_return CDPDateField::plan(text, CDPDateField::rawParts(tree), *kind);
        };
        auto datePlan = plan("when", "2026-11-16");
        const auto date = co_await std::move(datePlan);
        CO_ASSERT_TRUE(date);
        EXPECT_EQ(date->labels, (std::vector<CDPDateField::Part>{CDPDateField::Part::month, CDPDateField::Part::day,
                                                                  CDPDateField::Part::year}));
        EXPECT_EQ(date->keys, (std::vector<std::string>{"11", "16", "2026"}));
        auto timePlan = plan("time", "13:05");
        const auto time = co_await std::move(timePlan);
        CO_ASSERT_TRUE(time);
        EXPECT_EQ(time->keys, (std::vector<std::string>{"01", "05", "p"}));
        auto lockedPlan = plan("dateLocked", "2026-11-16");
        const auto got2 = co_await std::move(lockedPlan);

        EXPECT_EQ(got2, std::nullopt);
        auto monthPlan = plan("month", "2026-11");
        const auto got3 = co_await std::move(monthPlan);

        EXPECT_EQ(got3, std::nullopt);

        auto focusing = value(transport, "document.getElementById('fruit').focus(); true");
        co_await std::move(focusing);
        auto selectRead = value(transport, CDPPageScripts::selectField());
        const CDPJSON got37 = co_await std::move(selectRead);

        const auto select = CDPSelectField::answer(got37);
        CO_ASSERT_TRUE(select);
        EXPECT_EQ(select->selected, 0);
        EXPECT_EQ(select->options, (std::vector<CDPSelectField::Option>{{"Apple"}, {"Apricot label"}, {"Banana", true}}));
        auto manyFocus = value(transport, "document.getElementById('many').focus(); true");
        co_await std::move(manyFocus);
        auto manyRead = value(transport, CDPPageScripts::selectField());
        const auto got33 = co_await std::move(manyRead);

        EXPECT_TRUE(got33.isNull());
    });
}

TEST_F(PageScripts, CaretOfFieldsAndEditableContent) {
    onPage("/fields.html", [&](CDPTransport& transport) -> Task<void> {
        const auto caret = [&](std::string prepare) -> Task<std::optional<CoordinateRect>> {
            auto preparing = value(transport, prepare + "; true");
            co_await std::move(preparing);
            auto reading = value(transport, CDPPageScripts::call(CDPPageScripts::caretTemplate()));
            const CDPJSON got38 = co_await std::move(reading);

            co_return CDPCaret::rect(got38);
        };
        auto startRead = caret("var a = document.getElementById('area'); a.focus(); a.setSelectionRange(0, 0)");
        const auto start = co_await std::move(startRead);
        auto endRead = caret("a.setSelectionRange(a.value.length, a.value.length)");
        const auto end = co_await std::move(endRead);
        CO_ASSERT_TRUE(start && end);
        EXPECT_EQ(start->width, 0);
        EXPECT_NEAR(start->x, 10, 1);
        EXPECT_NEAR(start->y, 10, 1);
        // "aaaa bbbb cccc dddd eeee" wraps in a field ten characters wide: the end is on the third line.
        EXPECT_NEAR(end->y, 50, 2);
        EXPECT_GT(end->height, 10);

        auto wordRead = caret("var w = document.getElementById('word'); w.focus(); w.setSelectionRange(5, 5)");
        const auto word = co_await std::move(wordRead);
        CO_ASSERT_TRUE(word);
        EXPECT_GT(word->x, 40);
        EXPECT_GT(word->y, 150);
        EXPECT_LT(word->y + word->height, 175);

        auto pinRead = caret("document.getElementById('pin').focus()");
        const auto got4 = co_await std::move(pinRead);

        EXPECT_EQ(got4, std::nullopt);

        auto lineRead = caret("var e = document.getElementById('ed'); e.focus(); "
                              "getSelection().collapse(e.children[1], 0)");
        const auto line = co_await std::move(lineRead);
        CO_ASSERT_TRUE(line);
        EXPECT_NEAR(line->y, 30, 2);
        EXPECT_NEAR(line->x, 300, 1);
        // The mirror leaves no trace in the page.
        auto count = value(transport, "document.body.querySelectorAll('div').length");
        const auto got5 = co_await std::move(count);

        EXPECT_EQ(got5, CDPJSON(3));
    });
}

TEST_F(PageScripts, TypedTextJudgesWhatTheFieldHolds) {
    onPage("/fields.html", [&](CDPTransport& transport) -> Task<void> {
        const auto read = [&](std::string prepare, std::string text) -> Task<std::optional<CDPTypedText>> {
            auto preparing = value(transport, prepare + "; true");
            co_await std::move(preparing);
            auto reading = value(transport, CDPPageScripts::call(CDPPageScripts::typedTextTemplate(), writeCDPJSON(JSONValue(text))));
            const CDPJSON got39 = co_await std::move(reading);

            co_return CDPTypedText::parse(got39);
        };
        auto phone = read("var p = document.getElementById('phone'); p.focus(); p.setSelectionRange(14, 14)", "5551234567");
        const auto got6 = co_await std::move(phone);

        EXPECT_EQ(got6, (CDPTypedText{true, 0, "5551234567"}));
        auto shortRead = read("var s = document.getElementById('short'); s.focus(); s.setSelectionRange(7, 7)", "abcdefghij");
        const auto got7 = co_await std::move(shortRead);

        EXPECT_EQ(got7, (CDPTypedText{false, 7, "hij"}));
        auto emptied = read("s.value = ''", "abcdefghij");
        const auto got8 = co_await std::move(emptied);

        EXPECT_EQ(got8, (CDPTypedText{false, 0, "abcdefghij"}));
        auto punctuation = read("s.value = 'Hello world'", "hello, WORLD! \U0001F600");
        const auto got9 = co_await std::move(punctuation);

        EXPECT_EQ(got9, (CDPTypedText{true, 0, "hello, WORLD! \U0001F600"}));
        auto half = read("var m = document.getElementById('emoji'); m.focus(); m.value = 'xa\\uD83D'; "
                         "m.setSelectionRange(3, 3)",
                         "a\U0001F600");
        const auto got10 = co_await std::move(half);

        EXPECT_EQ(got10, (CDPTypedText{true, 1, "\U0001F600"}));
        auto pin = read("document.getElementById('pin').focus()", "1234");
        const auto got11 = co_await std::move(pin);

        EXPECT_EQ(got11, std::nullopt);
        auto focusNumber = value(transport, "document.getElementById('number').focus(); true");
        co_await std::move(focusNumber);
        SEND(transport, "Input.insertText", R"({"text":"1e"})");
        auto number = read("true", "1e");
        const auto got12 = co_await std::move(number);

        EXPECT_EQ(got12, std::nullopt);
    });
}

TEST_F(PageScripts, PasteFieldReadingsAndSelections) {
    onPage("/fields.html", [&](CDPTransport& transport) -> Task<void> {
        const auto reading = [&](std::string prepare) -> Task<std::optional<CDPPasteField>> {
            auto preparing = value(transport, prepare + "; true");
            co_await std::move(preparing);
            auto asking = value(transport, CDPPageScripts::pasteField());
            const CDPJSON got40 = co_await std::move(asking);

            co_return CDPPasteField::parse(got40);
        };
        auto selected = reading("var w = document.getElementById('word'); w.focus(); w.setSelectionRange(1, 4)");
        const auto word = co_await std::move(selected);
        CO_ASSERT_TRUE(word);
        EXPECT_EQ(*word, CDPPasteField(true, false, false, "HTML:0/BODY:1/INPUT:2", 5, 1, 4));
        EXPECT_EQ(word->selectsAll(), true);
        auto whole = value(transport, CDPPageScripts::selectWholeField());
        const auto got13 = co_await std::move(whole);

        EXPECT_EQ(got13, CDPJSON(true));
        auto afterWhole = reading("true");
        const auto got34 = co_await std::move(afterWhole);

        EXPECT_EQ(got34->end, 5);
        auto end = value(transport, "w.setSelectionRange(0, 0); " + CDPPageScripts::moveToEnd());
        const auto got14 = co_await std::move(end);

        EXPECT_EQ(got14, CDPJSON(true));
        auto atEnd = reading("true");
        const auto got35 = co_await std::move(atEnd);

        EXPECT_EQ(got35->start, 5);

        auto pin = reading("document.getElementById('pin').focus()");
        const auto got15 = co_await std::move(pin);

        EXPECT_EQ(got15, CDPPasteField(true, true, false, "HTML:0/BODY:1/INPUT:6", std::nullopt,
                                                         std::nullopt, std::nullopt));
        auto pinWhole = value(transport, CDPPageScripts::selectWholeField());
        const auto got16 = co_await std::move(pinWhole);

        EXPECT_EQ(got16, CDPJSON(false));
        auto editable = reading("var e = document.getElementById('ed'); e.focus(); "
                                "getSelection().setBaseAndExtent(e.firstChild.firstChild, 1, e.firstChild.firstChild, 3)");
        const auto content = co_await std::move(editable);
        CO_ASSERT_TRUE(content);
        EXPECT_EQ(content->length, 3);
        EXPECT_EQ(content->start, 1);
        EXPECT_EQ(content->end, 3);
    });
}

TEST_F(PageScripts, PasteFieldReadsASelectionInsideAShadowRoot) {
    onPage("/focus.html", [&](CDPTransport& transport) -> Task<void> {
        auto preparing = value(transport,
                               "var r = document.getElementById('inner').contentDocument.getElementById('host').shadowRoot;"
                               "var e = r.getElementById('editor'); e.focus();"
                               "r.getSelection().setBaseAndExtent(e.firstChild, 6, e.firstChild, 12); true");
        co_await std::move(preparing);
        auto asking = value(transport, CDPPageScripts::pasteField());
        const CDPJSON got41 = co_await std::move(asking);

        const auto field = CDPPasteField::parse(got41);
        CO_ASSERT_TRUE(field);
        EXPECT_TRUE(field->editable);
        EXPECT_EQ(field->length, 12);
        EXPECT_EQ(field->start, 6);
        EXPECT_EQ(field->end, 12);
        EXPECT_EQ(field->path, "HTML:0/BODY:1/IFRAME:11>HTML:0/BODY:1/DIV:0>DIV:1");
    });
}

TEST_F(PageScripts, ControlsListTheVisibleTopLevelControls) {
    onPage("/controls.html", [&](CDPTransport& transport) -> Task<void> {
        auto listing = value(transport, std::string(CDPPageScripts::pageControls));
        const CDPJSON got42 = co_await std::move(listing);

        const auto listed = CDPPageControls::parse(got42);
        EXPECT_TRUE(listed.complete);
        std::vector<std::string> seen;
        for (const auto& control : listed.controls)
            seen.push_back(control.role + " " + control.label);
        EXPECT_EQ(seen, (std::vector<std::string>{"button Half", "label Email", "input Email", "input Search here",
                                                  "input ", "tab Tab one", "h2 Heading"}));
        CO_ASSERT_TRUE(!listed.controls.empty());
        EXPECT_EQ(listed.controls[0].rect, (CoordinateRect{0, 10, 50, 30}));
    });
    onPage("/crowded.html", [&](CDPTransport& transport) -> Task<void> {
        auto listing = value(transport, std::string(CDPPageScripts::pageControls));
        const CDPJSON got43 = co_await std::move(listing);

        const auto listed = CDPPageControls::parse(got43);
        EXPECT_EQ(listed.controls.size(), 1500u);
        EXPECT_FALSE(listed.complete);
    });
}

TEST_F(PageScripts, PageGuardParksLinksUnderThePointerAndGivesThemBackForClicks) {
    onPage("/links.html", [&](CDPTransport& transport) -> Task<void> {
        auto installing = value(transport, std::string(CDPPageScripts::pageGuard));
        const auto got17 = co_await std::move(installing);

        EXPECT_EQ(got17, CDPJSON("installed"));
        auto again = value(transport, std::string(CDPPageScripts::pageGuard));
        const auto got18 = co_await std::move(again);

        EXPECT_EQ(got18, CDPJSON("on"));

        const std::string fields =
            "['name','form','pw','off','code'].map(function (id) { var e = document.getElementById(id); "
            "return id + '=' + e.getAttribute('autocomplete') + '/' + e.getAttribute('data-wendlorin-autocomplete'); }).join(' ')";
        auto guarded = value(transport, fields);
        const auto got19 = co_await std::move(guarded);

        EXPECT_EQ(got19,
                  CDPJSON("name=off/ form=off/ pw=null/null off=off/null code=One-Time-Code/null"));

        const auto mouse = [&](const char* type, int x, int y) -> Task<void> {
            const std::string button = std::string(type) == "mouseMoved" ? "none" : "left";
            auto sending = ChromiumPages::send(
                transport, "Input.dispatchMouseEvent",
                writeCDPJSON(JSONValue::object({{"type", type}, {"x", x}, {"y", y}, {"button", button},
                                                {"buttons", std::string(type) == "mousePressed" ? 1 : 0},
                                                {"clickCount", button == "left" ? 1 : 0}})));
            co_await std::move(sending);
        };
        const std::string link =
            "(function () { var a = document.getElementById('go'); var s = getComputedStyle(a); "
            "return [a.getAttribute('href'), a.getAttribute('data-wendlorin-href'), s.color, s.cursor, "
            "s.textDecorationLine].join(' '); })()";
        auto got44 = mouse("mouseMoved", 40, 40);

        co_await std::move(got44);
        auto hovered = value(transport, link);
        const auto got20 = co_await std::move(hovered);

        EXPECT_EQ(got20, CDPJSON(" /target.html rgb(0, 0, 238) pointer underline"));
        auto got45 = mouse("mouseMoved", 90, 40);

        co_await std::move(got45); // onto the link's own child
        auto inside = value(transport, link);
        const auto got21 = co_await std::move(inside);

        EXPECT_EQ(got21, CDPJSON(" /target.html rgb(0, 0, 238) pointer underline"));
        auto got46 = mouse("mouseMoved", 600, 600);

        co_await std::move(got46);
        auto left = value(transport, link);
        const auto got22 = co_await std::move(left);

        EXPECT_EQ(got22, CDPJSON("/target.html  rgb(0, 0, 238) pointer underline"));
        // The inline styles that kept its look are gone again.
        auto style = value(transport, "document.getElementById('go').style.cssText");
        const auto got23 = co_await std::move(style);

        EXPECT_EQ(got23, CDPJSON("position: absolute; left: 20px; top: 20px; font-size: 30px;"));

        // A wheel over the focused number field scrolls the page and leaves the number.
        auto focusing = value(transport, "document.getElementById('num').focus(); true");
        co_await std::move(focusing);
        SEND(transport, "Input.dispatchMouseEvent",
             R"({"type":"mouseWheel","x":60,"y":255,"deltaX":0,"deltaY":120,"button":"none","buttons":0})");
        bool scrolled = false;
        for (int attempt = 0; attempt < 200 && !scrolled; ++attempt) {
            auto asking = value(transport, "scrollY > 0");
            const CDPJSON answer = co_await std::move(asking);
            scrolled = answer == CDPJSON(true);
            if (!scrolled)
                co_await sleepFor(std::chrono::milliseconds(25));
        }
        EXPECT_TRUE(scrolled);
        auto scrollY = value(transport, "scrollY > 0");
        const auto got25 = co_await std::move(scrollY);

        EXPECT_EQ(got25, CDPJSON(true));
        auto top = value(transport, "scrollTo(0, 0); true");
        co_await std::move(top);

        // Stopping puts every field back; attaching again parks nothing that was not hovered.
        auto stopping = value(transport, std::string(CDPPageScripts::pageGuardStop));
        const auto got26 = co_await std::move(stopping);

        EXPECT_EQ(got26, CDPJSON(true));
        auto restored = value(transport, fields);
        const auto got27 = co_await std::move(restored);

        EXPECT_EQ(got27,
                  CDPJSON("name=null/null form=null/null pw=null/null off=off/null code=One-Time-Code/null"));
        auto attaching = value(transport, std::string(CDPPageScripts::pageGuard));
        const auto got28 = co_await std::move(attaching);

        EXPECT_EQ(got28, CDPJSON("on"));

        // The press sees the address, and the click follows the link.
        auto got47 = mouse("mouseMoved", 40, 40);

        co_await std::move(got47);
        auto parked = value(transport, link);
        const auto got29 = co_await std::move(parked);

        EXPECT_EQ(got29, CDPJSON(" /target.html rgb(0, 0, 238) pointer underline"));
        auto got48 = mouse("mousePressed", 40, 40);

        co_await std::move(got48);
        auto pressed = value(transport, "pressLog.join(',') + ' ' + document.getElementById('go').getAttribute('href')");
        const auto got30 = co_await std::move(pressed);

        EXPECT_EQ(got30, CDPJSON("/target.html /target.html"));
        auto got49 = mouse("mouseReleased", 40, 40);

        co_await std::move(got49);
        bool arrived = false;
        for (int attempt = 0; attempt < 200 && !arrived; ++attempt) {
            auto where = value(transport, "location.pathname");
            const CDPJSON path = co_await std::move(where);
            arrived = path == CDPJSON("/target.html");
            if (!arrived)
                co_await sleepFor(std::chrono::milliseconds(25));
        }
        EXPECT_TRUE(arrived);
    });
}

} // namespace
