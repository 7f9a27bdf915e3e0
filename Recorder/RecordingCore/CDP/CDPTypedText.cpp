#include "Recorder/RecordingCore/CDP/CDPTypedText.h"

#include "Recorder/RecordingCore/RecorderRounding.h"

#include <cmath>

namespace RecordingCore {

std::optional<CDPTypedText> CDPTypedText::parse(const CDPJSON& answer) {
    if (!answer.isObject() || cdpMember(answer, "readable").boolValue() != true)
        return std::nullopt;
    const auto holds = cdpMember(answer, "holds").boolValue();
    const auto typed = cdpMember(answer, "typed").numberValue();
    if (!holds || !typed || !std::isfinite(*typed) || *typed < 0)
        return std::nullopt;
    CDPTypedText reading;
    reading.holds = *holds;
    reading.typed = roundedClampedInt64(std::trunc(*typed));
    if (const std::string* rest = cdpMember(answer, "rest").stringValue())
        reading.rest = *rest;
    return reading;
}

} // namespace RecordingCore
