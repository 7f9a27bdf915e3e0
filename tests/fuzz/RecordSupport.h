#pragma once
// The recorder's records over fuzzed text: text that is no JSON, or a record the reader
// refuses with a RecordingError, ends the input. A record read is written in the
// recorder's form, and that text reads back to a record that writes the same text.
#include "tests/fuzz/FuzzSupport.h"

#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <optional>

namespace WendlorinFuzz {

template <class Read>
void recordReadBack(const std::uint8_t* data, std::size_t size, const std::string& path, Read read) {
    std::optional<decltype(read(DodedaZid::JSONValue()))> record;
    try {
        record.emplace(read(RecordingCore::parseRecordText(text(data, size), path)));
    } catch (const RecordingCore::RecordingError&) {
        return;
    }
    std::string written;
    try {
        written = RecordingCore::encodePretty(record->json());
    } catch (const std::exception& error) {
        fail("a record read cannot be written: " + std::string(error.what()));
    }
    try {
        const std::string again =
            RecordingCore::encodePretty(read(RecordingCore::parseRecordText(written, path)).json());
        require(again == written, "the record read back writes differently:\n" + written + "\n" + again);
    } catch (const RecordingCore::RecordingError& error) {
        fail("the written record does not read back (" + error.description() + "):\n" + written);
    }
}

} // namespace WendlorinFuzz
