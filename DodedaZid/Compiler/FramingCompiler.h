#pragma once
// The framing compiler's shared vocabulary: what it reports about a scene's framing, and
// how a scene's camera meets its neighbours.
#include "DodedaZid/Compiler/FrameRect.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid::FramingCompiler {

// A finding about a scene's framing: a kind, sentences for the agent, and what it is about.
struct Finding {
    enum class Kind {
        shortShot, restless, targetOutside, changeOutside, cursorLeaves, caretLeaves, approachLeaves,
        resultOutside, stillMoving, smallText, shotLeftOut, noFocus, moveCut, startsEarly, startsLate,
        sameFrame, recordingSmall, cutGlides, tooShort, noticeShown, noticeGone, clickShown, areaClamped,
        overlayCovers, overlaysTogether, cursorJumps, annotationLeftOut, annotationShort, annotationCut,
        annotationOutside, annotationLate, annotationOutlives, annotationEarly, annotationBrief,
    };

    Kind kind = Kind::shortShot;
    std::string message;
    std::optional<std::string> eventId;
    // Index of the framing shot (from 0) the finding is about.
    std::optional<std::int64_t> shot;
    std::optional<std::string> subject;
    std::optional<double> value;

    bool operator==(const Finding&) const = default;
};

// The kind's name, and the kind of an exact name.
std::string_view toString(Finding::Kind kind);
std::optional<Finding::Kind> parseFindingKind(std::string_view word);

// How a scene's camera meets the neighbouring scene.
struct Join {
    std::optional<FrameRect> entering;
    bool continuesInto = false;
    bool smooths = true;
    bool operator==(const Join&) const = default;
};

} // namespace DodedaZid::FramingCompiler
