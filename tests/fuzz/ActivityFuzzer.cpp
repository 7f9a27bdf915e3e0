// The reader of a take's activity.json: refused with a RecordingError or read, and a
// document read is written and reads back the same.
#include "tests/fuzz/RecordSupport.h"

#include "Recorder/RecordingCore/RecordingActivity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WendlorinFuzz::recordReadBack(data, size, "activity.json", [](const DodedaZid::JSONValue& json) {
        return RecordingCore::ActivityDocument::fromJSON(json, "activity.json");
    });
    return 0;
}
