#pragma once
// One reading of the page's focused field around a paste: whether it takes text, is a
// secret field or lies where the page cannot be read, where the focus lies, and its text
// length and selection in UTF-16 units; with the judgements on two readings that tell a
// paste that changed the field, one that left it unchanged, and one that cannot be judged.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"

#include <cstdint>
#include <optional>
#include <string>

namespace RecordingCore {

struct CDPPasteField {
    enum class Outcome { changed, unchanged, unknown };

    bool editable = false;
    bool secure = false;
    bool opaque = false;
    std::optional<std::string> path;
    std::optional<std::int64_t> length;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;

    CDPPasteField() = default;
    CDPPasteField(bool editable, bool secure, bool opaque, std::optional<std::string> path,
                  std::optional<std::int64_t> length, std::optional<std::int64_t> start,
                  std::optional<std::int64_t> end)
        : editable(editable), secure(secure), opaque(opaque), path(std::move(path)), length(length), start(start),
          end(end) {}

    // Whether the selection covers the whole text (within two units at each end); none
    // for a field that is not editable, is secret or lacks a length or selection.
    std::optional<bool> selectsAll() const;

    // The paste-field script's answer; none without a boolean "editable".
    static std::optional<CDPPasteField> parse(const CDPJSON& answer);
    // Whether the field still holds at least half of the selected old text besides the
    // pasted text, judged only on the same field with more than 7 units selected.
    static bool keptOldText(const std::optional<CDPPasteField>& selected, const std::optional<CDPPasteField>& after,
                            std::int64_t pastedLength);
    static Outcome outcome(const std::optional<CDPPasteField>& before, const std::optional<CDPPasteField>& after);

    bool operator==(const CDPPasteField&) const = default;
};

} // namespace RecordingCore
