#pragma once
// The framing compiler's shared vocabulary: what it reports about a scene's framing, and
// how a scene's camera meets its neighbours.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/Model/Take.h"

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

// A take as a scene shows it: the take, the source id of its movie in the scene, its
// framing facts when they could be read, and the pixel size of its picture.
struct ShownTake {
    Take take;
    std::string sourceId;
    std::optional<TakeFraming> facts;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const ShownTake&) const = default;
};

// How a scene's camera meets the neighbouring scene.
struct Join {
    std::optional<FrameRect> entering;
    bool continuesInto = false;
    bool smooths = true;
    bool operator==(const Join&) const = default;
};

} // namespace DodedaZid::FramingCompiler
