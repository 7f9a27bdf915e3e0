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
    scene.finalFrameSignature = reader.optionalBytes("finalFrameSignature");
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
    if (finalFrameSignature)
        writer.set("finalFrameSignature", jsonBytes(*finalFrameSignature));
    writer.setIfPresent("supersededByRewind", supersededByRewind).setIfPresent("excludedByUser", excludedByUser);
    return writer;
}

} // namespace RecordingCore
