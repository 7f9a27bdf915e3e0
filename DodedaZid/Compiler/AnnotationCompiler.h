#pragma once
// The moments of a scene's annotations on its output frame clock: a narration line or one
// of its words, a take event, the moment a recorded action lands, or seconds into the scene.
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Model/SceneAnnotation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid {
struct ScenePlan;
}

namespace DodedaZid::AnnotationCompiler {

// Receives why a moment cannot be placed (or was placed another way): a finding kind, a
// sentence and an optional value.
using FindingSink = std::function<void(FramingCompiler::Finding::Kind, const std::string&, std::optional<double>)>;

// The output frame of a moment, from 0 to the scene's last frame (the scene-start event from
// 0 up); none, after telling find why, when it cannot be placed. what names the moment in
// the sentences ("its moment", "its until"). find may be empty.
std::optional<std::int64_t> moment(const AnnotationMoment& moment, const ScenePlan& plan,
                                   const FramingCompiler::ShownTake& take, double fps, std::string_view what,
                                   const FindingSink& find);

// Both moments hang on the same anchor; offsets are not compared.
bool sameAnchor(const AnnotationMoment& a, const AnnotationMoment& b);

} // namespace DodedaZid::AnnotationCompiler
