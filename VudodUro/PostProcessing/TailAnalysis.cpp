// The measurements and detectors of the tail cleanup.
#include "VudodUro/PostProcessing/TailCleanup.h"

#include "VudodUro/JSON/JSMath.h"
#include "VudodUro/JSON/JSText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VudodUro::TailCleanup {

namespace {

constexpr double rate = 48000.0;
constexpr double quietPeak = 0.01;
constexpr double quietRMS = 0.0031623;

double meanSquare(std::span<const float> samples, std::int64_t from, std::int64_t to) {
    if (to <= from)
        return 0;
    double sum = 0;
    for (std::int64_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return sum / static_cast<double>(to - from);
}

// The frame index floor(seconds × 48,000 / 240), kept within what a count can hold.
std::int64_t frameAt(double seconds) {
    const double frame = std::floor(seconds * rate / static_cast<double>(step));
    if (!(frame > -0x1p52))
        return std::numeric_limits<std::int64_t>::min() / 2;
    if (!(frame < 0x1p52))
        return std::numeric_limits<std::int64_t>::max() / 2;
    return static_cast<std::int64_t>(frame);
}

bool isValid(const std::optional<CharacterAlignment>& alignment) {
    if (!alignment || !alignment->characters || !alignment->startTimes || !alignment->endTimes)
        return false;
    const auto& starts = *alignment->startTimes;
    const auto& ends = *alignment->endTimes;
    const std::size_t n = alignment->characters->size();
    if (n == 0 || starts.size() != n || ends.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(starts[i]) || starts[i] < 0 || (i > 0 && starts[i] < starts[i - 1]))
            return false;
        if (!std::isfinite(ends[i]) || ends[i] < starts[i])
            return false;
    }
    return true;
}

} // namespace

// The quietest of the positions from `from` to `to` in steps of 72 samples, each scored by
// the mean square of the 288 samples around it; the first strictly lowest wins.
std::optional<std::int64_t> quietestPosition(std::span<const float> samples, std::int64_t from, std::int64_t to) {
    const auto count = static_cast<std::int64_t>(samples.size());
    std::optional<std::int64_t> best;
    double bestScore = 0;
    for (std::int64_t l = from; l <= to; l += 72) {
        const double score = meanSquare(samples, std::max<std::int64_t>(l - 144, 0), std::min<std::int64_t>(l + 144, count));
        if (!best || score < bestScore) {
            best = l;
            bestScore = score;
        }
    }
    return best;
}

std::vector<Frame> frameLevels(std::span<const float> samples) {
    const auto count = static_cast<std::int64_t>(samples.size());
    std::vector<Frame> frames;
    frames.reserve(static_cast<std::size_t>((count + step - 1) / step));
    for (std::int64_t from = 0; from < count; from += step) {
        const std::int64_t to = std::min(count, from + step);
        double peak = 0;
        for (std::int64_t i = from; i < to; ++i) {
            const double v = std::abs(static_cast<double>(samples[i]));
            if (std::isnan(v) || std::isnan(peak))
                peak = std::numeric_limits<double>::quiet_NaN();
            else
                peak = std::max(peak, v);
        }
        const double rms = std::sqrt(meanSquare(samples, from, to));
        frames.push_back(Frame{peak < quietPeak && rms < quietRMS, rms});
    }
    return frames;
}

std::optional<double> lastAlignedEnd(const std::optional<CharacterAlignment>& alignment) {
    if (!alignment || !alignment->characters || !alignment->endTimes)
        return std::nullopt;
    const auto& characters = *alignment->characters;
    const auto& ends = *alignment->endTimes;
    if (characters.empty() || characters.size() != ends.size())
        return std::nullopt;
    std::optional<double> latest;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (JSText::containsWhitespace(characters[i]) || !std::isfinite(ends[i]) || ends[i] < 0)
            continue;
        if (!latest || ends[i] > *latest)
            latest = ends[i];
    }
    return latest;
}

std::optional<Spoken> lastSpoken(const std::optional<CharacterAlignment>& alignment) {
    if (!isValid(alignment))
        return std::nullopt;
    const auto& characters = *alignment->characters;
    for (std::size_t i = characters.size(); i-- > 0;) {
        if (!JSText::containsLetterOrNumber(characters[i]))
            continue;
        Spoken spoken{i, (*alignment->startTimes)[i], (*alignment->endTimes)[i], false};
        for (std::size_t j = i + 1; j < characters.size(); ++j) {
            const double later = (*alignment->endTimes)[j];
            if (std::isfinite(later) && later > spoken.end)
                spoken.laterEndExists = true;
        }
        return spoken;
    }
    return std::nullopt;
}

std::int64_t soundEnd(std::span<const float> samples) {
    const auto count = static_cast<std::int64_t>(samples.size());
    std::int64_t zeros = 0;
    while (zeros < count && samples[count - 1 - zeros] == 0.0f)
        ++zeros;
    const std::int64_t i = count - zeros;
    if (zeros == 0 || zeros > 3840)
        return count;
    for (std::int64_t k = i - 1; k >= std::max<std::int64_t>(i - 960, 0); --k)
        if (std::abs(samples[k]) >= 0.01f)
            return k + 1;
    return i;
}

double endRMS(std::span<const float> samples, double seconds, std::optional<std::int64_t> before) {
    const std::int64_t end = before.value_or(static_cast<std::int64_t>(samples.size()));
    const double wanted = seconds * rate;
    const std::int64_t n =
        std::min(std::isfinite(wanted) && std::abs(wanted) < 0x1p62 ? JSMath::roundInt(wanted) : (wanted > 0 ? end : 0), end);
    if (n <= 0)
        return 0;
    return std::sqrt(meanSquare(samples, end - n, end));
}

std::optional<ArtifactCut> afterLastWordArtifact(std::span<const float> samples,
                                                 const std::optional<CharacterAlignment>& alignment) {
    const auto spoken = lastSpoken(alignment);
    if (!spoken || !spoken->laterEndExists)
        return std::nullopt;
    const auto frames = frameLevels(samples);
    const auto n = static_cast<std::int64_t>(frames.size());
    const std::int64_t first = std::max<std::int64_t>(frameAt(spoken->start), 0);
    const std::int64_t last = std::min<std::int64_t>(std::max<std::int64_t>(frameAt(spoken->end + 0.05), 0), n - 1);
    if (last < first)
        return std::nullopt;
    bool sounds = false;
    for (std::int64_t f = first; f <= last; ++f)
        sounds = sounds || !frames[f].quiet;
    if (!sounds)
        return std::nullopt;
    const std::int64_t t = std::max<std::int64_t>(frameAt(std::max(spoken->start, spoken->end - 0.03)), 0);
    if (t >= n)
        return std::nullopt;
    std::optional<std::int64_t> s;
    for (std::int64_t f = t; f < n && !s;) {
        if (!frames[f].quiet) {
            ++f;
            continue;
        }
        std::int64_t run = 0;
        while (f + run < n && frames[f + run].quiet)
            ++run;
        if (run >= 8)
            s = f;
        else
            f += run + 1;
    }
    if (!s)
        return std::nullopt;
    std::optional<std::int64_t> b;
    for (std::int64_t f = *s + 1; f < n && !b; ++f)
        if (!frames[f].quiet)
            b = f;
    if (!b)
        return std::nullopt;
    const double burstStart = static_cast<double>(*b * step) / rate;
    if (burstStart < spoken->end + 0.05)
        return std::nullopt;
    std::int64_t loud = 0;
    for (std::int64_t f = *b; f < n; ++f)
        loud += frames[f].quiet ? 0 : 1;
    if (static_cast<double>(loud * step) / rate > 0.6)
        return std::nullopt;
    const std::int64_t gap = (*b - *s) * step;
    const std::int64_t keep = std::clamp<std::int64_t>(gap - 480, 0, 2400);
    const std::int64_t cut = std::max(*b * step - 960, *s * step + keep);
    return ArtifactCut{cut, static_cast<double>(*s * step) / rate, burstStart};
}

std::optional<std::int64_t> runOnEnding(std::span<const float> samples, const std::optional<CharacterAlignment>& alignment) {
    const auto spoken = lastSpoken(alignment);
    if (!spoken || !spoken->laterEndExists)
        return std::nullopt;
    const std::int64_t e = soundEnd(samples);
    if (e <= 0)
        return std::nullopt;
    const double overrun = static_cast<double>(e) / rate - spoken->end;
    if (!(overrun >= 0.05 && overrun <= 0.25))
        return std::nullopt;
    if (endRMS(samples, 0.02, e) < 0.0056)
        return std::nullopt;
    const auto frames = frameLevels(samples.first(static_cast<std::size_t>(e)));
    for (auto f = static_cast<std::size_t>(std::max<std::int64_t>(frameAt(spoken->end), 0)); f < frames.size(); ++f)
        if (frames[f].quiet)
            return std::nullopt;
    const std::int64_t f = JSMath::roundInt((spoken->end + 0.02) * rate);
    return quietestPosition(samples, f - 480, std::min<std::int64_t>(f + 480, e - 1)).value_or(f);
}

std::optional<ArtifactCut> isolatedTerminalBurst(std::span<const float> samples,
                                                 const std::optional<CharacterAlignment>& alignment) {
    if (!isValid(alignment))
        return std::nullopt;
    const auto frames = frameLevels(samples);
    const auto count = static_cast<std::int64_t>(samples.size());
    std::int64_t last = static_cast<std::int64_t>(frames.size()) - 1;
    while (last >= 0 && frames[last].quiet)
        --last;
    if (last < 0 || count - (last + 1) * step > 3840)
        return std::nullopt;
    std::int64_t x = last, g = 0;
    bool found = false;
    while (x >= 0 && !found) {
        if (!frames[x].quiet) {
            --x;
            continue;
        }
        g = x;
        while (g - 1 >= 0 && frames[g - 1].quiet)
            --g;
        if (x - g + 1 > 16)
            found = true;
        else
            x = g - 1;
    }
    if (!found)
        return std::nullopt;
    const double burstLength = static_cast<double>((last - x) * step) / rate;
    if (burstLength < 0.01 || burstLength > 0.12)
        return std::nullopt;
    const double silenceStart = static_cast<double>(g * step) / rate;
    if (static_cast<double>((x - g + 1) * step) / rate < 0.6 || silenceStart < 0.2)
        return std::nullopt;
    bool anySpoken = false;
    for (std::size_t i = 0; i < alignment->characters->size(); ++i) {
        if (!JSText::containsLetterOrNumber((*alignment->characters)[i]))
            continue;
        anySpoken = true;
        if (!((*alignment->startTimes)[i] < silenceStart - 0.02))
            return std::nullopt;
    }
    if (!anySpoken)
        return std::nullopt;
    double burstPeak = 0, gapSum = 0;
    for (std::int64_t f = x + 1; f <= last; ++f)
        burstPeak = std::max(burstPeak, frames[f].rms);
    for (std::int64_t f = g; f <= x; ++f)
        gapSum += frames[f].rms * frames[f].rms;
    const double gapLevel = std::sqrt(gapSum / static_cast<double>(x - g + 1));
    if (burstPeak < 0.01 || burstPeak < 8 * gapLevel)
        return std::nullopt;
    return ArtifactCut{std::max<std::int64_t>((x + 1) * step - 960, 1), silenceStart,
                       static_cast<double>((x + 1) * step) / rate};
}

} // namespace VudodUro::TailCleanup
