#pragma once
// Warnings for the agent where a scene's plan and its narration do not fit together, drags
// that cannot be checked, and recorded app sound that is cut off. The project validation
// and the production quality report show them.
#include "DodedaZid/Model/Narration.h"
#include "DodedaZid/Model/SceneRecordingPlan.h"

#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {
class Scene;
}

namespace DodedaZid::SceneStepChecks {

// The most steps per spoken narration line before the plan is told it shows much that is
// not said.
inline constexpr double stepsPerLine = 3.5;

// The warnings of one scene, in a fixed order; none for a title scene or a plan without
// steps.
std::vector<std::string> warnings(const Scene& scene);

// The same from the parts of a scene that the warnings read: its kind, its narration lines
// and its plan.
std::vector<std::string> warnings(const std::optional<std::string>& kind,
                                  const std::vector<Narration>& narration,
                                  const SceneRecordingPlan::Shared& plan);

// A list of words as English prose: "1, 2 and 4".
std::string list(const std::vector<std::string>& items);

} // namespace DodedaZid::SceneStepChecks
