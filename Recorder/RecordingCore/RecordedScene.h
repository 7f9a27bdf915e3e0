#pragma once
// One scene of a take: its number, label and movie file, where it lies in the take's
// recorded video, and whether it was finished, failed, reviewed, superseded by a rewind
// or excluded.
#include "Recorder/RecordingCore/ActionAssessment.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

class RecordedScene {
public:
    RecordedScene(std::int64_t index, std::string label, std::int64_t videoStartNanoseconds);

    // "scene-%04d.mov": scene-0001.mov, scene-12345.mov.
    static std::string fileName(std::int64_t index);

    std::int64_t index() const { return index_; }
    const std::string& file() const { return file_; }
    std::int64_t videoStartNanoseconds() const { return videoStartNanoseconds_; }

    std::string label;
    std::int64_t durationNanoseconds = 0;
    bool accepted = true;
    std::optional<std::string> failure;
    bool completed = false;
    std::optional<ReviewDisposition> review;
    std::optional<std::vector<std::uint8_t>> finalFrameSignature;
    std::optional<std::string> supersededByRewind;
    std::optional<bool> excludedByUser;

    static RecordedScene fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const RecordedScene&) const = default;

private:
    std::int64_t index_;
    std::string file_;
    std::int64_t videoStartNanoseconds_;
};

} // namespace RecordingCore
