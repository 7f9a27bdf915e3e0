#include "Recorder/RecordingCore/CursorStart.h"

#include "PlatformKit/System/ISO8601.h"
#include "PlatformKit/System/UUID.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace RecordingCore {

namespace {

constexpr std::array<std::string_view, 2> sourceWords = {"explicit", "previous"};

// A whole number without a decimal point, any other with two decimals.
std::string number(double value) {
    char text[64];
    if (std::isfinite(value) && value == std::trunc(value))
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string size(double width, double height) {
    return number(width) + " \u00D7 " + number(height);
}

const std::string defaultStartAdvice =
    " Pass explicit cursor_start {x,y} in window points, or omit cursor_start for the default start.";

} // namespace

std::string_view toString(CursorStart::Source source) {
    return sourceWords[static_cast<std::size_t>(source)];
}

std::optional<CursorStart::Source> parseCursorStartSource(std::string_view word) {
    return caseOfWord<CursorStart::Source>(sourceWords, word);
}

CursorStart CursorStart::explicitPoint(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y) || !(x >= 0) || !(y >= 0))
        throw RecordingError::invalid("cursor_start {x,y} must be finite, non-negative window points.");
    CursorStart start;
    start.window = {x, y};
    return start;
}

CursorStart CursorStart::resolved(const CoordinateRect& frame) const {
    if (previousWindow) {
        const double widthDifference = std::abs(previousWindow->width - frame.width);
        const double heightDifference = std::abs(previousWindow->height - frame.height);
        if (!(widthDifference <= 0.5) || !(heightDifference <= 0.5))
            throw RecordingError::invalid("cursor_start: " + take.value_or("the previous take") + " used a " +
                                          size(previousWindow->width, previousWindow->height) + " window; " +
                                          "the selected window is " + size(frame.width, frame.height) +
                                          ". Restore the size or pass explicit cursor_start {x,y}.");
    }
    if (!(window.x < frame.width) || !(window.y < frame.height))
        throw RecordingError::invalid("cursor_start (" + number(window.x) + ", " + number(window.y) +
                                      ") lies outside the " + size(frame.width, frame.height) +
                                      " selected window. Use window points (0,0 = window top-left).");
    CursorStart result = *this;
    result.global = CursorPoint{frame.x + window.x, frame.y + window.y};
    return result;
}

CursorStart CursorStart::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CursorStart start;
    start.source = reader.requiredWord<Source>("source", parseCursorStartSource);
    start.window = reader.requiredRecord<CursorPoint>("window");
    start.shape = reader.requiredWord<CursorShape>("shape", parseCursorShape);
    start.take = reader.optionalString("take");
    start.checkpoint = reader.optionalString("checkpoint");
    start.previousWindow = reader.optionalRecord<CoordinateRect>("previousWindow");
    start.global = reader.optionalRecord<CursorPoint>("global");
    return start;
}

JSONValue CursorStart::json() const {
    RecordWriter writer;
    writer.set("source", toString(source)).set("window", window.json()).set("shape", toString(shape));
    writer.setIfPresent("take", take).setIfPresent("checkpoint", checkpoint);
    writer.setIfPresent("previousWindow", previousWindow).setIfPresent("global", global);
    return writer;
}

namespace PreviousTakeCursor {

PriorCheckpoint PriorCheckpoint::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    PriorCheckpoint checkpoint;
    checkpoint.id = reader.requiredString("id");
    checkpoint.cursor = reader.requiredRecord<CursorPoint>("cursor");
    checkpoint.shape = reader.requiredWord<CursorShape>("shape", parseCursorShape);
    checkpoint.blockedReason = reader.optionalString("blockedReason");
    return checkpoint;
}

std::variant<PriorCheckpoint, ContinuationError> PriorManifest::continuationCursor() const {
    const ContinuationError noCheckpoint{"has no active checkpoint"};
    if (!checkpoints || checkpoints->activeIDs.empty() || checkpoints->entries.empty())
        return noCheckpoint;
    const std::string& target = checkpoints->activeIDs.back();
    for (const PriorCheckpoint& entry : checkpoints->entries) {
        if (entry.id != target)
            continue;
        const bool handedOff =
            handoffBlockedCheckpointIDs &&
            std::find(handoffBlockedCheckpointIDs->begin(), handoffBlockedCheckpointIDs->end(), entry.id) !=
                handoffBlockedCheckpointIDs->end();
        if (entry.blockedReason || handedOff)
            return ContinuationError{
                "ended on a non-restorable checkpoint (held drag or native-dialog route)"};
        return entry;
    }
    return noCheckpoint;
}

PriorManifest PriorManifest::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    PriorManifest manifest;
    manifest.sessionID = reader.requiredString("sessionID");
    const auto created = PlatformKit::parseISO8601(reader.requiredString("createdAt"));
    if (!created)
        throw RecordingError::invalid(reader.pathOf("createdAt") + ": must be an ISO 8601 date-time.");
    manifest.createdAt = *created;
    manifest.phase = reader.requiredWord<RecordingPhase>("phase", parseRecordingPhase);
    manifest.exportedFile = reader.optionalString("exportedFile");
    manifest.processID = reader.optionalInt32("processID");
    manifest.windowID = reader.optionalUInt32("windowID");
    if (const JSONValue* cdp = reader.member("cdp"))
        manifest.cdp = CDP{RecordReader(*cdp, reader.pathOf("cdp")).requiredString("targetID")};
    manifest.captureGeometry = reader.optionalRecord<ResolvedCaptureGeometry>("captureGeometry");
    if (const JSONValue* checkpoints = reader.member("checkpoints")) {
        const RecordReader inner(*checkpoints, reader.pathOf("checkpoints"));
        manifest.checkpoints = Checkpoints{inner.requiredRecords<PriorCheckpoint>("entries"),
                                           inner.requiredStrings("activeIDs")};
    }
    manifest.handoffBlockedCheckpointIDs = reader.optionalStrings("handoffBlockedCheckpointIDs");
    return manifest;
}

namespace {

constexpr std::uintmax_t largestManifest = 67108864;

std::optional<PriorManifest> readManifest(const std::filesystem::path& file) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    if (error || bytes > largestManifest)
        return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(bytes), '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (stream.gcount() != static_cast<std::streamsize>(text.size()) ||
        stream.peek() != std::char_traits<char>::eof())
        return std::nullopt;
    try {
        return PriorManifest::fromJSON(parseRecordText(text, "manifest"), "manifest");
    } catch (const RecordingError&) {
        return std::nullopt;
    }
}

bool wellFormedTakeName(const std::string& name) {
    constexpr std::string_view prefix = "take-";
    if (!name.starts_with(prefix))
        return false;
    const auto uuid = PlatformKit::UUID::parse(std::string_view(name).substr(prefix.size()));
    return uuid && std::string(prefix) + uuid->lowercaseText() == name;
}

bool sameTarget(const PriorManifest& manifest, std::int32_t processID, std::uint32_t windowID,
                const std::optional<std::string>& cdpTargetID) {
    if (manifest.windowID)
        return *manifest.windowID == windowID && manifest.processID && *manifest.processID == processID;
    return cdpTargetID && manifest.cdp && manifest.cdp->targetID == *cdpTargetID;
}

std::string joined(const std::vector<std::string>& notes) {
    if (notes.empty())
        return "";
    std::string text = " ";
    for (std::size_t i = 0; i < notes.size(); ++i)
        text += (i ? "; " : "") + notes[i];
    return text + ".";
}

} // namespace

CursorStart resolve(const std::filesystem::path& root, std::int32_t processID, std::uint32_t windowID,
                    const std::optional<std::string>& cdpTargetID, const std::optional<std::string>& take) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::weakly_canonical(root, error);
    if (error)
        folder = root;

    std::vector<std::string> candidates;
    if (take) {
        if (!wellFormedTakeName(*take))
            throw RecordingError::invalid(
                "cursor_start.take must be a take directory name such as take-<uuid>.");
        candidates.push_back(*take);
    } else {
        std::filesystem::directory_iterator entries(folder, error);
        for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
            std::string name = entries->path().filename().string();
            if (name.starts_with("take-"))
                candidates.push_back(std::move(name));
        }
    }

    std::vector<std::string> notes;
    std::optional<PriorManifest> chosen;
    std::string chosenName;
    for (const std::string& name : candidates) {
        auto manifest = readManifest(folder / name / "manifest.json");
        if (!manifest) {
            notes.push_back(name + " has no readable manifest");
            continue;
        }
        if (!take && !sameTarget(*manifest, processID, windowID, cdpTargetID))
            continue;
        if (manifest->phase != RecordingPhase::finished || !manifest->exportedFile ||
            !manifest->captureGeometry) {
            notes.push_back(name + " is not a finished, exported take");
            continue;
        }
        if (!chosen || manifest->createdAt > chosen->createdAt) {
            chosen = std::move(manifest);
            chosenName = name;
        }
    }
    if (!chosen) {
        if (take)
            throw RecordingError::invalid("cursor_start.take cannot be used." + joined(notes) +
                                          defaultStartAdvice);
        throw RecordingError::invalid(
            "cursor_start=previous found no finished, exported take for this window in the recording root." +
            defaultStartAdvice);
    }

    const auto continuation = chosen->continuationCursor();
    if (const auto* problem = std::get_if<ContinuationError>(&continuation))
        throw RecordingError::invalid("cursor_start: " + chosenName + " " + problem->description +
                                      ". Pass explicit cursor_start {x,y} in window points.");
    const PriorCheckpoint& checkpoint = std::get<PriorCheckpoint>(continuation);
    const CoordinateRect& previous = chosen->captureGeometry->window;
    CursorStart start;
    start.source = CursorStart::Source::previous;
    start.window = {checkpoint.cursor.x - previous.x, checkpoint.cursor.y - previous.y};
    start.shape = checkpoint.shape;
    start.take = chosen->sessionID;
    start.checkpoint = checkpoint.id;
    start.previousWindow = previous;
    return start;
}

} // namespace PreviousTakeCursor

} // namespace RecordingCore
