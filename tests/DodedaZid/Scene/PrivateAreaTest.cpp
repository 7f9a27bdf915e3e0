#include "SceneTestSupport.h"

#include "DodedaZid/Model/PrivateArea.h"
#include "DodedaZid/Model/Take.h"

#include <unordered_set>

using namespace DodedaZid;
using SceneTests::compact;
using SceneTests::failure;
using SceneTests::parse;

namespace {

PrivateArea readArea(const std::string& text) {
    return PrivateArea::fromJSON(parse(text), "$.private[3]");
}

} // namespace

TEST(PrivateArea, WritesItsKeysInOrderLeavingOutWhatIsUnset) {
    struct Case {
        std::string text;
        std::string written;
    };
    const std::vector<Case> cases = {
        {R"({"take":"t1","rect":[1,2,3,4]})", R"({"take":"t1","rect":[1,2,3,4]})"},
        {R"({"rect":[10,"x",20,300,40],"take":"t1","from":null,"until":null,"always":false,"note":null})",
         R"({"take":"t1","rect":[10,20,300,40]})"},
        {R"({"take":"t1","rect":[0.125,0,10.005,1]})", R"({"take":"t1","rect":[0.13,0,10.01,1]})"},
        {R"({"take":"t1","rect":[-5,-6,3,4],"note":"e-mail","always":true,"until":{"seconds":4,"offset":3},"from":{"event":"e1"}})",
         R"({"take":"t1","rect":[-5,-6,3,4],"from":{"event":"e1"},"until":{"seconds":4},"always":true,"note":"e-mail"})"},
        {R"({"take":"t1","rect":[1,2,3,4],"from":{"event":"e1","offset":-2.5,"seconds":9},"until":{"event":"e2","offset":600}})",
         R"({"take":"t1","rect":[1,2,3,4],"from":{"event":"e1","offset":-2.5},"until":{"event":"e2","offset":600}})"},
        {R"({"take":"t1","rect":[1,2,3,4],"from":{"event":"e1","offset":-0}})",
         R"({"take":"t1","rect":[1,2,3,4],"from":{"event":"e1"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(compact(readArea(c.text).json()), c.written);
    }
    const PrivateArea area = readArea(R"({"take":"t1","rect":[1,2,3,4],"from":{"seconds":1},"always":true})");
    EXPECT_EQ(PrivateArea::fromJSON(area.json(), "$"), area);
}

TEST(PrivateArea, RefusesWithThePathOfTheFirstFault) {
    const std::string rect = ".rect: [x, y, width, height] in the recording's pixels, with a width and height.";
    const std::vector<SceneTests::Refusal> cases = {
        {"[]", "$.private[3]: must be an object."},
        {R"({"rect":[1,2,3,4]})", "$.private[3].take: must be string."},
        {R"({"take":"t"})", "$.private[3]" + rect},
        {R"({"take":"t","rect":null})", "$.private[3]" + rect},
        {R"({"take":"t","rect":{"x":1}})", "$.private[3]" + rect},
        {R"({"take":"t","rect":[1,2,3]})", "$.private[3]" + rect},
        {R"({"take":"t","rect":[1,2,0,4]})", "$.private[3]" + rect},
        {R"({"take":"t","rect":[1,2,3,-4]})", "$.private[3]" + rect},
        {R"({"take":"t","rect":[1,2,3,1e400]})", "$.private[3]" + rect},
        {R"({"take":"t","rect":[1,2,3,4],"from":3})", "$.private[3].from: must be an object."},
        {R"({"take":"t","rect":[1,2,3,4],"from":{}})",
         "$.private[3].from: {\"event\": id, \"offset\"?} or {\"seconds\": n} on the take's clock."},
        {R"({"take":"t","rect":[1,2,3,4],"from":{"seconds":-0.1}})", "$.private[3].from.seconds: 0 or more."},
        {R"({"take":"t","rect":[1,2,3,4],"until":{"seconds":4,"offset":700}})",
         "$.private[3].until.offset: at most 600 seconds either way."},
        {R"({"take":"t","rect":[1,2,3,4],"until":{"event":"e","offset":-601}})",
         "$.private[3].until.offset: at most 600 seconds either way."},
        {R"({"take":"t","rect":[1,2,3,4],"until":{"event":"e","offset":600.5}})",
         "$.private[3].until.offset: at most 600 seconds either way."},
        {R"({"take":"t","rect":[1,2,3,4],"until":{"event":3}})", "$.private[3].until.event: must be string or null."},
        {R"({"take":"t","rect":[1,2,3,4],"always":"yes"})", "$.private[3].always: must be boolean."},
        {R"({"take":"t","rect":[1,2,3,4],"note":1})", "$.private[3].note: must be string or null."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failure([&] { readArea(c.text); }), c.message);
    }
}

TEST(PrivateMoment, SecondsInATake) {
    Take take;
    take.events.emplace_back("e1", 1.5, "click", "Save", false);
    EXPECT_EQ(PrivateMoment::event("e1", -3).seconds(take), 0);
    EXPECT_EQ(PrivateMoment::event("e1", 2).seconds(take), 3.5);
    EXPECT_EQ(PrivateMoment::event("E1", 2).seconds(take), std::nullopt);
    EXPECT_EQ(PrivateMoment::seconds(7).seconds(take), 7);
}

TEST(PrivateArea, EqualityAndHashingFollowEveryField) {
    const PrivateArea a = readArea(R"({"take":"t","rect":[1,2,3,4],"from":{"event":"e","offset":0},"note":"x"})");
    PrivateArea b = a;
    b.note = "y";
    EXPECT_NE(a, b);
    PrivateArea zero = a;
    zero.from = PrivateMoment::event("e", -0.0);
    EXPECT_EQ(a, zero);
    EXPECT_EQ(std::hash<PrivateArea>{}(a), std::hash<PrivateArea>{}(zero));
    const std::unordered_set<PrivateArea> areas = {a, b, zero};
    EXPECT_EQ(areas.size(), 2u);
}
