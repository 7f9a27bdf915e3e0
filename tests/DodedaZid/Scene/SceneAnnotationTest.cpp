#include "SceneTestSupport.h"

#include "DodedaZid/Model/SceneAnnotation.h"

using namespace DodedaZid;
using SceneTests::compact;
using SceneTests::failure;
using SceneTests::parse;

namespace {

SceneAnnotation readAnnotation(const std::string& text) {
    return SceneAnnotation::fromJSON(parse(text), "$.annotations[2]");
}

// An annotation of the kind with the given further members, pinned to an action and
// coming in at 1 second.
std::string annotation(const std::string& type, const std::string& members = "") {
    return R"({"id":"a1","type":")" + type + R"(","target":{"action":"e1"},"at":{"seconds":1})" +
           (members.empty() ? "" : "," + members) + "}";
}

} // namespace

TEST(SceneAnnotation, WritesWhatItReadsInItsKeyOrder) {
    struct Case {
        std::string text;
        std::string written;
    };
    const std::vector<Case> cases = {
        {annotation("box"), R"({"id":"a1","type":"box","target":{"action":"e1"},"at":{"seconds":1}})"},
        {R"({"outset":[0,0,0,2],"dim":true,"fontSize":10,"color":"#ff0000","until":{"lands":"e2","take":"t1","offset":-1},"at":{"event":"e1","offset":0},"target":{"changed":"e1","part":0,"take":"t1","rect":[1]},"text":"","type":"highlight","id":"h1"})",
         R"({"id":"h1","type":"highlight","text":"","target":{"changed":"e1","part":0,"take":"t1"},"at":{"event":"e1"},"until":{"lands":"e2","take":"t1","offset":-1},"color":"#ff0000","fontSize":10,"dim":true,"outset":[0,0,0,2]})"},
        {annotation("callout", R"("text":"Click here","label":[10,20],"side":"left","until":null,"dim":false)"),
         R"({"id":"a1","type":"callout","text":"Click here","target":{"action":"e1"},"label":[10,20],"side":"left","at":{"seconds":1}})"},
        {annotation("arrow", R"("from":[10,"x",20],"outset":[0,0,0,0],"text":"kept")"),
         R"({"id":"a1","type":"arrow","text":"kept","target":{"action":"e1"},"from":[10,20],"at":{"seconds":1}})"},
        {annotation("drag", R"("text":"Drag","from":[100,200])"),
         R"({"id":"a1","type":"drag","text":"Drag","target":{"action":"e1"},"from":[100,200],"at":{"seconds":1}})"},
        {annotation("drag", R"("text":"Drag","from":[100,200,0,0])"),
         R"({"id":"a1","type":"drag","text":"Drag","target":{"action":"e1"},"from":[100,200],"at":{"seconds":1}})"},
        {annotation("drag", R"("text":"Drag","from":[100,200,30,0])"),
         R"({"id":"a1","type":"drag","text":"Drag","target":{"action":"e1"},"from":[100,200,30,0],"at":{"seconds":1}})"},
        {R"({"id":"b","type":"badge","text":"1","target":{"rect":[0.125,-0.125,10,10],"take":"t"},"at":{"narration":"n1","word":"Save","occurrence":2,"end":true,"offset":0.5},"until":{"narration":"n1","end":false}})",
         R"({"id":"b","type":"badge","text":"1","target":{"rect":[0.13,-0.13,10,10],"take":"t"},"at":{"narration":"n1","word":"Save","occurrence":2,"end":true,"offset":0.5},"until":{"narration":"n1"}})"},
        // An offset beside seconds is checked and then dropped.
        {annotation("box", R"("until":{"seconds":3,"offset":-600})"),
         R"({"id":"a1","type":"box","target":{"action":"e1"},"at":{"seconds":1},"until":{"seconds":3}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SceneAnnotation read = readAnnotation(c.text);
        EXPECT_EQ(compact(read.json()), c.written);
        EXPECT_EQ(readAnnotation(compact(read.json())), read);
    }
    const SceneAnnotation drag = readAnnotation(annotation("drag", R"("text":"Drag","from":[100,200])"));
    EXPECT_EQ(drag.dragFrom, (FrameRect{100, 200, 0, 0}));
    EXPECT_EQ(drag.from, std::nullopt);
}

TEST(SceneAnnotation, RefusesWithThePathOfTheFirstFault) {
    const std::string p = "$.annotations[2]";
    const std::vector<SceneTests::Refusal> cases = {
        {"null", p + ": must be an object."},
        {R"({"type":"box"})", p + ".id: must be string."},
        {R"({"id":"a","type":"Box"})", p + ".type: one of callout, arrow, box, highlight, label, badge, drag."},
        {R"({"id":"a","type":"box","text":4})", p + ".text: must be string or null."},
        {R"({"id":"a","type":"box"})", p + ".target: must be an object."},
        {R"({"id":"a","type":"box","target":null})", p + ".target: must be an object."},
        {R"({"id":"a","type":"box","target":{}})",
         p + ".target: {\"action\": event}, {\"changed\": event} or {\"rect\": [x, y, width, height]}."},
        {R"({"id":"a","type":"box","target":{"rect":[0,0,0,10]}})",
         p + ".target.rect: [x, y, width, height] in the recording's pixels, with a width and height."},
        {R"({"id":"a","type":"box","target":{"rect":null}})",
         p + ".target.rect: [x, y, width, height] in the recording's pixels, with a width and height."},
        {R"({"id":"a","type":"box","target":{"changed":"e","part":-1}})", p + ".target.part: 0 or more."},
        {R"({"id":"a","type":"box","target":{"changed":"e","part":1.5}})", p + ".target.part: must be an integer."},
        {R"({"id":"a","type":"box","target":{"action":"e"}})", p + ".at: must be an object."},
        {annotation("box", R"("at":null)"), p + ".at: must be an object."},
        {annotation("box", R"("at":{"offset":1})"),
         p + ".at: {\"narration\": id, \"word\"?}, {\"event\": id}, {\"lands\": action event id} or {\"seconds\": n}."},
        {annotation("box", R"("at":{"seconds":3,"offset":600.5})"), p + ".at.offset: at most 600 seconds either way."},
        {annotation("box", R"("at":{"seconds":-1})"), p + ".at.seconds: 0 or more."},
        {annotation("box", R"("until":{"narration":"n","occurrence":1.5})"), p + ".until.occurrence: must be an integer."},
        {annotation("box", R"("until":{"narration":"n","end":1})"), p + ".until.end: must be boolean."},
        {annotation("drag", R"("text":"x")"),
         p + ".from: a drag needs what is dragged: [x, y, width, height] or its middle [x, y] in the recording's pixels."},
        {annotation("drag", R"("text":"x","from":null)"),
         p + ".from: a drag needs what is dragged: [x, y, width, height] or its middle [x, y] in the recording's pixels."},
        {annotation("drag", R"("text":"x","from":[100,200,30])"),
         p + ".from: a drag needs what is dragged: [x, y, width, height] or its middle [x, y] in the recording's pixels."},
        {annotation("arrow", R"("from":[1,2,3])"), p + ".from: [x, y] in the recording's pixels."},
        {annotation("callout", R"("text":"x","label":{"x":1})"), p + ".label: [x, y] in the recording's pixels."},
        // The dim rule comes before a bad outset and a bad font size.
        {annotation("arrow", R"("dim":true,"outset":[1],"fontSize":60)"),
         p + ".dim: only a box or a highlight dims the picture around it."},
        {annotation("box", R"("outset":[1,2,3])"), p + ".outset: [left, top, right, bottom] in the recording's pixels, outward."},
        {annotation("box", R"("outset":"wide")"), p + ".outset: [left, top, right, bottom] in the recording's pixels, outward."},
        {annotation("callout", R"("text":" \n\t ")"), p + ".text: a callout needs its words."},
        {annotation("label"), p + ".text: a label needs its words."},
        {annotation("drag", R"("from":[1,2])"), p + ".text: a drag needs its words."},
        {annotation("badge", R"("text":"")"), p + ".text: a badge needs its words (the step's number)."},
        {annotation("callout", R"("text":"x","side":"top")"), p + ".side: left, right, above or below."},
        {annotation("box", R"("from":[1,2])"),
         p + ".from: only a free arrow or a drag has a start; a callout's arrow starts at its label."},
        {annotation("highlight", R"("side":"left")"), p + ": only a callout, label or step has a box to place (label, side)."},
        {annotation("arrow", R"("label":[1,2])"), p + ": only a callout, label or step has a box to place (label, side)."},
        {annotation("box", R"("fontSize":9.5)"), p + ".fontSize: 10 to 48 CSS pixels."},
        {annotation("box", R"("fontSize":48.5)"), p + ".fontSize: 10 to 48 CSS pixels."},
        {annotation("box", R"("fontSize":"12")"), p + ".fontSize: must be a number or null."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failure([&] { readAnnotation(c.text); }), c.message);
    }
    EXPECT_EQ(readAnnotation(annotation("box", R"("fontSize":48)")).fontSize, 48);
    EXPECT_EQ(readAnnotation(annotation("box", R"("until":{"seconds":1,"offset":600})")).until,
              AnnotationMoment(AnnotationMoment::Seconds{1}));
}

TEST(SceneAnnotation, EqualityComparesTheWrittenForm) {
    const SceneAnnotation a = readAnnotation(R"({"id":"a","type":"box","target":{"rect":[1,2,3.001,4]},"at":{"seconds":1}})");
    const SceneAnnotation b = readAnnotation(R"({"id":"a","type":"box","target":{"rect":[1,2,3.004,4]},"at":{"seconds":1}})");
    const SceneAnnotation c = readAnnotation(R"({"id":"a","type":"box","target":{"rect":[1,2,3.006,4]},"at":{"seconds":1}})");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a.target, b.target);
}

TEST(SceneAnnotation, MovedGrowsOrShrinksTheTargetAboutItsCentre) {
    EXPECT_EQ(SceneAnnotation::moved(FrameRect{100, 50, 12, 20}, std::vector<double>{-10, 0, -10, 0}),
              (FrameRect{102, 50, 8, 20}));
    EXPECT_EQ(SceneAnnotation::moved(FrameRect{100, 50, 12, 20}, std::vector<double>{1, 2, 3, 4}),
              (FrameRect{99, 48, 16, 26}));
    EXPECT_EQ(SceneAnnotation::moved(FrameRect{0, 0, 20, 20}, std::vector<double>{0, -8, 0, -8}), (FrameRect{0, 6, 20, 8}));
    EXPECT_EQ(SceneAnnotation::moved(FrameRect{100, 50, 12, 20}, std::vector<double>{1, 2, 3}), (FrameRect{100, 50, 12, 20}));
    EXPECT_EQ(SceneAnnotation::moved(FrameRect{100, 50, 12, 20}, std::nullopt), (FrameRect{100, 50, 12, 20}));
}

TEST(SceneAnnotation, KindWordsAndRules) {
    std::string words;
    for (auto kind : SceneAnnotation::allCases)
        words += std::string(toString(kind)) + (hasText(kind) ? "+t" : "") + (canDim(kind) ? "+d" : "") + " ";
    EXPECT_EQ(words, "callout+t arrow box+d highlight+d label+t badge+t drag+t ");
    EXPECT_EQ(parseAnnotationKind("drag"), SceneAnnotation::Kind::drag);
    EXPECT_EQ(parseAnnotationKind("Drag"), std::nullopt);

    const SceneAnnotation made("m", SceneAnnotation::Kind::label, std::string("Hi"),
                               AnnotationTarget::Action{"e1", std::string("t1")}, AnnotationMoment::Seconds{2});
    EXPECT_EQ(compact(made.json()), R"({"id":"m","type":"label","text":"Hi","target":{"action":"e1","take":"t1"},"at":{"seconds":2}})");
    EXPECT_EQ(made.target.take(), std::optional<std::string>("t1"));
}
