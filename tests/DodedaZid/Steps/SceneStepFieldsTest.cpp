#include "DodedaZid/Model/SceneStepReader.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using Action = SceneStep::Action;
using Where = SceneStep::Place;
using Keys = std::vector<std::string>;

struct Accepted {
    Action action;
    Where where;
    Keys keys;
};

TEST(SceneStepFields, KeysPerActionAndPlaceInMessageOrder) {
    const std::vector<Accepted> cases = {
        {Action::click,
         Where::recorded,
         {"do", "what", "why", "line", "then", "waitMs", "target", "double", "triple", "button", "modifiers",
          "reveal", "pacing", "arguments", "physical", "physicalReason"}},
        {Action::drag,
         Where::setup,
         {"do", "what", "why", "then", "waitMs", "unless", "target", "to", "by", "button", "modifiers"}},
        {Action::scroll,
         Where::inDialog,
         {"do", "what", "why", "target", "align", "amount", "direction", "distance", "ms", "over"}},
        {Action::action,
         Where::setup,
         {"do", "what", "why", "then", "waitMs", "unless", "tool", "arguments"}},
        {Action::action,
         Where::recorded,
         {"do", "what", "why", "line", "then", "waitMs", "tool", "arguments", "target", "pacing"}},
        {Action::hold,
         Where::recorded,
         {"do", "what", "why", "line", "then", "waitMs", "ms", "pacing", "arguments"}},
        {Action::menu,
         Where::recorded,
         {"do", "what", "why", "line", "then", "waitMs", "path", "within", "pacing", "arguments"}},
        {Action::dialog,
         Where::recorded,
         {"do", "what", "why", "line", "then", "waitMs", "steps", "window", "pacing", "arguments"}},
        {Action::chooseFile,
         Where::recorded,
         {"do", "what", "why", "line", "then", "waitMs", "path", "target", "navigate", "window", "pacing",
          "arguments"}},
        {Action::circle,
         Where::recorded,
         {"do", "what", "why", "line", "then", "waitMs", "target", "ms", "cycles", "pacing", "arguments"}},
        {Action::move,
         Where::recorded,
         {"do", "what", "why", "line", "then", "waitMs", "target", "ms", "pacing", "arguments", "physical",
          "physicalReason"}},
        {Action::point,
         Where::inDialog,
         {"do", "what", "why", "target", "ms", "pattern", "cycles", "reveal"}},
        {Action::type,
         Where::setup,
         {"do", "what", "why", "then", "waitMs", "unless", "text", "replace", "append"}},
        {Action::open, Where::setup, {"do", "what", "why", "then", "waitMs", "unless", "url"}},
        {Action::scroll,
         Where::setup,
         {"do", "what", "why", "then", "waitMs", "unless", "target", "align", "amount", "direction",
          "distance", "over"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.action)) + " " + std::to_string(static_cast<int>(c.where)));
        EXPECT_EQ(SceneStepReader::fields(c.action, c.where), c.keys);
    }
}

TEST(SceneStepFields, ExplainsWhatAKeyHolds) {
    EXPECT_EQ(SceneStepReader::explain("ms", Action::hold),
              "how long the picture stands still, in milliseconds; leave it out for the tutorial's pause "
              "(its kind's "
              "time for a moment to look at)");
    EXPECT_EQ(SceneStepReader::explain("ms", Action::point),
              "how long the pointer rests on the control, in milliseconds");
    EXPECT_EQ(SceneStepReader::explain("ms", Action::scroll), "how long the movement takes, in milliseconds");
    EXPECT_EQ(SceneStepReader::explain("text", Action::type),
              "the word to type into the field that has the focus");
    EXPECT_EQ(SceneStepReader::explain("text", Action::enter),
              "the text to enter into the field that has the focus");
    EXPECT_EQ(SceneStepReader::explain("modifiers", Action::click), "modifiers");
}

} // namespace
} // namespace DodedaZid
