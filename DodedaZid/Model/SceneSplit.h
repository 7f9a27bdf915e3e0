#pragma once
// Cutting a recorded scene in two at a moment of its recording: the part before stays in
// the scene, the part after becomes a new scene that shows the same recording from that
// moment on, with its own copy of the take. Nothing is written; the caller stores the two
// scenes and the take, and places the new scene after the old one.
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/Take.h"
#include "DodedaZid/Model/UUIDSource.h"

namespace DodedaZid::Domain {

struct SceneSplit {
    Scene left;  // the input scene, ending at the moment
    Scene right; // the new scene, from the moment to the end of the range
    Take take;   // the new take of the right scene
};

// Splits at `seconds` on the take's recording of `duration` seconds. Takes two UUIDs from
// ids, the scene's first. Refused for a scene with a manual edit, a moment outside the
// scene's range, and narration that is not anchored to the recording or its events.
SceneSplit splitScene(const Scene& scene, const Take& take, double seconds, double duration, UUIDSource& ids);

} // namespace DodedaZid::Domain
