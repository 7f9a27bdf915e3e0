#include "GraphicsKit/BuiltIn/CallLogParity.h"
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
