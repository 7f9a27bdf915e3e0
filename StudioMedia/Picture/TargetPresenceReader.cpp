#include "StudioMedia/Picture/TargetPresenceReader.h"
#include "StudioMedia/Picture/MovieLumaReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace StudioMedia {

using Status = TargetPresenceReading::Status;

std::string_view toString(Status status) {
    switch (status) {
    case Status::judged:
        return "judged";
    case Status::empty:
        return "empty";
    case Status::small:
        return "small";
    case Status::unread:
        break;
    }
    return "unread";
}

std::optional<Status> parseTargetPresenceStatus(std::string_view word) {
    for (auto status : {Status::judged, Status::empty, Status::small, Status::unread})
        if (toString(status) == word)
            return status;
    return std::nullopt;
}

namespace {

// A finite value truncated toward zero, when it fits comfortably in 64 bits.
std::optional<std::int64_t> truncated(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// Most samples a window may take; more are an unusable request.
constexpr std::int64_t largestSampleCount = 1'000'000;

} // namespace

namespace TargetPresenceMeasure {

std::optional<Crop> crop(double x, double y, double width, double height, std::int64_t pictureWidth,
                         std::int64_t pictureHeight, const TargetPresenceParameters& parameters) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) || !(width > 0) ||
        !(height > 0))
        return std::nullopt;
    const auto left = truncated(x + width * parameters.inset);
    const auto top = truncated(y + height * parameters.inset);
    if (!left || !top)
        return std::nullopt;
    const std::int64_t leftEdge = std::max<std::int64_t>(*left, 0);
    const std::int64_t topEdge = std::max<std::int64_t>(*top, 0);
    if (leftEdge >= pictureWidth || topEdge >= pictureHeight)
        return std::nullopt;
    const auto cropWidth = truncated(std::min(width * (1 - 2 * parameters.inset), double(pictureWidth - leftEdge)));
    const auto cropHeight = truncated(std::min(height * (1 - 2 * parameters.inset), double(pictureHeight - topEdge)));
    if (!cropWidth || !cropHeight || *cropWidth < 16 || *cropHeight < 12)
        return std::nullopt;
    Crop result;
    result.x = leftEdge / 2 * 2;
    result.y = topEdge / 2 * 2;
    result.width = *cropWidth / 4 * 4;
    result.height = *cropHeight / 4 * 4;
    result.scaledWidth = result.width / 2;
    result.scaledHeight = result.height / 2;
    return result;
}

Ink ink(std::span<const std::uint8_t> picture, std::int64_t levels) {
    std::int64_t histogram[256] = {};
    std::int64_t counted = 0;
    for (std::size_t i = 0; i < picture.size(); i += 7) {
        ++histogram[picture[i]];
        ++counted;
    }
    std::int64_t background = 0;
    if (counted > 0) {
        std::int64_t running = 0;
        for (int level = 0; level < 256; ++level) {
            running += histogram[level];
            if (running > counted / 2) {
                background = level;
                break;
            }
        }
    }
    Ink result;
    result.bits.assign((picture.size() + 63) / 64, 0);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const std::int64_t level = picture[i];
        if (level < background - levels || level > background + levels) {
            result.bits[i / 64] |= std::uint64_t(1) << (i % 64);
            ++result.count;
        }
    }
    return result;
}

namespace {

std::int64_t countOf(const Ink& a, const Ink& b, std::uint64_t (*combine)(std::uint64_t, std::uint64_t)) {
    std::int64_t count = 0;
    const std::size_t words = std::min(a.bits.size(), b.bits.size());
    for (std::size_t i = 0; i < words; ++i)
        count += std::popcount(combine(a.bits[i], b.bits[i]));
    return count;
}

bool differ(const Ink& a, const Ink& b, double goneShare) {
    const std::int64_t both = countOf(a, b, [](std::uint64_t p, std::uint64_t q) { return p | q; });
    if (both < 1)
        return false;
    const std::int64_t either = countOf(a, b, [](std::uint64_t p, std::uint64_t q) { return p ^ q; });
    return static_cast<double>(either) / static_cast<double>(both) >= goneShare;
}

} // namespace

Result measure(const std::vector<Ink>& inks, std::int64_t pixels, const std::vector<double>& times,
               double eventSeconds, const TargetPresenceParameters& parameters) {
    Result result;
    const std::size_t n = std::min(inks.size(), times.size());
    if (n < 6 || pixels < 1)
        return result;
    const double referenceTime = eventSeconds - parameters.referenceLeadSeconds;
    std::size_t reference = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (std::fabs(times[i] - referenceTime) < std::fabs(times[reference] - referenceTime))
            reference = i;
    const double emptyBelow = parameters.emptyShare * static_cast<double>(pixels);
    const Ink& target = inks[reference];
    if (static_cast<double>(target.count) < emptyBelow) {
        result.status = Status::empty;
        return result;
    }
    result.status = Status::judged;
    if (differ(inks[n - 1], target, parameters.goneShare)) {
        std::size_t first = n - 1;
        while (first > reference + 1 && differ(inks[first - 1], target, parameters.goneShare))
            --first;
        result.goneSeconds = std::max(eventSeconds, times[first]);
    }
    std::int64_t absent = 0;
    for (std::size_t i = reference; i-- > 0;) {
        const Ink& sample = inks[i];
        const bool isAbsent =
            static_cast<double>(sample.count) < emptyBelow ||
            static_cast<double>(countOf(sample, target, [](std::uint64_t p, std::uint64_t q) { return p & q; })) /
                    static_cast<double>(sample.count) <
                parameters.thereShare;
        absent = isAbsent ? absent + 1 : 0;
        if (absent >= parameters.absentFrames) {
            result.appearsSeconds = std::min(eventSeconds, times[i + static_cast<std::size_t>(absent)]);
            break;
        }
    }
    return result;
}

Result measure(const std::vector<std::vector<std::uint8_t>>& frames, const std::vector<double>& times,
               double eventSeconds, const TargetPresenceParameters& parameters) {
    std::vector<Ink> inks;
    for (const auto& frame : frames)
        inks.push_back(ink(frame, parameters.inkLevels));
    const auto pixels = frames.empty() ? 0 : static_cast<std::int64_t>(frames.front().size());
    return measure(inks, pixels, times, eventSeconds, parameters);
}

} // namespace TargetPresenceMeasure

namespace TargetPresenceReader {

namespace {

using TargetPresenceMeasure::Ink;

struct Plan {
    TargetPresenceMeasure::Crop crop;
    std::vector<double> times;
    std::unique_ptr<LumaScaler> scaler;
    std::vector<Ink> inks;

    Ink ink(const LumaFrame& frame, std::int64_t levels) const {
        if (!frame.plane || frame.width < crop.x + crop.width || frame.height < crop.y + crop.height)
            throw PictureAnalysisError::unsupportedPixelBuffer("the frame is smaller than the movie says");
        std::vector<std::uint8_t> scratch(static_cast<std::size_t>(crop.scaledWidth * crop.scaledHeight));
        scaler->scale(frame.plane + crop.y * frame.bytesPerRow + crop.x, frame.bytesPerRow, scratch.data());
        return TargetPresenceMeasure::ink(scratch, levels);
    }
};

struct Window {
    double start = 0;
    double end = 0;
    std::vector<std::size_t> members;
};

// The sample times of an event before the track's end; none when their count is beyond
// what a window can take (the request is then unusable).
std::optional<std::vector<double>> sampleTimes(double eventSeconds, const TargetPresenceParameters& parameters,
                                               std::optional<double> trackDuration) {
    const double start = std::max(eventSeconds - parameters.lookBackSeconds, 0.0);
    const double samplesPerSecond = static_cast<double>(parameters.samplesPerSecond);
    const double wanted = std::ceil((parameters.windowSeconds + (eventSeconds - start)) * samplesPerSecond - 0.000001);
    if (std::isnan(wanted) || wanted > largestSampleCount)
        return std::nullopt;
    if (!(wanted > 0) || !(samplesPerSecond > 0))
        return std::vector<double> {};
    std::vector<double> times;
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(wanted); ++k) {
        const double t = start + static_cast<double>(k) * (1 / samplesPerSecond);
        if (!trackDuration || t < *trackDuration)
            times.push_back(t);
    }
    return times;
}

} // namespace

std::vector<TargetPresenceReading> read(const std::filesystem::path& movie,
                                        const std::vector<TargetPresenceRequest>& requests,
                                        const TargetPresenceParameters& parameters) {
    if (requests.empty())
        return {};
    MovieLumaReader reader(movie);
    const std::int64_t pictureWidth = reader.width(), pictureHeight = reader.height();
    if (pictureWidth <= 0 || pictureHeight <= 0)
        throw PictureAnalysisError::unreadable("no video format");
    const double trackStart = reader.startSeconds();
    const auto trackDuration = reader.durationSeconds();
    const auto range = reader.fullRange() ? LumaRangeConversion::none : LumaRangeConversion::ffmpeg9;

    std::vector<std::optional<Plan>> plans(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto& request = requests[i];
        const auto crop = TargetPresenceMeasure::crop(request.x, request.y, request.width, request.height,
                                                      pictureWidth, pictureHeight, parameters);
        if (!crop || !std::isfinite(request.eventSeconds))
            continue;
        auto times = sampleTimes(request.eventSeconds, parameters, trackDuration);
        if (!times)
            continue;
        Plan plan;
        plan.crop = *crop;
        plan.times = std::move(*times);
        plan.scaler = std::make_unique<LumaScaler>(
            static_cast<std::int32_t>(crop->width), static_cast<std::int32_t>(crop->height),
            static_cast<std::int32_t>(crop->scaledWidth), static_cast<std::int32_t>(crop->scaledHeight), range);
        plans[i] = std::move(plan);
    }

    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < plans.size(); ++i)
        if (plans[i] && !plans[i]->times.empty())
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return plans[a]->times.front() < plans[b]->times.front(); });
    std::vector<Window> windows;
    for (const std::size_t i : order) {
        const double first = plans[i]->times.front(), last = plans[i]->times.back();
        if (!windows.empty() && first <= windows.back().end + 0.5) {
            windows.back().end = std::max(windows.back().end, last);
            windows.back().members.push_back(i);
        } else {
            windows.push_back({first, last, {i}});
        }
    }

    const double samplePeriod = 1 / static_cast<double>(parameters.samplesPerSecond);
    for (const auto& window : windows) {
        const double from = std::max(window.start - 0.25, 0.0);
        const double until = window.end + samplePeriod + 0.25;
        reader.seek(from);
        std::optional<LumaFrame> previous;
        bool delivered = false;
        while (auto frame = reader.next()) {
            const double t = static_cast<double>(frame->pts) / reader.timescale() - trackStart;
            delivered = true;
            for (const std::size_t member : window.members) {
                Plan& plan = *plans[member];
                std::optional<Ink> measured;
                while (plan.inks.size() < plan.times.size() &&
                       plan.times[plan.inks.size()] + 0.5 * samplePeriod <= t) {
                    if (!measured)
                        measured = plan.ink(previous ? *previous : *frame, parameters.inkLevels);
                    plan.inks.push_back(*measured);
                }
            }
            previous = std::move(frame);
            if (t > until)
                break;
        }
        if (delivered)
            for (const std::size_t member : window.members) {
                Plan& plan = *plans[member];
                if (plan.inks.size() < plan.times.size()) {
                    const Ink last = plan.ink(*previous, parameters.inkLevels);
                    plan.inks.resize(plan.times.size(), last);
                }
            }
    }

    std::vector<TargetPresenceReading> readings;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        TargetPresenceReading reading;
        reading.id = requests[i].id;
        if (!plans[i]) {
            reading.status = Status::small;
        } else {
            const Plan& plan = *plans[i];
            const auto result = TargetPresenceMeasure::measure(plan.inks, plan.crop.scaledWidth * plan.crop.scaledHeight,
                                                               plan.times, requests[i].eventSeconds, parameters);
            reading.status = result.status;
            reading.appearsSeconds = result.appearsSeconds;
            reading.goneSeconds = result.goneSeconds;
        }
        readings.push_back(std::move(reading));
    }
    return readings;
}

} // namespace TargetPresenceReader

} // namespace StudioMedia
