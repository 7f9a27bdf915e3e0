// The reader of a take's cursor-track.json: refused with a RecordingError or read, and a
// track read is written and reads back the same.
#include "tests/fuzz/RecordSupport.h"

#include "Recorder/RecordingCore/CursorTrackDocument.h"

using RecordingCore::CursorTrackDocument;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CursorTrackDocument track;
    try {
        track = CursorTrackDocument::decode(WendlorinFuzz::text(data, size));
    } catch (const RecordingCore::RecordingError&) {
        return 0;
    }
    const std::string written = track.encoded();
    try {
        WendlorinFuzz::require(CursorTrackDocument::decode(written) == track, "the track read back differs: " + written);
    } catch (const RecordingCore::RecordingError& error) {
        WendlorinFuzz::fail("the written track does not read back (" + error.description() + "): " + written);
    }
    return 0;
}
