#include "VudodUro/JSON/JSONWriter.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONWriter.h"

#include <algorithm>

namespace VudodUro {

namespace JSONWriter {

void write(const JSValue& value, std::string& into, std::string_view indent, int level) {
    DodedaZid::JSONWriter::write(value, into, false, indent, level);
}

void quote(std::string_view text, std::string& into) { DodedaZid::JSONWriter::writeString(text, into); }

std::string numberString(double value) { return DodedaZid::jsNumberString(value); }

} // namespace JSONWriter

std::string jsonString(const JSValue& value, int indent) {
    std::string out;
    JSONWriter::write(value, out, std::string(static_cast<std::size_t>(std::clamp(indent, 0, 10)), ' '), 0);
    return out;
}

std::vector<std::uint8_t> projectFileData(const JSValue& value) {
    std::string text = jsonString(value, 2);
    text += '\n';
    return {text.begin(), text.end()};
}

} // namespace VudodUro
