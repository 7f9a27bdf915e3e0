#pragma once
// The audit of a written movie's compressed sample times, read without decoding. The
// recorder writes movies without frame reordering, so presentation and decode times must
// both rise strictly from sample to sample.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>

namespace RecordingCore {

struct EncodedVideoTimingReport {
    std::int64_t sampleCount = 0;
    std::int64_t samplesWithoutDTS = 0;

    static EncodedVideoTimingReport fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const EncodedVideoTimingReport&) const = default;
};

// A refused sample leaves the audit unchanged.
class EncodedVideoTimingAudit {
public:
    const std::optional<std::int64_t>& lastPTS() const { return lastPTS_; }
    const std::optional<std::int64_t>& lastDTS() const { return lastDTS_; }
    std::int64_t count() const { return count_; }
    std::int64_t missingDTS() const { return missingDTS_; }

    // One compressed sample; a sample without a decode time is counted and accepted.
    // Throws RecordingError invalid.
    void append(std::int64_t pts, std::optional<std::int64_t> dts);
    // Throws RecordingError invalid when no sample was accepted.
    EncodedVideoTimingReport finish() const;

private:
    std::optional<std::int64_t> lastPTS_;
    std::optional<std::int64_t> lastDTS_;
    std::int64_t count_ = 0;
    std::int64_t missingDTS_ = 0;
};

} // namespace RecordingCore
