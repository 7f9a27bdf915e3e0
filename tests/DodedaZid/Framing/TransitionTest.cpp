#include "DodedaZid/Model/Transition.h"
#include "DodedaZid/Validation/ProjectSchema.h"

#include "FramingTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace DodedaZid {
namespace {

using namespace FramingTests;

TEST(Transition, WritesItsKeysInOrder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"type": "fade"})", R"({"type":"fade"})"},
        {R"({"target": "pointer", "direction": "up", "color": "#112233", "durationSeconds": 0.5, "type": "wipe",)"
         R"( "x": 1})",
         R"({"type":"wipe","durationSeconds":0.5,"color":"#112233","direction":"up","target":"pointer"})"},
        {R"({"type": "fade", "durationSeconds": null, "color": null, "direction": null})", R"({"type":"fade"})"},
        {R"({"type": "circle", "target": {"action": "e4", "rect": "ignored"}})",
         R"({"type":"circle","target":{"action":"e4"}})"},
        // A rectangle target is written in hundredths, a point as held.
        {R"({"type": "zoom", "target": {"rect": [1.125, -1.125, 30.4449, 40]}})",
         R"({"type":"zoom","target":{"rect":[1.13,-1.13,30.44,40]}})"},
        {R"({"type": "rings", "target": {"point": [1.23456, 2]}})", R"({"type":"rings","target":{"point":[1.23456,2]}})"},
        {R"({"type": "window", "target": {"rect": "x", "point": [-4, 0]}})",
         R"({"type":"window","target":{"point":[-4,0]}})"},
        {R"({"type": "zoom", "target": {"action": "", "rect": [-10, -20, 0.5, 0.5]}})",
         R"({"type":"zoom","target":{"rect":[-10,-20,0.5,0.5]}})"},
        // Whether the type is in the library is not a condition of reading.
        {R"({"type": "sparkle", "durationSeconds": 9})", R"({"type":"sparkle","durationSeconds":9})"},
    };
    for (const auto& [json, written] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(rewritten<Transition>(json), written);
    }
}

TEST(Transition, RefusesWithTheFirstBreach) {
    const std::string p = "$.scenes[3].transition";
    const std::string target =
        p + R"(.target: "pointer", {"action": eventId}, {"rect": [x, y, width, height]} or {"point": [x, y]}.)";
    const std::string rect = p + ".target.rect: [x, y, width, height] in the outgoing recording's pixels.";
    const std::string point = p + ".target.point: [x, y] in the outgoing recording's pixels.";
    expectRefusals<Transition>(
        {
            {R"("fade")", p + ": must be an object."},
            {R"({})", p + ".type: must be string."},
            {R"({"type": null})", p + ".type: must be string."},
            {R"({"type": "fade", "durationSeconds": "1"})", p + ".durationSeconds: must be a number or null."},
            {R"({"type": "fade", "color": 0})", p + ".color: must be string or null."},
            {R"({"type": "circle", "target": null})", target},
            {R"({"type": "circle", "target": "Pointer"})", target},
            {R"({"type": "circle", "target": 1})", target},
            {R"({"type": "circle", "target": ["pointer"]})", target},
            {R"({"type": "circle", "target": {"action": ""}})", target},
            {R"({"type": "circle", "target": {"action": 3}})", target},
            {R"({"type": "circle", "target": {}})", target},
            {R"({"type": "circle", "target": {"rect": [0, 0, 10]}})", rect},
            {R"({"type": "circle", "target": {"rect": [0, 0, 0, 10]}})", rect},
            {R"({"type": "circle", "target": {"rect": [0, 0, 10, -1]}})", rect},
            {R"({"type": "circle", "target": {"rect": [0, 0, 10, 0]}})", rect},
            {R"({"type": "circle", "target": {"rect": [0, "0", 10, 10]}})", rect},
            {R"({"type": "circle", "target": {"rect": [], "point": [1, 2]}})", rect},
            {R"({"type": "circle", "target": {"point": [1]}})", point},
            {R"({"type": "circle", "target": {"point": [1, 2, 3]}})", point},
            {R"({"type": "circle", "target": {"point": [1, null]}})", point},
            {R"({"type": "circle", "target": {"point": {"x": 1}}})", target},
            {R"({"type": "wipe", "direction": 3})", p + ".direction: must be string or null."},
            {R"({"type": "wipe", "direction": "horizontal"})",
             p + ".direction: wipe goes right, left, up, down, up-right, up-left, down-right, down-left."},
            {R"({"type": "push", "direction": "Left"})", p + ".direction: push goes left, right, up, down."},
            {R"({"type": "columns", "direction": "left"})", p + ".direction: columns goes down, up."},
            {R"({"type": "split", "direction": "up"})", p + ".direction: split goes horizontal, vertical."},
            {R"({"type": "halftone", "direction": "vertical"})",
             p + ".direction: halftone goes down-right, down-left, up-right, up-left, right, left, up, down."},
            {R"({"type": "fade", "direction": "left"})", p + ".direction: fade takes no direction."},
            {R"({"type": "sparkle", "direction": "left"})", p + ".direction: sparkle takes no direction."},
            {R"({"type": "Wipe", "direction": "left"})", p + ".direction: Wipe takes no direction."},
            // The target is read before the direction.
            {R"({"type": "fade", "direction": "left", "target": null})", target},
        },
        p);
}

TEST(Transition, DirectionIsOneOfTheTenNames) {
    EXPECT_EQ(Transition::directions(),
              (std::vector<std::string>{"left", "right", "up", "down", "up-right", "up-left", "down-right", "down-left",
                                        "horizontal", "vertical"}));
    Transition transition("wipe", std::nullopt, std::nullopt, "up");
    EXPECT_EQ(transition.direction(), "up");
    transition.setDirection("Left");
    EXPECT_EQ(transition.direction(), std::nullopt);
    transition.setDirection("vertical");
    EXPECT_EQ(transition.direction(), "vertical");
    transition.setDirection(std::nullopt);
    EXPECT_EQ(transition.direction(), std::nullopt);
    EXPECT_EQ(Transition("wipe", std::nullopt, std::nullopt, "sideways").direction(), std::nullopt);

    const auto read = Transition::fromJSON(parse(R"({"type": "wipe", "direction": "down-left"})"), "$");
    EXPECT_EQ(read.direction(), "down-left");
    EXPECT_NE(read, Transition("wipe"));
    EXPECT_EQ(read, Transition("wipe", std::nullopt, std::nullopt, "down-left"));
}

TEST(Transition, ReadsBackWhatItWrites) {
    const std::vector<Transition> transitions = {
        Transition("cut"),
        Transition("fade", 0.6, "#000000"),
        Transition("wipe", 0, std::nullopt, "down-right"),
        Transition("blinds", 5, "#FFFFFF", "horizontal"),
        Transition("circle", std::nullopt, std::nullopt, std::nullopt, TransitionTarget::pointer()),
        Transition("window", 0.7, std::nullopt, std::nullopt, TransitionTarget::ofAction("e12")),
        Transition("zoom", std::nullopt, std::nullopt, std::nullopt, TransitionTarget::ofRect({10.25, -4.5, 640, 0.01})),
        Transition("rings", 0.9, "#123abc", std::nullopt, TransitionTarget::ofPoint(1.23456, -7.891011)),
        Transition("push", 1, std::nullopt, "left", TransitionTarget::pointer()),
    };
    for (const auto& transition : transitions) {
        SCOPED_TRACE(compact(transition.json()));
        EXPECT_EQ(Transition::fromJSON(transition.json(), "$"), transition);
    }
    EXPECT_NE(TransitionTarget::ofPoint(1, 2), TransitionTarget::ofPoint(2, 1));
    EXPECT_NE(TransitionTarget::ofAction("e1"), TransitionTarget::pointer());
}

TEST(TransitionLibrary, TheTwentyOneKinds) {
    using Group = TransitionKind::Group;
    const std::vector<std::string> none;
    const std::vector<TransitionKind> expected = {
        {"cut", "Cut", Group::quiet, 0, none, false},
        {"fade", "Fade", Group::quiet, 0.6, none, false},
        {"dip", "Dip", Group::quiet, 0.8, none, false},
        {"wipe", "Soft Wipe", Group::quiet, 0.7,
         {"right", "left", "up", "down", "up-right", "up-left", "down-right", "down-left"}, false},
        {"blur", "Blur Dissolve", Group::quiet, 0.7, none, false},
        {"circle", "Circle", Group::reveal, 0.7, none, true},
        {"window", "Window", Group::reveal, 0.7, none, true},
        {"stripes", "Stripes", Group::reveal, 0.7, {"horizontal", "vertical"}, false},
        {"split", "Split", Group::reveal, 0.6, {"horizontal", "vertical"}, false},
        {"blinds", "Blinds", Group::reveal, 0.7, {"horizontal", "vertical"}, false},
        {"columns", "Columns", Group::reveal, 0.8, {"down", "up"}, false},
        {"mosaic", "Mosaic", Group::texture, 0.8, none, false},
        {"halftone", "Halftone", Group::texture, 0.8,
         {"down-right", "down-left", "up-right", "up-left", "right", "left", "up", "down"}, false},
        {"blocks", "Blocks", Group::texture, 0.8,
         {"up-right", "up-left", "down-right", "down-left", "left", "right", "up", "down"}, false},
        {"tiles", "Tiles", Group::texture, 0.9, none, false},
        {"letterbox", "Letterbox", Group::cover, 0.8, none, false},
        {"sheet", "Sheet", Group::cover, 0.8, {"right", "left", "up", "down"}, false},
        {"rings", "Rings", Group::cover, 0.9, none, true},
        {"panel", "Brand Panel", Group::cover, 1, none, false},
        {"push", "Push", Group::camera, 0.6, {"left", "right", "up", "down"}, false},
        {"zoom", "Zoom Through", Group::camera, 0.7, none, true},
    };
    EXPECT_EQ(Transition::library(), expected);

    // Every direction a kind takes is one of the ten names.
    for (const auto& kind : Transition::library())
        for (const auto& direction : kind.directions) {
            SCOPED_TRACE(kind.id + " " + direction);
            EXPECT_EQ(Transition("x", std::nullopt, std::nullopt, direction).direction(), direction);
        }
}

TEST(TransitionLibrary, Lookups) {
    ASSERT_NE(Transition::kind("zoom"), nullptr);
    EXPECT_EQ(Transition::kind("zoom")->name, "Zoom Through");
    EXPECT_EQ(Transition::kind("zoom")->group, TransitionKind::Group::camera);
    EXPECT_EQ(Transition::kind("Fade"), nullptr);
    EXPECT_EQ(Transition::kind(""), nullptr);

    EXPECT_EQ(Transition::defaultSeconds().at("cut"), 0);
    EXPECT_EQ(Transition::defaultSeconds().at("panel"), 1);
    EXPECT_EQ(Transition::defaultSeconds().at("tiles"), 0.9);
    EXPECT_EQ(Transition::defaultSeconds().size(), 21u);
    EXPECT_EQ(Transition::targeted(), (std::set<std::string, std::less<>>{"circle", "window", "rings", "zoom"}));
    EXPECT_EQ(Transition::camera(), (std::set<std::string, std::less<>>{"push", "zoom"}));

    // The schemas list the same ids in the same order.
    std::vector<std::string> schemaIDs(ProjectSchema::transitionIDs.begin(), ProjectSchema::transitionIDs.end());
    EXPECT_EQ(Transition::types(), schemaIDs);
}

TEST(TransitionLibrary, GroupsInMenuOrder) {
    std::vector<std::size_t> sizes;
    std::vector<std::string> names;
    for (auto group : allTransitionKindGroups) {
        std::size_t count = 0;
        for (const auto& kind : Transition::library())
            count += kind.group == group;
        sizes.push_back(count);
        names.emplace_back(name(group));
        EXPECT_EQ(parseTransitionKindGroup(toString(group)), group);
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{5, 6, 4, 4, 2}));
    EXPECT_EQ(names, (std::vector<std::string>{"Quiet", "Reveal", "Texture", "Cover", "Camera"}));
    EXPECT_EQ(parseTransitionKindGroup("Quiet"), std::nullopt);
    EXPECT_EQ(toString(TransitionKind::Group::texture), "texture");
}

TEST(TransitionLibrary, ThreadsAskingAtOnceSeeOneLibrary) {
    std::vector<const TransitionKind*> seen(8);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] {
                seen[i] = Transition::kind("zoom");
                (void)Transition::targeted().size();
            });
    }
    for (const auto* kind : seen)
        EXPECT_EQ(kind, &Transition::library().back());
}

} // namespace
} // namespace DodedaZid
