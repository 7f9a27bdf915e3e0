#pragma once
// The checked reading of scene documents and the rules that tie a scene to its takes and
// its tutorial: which take it uses, which fixture it is recorded with, and which part of
// the recording it shows.
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <vector>

#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/Scene.h"

namespace DodedaZid::Domain {

// Rules (recording plan, schema and reader included), then the reader.
Scene scene(const JSONValue& json);
Scene validateScene(const Scene& scene);
// The recording plan of a scene that has one (a title scene may not), the scene schema,
// the reader, distinct ids in each list, ranges whose ends follow their starts, a title
// scene's graphic and lack of take, and speed spans that do not overlap.
void validateSceneJSON(const JSONValue& json);

// The take the scene uses: the selected one when an id is selected (none when no take
// has it), else the only complete take (none when there are none or several).
std::optional<Take> sceneTake(const std::vector<Take>& takes, const Scene& scene);

// The fixture a scene is recorded with, text by text: the scene's own where it is not
// empty, else the tutorial's.
Fixture effectiveFixture(const Tutorial& tutorial, const Scene& scene);

// The part of a recording of durationSeconds that the scene shows; an end up to 2 ms past
// the recording is clamped to it. Fails when the range lies outside the recording.
SourceRange sourceRange(const Scene& scene, double durationSeconds);

} // namespace DodedaZid::Domain
