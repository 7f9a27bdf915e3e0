#include "Recorder/RecordingCore/CDP/CDPSelectField.h"

#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/UTF16.h"
#include "PlatformKit/Text/WhiteSpace.h"
#include "Recorder/RecordingCore/RecorderRounding.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>

namespace RecordingCore {

namespace CDPSelectField {

namespace {

std::string inQuotes(std::string_view text) { return "\u201C" + std::string(text) + "\u201D"; }

std::optional<std::int64_t> firstEnabled(const std::vector<std::string>& normalizedTexts,
                                         const std::vector<Option>& options, const std::string& wanted, bool exact) {
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].disabled)
            continue;
        const std::string& text = normalizedTexts[i];
        if (exact ? text == wanted : text.starts_with(wanted))
            return static_cast<std::int64_t>(i);
    }
    return std::nullopt;
}

std::optional<Reading> read(const CDPJSON& value, bool lenient) {
    const auto selected = cdpMember(value, "selected").numberValue();
    const auto* entries = cdpMember(value, "options").arrayValue();
    if (!value.isObject() || !selected || !std::isfinite(*selected) || !entries)
        return std::nullopt;
    Reading reading;
    reading.selected = roundedClampedInt64(std::trunc(*selected));
    for (const auto& entry : *entries) {
        if (reading.options.size() == maximumOptions)
            break;
        if (!entry.isObject()) {
            if (!lenient)
                return std::nullopt;
            reading.options.emplace_back();
            continue;
        }
        Option option;
        if (const std::string* text = cdpMember(entry, "text").stringValue())
            option.text = *text;
        option.disabled = cdpMember(entry, "disabled").boolValue().value_or(false);
        reading.options.push_back(std::move(option));
    }
    return reading;
}

} // namespace

std::string normalized(std::string_view text) {
    std::string joined;
    for (const auto& piece : PlatformKit::splitAtWhiteSpace(text)) {
        if (!joined.empty())
            joined += ' ';
        joined += piece;
    }
    return PlatformKit::lowercased(joined);
}

std::int64_t choice(std::string_view text, const std::vector<Option>& options) {
    const std::string wanted = normalized(text);
    std::size_t at = 0;
    if (wanted.empty() || PlatformKit::isWhitespaceOrNewline(PlatformKit::decodeUTF8(text, at)))
        throw RecordingError::invalid("Type the text of the option to choose in the select.");
    std::vector<std::string> texts;
    texts.reserve(options.size());
    for (const auto& option : options)
        texts.push_back(normalized(option.text));
    const auto first = firstEnabled(texts, options, wanted, false);
    if (first) {
        const auto exact = firstEnabled(texts, options, wanted, true);
        if (exact && *exact != *first)
            throw RecordingError::invalid("Typing " + inQuotes(text) + " would choose " +
                                          inQuotes(options[static_cast<std::size_t>(*first)].text) +
                                          ", which comes first. Click the select and then the option " +
                                          inQuotes(options[static_cast<std::size_t>(*exact)].text) + " instead.");
        return *first;
    }
    std::string listed;
    for (std::size_t i = 0; i < options.size() && i < 12; ++i)
        listed += (i ? ", " : "") + inQuotes(options[i].text);
    if (options.size() > 12)
        listed += " \u2026";
    throw RecordingError::invalid("No option of the focused select starts with " + inQuotes(text) +
                                  ". Its options: " + listed + ".");
}

std::optional<Reading> parse(const CDPJSON& value) { return read(value, false); }

std::optional<Reading> answer(const CDPJSON& value) { return read(value, true); }

} // namespace CDPSelectField

} // namespace RecordingCore
