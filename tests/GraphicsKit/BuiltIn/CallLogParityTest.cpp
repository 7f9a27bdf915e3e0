#include "GraphicsKit/BuiltIn/CallLogParity.h"
#include "DodedaZid/JSON/StudioError.h"
#include "RendererTestSupport.h"
#include "GraphicsKit/Canvas/GraphicsJSON.h"
#include "GraphicsKit/Canvas/RecordingCanvas.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <limits>

using namespace GraphicsKit;
using DodedaZid::JSONValue;
namespace Parity = GraphicsKit::CallLogParity;

namespace {

// The calls of a small drawing, as a recording canvas logs them.
JSONValue::Array nativeLog() {
    RecordingCanvas canvas(320, 180, nullptr);
    canvas.save();
    canvas.setGlobalAlpha(0.5);
    canvas.setGlobalCompositeOperation(CompositeOperation::screen);
    canvas.fillRect(1, 2.25, 30, 40);
    canvas.setFillStyle(BrandColor(10, 20, 30, 0.75));
    canvas.fillText("Title", 160, 90);
    canvas.restore();
    return canvas.log();
}

// The golden log as its text, read back as the parity check reads it.
JSONValue::Array golden(const JSONValue::Array& calls) {
    return *Parity::parse(GraphicsJSON::canonicalData(JSONValue(calls))).arrayValue();
}

std::string rawDeflate(std::string_view bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A case with its id and kind and every count at zero.
Parity::CaseResult caseResult(const std::string& id, const std::string& kind) {
    Parity::CaseResult result;
    result.id = id;
    result.kind = kind;
    return result;
}

} // namespace

TEST(CallLogParity, EqualLogsAreExact) {
    Parity::CaseResult result = caseResult("card", "graphic");
    Parity::compare(golden(nativeLog()), nativeLog(), result, "card t=1.0");
    EXPECT_EQ(result.frames, 1);
    EXPECT_EQ(result.calls, 7);
    EXPECT_EQ(result.identicalFrames, 1);
    EXPECT_EQ(result.numbers, 11);  // 1 + 4 + 4 colour channels + 2
    EXPECT_EQ(result.differingNumbers, 0);
    EXPECT_EQ(result.maxULP, 0);
    EXPECT_FALSE(result.firstMismatch);
    EXPECT_FALSE(result.firstNumberDifference);
    EXPECT_TRUE(result.isExact());
}

TEST(CallLogParity, CountsAndDescribesTheDifferences) {
    const JSONValue::Array native = nativeLog();

    // A number one unit in the last place off.
    JSONValue::Array offByOne = golden(native);
    (*offByOne[3].arrayValue())[2] = JSONValue(std::nextafter(2.25, 3.0));
    Parity::CaseResult ulp = caseResult("card", "graphic");
    Parity::compare(offByOne, native, ulp, "card t=1.0");
    EXPECT_EQ(ulp.differingNumbers, 1);
    EXPECT_EQ(ulp.maxULP, 1);
    EXPECT_EQ(ulp.maxDifference, std::nextafter(2.25, 3.0) - 2.25);
    EXPECT_EQ(ulp.identicalFrames, 0);
    EXPECT_FALSE(ulp.firstMismatch);
    EXPECT_TRUE(ulp.matches(1));
    EXPECT_FALSE(ulp.isExact());
    EXPECT_EQ(*ulp.firstNumberDifference,
              "card t=1.0: call #3 [\"fillRect\",1,2.2500000000000004,30,40] in JavaScript, "
              "[\"fillRect\",1,2.25,30,40] natively");

    // A call dropped from the golden log.
    JSONValue::Array dropped = golden(native);
    dropped.erase(dropped.begin() + 2);
    Parity::CaseResult missing = caseResult("card", "graphic");
    Parity::compare(dropped, native, missing, "card t=1.0");
    EXPECT_EQ(*missing.firstMismatch,
              "card t=1.0: 6 calls in JavaScript, 7 natively; first difference at #2: "
              "[\"fillRect\",1,2.25,30,40] vs [\"globalCompositeOperation\",\"screen\"]");
    // The native log one call longer at its end: a dash on the golden side.
    JSONValue::Array shorter = golden(native);
    shorter.pop_back();
    Parity::CaseResult longer = caseResult("card", "graphic");
    Parity::compare(shorter, native, longer, "card t=1.0");
    EXPECT_EQ(*longer.firstMismatch,
              "card t=1.0: 6 calls in JavaScript, 7 natively; first difference at #6: \u2013 vs [\"restore\"]");

    // A kind changed: a text against a number is a structural difference.
    JSONValue::Array changed = golden(native);
    (*changed[2].arrayValue())[1] = JSONValue(1);
    Parity::CaseResult kind = caseResult("card", "graphic");
    Parity::compare(changed, native, kind, "card t=1.0");
    EXPECT_EQ(*kind.firstMismatch, "card t=1.0: call #2 is [\"globalCompositeOperation\",1] in JavaScript, "
                                   "[\"globalCompositeOperation\",\"screen\"] natively");
    EXPECT_FALSE(kind.matches(1000));

    Parity::Report report;
    report.cases = {ulp, missing};
    EXPECT_EQ(report.totalFrames(), 2);
    EXPECT_EQ(report.totalCalls(), 13);
    EXPECT_TRUE(report.hasStructuralMismatch());
    EXPECT_FALSE(report.isExact());
    EXPECT_TRUE(Parity::Report().isExact());
    EXPECT_EQ(Parity::Report().maxULP(), 0);
}

TEST(CallLogParity, WalksNumbersBySignAndKind) {
    const auto walked = [](JSONValue a, JSONValue b) {
        Parity::Counters counters;
        const bool same = Parity::walk(a, b, counters);
        return std::pair(same, counters);
    };
    EXPECT_EQ(walked(1.0, -1.0).second.maxULP, Parity::unboundedULP);
    EXPECT_EQ(walked(0.0, -0.0).second.differing, 0);
    EXPECT_EQ(walked(std::nan(""), std::nan("")).second.differing, 0);
    EXPECT_EQ(walked(1.0, INFINITY).second.maxULP, Parity::unboundedULP);
    EXPECT_FALSE(walked(true, 1.0).first);
    EXPECT_FALSE(walked("multiply", "screen").first);
    EXPECT_TRUE(walked(nullptr, nullptr).first);
    const auto objects = walked(JSONValue::object({{"blur", 3}}), JSONValue::object({{"blur", 4}}));
    EXPECT_TRUE(objects.first);
    EXPECT_EQ(objects.second.differing, 1);
    EXPECT_FALSE(walked(JSONValue::object({{"blur", 3}}), JSONValue::object({{"gradient", 3}})).first);
    // Arrays of unequal length still walk every pair.
    const auto arrays = walked(JSONValue::array({1, 2, 3}), JSONValue::array({1, 5}));
    EXPECT_FALSE(arrays.first);
    EXPECT_EQ(arrays.second.numbers, 2);
}

TEST(CallLogParity, InflatesRawDeflateData) {
    const std::string text = GraphicsJSON::canonicalData(JSONValue(nativeLog()));
    const std::string packed = rawDeflate(text);
    EXPECT_EQ(Parity::inflate(packed), text);
    EXPECT_THROW(Parity::inflate("not deflate data at all"), std::runtime_error);
    EXPECT_THROW(Parity::inflate(std::string_view(packed).substr(0, packed.size() / 2)), std::runtime_error);
    EXPECT_EQ(Parity::inflate(rawDeflate("")), "");
}

// The whole parity run, on golden logs this test records natively and then changes.
namespace {

using RendererTests::measurer;
using RendererTests::plainKit;

JSONValue parsedJSON(std::string_view text) { return DodedaZid::JSONParser::parse(text); }

const char* const goldenCases = R"({
  "images": {"logo": [600, 150], "panel": [1913, 1620], "edge": [1913, 1620], "watermark": [1200, 1237],
             "previous": [1920, 1080], "image:bg.png": [1000, 1000], "odd": [1, 2, 3]},
  "graphics": [{"id": "card", "graphic": {"template": "panel", "lines": ["Old"]}},
               {"id": "card", "graphic": {"template": "title", "heading": "Tutorial", "lines": ["Build it"]}},
               {"id": "panel", "graphic": {"template": "panel", "heading": "01", "lines": ["A", "B"]}},
               {"graphic": {"template": "end"}}, 7],
  "backgrounds": [{"id": "picture", "background": {"type": "image", "path": "bg.png", "blur": 20, "dim": 0.3}},
                  {"id": "plain", "background": null}],
  "transitions": [{"id": "wipe", "transition": {"type": "wipe", "direction": "up"}, "previous": true},
                  {"id": "dip", "transition": {"type": "dip", "color": "#123456"}}]
})";

// The calls the renderer makes for a frame, as the run draws it.
JSONValue::Array nativeFrame(const JSONValue& cases, const std::string& kind, const std::string& id, double w,
                             double h, double value, double duration = 0) {
    const BuiltInRenderer renderer(plainKit(), BrandImages{CanvasImage("logo", 600, 150),
                                                           CanvasImage("panel", 1913, 1620),
                                                           CanvasImage("edge", 1913, 1620),
                                                           CanvasImage("watermark", 1200, 1237)});
    RecordingCanvas canvas(w, h, measurer());
    const auto definition = [&](const char* list) {
        JSONValue found;
        for (const auto& element : *cases[list]->arrayValue())
            if (element.isObject() && element["id"] && element["id"]->stringValue() &&
                *element["id"]->stringValue() == id)
                found = element;
        return found;
    };
    if (kind == "graphic") {
        renderer.drawGraphic(Graphic::fromJSON(*definition("graphics")["graphic"]), value, duration, canvas);
    } else if (kind == "background") {
        const JSONValue def = definition("backgrounds");
        std::optional<Graphic::Background> bg;
        if (def.isObject() && def["background"] && !def["background"]->isNull())
            bg = Graphic::Background::fromJSON(*def["background"], "background");
        renderer.drawBackground(bg, {{"bg.png", CanvasImage("image:bg.png", 1000, 1000)}}, canvas);
    } else {
        const JSONValue def = definition("transitions");
        const bool previous = def["previous"] && def["previous"]->boolValue() == true;
        renderer.drawTransition(TransitionSpec::fromJSON(*def["transition"]), value, std::nullopt, std::nullopt,
                                canvas);
        if (previous) {
            RecordingCanvas again(w, h, measurer());
            renderer.drawTransition(TransitionSpec::fromJSON(*def["transition"]), value,
                                    CanvasImage("previous", 1920, 1080), std::nullopt, again);
            return again.log();
        }
    }
    return canvas.log();
}

JSONValue frame(const JSONValue& cases, const std::string& kind, const std::string& id, double value,
                double duration = 0) {
    JSONValue::Array calls = nativeFrame(cases, kind, id, 1920, 1080, value, duration);
    JSONObject object{{"kind", kind}, {"case", id}, {"width", 1920}, {"height", 1080},
                      {"calls", JSONValue(std::move(calls))}};
    if (kind == "graphic") {
        object.set("t", JSONValue(value));
        object.set("duration", JSONValue(duration));
    } else if (kind == "transition") {
        object.set("p", JSONValue(value));
    }
    return JSONValue(std::move(object));
}

// The golden document as its text: four cases, the second graphic frame after the
// transition's first.
JSONValue goldenDocument() {
    const JSONValue cases = parsedJSON(goldenCases);
    JSONValue::Array frames = {frame(cases, "graphic", "card", 0.5, 4.5), frame(cases, "transition", "wipe", 0.25),
                               frame(cases, "graphic", "card", 2, 4.5), frame(cases, "background", "picture", 0),
                               frame(cases, "background", "plain", 0), frame(cases, "background", "undefined", 0),
                               frame(cases, "transition", "dip", 0.75), frame(cases, "graphic", "panel", 1.25, 3.6)};
    const Graphic content = Graphic::fromJSON(parsedJSON(R"({"template":"list","heading":"","items":[]})"));
    return JSONValue(JSONObject{
        {"cases", cases},
        {"frames", JSONValue(std::move(frames))},
        {"graphicContent", JSONValue::array({JSONValue::object({{"input", content.json()},
                                                                {"output", content.pictureContent().json()}}),
                                             JSONValue::object({{"input", content.json()}})})},
        {"exports", JSONValue::object({{"transitions", 21}})},
        {"unknownTemplateError", "Unknown graphic template \u201Cx\u201D."},
        {"source", JSONValue::object({{"sha256", "ab12"}})}});
}

std::string text(const JSONValue& document) { return GraphicsJSON::canonicalData(document); }

Parity::Report run(const JSONValue& document) { return Parity::run(text(document), measurer(), plainKit()); }

// The calls of frame i of a document.
JSONValue::Array& callsOf(JSONValue& document, std::size_t i) {
    return *(*(*document.objectValue()->get("frames")->arrayValue())[i].objectValue()->get("calls")).arrayValue();
}

} // namespace

TEST(CallLogParity, RunMatchesAGoldenLogOfTheSameDrawings) {
    const Parity::Report report = run(goldenDocument());
    ASSERT_EQ(report.cases.size(), 7u);
    const std::vector<std::pair<std::string, std::string>> order = {
        {"card", "graphic"},         {"wipe", "transition"},     {"picture", "background"}, {"plain", "background"},
        {"undefined", "background"}, {"dip", "transition"},      {"panel", "graphic"}};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(report.cases[i].id, order[i].first);
        EXPECT_EQ(report.cases[i].kind, order[i].second);
        EXPECT_TRUE(report.cases[i].isExact()) << report.cases[i].firstMismatch.value_or("")
                                               << report.cases[i].firstNumberDifference.value_or("");
        EXPECT_EQ(report.cases[i].identicalFrames, report.cases[i].frames);
    }
    EXPECT_EQ(report.cases[0].frames, 2);
    EXPECT_EQ(report.totalFrames(), 8);
    EXPECT_GT(report.totalCalls(), 100);
    EXPECT_GT(report.numbers(), 300);
    EXPECT_TRUE(report.isExact());
    EXPECT_FALSE(report.hasStructuralMismatch());
    EXPECT_EQ(report.maxULP(), 0);
    EXPECT_TRUE(report.contentMismatches.empty());
    EXPECT_EQ(report.exports, JSONValue::object({{"transitions", 21}}));
    EXPECT_EQ(report.unknownTemplateError, "Unknown graphic template \u201Cx\u201D.");
    EXPECT_EQ(report.sourceSHA256, "ab12");

    // Kept as raw DEFLATE data, the same log reads the same.
    const Parity::Report inflated =
        Parity::run(Parity::inflate(rawDeflate(text(goldenDocument()))), measurer(), plainKit());
    EXPECT_EQ(inflated.totalCalls(), report.totalCalls());
    EXPECT_TRUE(inflated.isExact());
}

TEST(CallLogParity, RunCountsAndNamesTheDifferences) {
    // A number one unit in the last place off in the wipe (its first rect's y).
    JSONValue document = goldenDocument();
    auto& wipe = callsOf(document, 1);
    std::size_t at = 0;
    while (*(*wipe[at].arrayValue())[0].stringValue() != "rect")
        ++at;
    auto& y = (*wipe[at].arrayValue())[2];
    y = JSONValue(std::nextafter(*y.numberValue(), INFINITY));
    Parity::Report report = run(document);
    const auto& ulp = report.cases[1];
    EXPECT_EQ(ulp.differingNumbers, 1);
    EXPECT_EQ(ulp.maxULP, 1);
    EXPECT_TRUE(ulp.matches(1));
    EXPECT_FALSE(ulp.firstMismatch);
    ASSERT_TRUE(ulp.firstNumberDifference);
    EXPECT_EQ(ulp.firstNumberDifference->rfind("wipe p=0.25: call #" + std::to_string(at) + " [\"rect\",", 0), 0u)
        << *ulp.firstNumberDifference;
    EXPECT_FALSE(report.isExact());
    EXPECT_FALSE(report.hasStructuralMismatch());

    // A call dropped from the second frame of the card.
    document = goldenDocument();
    auto& card = callsOf(document, 2);
    const std::size_t n = card.size();
    // The first structural difference: the call after the dropped scale against it.
    const std::string droppedCall = GraphicsJSON::description(card[1]);
    const std::string nextCall = GraphicsJSON::description(card[2]);
    card.erase(card.begin() + 1);
    report = run(document);
    ASSERT_TRUE(report.cases[0].firstMismatch);
    EXPECT_EQ(*report.cases[0].firstMismatch, "card t=2.0: " + std::to_string(n - 1) + " calls in JavaScript, " +
                                                  std::to_string(n) + " natively; first difference at #1: " +
                                                  nextCall + " vs " + droppedCall);
    EXPECT_EQ(report.cases[0].identicalFrames, 1);
    EXPECT_TRUE(report.hasStructuralMismatch());

    // A kind changed: the dip's fill colour written as a text.
    document = goldenDocument();
    auto& dip = callsOf(document, 6);
    std::size_t fill = 0;
    while (*(*dip[fill].arrayValue())[0].stringValue() != "fillStyle")
        ++fill;
    (*dip[fill].arrayValue())[1] = JSONValue("#123456");
    report = run(document);
    EXPECT_EQ(*report.cases[5].firstMismatch,
              "dip p=0.75: call #" + std::to_string(fill) +
                  " is [\"fillStyle\",\"#123456\"] in JavaScript, [\"fillStyle\",[18,52,86,1]] natively");

    // A content answer that differs.
    document = goldenDocument();
    auto& content = (*(*document.objectValue()->get("graphicContent")->arrayValue())[0].objectValue());
    content.set("output", parsedJSON(R"({"template":"list","pace":2})"));
    report = run(document);
    ASSERT_EQ(report.contentMismatches.size(), 1u);
    EXPECT_EQ(report.contentMismatches[0],
              R"(graphicContent({"heading":"","items":[],"template":"list"}) = {"pace":2,"template":"list"}, native {"pace":1,"template":"list"})");
    EXPECT_TRUE(report.hasStructuralMismatch());
}

TEST(CallLogParity, RunRefusesMalformedLogs) {
    const auto refusedAs = [](const std::string& golden) -> std::string {
        try {
            Parity::run(golden, measurer(), plainKit());
        } catch (const Parity::FormatError&) {
            return "format";
        } catch (const GraphicsError&) {
            return "template";
        } catch (const DodedaZid::StudioError&) {
            return "reading";
        } catch (const std::exception&) {
            return "other";
        }
        return "none";
    };
    const std::string cases = R"("cases":{"graphics":[{"id":"g","graphic":{"template":"title"}},
        {"id":"x","graphic":{"template":"nothing"}},{"id":"bad","graphic":{"template":"title","pace":"2"}},
        {"id":"bare"}],"transitions":[{"id":"t","transition":{"type":"fade"}}]})";
    const auto with = [&](const std::string& frame) { return "{" + cases + R"(,"frames":[)" + frame + "]}"; };
    const std::string graphicFrame = R"({"kind":"graphic","case":"g","width":320,"height":180,"t":1,"duration":2,"calls":[]})";
    EXPECT_EQ(refusedAs(with(graphicFrame)), "none");
    const std::vector<std::pair<std::string, std::string>> table = {
        {"not json", "reading"},
        {R"({"frames":[]})", "format"},
        {"{" + cases + R"(,"frames":{}})", "format"},
        {with(R"(3)"), "format"},
        {with(R"({"kind":"graphic","case":"g","width":320,"height":180,"t":1,"duration":2})"), "format"},
        {with(R"({"kind":"graphic","case":"g","width":"320","height":180,"t":1,"duration":2,"calls":[]})"), "format"},
        {with(R"({"kind":"graphic","case":"g","width":320,"height":180,"t":1,"calls":[]})"), "format"},
        {with(R"({"kind":"graphic","case":"missing","width":320,"height":180,"t":1,"duration":2,"calls":[]})"), "format"},
        {with(R"({"kind":"graphic","case":"bare","width":320,"height":180,"t":1,"duration":2,"calls":[]})"), "format"},
        {with(R"({"kind":"movie","case":"g","width":320,"height":180,"calls":[]})"), "format"},
        {with(R"({"kind":"transition","case":"none","width":320,"height":180,"p":0.5,"calls":[]})"), "format"},
        {with(R"({"kind":"transition","case":"t","width":320,"height":180,"calls":[]})"), "format"},
        // Sizes no frame has: a huge or empty canvas, or one far from a screen's shape.
        {with(R"({"kind":"transition","case":"t","width":1e9,"height":180,"p":0.5,"calls":[]})"), "format"},
        {with(R"({"kind":"transition","case":"t","width":0,"height":180,"p":0.5,"calls":[]})"), "format"},
        {with(R"({"kind":"transition","case":"t","width":32000,"height":100,"p":0.5,"calls":[]})"), "format"},
        {with(R"({"kind":"graphic","case":"x","width":320,"height":180,"t":1,"duration":2,"calls":[]})"), "template"},
        {with(R"({"kind":"graphic","case":"bad","width":320,"height":180,"t":1,"duration":2,"calls":[]})"), "reading"},
    };
    for (const auto& [golden, expected] : table)
        EXPECT_EQ(refusedAs(golden), expected) << golden;
    // A background case without a definition is drawn with no background.
    EXPECT_EQ(refusedAs(with(R"({"kind":"background","case":"none","width":320,"height":180,"calls":[]})")), "none");
    // An empty frame list gives an empty, exact report.
    const Parity::Report empty = Parity::run(R"({"cases":{},"frames":[]})", measurer(), plainKit());
    EXPECT_TRUE(empty.cases.empty());
    EXPECT_TRUE(empty.isExact());
    EXPECT_TRUE(empty.exports.isNull());
    EXPECT_EQ(empty.maxULP(), 0);
}

TEST(CallLogParity, NumberLabels) {
    const std::vector<std::pair<double, std::string>> table = {
        {1, "1.0"},       {0.25, "0.25"},    {2.5, "2.5"},     {-3, "-3.0"},     {0.0001, "0.0001"},
        {0.00001, "1e-05"}, {1.5e-7, "1.5e-07"}, {123456.75, "123456.75"}, {1e16, "10000000000000000.0"},
        {1e17, "1e+17"},  {0.1 + 0.2, "0.30000000000000004"}, {0, "0.0"}};
    for (const auto& [value, label] : table)
        EXPECT_EQ(Parity::numberLabel(value), label) << value;
}
