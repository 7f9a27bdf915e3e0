#include "StudioMedia/Picture/PictureSpans.h"

#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace StudioMedia {

JSONValue PictureAnalysisParameters::json() const {
    JSONObject object = JSONObject::keepingInsertionOrder();
    object.set("scaleWidth", JSONValue::integer(scaleWidth));
    object.set("minVal", JSONValue::integer(minVal));
    object.set("caretMaxWidth", JSONValue::integer(caretMaxWidth));
    object.set("caretMaxHeight", JSONValue::integer(caretMaxHeight));
    object.set("minStaticSeconds", JSONValue(minStaticSeconds));
    object.set("clickRingSeconds", JSONValue(clickRingSeconds));
    object.set("minWaitSeconds", JSONValue(minWaitSeconds));
    return JSONValue(std::move(object));
}

namespace PictureSpans {

namespace {

// The two bbox patterns, compiled once; each use makes its own matcher.
struct BBoxPatterns {
    std::unique_ptr<icu::RegexPattern> line;
    std::unique_ptr<icu::RegexPattern> box;
};

const BBoxPatterns& bboxPatterns() {
    static const BBoxPatterns patterns = [] {
        BBoxPatterns made;
        UErrorCode status = U_ZERO_ERROR;
        UParseError where;
        made.line.reset(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(
                R"(\[Parsed_bbox_\d+ @ [^\]]*\] n:\s*(\d+) pts:\s*(\S+) pts_time:\s*(\S+)([^\r\n]*))"),
            0, where, status));
        made.box.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(R"(\bw:(\d+) h:(\d+))"), 0, where,
                                                  status));
        if (U_FAILURE(status))
            throw std::logic_error("the bbox patterns do not compile");
        return made;
    }();
    return patterns;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

template <class Number>
std::optional<Number> readNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

double atLeastZero(double x) { return x > 0 ? x : 0; } // a NaN gives 0


} // namespace

double rounded(double value) {
    if (!std::isfinite(value))
        return value;
    const std::string text = PythonFloat::cFormat("%.*f", 6, value);
    return readNumber<double>(text).value_or(value);
}

std::vector<FrameChange> parseBBoxLog(std::string_view log, const PictureAnalysisParameters& parameters) {
    const auto& patterns = bboxPatterns();
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(log.data(), static_cast<int32_t>(log.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> line(patterns.line->matcher(text, status));
    std::unique_ptr<icu::RegexMatcher> box(patterns.box->matcher(status));
    if (U_FAILURE(status))
        throw PictureSpanError("ffmpeg bbox produced no frames");
    std::map<std::int64_t, FrameChange> frames;
    while (line->find(status) && U_SUCCESS(status)) {
        const auto number = readNumber<std::int64_t>(utf8(line->group(1, status)));
        if (!number)
            continue;
        std::string time = utf8(line->group(3, status));
        if (time.starts_with('+'))
            time.erase(0, 1);
        const auto seconds = readNumber<double>(time);
        if (!seconds || !std::isfinite(*seconds))
            throw PictureSpanError("ffmpeg bbox frame has no usable timestamp");
        bool changed = false;
        const icu::UnicodeString rest = line->group(4, status);
        box->reset(rest);
        if (box->find(status) && U_SUCCESS(status)) {
            const auto width = readNumber<std::int64_t>(utf8(box->group(1, status)));
            const auto height = readNumber<std::int64_t>(utf8(box->group(2, status)));
            changed = width && height && (*width > parameters.caretMaxWidth || *height > parameters.caretMaxHeight);
        }
        const FrameChange frame{*seconds, changed};
        const auto [found, inserted] = frames.try_emplace(*number, frame);
        if (!inserted && !(found->second == frame))
            throw PictureSpanError("Conflicting ffmpeg bbox lines for frame " + std::to_string(*number));
    }
    if (frames.empty())
        throw PictureSpanError("ffmpeg bbox produced no frames");
    if (frames.begin()->first != 0 || frames.rbegin()->first != static_cast<std::int64_t>(frames.size()) - 1)
        throw PictureSpanError("Incomplete ffmpeg bbox log");
    std::vector<FrameChange> changes;
    changes.reserve(frames.size());
    for (const auto& frame : frames)
        changes.push_back(frame.second);
    return changes;
}

std::vector<TimeSpan> staticSpans(const std::vector<FrameChange>& changes, double duration,
                                  const PictureAnalysisParameters& parameters) {
    const double threshold = parameters.minStaticSeconds - 1e-9;
    std::vector<TimeSpan> candidates;
    double lastChange = 0;
    double previous = 0;
    for (const auto& frame : changes) {
        if (frame.seconds < previous)
            throw PictureSpanError("ffmpeg bbox timestamps are not increasing");
        previous = frame.seconds;
        if (frame.changed) {
            if (frame.seconds - lastChange >= threshold)
                candidates.push_back({lastChange, frame.seconds});
            lastChange = frame.seconds;
        }
    }
    if (duration - lastChange >= threshold)
        candidates.push_back({lastChange, duration});
    std::vector<TimeSpan> spans;
    for (const auto& candidate : candidates) {
        const double start = atLeastZero(candidate.start);
        const double end = std::min(candidate.end, duration);
        if (start < end)
            spans.push_back({rounded(start), rounded(end)});
    }
    return spans;
}

std::vector<std::pair<double, double>> subtract(double start, double end, const std::vector<TimeSpan>& spans) {
    std::vector<std::pair<double, double>> parts;
    double a = start;
    for (const auto& span : spans) {
        if (a >= span.end)
            continue;
        if (end <= span.start)
            break;
        if (a < span.start)
            parts.emplace_back(a, std::min(end, span.start));
        a = std::max(a, span.end);
        if (end <= a)
            break;
    }
    if (end > a)
        parts.emplace_back(a, end);
    return parts;
}

bool isPlaybackIntent(std::string_view description, std::string_view purpose) {
    std::string joined(description);
    joined += ' ';
    joined += purpose;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(joined);
    text.toLower(icu::Locale::getRoot());
    static constexpr std::string_view words[] = {"play",    "plays",     "playing", "playback", "watch",
                                                 "preview", "animate",   "animation", "demo"};
    std::string word;
    bool found = false;
    const auto endWord = [&] {
        if (!word.empty() && std::find(std::begin(words), std::end(words), word) != std::end(words))
            found = true;
        word.clear();
    };
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) {
            icu::UnicodeString(c).toUTF8String(word);
        } else {
            endWord();
        }
    }
    endWord();
    return found;
}

std::vector<WaitSpan> waits(const std::vector<ActivityTimeline::Span>& spans, const std::vector<TimeSpan>& staticSpans,
                            const std::vector<ActivityTimeline::AppEvent>& appEvents, double duration,
                            const PictureAnalysisParameters& parameters) {
    const double threshold = parameters.minWaitSeconds - 1e-9;
    std::vector<WaitSpan> found;
    for (const auto& span : spans) {
        if (span.inputs.empty() || isPlaybackIntent(span.description, span.purpose))
            continue;
        const double lastInput = *std::max_element(span.inputs.begin(), span.inputs.end());
        for (const auto& part :
             subtract(lastInput + parameters.clickRingSeconds, std::min(duration, span.end), staticSpans))
            if (part.second - part.first >= threshold)
                found.push_back({part.first, part.second, span.eventId, "post-input-activity"});
    }

    const auto events = stableSorted(appEvents, [](const ActivityTimeline::AppEvent& a,
                                                   const ActivityTimeline::AppEvent& b) { return a.seconds < b.seconds; });
    const bool taskDone = std::any_of(events.begin(), events.end(), [](const auto& e) { return e.type == "ai.task.done"; });
    const std::string closing = taskDone ? "ai.task.done" : "ai.run.done";
    double lastClose = 0;
    bool firstStart = true;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& start = events[i];
        if (start.type != "ai.run.start")
            continue;
        if (!firstStart && start.seconds < lastClose)
            continue;
        firstStart = false;
        std::size_t j = i + 1;
        while (j < events.size() && events[j].type != closing)
            ++j;
        if (j == events.size())
            break;
        lastClose = events[j].seconds;
        if (lastClose - start.seconds >= threshold)
            found.push_back({start.seconds, std::min(duration, lastClose), start.eventId, "app-event"});
    }

    const auto ordered = stableSorted(std::move(found), [](const WaitSpan& a, const WaitSpan& b) {
        return a.start < b.start || (a.start == b.start && a.end < b.end);
    });
    std::vector<WaitSpan> merged;
    for (const auto& wait : ordered) {
        if (!merged.empty() && wait.start < merged.back().end) {
            auto& last = merged.back();
            last.end = std::max(last.end, wait.end);
            if (wait.reason == "app-event" && last.reason != "app-event") {
                last.actionId = wait.actionId;
                last.reason = "app-event";
            }
        } else {
            merged.push_back(wait);
        }
    }
    std::vector<WaitSpan> result;
    for (auto& wait : merged) {
        wait.start = rounded(atLeastZero(wait.start));
        wait.end = rounded(std::min(wait.end, duration));
        if (wait.start < wait.end)
            result.push_back(std::move(wait));
    }
    return result;
}

std::vector<ReadingSpan> reading(const std::vector<ActivityTimeline::Span>& spans, double duration) {
    const auto ordered = stableSorted(spans, [](const ActivityTimeline::Span& a, const ActivityTimeline::Span& b) {
        return a.start < b.start;
    });
    std::vector<ReadingSpan> result;
    for (const auto& span : ordered) {
        const double end = std::min(duration, span.end);
        if (span.tool != "recording_hold" || span.purpose.empty() || !(span.start < end))
            continue;
        result.push_back({rounded(span.start), rounded(end), span.eventId, PythonString::prefix(span.purpose, 500)});
    }
    return result;
}

} // namespace PictureSpans

} // namespace StudioMedia
