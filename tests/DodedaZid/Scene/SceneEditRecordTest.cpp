#include "SceneTestSupport.h"

#include "DodedaZid/Model/QualityContract.h"
#include "DodedaZid/Model/SceneEdit.h"
#include "DodedaZid/Quality/Pace.h"

#include <cmath>

using namespace DodedaZid;
using SceneTests::compact;
using SceneTests::failure;
using SceneTests::parse;

namespace {

const std::string fitEdit =
    R"({"mode":"fit","openingHoldSeconds":0.35,"endingHoldSeconds":0.25,"speechLeadSeconds":0.12,"speechGapSeconds":0.2,"allowLongHolds":false,"openingFrameSeconds":null,"endingFrameSeconds":null,"holds":[],"cuts":[],"shots":[]})";

// The fit edit with the given members replaced or added.
std::string editWith(const std::string& members) {
    return fitEdit.substr(0, fitEdit.size() - 1) + "," + members + "}";
}

SceneEdit readEdit(const std::string& text) {
    return SceneEdit::fromJSON(parse(text), "$.edit");
}

} // namespace

TEST(SceneEdit, DefaultsAreThoseOfANewScene) {
    const SceneEdit edit;
    EXPECT_EQ(compact(edit.json()), fitEdit);
    EXPECT_EQ(readEdit(fitEdit), edit);
    EXPECT_EQ(edit.maxHoldSeconds(), 8.0);
    EXPECT_FALSE(edit.maxHoldIsOwn());
    EXPECT_FALSE(edit.speechGapIsOwn());
}

TEST(SceneEdit, WritesBackWhatItReads) {
    struct Case {
        std::string text;
        std::string written;
    };
    const std::vector<Case> cases = {
        {editWith(R"("maxHoldSeconds":8)"),
         R"({"mode":"fit","openingHoldSeconds":0.35,"endingHoldSeconds":0.25,"speechLeadSeconds":0.12,"speechGapSeconds":0.2,"maxHoldSeconds":8,"allowLongHolds":false,"openingFrameSeconds":null,"endingFrameSeconds":null,"holds":[],"cuts":[],"shots":[]})"},
        {editWith(R"("maxHoldSeconds":null,"omittedNarration":[],"speed":[{"startSeconds":1,"endSeconds":2,"speed":3,"origin":"auto"}],"speedRampSeconds":0)"),
         fitEdit.substr(0, fitEdit.size() - 1) +
             R"(,"omittedNarration":[],"speed":[{"startSeconds":1,"endSeconds":2,"speed":3,"origin":"auto"}],"speedRampSeconds":0})"},
        {R"({"mode":"manual","openingHoldSeconds":0,"endingHoldSeconds":0.4,"speechLeadSeconds":0.5,"speechGapSeconds":0.3,"allowLongHolds":true,"openingFrameSeconds":1.5,"endingFrameSeconds":2,"holds":[{"id":"h1","atSeconds":1,"durationSeconds":0.5},{"id":"h2","atSeconds":2,"durationSeconds":1,"frameSeconds":1.9,"origin":"auto"}],"cuts":[{"id":"c1","startSeconds":1,"endSeconds":2,"action":"whatever","origin":"auto"}],"shots":[{"type":"play","id":"s1","endSeconds":3,"startSeconds":0,"speed":2,"take":"take-2"},{"id":"s2","type":"hold","atSeconds":1,"durationSeconds":0.5,"removed":true}]})",
         R"({"mode":"manual","openingHoldSeconds":0,"endingHoldSeconds":0.4,"speechLeadSeconds":0.5,"speechGapSeconds":0.3,"allowLongHolds":true,"openingFrameSeconds":1.5,"endingFrameSeconds":2,"holds":[{"id":"h1","atSeconds":1,"durationSeconds":0.5,"frameSeconds":null},{"id":"h2","atSeconds":2,"durationSeconds":1,"frameSeconds":1.9,"origin":"auto"}],"cuts":[{"id":"c1","startSeconds":1,"endSeconds":2,"action":"whatever","origin":"auto"}],"shots":[{"id":"s1","type":"play","startSeconds":0,"endSeconds":3,"speed":2,"take":"take-2"},{"id":"s2","type":"hold","atSeconds":1,"durationSeconds":0.5,"removed":true}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SceneEdit edit = readEdit(c.text);
        EXPECT_EQ(compact(edit.json()), c.written);
        EXPECT_EQ(readEdit(compact(edit.json())), edit);
    }
}

TEST(SceneEdit, OwnValuesWinOverThePaceAndFollowedOnesAreNeverWritten) {
    Pace pace;
    pace.lineGapSeconds = 0.5;
    pace.maxHoldSeconds = 15;

    SceneEdit following = readEdit(fitEdit);
    following.follow(pace);
    EXPECT_EQ(following.speechGapSeconds(), 0.5);
    EXPECT_EQ(following.maxHoldSeconds(), 15);
    EXPECT_EQ(compact(following.json()), fitEdit);

    SceneEdit own = readEdit(editWith(R"("speechGapSeconds":0.3,"maxHoldSeconds":4)"));
    own.follow(pace);
    EXPECT_EQ(own.speechGapSeconds(), 0.3);
    EXPECT_EQ(own.maxHoldSeconds(), 4);

    SceneEdit set;
    set.setSpeechGapSeconds(0.2);
    EXPECT_TRUE(set.speechGapIsOwn());
    EXPECT_NE(set, SceneEdit{});
    set.follow(pace);
    EXPECT_EQ(set.speechGapSeconds(), 0.2);
}

TEST(SceneEdit, SpeedRampTakesItsOwnThenTheContractsThenTheDefault) {
    QualityContract contract;
    SceneEdit edit;
    EXPECT_EQ(edit.speedRamp(nullptr), 0.3);
    EXPECT_EQ(edit.speedRamp(&contract), 0.3);
    contract.speedRampSeconds = 0.8;
    EXPECT_EQ(edit.speedRamp(&contract), 0.8);
    contract.speedRampSeconds = -1;
    EXPECT_EQ(edit.speedRamp(&contract), 0);
    edit.speedRampSeconds = -0.5;
    EXPECT_EQ(edit.speedRamp(&contract), 0);
    edit.speedRampSeconds = std::nan("");
    EXPECT_EQ(edit.speedRamp(nullptr), 0);
    edit.speedRampSeconds = 0;
    EXPECT_EQ(edit.speedRamp(&contract), 0);
}

TEST(SceneEdit, RefusesWithThePathOfTheFirstFault) {
    const std::vector<SceneTests::Refusal> cases = {
        {"3", "$.edit: must be an object."},
        {editWith(R"("mode":"Fit")"), "$.edit.mode: choose \"fit\", \"manual\"."},
        {editWith(R"("mode":1)"), "$.edit.mode: must be string."},
        {editWith(R"("speechLeadSeconds":null)"), "$.edit.speechLeadSeconds: must be a finite number."},
        {editWith(R"("maxHoldSeconds":"8")"), "$.edit.maxHoldSeconds: must be a number or null."},
        {editWith(R"("allowLongHolds":0)"), "$.edit.allowLongHolds: must be boolean."},
        {editWith(R"("holds":null)"), "$.edit.holds: must be an array."},
        {editWith(R"("holds":[{"id":"h","atSeconds":1}])"), "$.edit.holds[0].durationSeconds: must be a finite number."},
        {editWith(R"("cuts":[{"id":"c","startSeconds":1,"endSeconds":2}])"), "$.edit.cuts[0].action: must be string."},
        {editWith(R"("shots":[{"id":"a","type":"play"},{"id":"b","type":"hold"},{"id":"c","type":"graphic"},{"id":"d","type":"graphic"}])"),
         "$.edit.shots[2]: does not match exactly one allowed shape."},
        {editWith(R"("shots":[{"id":"a","type":"Play"}])"), "$.edit.shots[0]: does not match exactly one allowed shape."},
        {editWith(R"("shots":[{"id":"a","type":"play","removed":"yes"}])"), "$.edit.shots[0].removed: must be boolean."},
        {editWith(R"("shots":[7])"), "$.edit.shots[0]: must be an object."},
        {editWith(R"("omittedNarration":null)"), "$.edit.omittedNarration: must be an array."},
        {editWith(R"("omittedNarration":["a",1])"), "$.edit.omittedNarration[1]: must be string."},
        {editWith(R"("speed":null)"), "$.edit.speed: must be an array."},
        {editWith(R"("speed":[{"startSeconds":1,"endSeconds":2}])"), "$.edit.speed[0].speed: must be a finite number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failure([&] { readEdit(c.text); }), c.message);
    }
}

TEST(SceneEdit, WordsOfModesAndShotKinds) {
    EXPECT_EQ(parseEditMode("manual"), EditMode::manual);
    EXPECT_EQ(parseEditMode("Manual"), std::nullopt);
    EXPECT_EQ(parseShotKind("graphic"), ShotKind::graphic);
    EXPECT_EQ(parseShotKind("Hold"), std::nullopt);
    EXPECT_EQ(toString(ShotKind::hold), "hold");
    EXPECT_EQ(compact(EditShot::hold("h", 1, 0.5).json()), R"({"id":"h","type":"hold","atSeconds":1,"durationSeconds":0.5})");
    EXPECT_EQ(compact(EditShot::play("p", 0, 2, 3, true).json()),
              R"({"id":"p","type":"play","startSeconds":0,"endSeconds":2,"removed":true,"speed":3})");
}
