#include "Recorder/RecordingCore/CDP/CDPJSON.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Text/UTF16.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>

namespace RecordingCore {

const CDPJSON& cdpMember(const CDPJSON& value, std::string_view key) {
    static const CDPJSON null;
    const CDPJSON* member = value[key];
    return member ? *member : null;
}

CDPJSON readCDPJSON(std::string_view text) {
    try {
        return DodedaZid::JSONParser::parse(text);
    } catch (const DodedaZid::StudioError& error) {
        throw RecordingError::interrupted(error.what());
    }
}

std::string writeCDPJSON(const CDPJSON& value, bool sortedKeys) {
    DodedaZid::JSONWriter::EncoderOptions options;
    options.sortedKeys = sortedKeys;
    options.escapeSlashes = false;
    try {
        return DodedaZid::JSONWriter::encode(value, options);
    } catch (const DodedaZid::StudioError& error) {
        throw RecordingError::invalid(error.what());
    }
}

bool isWholeNumberWithin(const CDPJSON& value, double lower, double upper) {
    const auto number = value.numberValue();
    return number && std::isfinite(*number) && std::trunc(*number) == *number && *number >= lower && *number <= upper;
}

bool isValidUTF8(std::string_view text) {
    std::size_t at = 0;
    bool wellFormed = true;
    while (at < text.size() && wellFormed)
        PlatformKit::decodeUTF8(text, at, wellFormed);
    return wellFormed;
}

} // namespace RecordingCore
