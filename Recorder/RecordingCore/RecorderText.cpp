#include "Recorder/RecordingCore/RecorderText.h"

#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/WhiteSpace.h"

namespace RecordingCore {

bool isWhitespaceOrNewline(char32_t scalar) { return PlatformKit::isWhitespaceOrNewline(scalar); }

std::string trimmed(std::string_view text) { return PlatformKit::trimmingWhitespaceAndNewlines(text); }

bool isBlank(std::string_view text) { return trimmed(text).empty(); }

std::size_t characterCount(std::string_view text) { return PlatformKit::graphemeCount(text); }

std::string characterPrefix(std::string_view text, std::size_t count) { return PlatformKit::graphemePrefix(text, count); }

} // namespace RecordingCore
