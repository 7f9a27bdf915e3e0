#include "Recorder/RecordingCore/CDP/CDPPageControl.h"

#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>

namespace RecordingCore {

CDPPageControls CDPPageControls::parse(const CDPJSON& value) {
    const auto* entries = cdpMember(value, "controls").arrayValue();
    if (!value.isObject() || !entries)
        throw RecordingError::interrupted("The page's controls could not be read.");
    CDPPageControls result;
    bool cut = false;
    for (const auto& entry : *entries) {
        if (result.controls.size() == CDPPageControl::maximumControls) {
            cut = true;
            break;
        }
        const auto* fields = entry.arrayValue();
        if (!fields || fields->size() != 6)
            continue;
        double box[4];
        bool numbers = true;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto number = (*fields)[i].numberValue();
            numbers = numbers && number && std::isfinite(*number);
            box[i] = number.value_or(0);
        }
        if (!numbers || !(box[2] > 0) || !(box[3] > 0))
            continue;
        const auto text = [&](std::size_t i, std::size_t limit) {
            const std::string* raw = (*fields)[i].stringValue();
            return raw ? characterPrefix(*raw, limit) : std::string();
        };
        result.controls.emplace_back(text(4, CDPPageControl::maximumLabel), text(5, CDPPageControl::maximumRole),
                                     CoordinateRect{box[0], box[1], box[2], box[3]});
    }
    result.complete = !cut && cdpMember(value, "complete").boolValue().value_or(false);
    return result;
}

} // namespace RecordingCore
