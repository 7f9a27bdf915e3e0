#include "Recorder/RecordingCore/CDP/CDPPasteField.h"

#include "Recorder/RecordingCore/RecorderRounding.h"

#include <algorithm>
#include <cmath>

namespace RecordingCore {

namespace {

std::optional<std::int64_t> count(const CDPJSON& value) {
    const auto number = value.numberValue();
    if (!number || !std::isfinite(*number) || *number < 0)
        return std::nullopt;
    return roundedClampedInt64(std::trunc(*number));
}

// Both readings exist, neither is secret, and both name the same focus.
bool sameField(const std::optional<CDPPasteField>& a, const std::optional<CDPPasteField>& b) {
    return a && b && !a->secure && !b->secure && a->path && b->path && *a->path == *b->path;
}

} // namespace

std::optional<bool> CDPPasteField::selectsAll() const {
    if (!editable || secure || !length || !start || !end)
        return std::nullopt;
    if (std::min(*start, *end) > 2)
        return false;
    return std::max(*start, *end) >= *length - 2;
}

std::optional<CDPPasteField> CDPPasteField::parse(const CDPJSON& answer) {
    const auto editable = cdpMember(answer, "editable").boolValue();
    if (!answer.isObject() || !editable)
        return std::nullopt;
    CDPPasteField field;
    field.editable = *editable;
    field.secure = cdpMember(answer, "secure").boolValue().value_or(*editable);
    field.opaque = cdpMember(answer, "opaque").boolValue().value_or(false);
    if (const std::string* path = cdpMember(answer, "path").stringValue())
        field.path = *path;
    field.length = count(cdpMember(answer, "length"));
    field.start = count(cdpMember(answer, "start"));
    field.end = count(cdpMember(answer, "end"));
    return field;
}

bool CDPPasteField::keptOldText(const std::optional<CDPPasteField>& selected, const std::optional<CDPPasteField>& after,
                                std::int64_t pastedLength) {
    if (!sameField(selected, after) || !selected->length || *selected->length <= 7 || !after->length)
        return false;
    // In doubles: lengths come from the page and must not overflow.
    return 2.0 * static_cast<double>(*after->length) >=
           static_cast<double>(*selected->length) + 2.0 * static_cast<double>(pastedLength);
}

CDPPasteField::Outcome CDPPasteField::outcome(const std::optional<CDPPasteField>& before,
                                              const std::optional<CDPPasteField>& after) {
    if (!sameField(before, after) || !before->editable || !after->editable || !before->length || !after->length)
        return Outcome::unknown;
    if (before->length == after->length && before->start == after->start && before->end == after->end)
        return Outcome::unchanged;
    return Outcome::changed;
}

} // namespace RecordingCore
