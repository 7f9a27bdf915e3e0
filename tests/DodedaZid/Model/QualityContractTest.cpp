#include "DodedaZid/Model/QualityContract.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>


namespace DodedaZid {
namespace {

using ModelTests::failure;
using ModelTests::parse;

QualityContract read(const std::string& text) { return QualityContract::fromJSON(parse(text), "$.quality"); }

TEST(QualityContract, WritesBackOnlyTheLimitsTheTutorialGave) {
    const QualityContract none = read(R"({"reduceUncovered": true, "requireListening": false,
        "requireAlignmentEvidence": true, "allowDeadAirScenes": []})");
    EXPECT_TRUE(none.given().empty());
    EXPECT_EQ(JSONWriter::stringify(none.json()),
              R"({"reduceUncovered":true,"requireListening":false,"requireAlignmentEvidence":true,"allowDeadAirScenes":[]})");

    const QualityContract two = read(R"({"maxSpeed": 4, "reduceUncovered": true, "requireListening": false,
        "staticKeepSeconds": 1, "requireAlignmentEvidence": true, "allowDeadAirScenes": ["a"], "speedRampSeconds": 0})");
    EXPECT_EQ(two.given(), (std::set<std::string>{"staticKeepSeconds", "maxSpeed"}));
    EXPECT_EQ(JSONWriter::stringify(two.json()),
              R"({"reduceUncovered":true,"staticKeepSeconds":1,"maxSpeed":4,"requireListening":false,)"
              R"("requireAlignmentEvidence":true,"allowDeadAirScenes":["a"],"speedRampSeconds":0})");
    EXPECT_EQ(QualityContract::fromJSON(two.json(), "$"), two);
}

TEST(QualityContract, NullLimitIsNotGiven) {
    const QualityContract contract = read(R"({"reduceUncovered": true, "maxSpeed": null, "requireListening": true,
        "requireAlignmentEvidence": true, "allowDeadAirScenes": [], "speedRampSeconds": null})");
    EXPECT_EQ(contract.value("maxSpeed"), 8);
    EXPECT_EQ(contract.ownValue("maxSpeed"), std::nullopt);
    EXPECT_EQ(contract.speedRampSeconds, std::nullopt);
    EXPECT_EQ(contract.value("maxHoldSeconds"), std::nullopt);
    EXPECT_EQ(contract.value(""), std::nullopt);
}

TEST(QualityContract, RefusesMisshapenMembers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"requireListening": true})", "$.quality.reduceUncovered: must be boolean."},
        {R"({"reduceUncovered": true, "maxSpeed": "4"})", "$.quality.maxSpeed: must be a number or null."},
        {R"({"reduceUncovered": true, "requireAlignmentEvidence": true, "allowDeadAirScenes": []})",
         "$.quality.requireListening: must be boolean."},
        {R"({"reduceUncovered": true, "requireListening": true, "requireAlignmentEvidence": true})",
         "$.quality.allowDeadAirScenes: must be an array."},
        {R"({"reduceUncovered": true, "requireListening": true, "requireAlignmentEvidence": true,
             "allowDeadAirScenes": ["a", 1]})",
         "$.quality.allowDeadAirScenes[1]: must be string."},
        {R"({"reduceUncovered": true, "requireListening": true, "requireAlignmentEvidence": true,
             "allowDeadAirScenes": [], "speedRampSeconds": true})",
         "$.quality.speedRampSeconds: must be a number or null."},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failure([&] { read(text); }), message);
    }
}

TEST(QualityContract, FollowFillsOnlyTheLimitsNotGiven) {
    QualityContract contract = read(R"({"reduceUncovered": true, "maxSpeed": 4, "requireListening": true,
        "requireAlignmentEvidence": true, "allowDeadAirScenes": []})");
    Pace pace;
    pace.staticKeepSeconds = 0.9;
    pace.maxWaitSeconds = 4;
    pace.maxSpeed = 6;
    pace.maxHoldSeconds = 30;
    const std::string before = JSONWriter::stringify(contract.json());
    contract.follow(pace);
    EXPECT_EQ(contract.value("maxWaitSeconds"), 4);
    EXPECT_EQ(contract.staticKeepSeconds(), 0.9);
    EXPECT_EQ(contract.maxSpeed(), 4);
    EXPECT_EQ(contract.given(), std::set<std::string>{"maxSpeed"});
    EXPECT_EQ(JSONWriter::stringify(contract.json()), before);

    contract.setMaxWaitSeconds(5);
    EXPECT_EQ(contract.given(), (std::set<std::string>{"maxWaitSeconds", "maxSpeed"}));
    EXPECT_EQ(JSONWriter::stringify(contract.json()),
              R"({"reduceUncovered":true,"maxWaitSeconds":5,"maxSpeed":4,"requireListening":true,)"
              R"("requireAlignmentEvidence":true,"allowDeadAirScenes":[]})");
}

TEST(QualityContract, EqualNumbersWithDifferentGivenSetsDiffer) {
    QualityContract defaults;
    QualityContract given;
    given.setMaxSpeed(8);
    EXPECT_EQ(defaults.maxSpeed(), given.maxSpeed());
    EXPECT_NE(defaults, given);
}

} // namespace
} // namespace DodedaZid
