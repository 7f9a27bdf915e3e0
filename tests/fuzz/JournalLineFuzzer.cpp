// The reader of a take's event journal events.jsonl, over a journal file in a temporary
// folder: refused with a RecordingError or read, and every event read is written as a
// journal line and reads back the same.
#include "tests/fuzz/RecordSupport.h"

#include "Recorder/RecordingCore/ActivityExporter.h"
#include "Recorder/RecordingCore/JournalEvent.h"

#include <filesystem>
#include <fstream>

using RecordingCore::JournalEvent;
using RecordingCore::RecordingError;

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path made = WendlorinFuzz::temporaryFolder("journal");
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(folder() / "events.jsonl", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        WendlorinFuzz::require(bool(file.flush()), "cannot write the journal");
    }
    std::vector<JournalEvent> events;
    try {
        events = RecordingCore::ActivityExporter::journal(folder());
    } catch (const RecordingError&) {
        return 0;
    }
    for (const auto& event : events) {
        const std::string line = RecordingCore::encodeCompact(event.json());
        try {
            WendlorinFuzz::require(JournalEvent::fromJSON(RecordingCore::parseRecordText(line, "line"), "line") == event,
                                   "the event read back differs: " + line);
        } catch (const RecordingError& error) {
            WendlorinFuzz::fail("the written event does not read back (" + error.description() + "): " + line);
        }
    }
    return 0;
}
