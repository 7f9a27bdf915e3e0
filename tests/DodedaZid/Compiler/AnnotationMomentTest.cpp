#include "DodedaZid/Compiler/AnnotationCompiler.h"

#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "tests/DodedaZid/Compiler/FramingTestSupport.h"

#include <gtest/gtest.h>

using namespace DodedaZid;
using namespace DodedaZid::FramingCompiler;

namespace {

AnnotationMoment momentOf(std::string_view json) {
    return AnnotationMoment::fromJSON(JSONParser::parse(json), "at");
}

// A 60-second scene at 30 fps: the take plays 0–10 s, a cut, then 20–70 s; one measured line
// "intro" from 1 s with the words "Open" and "Save", and one estimated line "outro".
ScenePlan scene() {
    auto plan = FramingTests::planOf({FramingTests::play("movie", 0, 10, 0, 300), FramingTests::play("movie", 20, 70, 300, 1500)});
    Beat intro("seg", "intro", "scene", "Open and Save", 96000, false);
    intro.audioStartSample = 48000;
    intro.words = JSONParser::parse(R"([{"text": "Open", "start": 0.1, "end": 0.4},
                                        {"text": "Save", "start": 1.2}])");
    Beat outro("seg", "outro", "scene", "Done", 48000, true);
    outro.audioStartSample = 480000;
    plan.beats = {intro, outro};
    return plan;
}

ShownTake take() {
    ShownTake shown;
    shown.take.id = "take-1";
    shown.take.events = {CaptureEvent("e1", 2, "action", "Click", false), CaptureEvent("gap", 80, "action", "Wait", false), CaptureEvent("cut", 15, "action", "Wait", false)};
    shown.sourceId = "movie";
    shown.width = 1920;
    shown.height = 1080;
    TakeFraming facts;
    facts.width = 1920;
    facts.height = 1080;
    TakeFraming::Action click;
    click.eventId = "e1";
    click.tool = "click";
    click.segmentStart = 1.5;
    click.segmentEnd = 3;
    click.inputEnd = 2.5;
    facts.actions = {click};
    shown.facts = facts;
    return shown;
}

struct Reported {
    Finding::Kind kind;
    std::string sentence;
};

} // namespace

TEST(AnnotationMoments, FramesAndReasons) {
    struct Case {
        std::string_view moment;
        std::optional<std::int64_t> frame;
        std::optional<Reported> reported;
    };
    const Case cases[] = {
        {R"({"event": "start", "offset": -2})", 0, std::nullopt},
        {R"({"event": "start", "offset": 500})", 15000, std::nullopt},
        {R"({"seconds": 120})", 1799, std::nullopt},
        {R"({"seconds": 2.5})", 75, std::nullopt},
        {R"({"event": "e1", "offset": 0.5})", 75, std::nullopt},
        {R"({"lands": "e1"})", 75, std::nullopt},
        {R"({"narration": "intro"})", 30, std::nullopt},
        {R"({"narration": "intro", "end": true})", 90, std::nullopt},
        {R"({"narration": "intro", "word": "Open", "end": true})", 42, std::nullopt},
        // A word with a start but no end: its start, also with end.
        {R"({"narration": "intro", "word": "Save", "end": true})", 66, std::nullopt},
        {R"({"narration": "intro", "word": "Close"})", 30,
         Reported{Finding::Kind::annotationLate, "“Close” has no measured time in intro; its moment is its narration's start."}},
        {R"({"narration": "outro", "word": "Close", "end": true})", 330, std::nullopt},
        {R"({"narration": "gone"})", std::nullopt,
         Reported{Finding::Kind::annotationLeftOut, "its moment follows narration gone, which is not in this edit; it is not drawn."}},
        {R"({"event": "e9"})", std::nullopt,
         Reported{Finding::Kind::annotationLeftOut, "its moment is event e9, which is not in take take-1; it is not drawn."}},
        // Cut away: shown where the picture resumes (20 s of the take at frame 300).
        {R"({"event": "cut"})", 300, std::nullopt},
        {R"({"event": "gap"})", std::nullopt,
         Reported{Finding::Kind::annotationLeftOut, "its moment, event gap, is not in the scene's picture; it is not drawn."}},
        {R"({"lands": "gap"})", std::nullopt,
         Reported{Finding::Kind::annotationLeftOut,
                  "its moment is where gap lands, which is not a recorded action of take take-1; it is not drawn."}},
    };
    const auto plan = scene();
    const auto shown = take();
    for (const auto& c : cases) {
        std::vector<Reported> reported;
        const auto frame = AnnotationCompiler::moment(
            momentOf(c.moment), plan, shown, 30, "its moment",
            [&](Finding::Kind kind, const std::string& sentence, std::optional<double> value) {
                EXPECT_FALSE(value);
                reported.push_back({kind, sentence});
            });
        EXPECT_EQ(frame, c.frame) << c.moment;
        ASSERT_EQ(reported.size(), c.reported ? 1u : 0u) << c.moment;
        if (c.reported) {
            EXPECT_EQ(reported[0].kind, c.reported->kind) << c.moment;
            EXPECT_EQ(reported[0].sentence, c.reported->sentence) << c.moment;
        }
        // Without a callback the same frame comes back silently.
        EXPECT_EQ(AnnotationCompiler::moment(momentOf(c.moment), plan, shown, 30, "its moment", {}), c.frame);
    }
}

TEST(AnnotationMoments, SameAnchor) {
    const auto same = [](std::string_view a, std::string_view b) {
        return AnnotationCompiler::sameAnchor(momentOf(a), momentOf(b));
    };
    EXPECT_TRUE(same(R"({"narration": "intro", "word": "Save"})",
                     R"({"narration": "intro", "word": "Save", "occurrence": 0, "offset": 1.5})"));
    EXPECT_FALSE(same(R"({"narration": "intro", "word": "Save"})", R"({"narration": "intro", "word": "Save", "end": true})"));
    EXPECT_FALSE(same(R"({"narration": "intro"})", R"({"narration": "intro", "word": "Save"})"));
    EXPECT_TRUE(same(R"({"seconds": 2})", R"({"seconds": 8})"));
    EXPECT_FALSE(same(R"({"event": "e1"})", R"({"lands": "e1"})"));
    EXPECT_TRUE(same(R"({"event": "e1", "offset": 1})", R"({"event": "e1"})"));
    EXPECT_FALSE(same(R"({"lands": "e1", "take": "t1"})", R"({"lands": "e1"})"));
}
