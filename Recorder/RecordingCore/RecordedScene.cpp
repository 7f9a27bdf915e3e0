#include "Recorder/RecordingCore/RecordedScene.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <cinttypes>
#include <cstdio>

namespace RecordingCore {

RecordedScene::RecordedScene(std::int64_t index, std::string label, std::int64_t videoStartNanoseconds)
    : label(std::move(label)), index_(index), file_(fileName(index)), videoStartNanoseconds_(videoStartNanoseconds) {}

std::string RecordedScene::fileName(std::int64_t index) {
    char name[48];
    std::snprintf(name, sizeof name, "scene-%04" PRId64 ".mov", index);
    return name;
}

RecordedScene RecordedScene::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    RecordedScene scene(reader.requiredInt64("index"), reader.requiredString("label"),
                        reader.requiredInt64("videoStartNanoseconds"));
    scene.file_ = reader.requiredString("file");
    scene.durationNanoseconds = reader.requiredInt64("durationNanoseconds");
    scene.accepted = reader.requiredBool("accepted");
    scene.failure = reader.optionalString("failure");
    scene.completed = reader.requiredBool("completed");
    scene.review = reader.optionalWord<ReviewDisposition>("review", parseReviewDisposition);
    if (const JSONValue::Array* bytes = reader.optionalArray("finalFrameSignature")) {
        std::vector<std::uint8_t> signature;
        signature.reserve(bytes->size());
        for (std::size_t i = 0; i < bytes->size(); ++i) {
            const std::string elementPath = reader.pathOf("finalFrameSignature") + "[" + std::to_string(i) + "]";
            const std::int64_t value = int64Of((*bytes)[i], elementPath);
            if (value < 0 || value > 255)
                throw RecordingError::invalid(elementPath + ": must be an integer from 0 to 255.");
            signature.push_back(static_cast<std::uint8_t>(value));
        }
        scene.finalFrameSignature = std::move(signature);
    }
    scene.supersededByRewind = reader.optionalString("supersededByRewind");
    scene.excludedByUser = reader.optionalBool("excludedByUser");
    return scene;
}

JSONValue RecordedScene::json() const {
    RecordWriter writer;
    writer.set("index", index_)
        .set("label", label)
        .set("file", file_)
        .set("videoStartNanoseconds", videoStartNanoseconds_)
        .set("durationNanoseconds", durationNanoseconds)
        .set("accepted", accepted)
        .setIfPresent("failure", failure)
        .set("completed", completed);
    if (review)
        writer.set("review", toString(*review));
    if (finalFrameSignature) {
        JSONValue::Array bytes;
        bytes.reserve(finalFrameSignature->size());
        for (std::uint8_t byte : *finalFrameSignature)
            bytes.emplace_back(static_cast<double>(byte));
        writer.set("finalFrameSignature", JSONValue(std::move(bytes)));
    }
    writer.setIfPresent("supersededByRewind", supersededByRewind).setIfPresent("excludedByUser", excludedByUser);
    return writer;
}

} // namespace RecordingCore
