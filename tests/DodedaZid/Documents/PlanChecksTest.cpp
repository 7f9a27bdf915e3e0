#include "DodedaZid/Documents/ProjectInit.h"

#include "PlanTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::DocumentsTests {
namespace {

struct Refusal {
    std::string name;
    std::string patch; // applied to the valid plan
    std::string message;
};

std::string precheckFailure(const JSONValue& plan) {
    return failure([&] { ProjectInit::precheck(plan); });
}

TEST(PlanChecks, TheBriefIsCheckedFirstAndInOrder) {
    const std::vector<Refusal> cases = {
        {"no brief", R"([{"op":"remove","path":"/teachingBrief"}])", "Teaching brief needs version 1."},
        {"an empty brief", R"([{"op":"replace","path":"/teachingBrief","value":{}}])",
         "Teaching brief needs version 1."},
        {"a falsy brief", R"([{"op":"replace","path":"/teachingBrief","value":""}])",
         "Teaching brief needs version 1."},
        {"a truthy brief that is no object", R"([{"op":"replace","path":"/teachingBrief","value":[1]}])",
         "Teaching brief needs version 1."},
        {"version as text", R"([{"op":"replace","path":"/teachingBrief/version","value":"1"}])",
         "Teaching brief needs version 1."},
        {"version 2", R"([{"op":"replace","path":"/teachingBrief/version","value":2}])",
         "Teaching brief needs version 1."},
        {"a blank audience", R"([{"op":"replace","path":"/teachingBrief/audience","value":"   "}])",
         "Teaching brief needs audience."},
        {"prior knowledge of only line breaks",
         R"([{"op":"replace","path":"/teachingBrief/priorKnowledge","value":"\n\u2028"}])",
         "Teaching brief needs priorKnowledge."},
        {"no outcome", R"([{"op":"remove","path":"/teachingBrief/outcome"}])",
         "Teaching brief needs outcome."},
        {"a visible proof that is no text",
         R"([{"op":"replace","path":"/teachingBrief/visibleProof","value":7}])",
         "Teaching brief needs visibleProof."},
        {"prerequisites left out", R"([{"op":"remove","path":"/teachingBrief/prerequisites"}])",
         "Teaching brief prerequisites must be an array of nonempty strings (empty is allowed)."},
        {"an empty text among prerequisites",
         R"([{"op":"replace","path":"/teachingBrief/prerequisites","value":[""]}])",
         "Teaching brief prerequisites must be an array of nonempty strings (empty is allowed)."},
        {"automatic as text", R"([{"op":"replace","path":"/teachingBrief/automatic","value":"none"}])",
         "Teaching brief automatic must be an array of nonempty strings (empty is allowed)."},
        {"a number in setup", R"([{"op":"replace","path":"/teachingBrief/setup","value":[1]}])",
         "Teaching brief setup must be an array of nonempty strings (empty is allowed)."},
        {"optional null", R"([{"op":"replace","path":"/teachingBrief/optional","value":null}])",
         "Teaching brief optional must be an array of nonempty strings (empty is allowed)."},
        {"a blank out-of-scope entry",
         R"([{"op":"replace","path":"/teachingBrief/outOfScope","value":["a"," "]}])",
         "Teaching brief outOfScope must be an array of nonempty strings (empty is allowed)."},
        {"the brief before unknown members",
         R"([{"op":"add","path":"/steps","value":1},{"op":"remove","path":"/teachingBrief/audience"}])",
         "Teaching brief needs audience."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(precheckFailure(patched(validPlan(), c.patch)), c.message);
    }
    // A plan that is no object has no brief.
    EXPECT_EQ(precheckFailure(parse("[1]")), "Teaching brief needs version 1.");
    EXPECT_EQ(precheckFailure(parse("\"plan\"")), "Teaching brief needs version 1.");
}

TEST(PlanChecks, ThePlansMembersTitleGoalAndScenes) {
    const std::vector<Refusal> cases = {
        {"one unknown member", R"([{"op":"add","path":"/audience","value":"x"}])",
         "Unknown plan field: audience. A plan has: description, fixture, goal, output, publish, scenes, "
         "teachingBrief, title, voice."},
        {"two unknown members, in the plan's order",
         R"([{"op":"add","path":"/steps","value":[]},{"op":"add","path":"/notes","value":""}])",
         "Unknown plan fields: steps, notes. A plan has: description, fixture, goal, output, publish, "
         "scenes, "
         "teachingBrief, title, voice."},
        {"an unknown member before an empty title",
         R"([{"op":"add","path":"/notes","value":""},{"op":"replace","path":"/title","value":""}])",
         "Unknown plan field: notes. A plan has: description, fixture, goal, output, publish, scenes, "
         "teachingBrief, "
         "title, voice."},
        {"a title of line breaks", R"([{"op":"replace","path":"/title","value":"\n\r\n"}])",
         "Plan needs title, goal and scenes"},
        {"no goal", R"([{"op":"remove","path":"/goal"}])", "Plan needs title, goal and scenes"},
        {"a goal that is no text", R"([{"op":"replace","path":"/goal","value":["x"]}])",
         "Plan needs title, goal and scenes"},
        {"no scenes", R"([{"op":"replace","path":"/scenes","value":[]}])",
         "Plan needs title, goal and scenes"},
        {"scenes as an object", R"([{"op":"replace","path":"/scenes","value":{"a":1}}])",
         "Plan needs title, goal and scenes"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(precheckFailure(patched(validPlan(), c.patch)), c.message);
    }
}

TEST(PlanChecks, APassingPlanGivesItsObjectAndScenes) {
    // One scene of any kind passes here; the scene itself is checked when it is built.
    const JSONValue plan = patched(validPlan(), R"([{"op":"replace","path":"/scenes","value":[7]},
        {"op":"replace","path":"/teachingBrief/version","value":1.0},
        {"op":"add","path":"/teachingBrief/extra","value":"kept"}])");
    const ProjectInit::CheckedPlan checked = ProjectInit::precheck(plan);
    EXPECT_EQ(JSONValue(checked.plan), plan);
    EXPECT_EQ(checked.scenes, std::vector<JSONValue>{JSONValue(7)});
    EXPECT_EQ(ProjectInit::allowedPlanFields().size(), 9u);
}

TEST(PlanChecks, TheVideoKindAndAPromosBeatsComeFromTheirModules) {
    std::vector<std::string> calls;
    ProjectInit::Neighbours operations;
    operations.validateVideoKind = [&](const JSONValue& brief) {
        calls.push_back("kind");
        if (!brief["kind"])
            throw StudioError("Teaching brief needs kind.");
    };
    operations.checkPromoBeats = [&](const std::vector<JSONValue>& scenes) {
        calls.push_back("beats of " + std::to_string(scenes.size()));
        throw StudioError("scenes[0]: no beat.");
    };
    InstalledNeighbours installed(operations);
    EXPECT_EQ(precheckFailure(patched(validPlan(), R"([{"op":"remove","path":"/teachingBrief/kind"}])")),
              "Teaching brief needs kind.");
    EXPECT_EQ(calls, std::vector<std::string>{"kind"});

    // A promo's beats are checked after every other check of the plan has passed.
    calls.clear();
    const JSONValue promo =
        patched(validPlan(), R"([{"op":"replace","path":"/teachingBrief/kind","value":"promo"}])");
    EXPECT_EQ(precheckFailure(patched(promo, R"([{"op":"replace","path":"/goal","value":""}])")),
              "Plan needs title, goal and scenes");
    EXPECT_EQ(precheckFailure(promo), "scenes[0]: no beat.");
    EXPECT_EQ(calls, (std::vector<std::string>{"kind", "kind", "beats of 2"}));

    calls.clear();
    EXPECT_NO_THROW(ProjectInit::precheck(validPlan()));
    EXPECT_EQ(calls, std::vector<std::string>{"kind"});
}

} // namespace
} // namespace DodedaZid::DocumentsTests
