#include "Recorder/RecordingKit/VideoValidator.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "Recorder/RecordingCore/MovieTimingAudit.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/Cancellation.h"
#include "Recorder/RecordingKit/FramePictures.h"
#include "Recorder/RecordingKit/MovieFrames.h"
#include "Recorder/RecordingKit/NewFiles.h"

#include <sys/stat.h>

namespace RecordingKit {

using namespace RecordingCore;

ValidatedVideo ValidatedVideo::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    ValidatedVideo video;
    video.file = reader.requiredString("file");
    video.codec = reader.requiredString("codec");
    video.pixelWidth = reader.requiredInt64("pixelWidth");
    video.pixelHeight = reader.requiredInt64("pixelHeight");
    video.encodedTiming = reader.optionalRecord<EncodedVideoTimingReport>("encodedTiming");
    video.timing = reader.requiredRecord<VideoTimingReport>("timing");
    const auto& signature = reader.requiredArray("finalFrameSignature");
    for (std::size_t i = 0; i < signature.size(); ++i) {
        const std::string elementPath = reader.pathOf("finalFrameSignature") + "[" + std::to_string(i) + "]";
        const std::int64_t byte = int64Of(signature[i], elementPath);
        if (byte < 0 || byte > 255)
            throw RecordingError::invalid(elementPath + ": must be an integer from 0 to 255.");
        video.finalFrameSignature.push_back(static_cast<std::uint8_t>(byte));
    }
    video.referenceFinalFrameMatched = reader.optionalBool("referenceFinalFrameMatched");
    video.validationMode =
        reader.optionalWord<RecordingValidationMode>("validationMode", parseRecordingValidationMode)
            .value_or(RecordingValidationMode::standard);
    video.finalFrameComparison = reader.optionalRecord<FinalFrameComparison>("finalFrameComparison");
    video.warnings =
        reader.optionalRecords<RecordingWarning>("warnings").value_or(std::vector<RecordingWarning>{});
    return video;
}

JSONValue ValidatedVideo::json() const {
    RecordWriter writer;
    writer.set("file", file)
        .set("codec", codec)
        .set("pixelWidth", jsonInteger(pixelWidth))
        .set("pixelHeight", jsonInteger(pixelHeight));
    writer.setIfPresent("encodedTiming", encodedTiming);
    writer.set("timing", timing.json());
    JSONValue::Array bytes;
    bytes.reserve(finalFrameSignature.size());
    for (std::uint8_t byte : finalFrameSignature)
        bytes.emplace_back(static_cast<double>(byte));
    writer.set("finalFrameSignature", JSONValue(std::move(bytes)));
    writer.setIfPresent("referenceFinalFrameMatched", referenceFinalFrameMatched);
    writer.set("validationMode", toString(validationMode));
    writer.setIfPresent("finalFrameComparison", finalFrameComparison);
    JSONValue::Array list;
    for (const auto& warning : warnings)
        list.push_back(warning.json());
    writer.set("warnings", JSONValue(std::move(list)));
    return writer;
}

namespace VideoValidator {

namespace {

[[noreturn]] void fault(const char* message) {
    throw RecordingError::io(message);
}

std::string descriptionOf(const std::exception& error) {
    if (const auto* recording = dynamic_cast<const RecordingError*>(&error))
        return recording->description();
    return error.what();
}

} // namespace

ValidatedVideo validate(const Request& request, std::stop_token stop) {
    struct stat status {};
    if (::stat(request.url.c_str(), &status) != 0)
        throw PlatformKit::SystemError("Could not read the attributes of " + request.url.string(), errno);
    if (!S_ISREG(status.st_mode) || status.st_size <= 0)
        fault("The exported movie is not a nonempty regular file.");

    std::vector<RecordingWarning> warnings;
    MovieFrameReader reader(request.url);
    if (reader.videoTrackCount() != 1)
        fault("Expected exactly one video track.");
    const std::string tag = reader.codecTag();
    if (tag != "avc1" && tag != "hvc1")
        fault("Export must contain H.264 or HEVC video in MOV; an unexpected codec was found.");
    const auto containerDuration = reader.duration();
    if (!containerDuration)
        fault("Movie duration is not a finite media timestamp.");

    std::optional<EncodedVideoTimingReport> encodedTiming;
    if (runsDeepChecks(request.validationMode)) {
        try {
            encodedTiming = auditEncodedTiming(request.url);
        } catch (const RecordingError& error) {
            checkCancellation(stop);
            warnings.push_back(
                {"encoded_timing_diagnostic", "Compressed timing audit: " + error.description(), {}});
        }
    }

    switch (reader.startDecoding()) {
    case MovieFrameReader::DecoderStart::started:
        break;
    case MovieFrameReader::DecoderStart::unavailable:
        fault("Cannot create the movie decoder.");
    case MovieFrameReader::DecoderStart::failed:
        fault("Movie decoder failed to start.");
    }
    VideoTimingAudit audit(request.expectedDuration, request.tolerance);
    const auto trackEnd = reader.trackEnd();
    if (!trackEnd)
        fault("Video track has no finite end timestamp.");

    std::optional<MovieFrame> previous;
    while (true) {
        checkCancellation(stop);
        auto frame = reader.next(false);
        if (!frame)
            break;
        if (!frame->pts || frame->width < 1)
            fault("A movie sample could not be decoded with valid timing and pixels.");
        const int width = frame->width;
        const int height = frame->height;
        if ((previous && (width != previous->width || height != previous->height)) ||
            (request.pixelWidth && width != *request.pixelWidth) ||
            (request.pixelHeight && height != *request.pixelHeight))
            fault("Decoded dimensions changed or differ from the native recording dimensions.");
        if (previous)
            audit.append(*previous->pts, previous->duration.value_or(*frame->pts - *previous->pts));
        previous = std::move(frame);
    }
    if (!previous)
        fault("Movie decoding ended before completion.");
    audit.append(*previous->pts, previous->duration.value_or(*trackEnd - *previous->pts));
    VideoTimingReport timing = audit.finish(*containerDuration);

    const PixelPicture last = reader.lastPicture();
    if (last.empty())
        warnings.push_back(
            {"final_frame_preview_unavailable",
             "The video decoded, but its final-frame diagnostic preview could not be generated.",
             {}});
    std::vector<std::uint8_t> signature = finalFrameSignature(last);
    FinalFrameComparison comparison =
        FinalFrameComparison::compare(request.expectedFinalSignature, signature);
    warnings.insert(warnings.end(), comparison.warnings.begin(), comparison.warnings.end());

    if (request.finalFrameURL && !last.empty()) {
        try {
            const std::string png = encodePNG(last);
            if (request.previewPlacement == PreviewPlacement::exclusive)
                writeNewFile(*request.finalFrameURL, png, 0600);
            else
                PlatformKit::writeFileAtomically(*request.finalFrameURL, png, 0600);
        } catch (const std::exception& error) {
            warnings.push_back(
                {"final_frame_preview_write_failed",
                 "Readable video retained; diagnostic preview could not be saved: " + descriptionOf(error),
                 {}});
        }
    }

    const std::string file = request.url.filename().string();
    for (auto& warning : warnings)
        warning.file = file;

    ValidatedVideo video;
    video.file = file;
    video.codec = tag == "hvc1" ? "hevc" : "h264";
    video.pixelWidth = previous->width;
    video.pixelHeight = previous->height;
    video.encodedTiming = encodedTiming;
    video.timing = timing;
    video.finalFrameSignature = std::move(signature);
    video.referenceFinalFrameMatched = comparison.matched;
    video.validationMode = request.validationMode;
    video.finalFrameComparison = std::move(comparison);
    video.warnings = std::move(warnings);
    return video;
}

} // namespace VideoValidator

} // namespace RecordingKit
