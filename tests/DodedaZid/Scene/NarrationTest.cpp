#include "SceneTestSupport.h"

#include "DodedaZid/Model/Narration.h"

using namespace DodedaZid;
using SceneTests::compact;
using SceneTests::failure;
using SceneTests::parse;

namespace {

Narration readLine(const std::string& text) {
    return Narration::fromJSON(parse(text), "$.narration[0]");
}

std::string roundTrip(const std::string& text) {
    const Narration line = readLine(text);
    EXPECT_EQ(Narration::fromJSON(line.json(), "$"), line);
    return compact(line.json());
}

} // namespace

TEST(Narration, WritesItsKeysInOrderKeepingNullAndMissingApart) {
    struct Case {
        std::string text;
        std::string written;
    };
    const std::vector<Case> cases = {
        // anchor and audioPath are always written, null when unset; voiceId keeps its three states.
        {R"({"id":"a","text":"Hi","removed":false})",
         R"({"id":"a","text":"Hi","anchor":null,"removed":false,"audioPath":null})"},
        {R"({"id":"a","text":"Hi","anchor":null,"removed":false,"audioPath":null,"voiceId":null})",
         R"({"id":"a","text":"Hi","anchor":null,"removed":false,"audioPath":null,"voiceId":null})"},
        {R"({"voiceId":"v1","removed":true,"text":"Hi","id":"a","audioPath":"voice/a.wav"})",
         R"({"id":"a","text":"Hi","anchor":null,"removed":true,"audioPath":"voice/a.wav","voiceId":"v1"})"},
        // holdsResult is written only when true; empty cues are not written.
        {R"({"id":"a","text":"Hi","removed":false,"holdsResult":false,"cues":[]})",
         R"({"id":"a","text":"Hi","anchor":null,"removed":false,"audioPath":null})"},
        {R"({"id":"a","text":"Hi","removed":false,"holdsResult":true})",
         R"({"id":"a","text":"Hi","anchor":null,"removed":false,"holdsResult":true,"audioPath":null})"},
        {R"({"id":"a","text":"Save it","removed":false,"cues":[{"eventId":"e2","word":"it","occurrence":1,"offsetSeconds":0},{"eventId":"e3","word":"Save","occurrence":2.9,"offsetSeconds":-0.5}]})",
         R"({"id":"a","text":"Save it","anchor":null,"removed":false,"cues":[{"eventId":"e2","word":"it"},{"eventId":"e3","word":"Save","occurrence":2,"offsetSeconds":-0.5}],"audioPath":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(roundTrip(c.text), c.written);
    }
    EXPECT_NE(readLine(R"({"id":"a","text":"Hi","removed":false})"),
              readLine(R"({"id":"a","text":"Hi","removed":false,"voiceId":null})"));
}

TEST(Anchor, ReadsAndWritesTheThreeKinds) {
    struct Case {
        std::string text;
        std::string written;
    };
    const std::vector<Case> cases = {
        {R"({"type":"source","seconds":1.5,"word":"x"})", R"({"type":"source","seconds":1.5})"},
        {R"({"type":"output","seconds":0})", R"({"type":"output","seconds":0})"},
        {R"({"offsetSeconds":-1,"eventId":"e1","type":"event"})", R"({"type":"event","eventId":"e1","offsetSeconds":-1})"},
        {R"({"type":"event","eventId":"e1","offsetSeconds":0.5,"word":"Save"})",
         R"({"type":"event","eventId":"e1","offsetSeconds":0.5,"word":"Save"})"},
        {R"({"type":"event","eventId":"e1","offsetSeconds":0,"word":" Save ","occurrence":1})",
         R"({"type":"event","eventId":"e1","offsetSeconds":0,"word":" Save "})"},
        {R"({"type":"event","eventId":"e1","offsetSeconds":0,"word":"Save","occurrence":3})",
         R"({"type":"event","eventId":"e1","offsetSeconds":0,"word":"Save","occurrence":3})"},
        // Without a word the occurrence is not read at all.
        {R"({"type":"event","eventId":"e1","offsetSeconds":0,"occurrence":"x"})",
         R"({"type":"event","eventId":"e1","offsetSeconds":0})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Anchor anchor = Anchor::fromJSON(parse(c.text), "$.a");
        EXPECT_EQ(compact(anchor.json()), c.written);
        EXPECT_EQ(Anchor::fromJSON(anchor.json(), "$"), anchor);
    }
    const Anchor event = Anchor::fromJSON(parse(R"({"type":"event","eventId":"e","offsetSeconds":0,"word":"a","occurrence":2})"), "$");
    EXPECT_EQ(event.type(), "event");
    EXPECT_EQ(event.word(), (AnchorWord{"a", 2}));
    EXPECT_EQ(Anchor::source(2).word(), std::nullopt);
    EXPECT_NE(Anchor::source(2), Anchor::output(2));
}

TEST(Narration, RefusesWithThePathOfTheFirstFault) {
    const std::string word = ".word: a word of the part's text, and occurrence 1 or more.";
    const std::vector<SceneTests::Refusal> cases = {
        {R"([])", "$.narration[0]: must be an object."},
        {R"({"text":"Hi","removed":false})", "$.narration[0].id: must be string."},
        {R"({"id":"a","text":"Hi"})", "$.narration[0].removed: must be boolean."},
        {R"({"id":"a","text":"Hi","removed":false,"voiceId":3})", "$.narration[0].voiceId: must be string."},
        {R"({"id":"a","text":"Hi","removed":false,"cues":null})", "$.narration[0].cues: must be an array."},
        {R"({"id":"a","text":"Hi","removed":false,"holdsResult":1})", "$.narration[0].holdsResult: must be boolean."},
        {R"({"id":"a","text":"Hi","removed":false,"audioPath":3})", "$.narration[0].audioPath: must be string or null."},
        {R"({"id":"a","text":"Hi","removed":false,"anchor":"x"})", "$.narration[0].anchor: must be an object."},
        {R"({"id":"a","text":"Hi","removed":false,"anchor":{"type":"Event"}})",
         "$.narration[0].anchor: does not match an allowed value."},
        {R"({"id":"a","text":"Hi","removed":false,"anchor":{"type":"source"}})",
         "$.narration[0].anchor.seconds: must be a finite number."},
        {R"({"id":"a","text":"Hi","removed":false,"anchor":{"type":"event","eventId":"e"}})",
         "$.narration[0].anchor.offsetSeconds: must be a finite number."},
        {R"({"id":"a","text":"Hi","removed":false,"anchor":{"type":"event","eventId":"e","offsetSeconds":0,"word":" \t "}})",
         "$.narration[0].anchor" + word},
        {R"({"id":"a","text":"Hi","removed":false,"anchor":{"type":"event","eventId":"e","offsetSeconds":0,"word":"Save","occurrence":0}})",
         "$.narration[0].anchor" + word},
        {R"({"id":"a","text":"Hi","removed":false,"anchor":{"type":"event","eventId":"e","offsetSeconds":0,"word":"Save","occurrence":0.9}})",
         "$.narration[0].anchor" + word},
        // An occurrence that cannot be made a whole number is refused, never converted.
        {R"({"id":"a","text":"Hi","removed":false,"anchor":{"type":"event","eventId":"e","offsetSeconds":0,"word":"Save","occurrence":1e400}})",
         "$.narration[0].anchor" + word},
        {R"({"id":"a","text":"Hi","removed":false,"cues":[{"eventId":"e","word":"Hi","occurrence":1e300}]})",
         "$.narration[0].cues[0]" + word},
        {R"({"id":"a","text":"Hi","removed":false,"cues":[{"eventId":"e","word":"Hi"},{"eventId":"e"}]})",
         "$.narration[0].cues[1].word: must be string."},
        {R"({"id":"a","text":"Hi","removed":false,"cues":[{"eventId":"e","word":""}]})", "$.narration[0].cues[0]" + word},
        {R"({"id":"a","text":"Hi","removed":false,"cues":[{"eventId":"e","word":"Hi","occurrence":-2}]})",
         "$.narration[0].cues[0]" + word},
        {R"({"id":"a","text":"Hi","removed":false,"cues":[{"eventId":"e","word":"Hi","offsetSeconds":"1"}]})",
         "$.narration[0].cues[0].offsetSeconds: must be a number or null."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failure([&] { readLine(c.text); }), c.message);
    }
}
