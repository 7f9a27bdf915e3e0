// The reader of a take's manifest.json: refused with a RecordingError or read, and a
// manifest read is written and reads back the same.
#include "tests/fuzz/RecordSupport.h"

#include "Recorder/RecordingCore/RecordingManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WendlorinFuzz::recordReadBack(data, size, "manifest.json", [](const DodedaZid::JSONValue& json) {
        return RecordingCore::RecordingManifest::fromJSON(json, "manifest.json");
    });
    return 0;
}
