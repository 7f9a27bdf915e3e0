#include "Recorder/RecordingCore/PageNotices.h"

#include "tests/Recorder/Action/ActionTestSupport.h"
#include "tests/Support/HeadlessChromium.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

using namespace RecordingCore;
using namespace ActionTests;

namespace {

using Notices = std::vector<std::pair<std::string, CoordinateRect>>;

// A page whose own script runs the notice scanner and stores the result in its document,
// so that the document Chromium prints holds it.
std::string scannerPage() {
    std::string outputs;
    for (int i = 0; i < 200; ++i)
        outputs += R"(<output style="position:absolute;left:0;top:700px;width:5px;height:5px"></output>)";
    return std::string(R"(<!doctype html><html><head><style>
body { margin: 0; font: 16px sans-serif }
.n { position: absolute; width: 200px; height: 30px }
</style></head><body>
<div class="n" role="status" style="left:10px;top:10px">  Saved   draft
 now </div>
<div class="n" role="alert" style="left:10px;top:60px">Error &amp; retry</div>
<div class="n Toast-Container" style="left:300px;top:10px">Copied!</div>
<div class="n" aria-live="off" style="left:300px;top:60px">Not a notice</div>
<div style="display:none"><div class="n" role="status">Hidden child</div></div>
<div class="n" role="status" style="left:300px;top:110px;opacity:0.1">Faint</div>
<div class="n" style="left:300px;top:160px;visibility:hidden"><div role="alert">Invisible</div></div>
<div class="n" aria-live="polite" style="left:10px;top:110px;height:60px"><p style="margin:0">Outer text</p><div role="status">Inner</div></div>
<div role="status" style="position:absolute;left:0;top:0;width:100%;height:100%">Huge</div>
<div class="n" role="status" style="left:600px;top:10px;width:20px">Narrow</div>
<div class="n" role="status" style="left:-400px;top:10px">Off screen</div>
)") + outputs + R"(
<div class="n" role="status" style="left:600px;top:300px">Too late</div>
<pre id="result"></pre>
<script>document.getElementById("result").textContent = JSON.stringify()" +
           std::string(PageNotices::expression) + R"();</script>
</body></html>)";
}

std::string unescapeHTML(std::string text) {
    const std::vector<std::pair<std::string, std::string>> entities = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", "\u00A0"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + character.size()))
            text.replace(at, entity.size(), character);
    return text;
}

} // namespace

TEST(PageNotices, ScannerFindsVisibleOutermostNoticesInChromium) {
    WendlorinTests::TemporaryFolder folder;
    PlatformKit::writeFileAtomically(folder / "page.html", scannerPage(), 0600);
    const auto result = WendlorinTests::dumpedDocument(folder.path(), folder / "page.html");
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_NE(result.out.find("<pre id=\"result\">"), std::string::npos) << result.out;
    const std::string scanned = unescapeHTML(WendlorinTests::resultText(result.out));
    const auto notices = PageNotices::parse(parseRecordText(scanned, "scan"));
    ASSERT_TRUE(notices);
    EXPECT_EQ(*notices, (Notices{{"Saved draft now", {10, 10, 200, 30}},
                                 {"Error & retry", {10, 60, 200, 30}},
                                 {"Copied!", {300, 10, 200, 30}},
                                 {"Outer text Inner", {10, 110, 200, 60}}}));
}

TEST(PageNotices, ParsesTheScannerValue) {
    const auto parse = [](std::string_view text) { return PageNotices::parse(parseRecordText(text, "scan")); };
    for (const char* notArray : {"{}", "\"text\"", "null", "3"})
        EXPECT_EQ(parse(notArray), std::nullopt);
    EXPECT_EQ(parse("[]"), Notices{});

    std::string ten = "[";
    for (int i = 0; i < 10; ++i)
        ten += std::string(i ? "," : "") + R"({"text":"n)" + std::to_string(i) + R"(","x":0,"y":0,"width":30,"height":20})";
    ten += "]";
    const auto first = parse(ten);
    ASSERT_EQ(first->size(), 8u);
    EXPECT_EQ(first->back().first, "n7");

    std::string late = "[";
    for (int i = 0; i < 8; ++i)
        late += R"({"text":"","x":0,"y":0,"width":30,"height":20},)";
    late += R"({"text":"ninth","x":0,"y":0,"width":30,"height":20}])";
    EXPECT_EQ(parse(late), Notices{});

    const auto mixed = parse(R"([{"text":"","x":0,"y":0,"width":30,"height":20},
                                 {"text":"w","x":0,"y":0,"width":0,"height":20},
                                 {"text":"h","x":0,"y":0,"width":30,"height":-1},
                                 {"text":"s","x":"0","y":0,"width":30,"height":20},
                                 {"text":"big","x":1e308,"y":0,"width":1e308,"height":20},
                                 {"text":5,"x":0,"y":0,"width":30,"height":20},
                                 7,
                                 {"text":"  kept  ","x":1.5,"y":2,"width":30,"height":20}])");
    EXPECT_EQ(mixed, (Notices{{"  kept  ", {1.5, 2, 30, 20}}}));

    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += "é";
    const auto cut = parse(R"([{"text":")" + longText + R"(","x":0,"y":0,"width":30,"height":20}])");
    EXPECT_EQ(cut->front().first, longText.substr(0, 320));
}
