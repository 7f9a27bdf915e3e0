#pragma once
// Where the text caret travelled while an action typed, when the recorder saw no caret:
// the typed characters laid evenly along the text lines of the area the typing changed.
#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <vector>

namespace DodedaZid {

// The moments at which an activity entry's characters reached the field, in entry order.
struct Typing {
    std::vector<double> times;

    Typing() = default;
    // Never fails: what cannot be read counts as absent.
    explicit Typing(const JSONValue& entry);
    bool operator==(const Typing&) const = default;
};

namespace CaretEstimate {

// The estimated caret path in time order; empty with fewer than two typing times or no
// area to lay the text in. worked: where the action's own work was seen, used only when
// the action has no target.
std::vector<TakeFraming::Caret> path(const TakeFraming::Action& action, const Typing& typing, double pixelsPerPoint,
                                     double pageZoom, const std::optional<std::vector<FrameRect>>& worked);

} // namespace CaretEstimate

} // namespace DodedaZid
