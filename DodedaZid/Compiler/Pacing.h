#pragma once
// The pacing rules of the scene compiler that the compiled plan model shares.
#include "DodedaZid/Compiler/MediaFacts.h"

#include <utility>
#include <vector>

namespace DodedaZid::Pacing {

// The static, wait and reading stretches of a picture analysis as one list: each kind's
// finite pairs at least minSeconds long (less a nanosecond, at least a nanosecond) are
// merged; reading then takes precedence over wait and wait over static where they
// overlap; the pieces left at least that long are sorted by start (ties reading, wait,
// static). Never throws.
std::vector<AnalysisSpan> normalizeSpans(const std::vector<std::pair<double, double>>& still,
                                         const std::vector<std::pair<double, double>>& wait,
                                         const std::vector<std::pair<double, double>>& reading, double minSeconds);

} // namespace DodedaZid::Pacing
