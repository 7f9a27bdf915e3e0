#include "Recorder/RecordingCore/FrameTimingSequence.h"

#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

FrameSpan FrameSpan::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredInt64("start"), reader.requiredInt64("duration")};
}

JSONValue FrameSpan::json() const {
    return RecordWriter().set("start", jsonInteger(start)).set("duration", jsonInteger(duration));
}

std::optional<FrameSpan> FrameTimingSequence::push(std::int64_t time) {
    if (time < 0 || time < endNanoseconds_ || (pendingPTS_ && time <= *pendingPTS_))
        throw RecordingError::invalid("Non-increasing video presentation timestamp.");
    if (!pendingPTS_) {
        pendingPTS_ = time;
        return std::nullopt;
    }
    const FrameSpan span{*pendingPTS_, time - *pendingPTS_};
    pendingPTS_ = time;
    endNanoseconds_ = time;
    return span;
}

std::optional<FrameSpan> FrameTimingSequence::flush(std::int64_t end) {
    if (!pendingPTS_)
        return std::nullopt;
    if (end <= *pendingPTS_)
        throw RecordingError::invalid("Final video sample has no positive duration.");
    const FrameSpan span{*pendingPTS_, end - *pendingPTS_};
    pendingPTS_.reset();
    endNanoseconds_ = end;
    return span;
}

} // namespace RecordingCore
