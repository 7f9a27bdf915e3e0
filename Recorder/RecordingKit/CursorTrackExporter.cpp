#include "Recorder/RecordingKit/CursorTrackExporter.h"

#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "Recorder/RecordingCore/CursorExportMap.h"
#include "Recorder/RecordingCore/CursorPlayback.h"
#include "Recorder/RecordingCore/CursorTrackDocument.h"
#include "Recorder/RecordingCore/JournalEvent.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace RecordingKit::CursorTrackExporter {

using namespace RecordingCore;

namespace {

constexpr std::size_t chunkBytes = 65536;
constexpr std::size_t longestUnfinishedLine = 1048576;
constexpr std::size_t mostEvents = 2000000;
// The largest export map that is read: far more scenes than any take has.
constexpr std::size_t largestExportMap = 16777216;

// Decimal text with an optional sign and nothing else.
std::optional<std::int64_t> decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return std::nullopt;
    }
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

CursorExportMap readExportMap(const std::filesystem::path& file) {
    const JSONValue json = parseRecordText(PlatformKit::readRegularFile(file, largestExportMap), "exportMap");
    const JSONValue::Array* entries = json.arrayValue();
    if (!entries)
        throw RecordingError::invalid("exportMap: must be an array.");
    std::vector<CursorExportSpan> spans;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const std::string path = "exportMap[" + std::to_string(i) + "]";
        const JSONObject& entry = objectOf((*entries)[i], path);
        for (const auto& [key, value] : entry)
            if (!value.isString())
                throw RecordingError::invalid(path + "." + key + ": must be a string.");
        const auto number = [&](std::string_view key) {
            const JSONValue* value = entry.get(key);
            const auto parsed = value ? decimal(*value->stringValue()) : std::nullopt;
            if (!parsed)
                throw RecordingError::invalid("Malformed video export map.");
            return *parsed;
        };
        spans.push_back(
            {number("scene"), number("recordingStartNs"), number("exportStartNs"), number("durationNs")});
    }
    return CursorExportMap(std::move(spans));
}

bool trackKind(const std::string& kind) {
    return kind.starts_with("pointer.") || kind.starts_with("key.") || kind.starts_with("cursor.");
}

struct KeptEvent {
    CursorTrackFrame frame;
    std::int64_t line = 0;
};

class JournalReader {
public:
    JournalReader(const CursorExportMap& map, std::vector<KeptEvent>& kept) : map_(map), kept_(kept) {}

    void line(std::string_view text) {
        if (text.empty())
            return;
        const JournalEvent event = JournalEvent::fromJSON(parseRecordText(text, "journal"), "journal");
        const std::int64_t number = lines_++;
        if (!event.scene || !event.videoNanoseconds || !trackKind(event.kind))
            return;
        const auto movieTime = map_.map(*event.scene, *event.videoNanoseconds);
        if (!movieTime)
            return;
        if (kept_.size() >= mostEvents)
            throw RecordingError::invalid("Cursor track exceeds the supported event count.");
        CursorTrackFrame frame;
        frame.timeNanoseconds = *movieTime;
        frame.kind = event.kind;
        frame.point = event.videoPoint;
        frame.shape = event.cursorShape;
        frame.shapeSource = event.shapeSource;
        frame.button = event.button;
        frame.modifiers = event.modifiers;
        frame.actionID = event.actionID;
        frame.scene = event.scene;
        if (event.kind == "cursor.tooltip" || event.kind == "cursor.menu")
            frame.text = event.details;
        kept_.push_back({std::move(frame), number});
    }

private:
    const CursorExportMap& map_;
    std::vector<KeptEvent>& kept_;
    std::int64_t lines_ = 0;
};

std::vector<KeptEvent> readJournal(const std::filesystem::path& file, const CursorExportMap& map) {
    const PlatformKit::FileDescriptor fd = PlatformKit::openRegularFile(file);
    std::vector<KeptEvent> kept;
    JournalReader reader(map, kept);
    std::string buffer;
    std::vector<char> chunk(chunkBytes);
    while (true) {
        const ssize_t count = ::read(fd.get(), chunk.data(), chunk.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw PlatformKit::SystemError("Could not read " + file.string(), errno);
        }
        if (count == 0)
            break;
        buffer.append(chunk.data(), static_cast<std::size_t>(count));
        std::size_t start = 0;
        for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1)
            reader.line(std::string_view(buffer).substr(start, end - start));
        buffer.erase(0, start);
        if (buffer.size() > longestUnfinishedLine)
            throw RecordingError::invalid("Oversized cursor journal line.");
    }
    if (!buffer.empty())
        throw RecordingError::io("Incomplete cursor journal line. Original video is retained.");
    return kept;
}

} // namespace

std::string exportTrack(const std::filesystem::path& directory, const CaptureTransform& transform,
                        const std::optional<std::pair<std::int64_t, std::int64_t>>& master) {
    const CursorExportMap map = readExportMap(directory / "export-map.json");
    std::vector<KeptEvent> kept = readJournal(directory / "events.jsonl", map);
    std::stable_sort(kept.begin(), kept.end(), [](const KeptEvent& a, const KeptEvent& b) {
        return a.frame.timeNanoseconds < b.frame.timeNanoseconds;
    });

    std::int64_t width = transform.pixelWidth;
    std::int64_t height = transform.pixelHeight;
    if (master && std::abs(master->first - transform.pixelWidth) <= 1 &&
        std::abs(master->second - transform.pixelHeight) <= 1) {
        width = master->first;
        height = master->second;
    }
    const double cursorSize =
        std::clamp(static_cast<double>(transform.pixelHeight) * 28 / transform.height, 4.0, 512.0);

    std::vector<CursorTrackFrame> events;
    events.reserve(kept.size());
    for (auto& event : kept)
        events.push_back(std::move(event.frame));
    CursorTrackDocument document("tutorial.mov", width, height, map.durationNanoseconds(), cursorSize,
                                 std::move(events));
    // A track that cannot be played is never written.
    const CursorPlayback check(std::move(document));
    PlatformKit::writeFileAtomically(directory / CursorTrackDocument::fileName, check.document().encoded(),
                                     0600);
    return std::string(CursorTrackDocument::fileName);
}

} // namespace RecordingKit::CursorTrackExporter
