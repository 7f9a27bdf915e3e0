#pragma once
// One reading of a page field after typing: whether the field holds the typed text
// (letters and digits compared without case), how much of the text's beginning stands
// right before the caret, and the rest after that part.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"

#include <cstdint>
#include <optional>
#include <string>

namespace RecordingCore {

struct CDPTypedText {
    bool holds = false;
    // UTF-16 units of the text's beginning just before the caret.
    std::int64_t typed = 0;
    // The text after those units.
    std::string rest;

    // The field lacks the text and a rest remains to be typed.
    bool missing() const { return !holds && !rest.empty(); }

    // The typed-text script's answer; none when the field could not be read.
    static std::optional<CDPTypedText> parse(const CDPJSON& answer);

    bool operator==(const CDPTypedText&) const = default;
};

} // namespace RecordingCore
