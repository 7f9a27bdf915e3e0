#pragma once
// How the recorded app is brought into the state a scene begins in, before anything is
// filmed: steps done off camera, the state that must hold before the take, and whether the
// scene simply continues where the scene before it ended.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/SceneStep.h"
#include "DodedaZid/Model/StepCondition.h"

#include <optional>
#include <vector>

namespace DodedaZid {

struct SceneStart {
    std::optional<std::vector<SceneStep>> setup;
    // "requires"; the word is taken in C++.
    std::optional<StepCondition> requires_;
    std::optional<bool> continues;

    // Keys in the order continues, setup, requires, whatever order they were read in; a
    // start with nothing set is {}.
    JSONValue json() const;

    bool operator==(const SceneStart&) const = default;
};

} // namespace DodedaZid
