#include "DodedaZid/Compiler/FramingCompiler.h"

namespace DodedaZid {

namespace {

constexpr std::array<std::string_view, 34> findingKindNames = {
    "shortShot",       "restless",          "targetOutside",     "changeOutside",   "cursorLeaves",
    "caretLeaves",     "approachLeaves",    "resultOutside",     "stillMoving",     "smallText",
    "shotLeftOut",     "noFocus",           "moveCut",           "startsEarly",     "startsLate",
    "sameFrame",       "recordingSmall",    "cutGlides",         "tooShort",        "noticeShown",
    "noticeGone",      "clickShown",        "areaClamped",       "overlayCovers",   "overlaysTogether",
    "cursorJumps",     "annotationLeftOut", "annotationShort",   "annotationCut",   "annotationOutside",
    "annotationLate",  "annotationOutlives", "annotationEarly",  "annotationBrief",
};

} // namespace

std::string_view FramingCompiler::toString(Finding::Kind kind) {
    return findingKindNames[static_cast<std::size_t>(kind)];
}

std::optional<FramingCompiler::Finding::Kind> FramingCompiler::parseFindingKind(std::string_view word) {
    for (std::size_t i = 0; i < findingKindNames.size(); ++i)
        if (findingKindNames[i] == word)
            return static_cast<Finding::Kind>(i);
    return std::nullopt;
}

} // namespace DodedaZid
