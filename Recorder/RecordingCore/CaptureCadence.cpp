#include "Recorder/RecordingCore/CaptureCadence.h"

#include "Recorder/RecordingCore/RecorderRounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace RecordingCore {

namespace {

constexpr std::size_t storedTimesLimit = 100000;
constexpr std::size_t storedScrollsLimit = 1000;

// The entry at fraction q of a sorted list, in milliseconds with two decimals.
std::optional<double> percentileMilliseconds(const std::vector<std::int64_t>& sorted, double q) {
    if (sorted.empty())
        return std::nullopt;
    const auto n = sorted.size();
    const auto index = std::min(n - 1, static_cast<std::size_t>(std::floor(q * static_cast<double>(n))));
    return std::round(static_cast<double>(sorted[index]) / 10000) / 100;
}

std::string formatted(const char* format, double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

constexpr const char* unevenMotion =
    ". Motion in this segment may look uneven. Busy apps or a very large window slow the capture; the footage is "
    "kept.";

} // namespace

std::int64_t CaptureCadence::Summary::missedShare() const {
    return roundedClampedInt64(100.0 * static_cast<double>(missed) /
                               static_cast<double>(std::max<std::int64_t>(kept + missed, 1)));
}

std::optional<std::int64_t> CaptureCadence::Summary::videoMissedShare() const {
    if (!videoPeriods || !videoMissed)
        return std::nullopt;
    return roundedClampedInt64(100.0 * static_cast<double>(*videoMissed) /
                               static_cast<double>(std::max<std::int64_t>(*videoPeriods, 1)));
}

std::optional<std::string> CaptureCadence::Summary::warning() const {
    if (seconds < 1.0 || kept < 30 || kept + missed >= 10 * missed)
        return std::nullopt;
    std::optional<std::string> detail;
    if (intervalP95Milliseconds)
        detail = formatted("95 %% of frames within %.1f ms", *intervalP95Milliseconds);
    if (!videoFPS || !videoPeriods || !videoMissed) {
        std::string text = "The capture missed " + std::to_string(missedShare()) + " % of the " + std::to_string(fps) +
                           " fps frames while the picture changed";
        if (detail)
            text += " (" + *detail + ")";
        return text + unevenMotion;
    }
    if (*videoPeriods >= 10 * *videoMissed)
        return std::nullopt;
    std::string text = "The capture missed " + std::to_string(*videoMissedShare()) + " % of the frames the " +
                       std::to_string(*videoFPS) + " fps video needs while the picture changed (" +
                       std::to_string(missedShare()) + " % of the " + std::to_string(fps) + " fps capture";
    if (detail)
        text += "; " + *detail;
    return text + ")" + unevenMotion;
}

std::optional<std::string> CaptureCadence::Summary::scrollWarning() const {
    if (!scrollStillMaxMilliseconds || !scrollStillLimitMilliseconds ||
        !(*scrollStillMaxMilliseconds > *scrollStillLimitMilliseconds))
        return std::nullopt;
    return formatted("The picture stood still for %.0f ms while the scroll was under way", *scrollStillMaxMilliseconds) +
           ", so the scroll stops and starts in the video; the footage is kept. The app or page was busy, often "
           "loading images or starting animations for the first time, which a second pass does not repeat. Record "
           "the scene again for an even scroll. If it stands still again, the app is busy whenever it scrolls there: "
           "keep that take.";
}

CaptureCadence::Summary CaptureCadence::Summary::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    Summary summary(reader.requiredInt64("fps"));
    summary.seconds = reader.requiredNumber("seconds");
    summary.delivered = reader.requiredInt64("delivered");
    summary.kept = reader.requiredInt64("kept");
    summary.surplus = reader.requiredInt64("surplus");
    summary.clamped = reader.requiredInt64("clamped");
    summary.idle = reader.requiredInt64("idle");
    summary.missed = reader.requiredInt64("missed");
    summary.intervalP50Milliseconds = reader.optionalNumber("intervalP50Milliseconds");
    summary.intervalP95Milliseconds = reader.optionalNumber("intervalP95Milliseconds");
    summary.intervalMaxMilliseconds = reader.optionalNumber("intervalMaxMilliseconds");
    summary.stampLeadP50Milliseconds = reader.optionalNumber("stampLeadP50Milliseconds");
    summary.stampLeadMaxMilliseconds = reader.optionalNumber("stampLeadMaxMilliseconds");
    summary.scrollStillMaxMilliseconds = reader.optionalNumber("scrollStillMaxMilliseconds");
    summary.scrollStillLimitMilliseconds = reader.optionalNumber("scrollStillLimitMilliseconds");
    summary.videoFPS = reader.optionalInt64("videoFPS");
    summary.videoPeriods = reader.optionalInt64("videoPeriods");
    summary.videoMissed = reader.optionalInt64("videoMissed");
    return summary;
}

JSONValue CaptureCadence::Summary::json() const {
    return RecordWriter()
        .set("fps", jsonInteger(fps))
        .set("seconds", seconds)
        .set("delivered", jsonInteger(delivered))
        .set("kept", jsonInteger(kept))
        .set("surplus", jsonInteger(surplus))
        .set("clamped", jsonInteger(clamped))
        .set("idle", jsonInteger(idle))
        .set("missed", jsonInteger(missed))
        .setIfPresent("intervalP50Milliseconds", intervalP50Milliseconds)
        .setIfPresent("intervalP95Milliseconds", intervalP95Milliseconds)
        .setIfPresent("intervalMaxMilliseconds", intervalMaxMilliseconds)
        .setIfPresent("stampLeadP50Milliseconds", stampLeadP50Milliseconds)
        .setIfPresent("stampLeadMaxMilliseconds", stampLeadMaxMilliseconds)
        .setIfPresent("scrollStillMaxMilliseconds", scrollStillMaxMilliseconds)
        .setIfPresent("scrollStillLimitMilliseconds", scrollStillLimitMilliseconds)
        .setIfPresent("videoFPS", videoFPS)
        .setIfPresent("videoPeriods", videoPeriods)
        .setIfPresent("videoMissed", videoMissed);
}

CaptureCadence::CaptureCadence(std::int64_t fps, std::optional<std::int64_t> videoFPS)
    : fps_(std::max<std::int64_t>(fps, 1)), summary_(fps_) {
    if (videoFPS && *videoFPS > 0 && fps > 0 && *videoFPS < fps)
        videoFPS_ = videoFPS;
}

std::optional<std::int64_t> CaptureCadence::admit(std::int64_t stamped, std::int64_t arrived) {
    ++summary_.delivered;
    if (leads_.size() < storedTimesLimit)
        leads_.push_back(stamped - arrived);

    std::int64_t time = stamped - lead;
    if (arrived < time) {
        time = arrived;
        ++summary_.clamped;
    }

    if (!lastKept_) {
        anchor_ = time;
        lastKept_ = time;
        lastSlot_ = 0;
        idleSinceKept_ = false;
        ++summary_.kept;
        return time;
    }
    if (time <= *lastKept_) {
        ++summary_.surplus;
        return std::nullopt;
    }

    const std::int64_t gap = time - *lastKept_;
    const std::int64_t slotPeriod = period();
    if (gap >= 4 * slotPeriod)
        return keep(time, 0, time, gap);
    // A frame falls into slot n once it is at least n - 0.25 periods after the anchor.
    const __int128 slot = (static_cast<__int128>(time - anchor_) * fps_ + 250000000) / 1000000000;
    if (slot > lastSlot_)
        return keep(time, static_cast<std::int64_t>(slot), anchor_, gap);
    if (10 * gap >= 9 * slotPeriod)
        return keep(time, lastSlot_, anchor_, gap);
    ++summary_.surplus;
    return std::nullopt;
}

std::int64_t CaptureCadence::keep(std::int64_t time, std::int64_t slot, std::int64_t anchor, std::int64_t gap) {
    const std::int64_t slotPeriod = period();
    if (!idleSinceKept_ && gap < 4 * slotPeriod) {
        if (intervals_.size() < storedTimesLimit)
            intervals_.push_back(gap);
        summary_.missed += std::max<std::int64_t>(
            roundedClampedInt64(static_cast<double>(gap) / static_cast<double>(slotPeriod)) - 1, 0);
        if (videoFPS_) {
            changingNanoseconds_ += gap;
            videoMissed_ += std::max<std::int64_t>(
                roundedClampedInt64(static_cast<double>(gap) * static_cast<double>(*videoFPS_) / 1000000000.0) - 1, 0);
        }
    }
    anchor_ = anchor;
    lastSlot_ = slot;
    lastKept_ = time;
    idleSinceKept_ = false;
    ++summary_.kept;
    return time;
}

void CaptureCadence::noteIdle() {
    ++summary_.idle;
    idleSinceKept_ = true;
}

void CaptureCadence::restart() {
    lastKept_.reset();
    lastSlot_ = 0;
    idleSinceKept_ = false;
}

void CaptureCadence::noteChange(std::int64_t at) {
    if (changes_.size() < storedTimesLimit)
        changes_.push_back(at);
}

void CaptureCadence::noteScroll(std::int64_t from, std::int64_t to, double limitMilliseconds) {
    if (from < to && limitMilliseconds > 0 && scrolls_.size() < storedScrollsLimit)
        scrolls_.push_back({from, to, limitMilliseconds});
}

void CaptureCadence::beginInterval() {
    summary_ = Summary(fps_);
    intervals_.clear();
    leads_.clear();
    changes_.clear();
    scrolls_.clear();
    changingNanoseconds_ = 0;
    videoMissed_ = 0;
}

CaptureCadence::Summary CaptureCadence::finishInterval(std::int64_t nanoseconds) {
    Summary result = summary_;
    result.seconds = std::round(static_cast<double>(std::max<std::int64_t>(nanoseconds, 0)) / 1000000) / 1000;

    std::sort(intervals_.begin(), intervals_.end());
    result.intervalP50Milliseconds = percentileMilliseconds(intervals_, 0.5);
    result.intervalP95Milliseconds = percentileMilliseconds(intervals_, 0.95);
    result.intervalMaxMilliseconds = percentileMilliseconds(intervals_, 1.0);
    std::sort(leads_.begin(), leads_.end());
    result.stampLeadP50Milliseconds = percentileMilliseconds(leads_, 0.5);
    result.stampLeadMaxMilliseconds = percentileMilliseconds(leads_, 1.0);

    if (videoFPS_) {
        result.videoFPS = videoFPS_;
        result.videoPeriods = roundedClampedInt64(static_cast<double>(changingNanoseconds_) *
                                                  static_cast<double>(*videoFPS_) / 1000000000.0);
        result.videoMissed = videoMissed_;
    }

    // The worst scroll is the one whose longest still time is the largest share of its limit.
    std::sort(changes_.begin(), changes_.end());
    std::optional<std::int64_t> worstStill;
    std::optional<double> worstLimit;
    double worstRatio = 0;
    for (const Scroll& scroll : scrolls_) {
        const auto first = std::lower_bound(changes_.begin(), changes_.end(), scroll.from);
        const auto last = std::upper_bound(first, changes_.end(), scroll.to);
        std::optional<std::int64_t> still;
        for (auto change = first; change != last && change + 1 != last; ++change)
            still = std::max(still.value_or(0), *(change + 1) - *change);
        if (!still)
            continue;
        const double ratio = static_cast<double>(*still) / scroll.limit;
        if (!worstStill || ratio > worstRatio) {
            worstStill = still;
            worstLimit = scroll.limit;
            worstRatio = ratio;
        }
    }
    if (worstStill) {
        result.scrollStillMaxMilliseconds = std::round(static_cast<double>(*worstStill) / 10000) / 100;
        result.scrollStillLimitMilliseconds = worstLimit;
    }

    beginInterval();
    return result;
}

} // namespace RecordingCore
