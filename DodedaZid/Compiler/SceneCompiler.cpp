#include "DodedaZid/Compiler/SceneCompiler.h"

#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Edit/SceneEditing.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Narration.h"
#include "DodedaZid/Model/SceneEdit.h"
#include "DodedaZid/Model/StableSort.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/UTF16.h"
#include "PlatformKit/Text/WhiteSpace.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace DodedaZid {

std::int64_t SceneCompiler::spedFrames(double seconds, double speed, const FrameRate& rate) {
    const double sourceFrames = seconds * rate.value;
    std::int64_t n = MediaMath::roundedCount(sourceFrames / speed, "A sped passage of " + jsNumberString(seconds) +
                                                                       " seconds at speed " + jsNumberString(speed) +
                                                                       " has no frame count.");
    if (n < 1)
        n = 1;
    if (sourceFrames / static_cast<double>(n) > speed + 0.000000001)
        n += 1;
    return n;
}

namespace {

constexpr double tenthOfAMicrosecond = 0.0000001;
constexpr double cutSlack = 0.00000001;
constexpr double speedSlack = 0.000000001;

// Output frames of a span of frames at the output rate, rounded half up, at least 1.
std::int64_t frameCount(double frames) {
    return std::max<std::int64_t>(1, MediaMath::roundedCount(frames, "A passage of the scene has no frame count."));
}

// A play shot of [start, end) over the frames F = fps × (end − start): sped up when the
// speed is above 1 and the rounded count really is shorter, with the speed shown.
Shot playShot(double start, double end, double frames, std::optional<double> speed, const std::string& sceneId,
              const std::string& sourceId) {
    Shot shot(ShotKind::play, frameCount(frames), "recorded-action", sceneId, sourceId);
    shot.startSeconds = start;
    shot.endSeconds = end;
    if (speed && *speed > 1) {
        std::int64_t k = frameCount(frames / *speed);
        if (frames / static_cast<double>(k) > *speed + speedSlack)
            k += 1;
        if (static_cast<double>(k) < frames - speedSlack) {
            shot.outputFrames = k;
            shot.speed = frames / static_cast<double>(k);
        }
    }
    return shot;
}

// Source seconds per output frame of a cut's shot (0 for a held picture) and the frames
// per source second.
struct FrameStep {
    double perFrame = 0;
    double perSecond = 0;
};
FrameStep frameStep(const Shot& shot, const FrameRate& rate) {
    if (shot.type != ShotKind::play)
        return {0, 0};
    if (!shot.speed)
        return {static_cast<double>(rate.denominator) / static_cast<double>(rate.numerator), rate.value};
    const double m = (shot.endSeconds - shot.startSeconds) / static_cast<double>(shot.outputFrames);
    return {m, 1 / m};
}

// The frames [lo, hi) of a play shot that a source interval cuts.
std::pair<double, double> cutFrames(const Shot& shot, double perSecond, const SceneCompiler::CutInterval& cut) {
    return {std::ceil(perSecond * (cut.first - shot.startSeconds) - cutSlack),
            std::floor(perSecond * (cut.second - shot.startSeconds) + cutSlack)};
}

bool playsSource(const Shot& shot, const std::optional<std::string>& sourceId) {
    return shot.type == ShotKind::play && (!sourceId || shot.sourceId == *sourceId);
}

} // namespace

std::optional<double> SceneCompiler::sourceFrame(const std::vector<Shot>& shots, double t,
                                                 const std::optional<std::string>& sourceId) {
    for (const auto& shot : shots) {
        if (!playsSource(shot, sourceId))
            continue;
        if (shot.startSeconds - tenthOfAMicrosecond <= t && t < shot.endSeconds - tenthOfAMicrosecond)
            return static_cast<double>(shot.outputStartFrame.value_or(0)) +
                   (t - shot.startSeconds) / (shot.endSeconds - shot.startSeconds) *
                       static_cast<double>(shot.outputFrames);
    }
    for (const auto& shot : shots)
        if (playsSource(shot, sourceId) && std::fabs(shot.endSeconds - t) <= tenthOfAMicrosecond)
            return static_cast<double>(shot.outputEndFrame.value_or(0));
    return std::nullopt;
}

std::vector<SceneCompiler::SpeedPiece> SceneCompiler::speedPieces(double seconds, double speed, double ramp,
                                                                   const FrameRate& rate) {
    const std::vector<SpeedPiece> plain{{seconds, spedFrames(seconds, speed, rate)}};
    if (speed < 1.5 || ramp <= 0 || seconds <= 0)
        return plain;
    const double fps = rate.value;
    const double steps = std::round(ramp * fps);
    if (!(steps >= 1))
        return plain;
    const int longest = static_cast<int>(std::min(steps, 60.0));
    for (int e = longest; e >= 1; --e) {
        std::vector<double> ramps;
        double consumed = 0;
        for (int k = 1; k <= e; ++k) {
            ramps.push_back(std::pow(speed, static_cast<double>(k) / static_cast<double>(e + 1)));
            consumed += ramps.back() / fps;
        }
        const double both = 2 * consumed;
        if (both > seconds / 2)
            continue;
        double middle = std::floor(fps * (seconds - both) / speed + speedSlack);
        const auto stretch = [&] { return middle >= 1 ? (seconds - speed * middle / fps) / both : 0.0; };
        double u = stretch();
        if (u * ramps.back() > speed + speedSlack) {
            middle += 1;
            u = stretch();
        }
        if (!(middle >= 1 && u * ramps.front() >= 0.999999999 && u * ramps.back() <= speed + speedSlack))
            continue;
        std::vector<SpeedPiece> pieces;
        for (double r : ramps)
            pieces.push_back({u * r / fps, 1});
        pieces.push_back({speed * middle / fps,
                          MediaMath::truncatedCount(middle, "A sped passage of the scene has no frame count.")});
        for (auto r = ramps.rbegin(); r != ramps.rend(); ++r)
            pieces.push_back({u * *r / fps, 1});
        return pieces;
    }
    return plain;
}

Shot SceneCompiler::play(double start, double end, const FrameRate& rate, const std::string& sceneId,
                         const std::string& sourceId, std::optional<double> speed) {
    const double frames = (end - start) * rate.value;
    Shot shot = playShot(start, end, frames, std::nullopt, sceneId, sourceId);
    if (speed && *speed > 1) {
        const std::int64_t sped = spedFrames(end - start, *speed, rate);
        if (frames - speedSlack > static_cast<double>(sped)) {
            shot.outputFrames = sped;
            shot.speed = frames / static_cast<double>(sped);
        }
    }
    return shot;
}

std::vector<Shot> SceneCompiler::speedSpans(const std::vector<Shot>& shots,
                                            const std::optional<std::vector<SpeedSpan>>& spans, const FrameRate& rate,
                                            const std::string& sceneId, const std::string& sourceId, double ramp) {
    if (!spans || spans->empty())
        return shots;
    const std::vector<SpeedSpan> sorted =
        stableSorted(*spans, [](const SpeedSpan& a, const SpeedSpan& b) { return a.startSeconds < b.startSeconds; });
    const double fps = rate.value;
    std::vector<Shot> result;
    for (const auto& shot : shots) {
        if (shot.type != ShotKind::play) {
            result.push_back(shot);
            continue;
        }
        const auto normal = [&](double from, double to) {
            result.push_back(playShot(from, to, fps * (to - from), std::nullopt, sceneId, sourceId));
        };
        double cursor = shot.startSeconds;
        for (const auto& span : sorted) {
            const double lo = std::max(cursor, span.startSeconds);
            const double hi = std::min(shot.endSeconds, span.endSeconds);
            if (lo >= hi)
                continue;
            if (cursor < lo)
                normal(cursor, lo);
            const std::vector<SpeedPiece> pieces = speedPieces(hi - lo, span.speed, ramp, rate);
            if (pieces.size() < 2) {
                result.push_back(playShot(lo, hi, fps * (hi - lo), span.speed, sceneId, sourceId));
            } else {
                double t = lo;
                for (std::size_t i = 0; i < pieces.size(); ++i) {
                    const double end = i + 1 == pieces.size() ? hi : t + pieces[i].seconds;
                    const double frames = fps * (end - t);
                    Shot piece = playShot(t, end, frames, frames / static_cast<double>(pieces[i].frames), sceneId,
                                          sourceId);
                    if (i != pieces.size() / 2)
                        piece.reason = "speed-ramp";
                    result.push_back(std::move(piece));
                    t = end;
                }
            }
            cursor = hi;
        }
        if (cursor < shot.endSeconds)
            normal(cursor, shot.endSeconds);
    }
    return result;
}

void SceneCompiler::checkSceneLimits(std::int64_t totalFrames, std::size_t shotCount, const FrameRate& rate) {
    if (static_cast<double>(totalFrames) / rate.value > 14400 || shotCount > 5000)
        throw StudioError("Scene exceeds the four-hour / 5,000-shot limit.");
}

std::int64_t SceneCompiler::lay(std::vector<Shot>& shots) {
    std::int64_t total = 0;
    for (auto& shot : shots) {
        shot.outputStartFrame = total;
        total += shot.outputFrames;
        shot.outputEndFrame = total;
    }
    return total;
}

SceneCompiler::Rebuilt SceneCompiler::rebuild(const std::vector<Shot>& shots, const FrameRate& rate) {
    Rebuilt rebuilt;
    rebuilt.editorShots = SceneEditing::editorLayout(shots, rate);
    for (const auto& shot : rebuilt.editorShots)
        if (!shot.isRemoved())
            rebuilt.shots.push_back(shot);
    lay(rebuilt.shots);
    return rebuilt;
}

SceneCompiler::CutResult SceneCompiler::applyCuts(const std::vector<Shot>& shots, const std::vector<CutInterval>& cuts,
                                                  const FrameRate& rate, const std::optional<std::string>& sourceId) {
    CutResult result;
    if (shots.empty())
        return result;
    std::vector<Shot> pieces;
    for (std::size_t t = 0; t < shots.size(); ++t) {
        const Shot& shot = shots[t];
        const std::string base = shot.id ? *shot.id : "passage-" + std::to_string(t);
        const FrameStep step = frameStep(shot, rate);
        const auto frames = static_cast<double>(shot.outputFrames);
        std::vector<std::pair<double, double>> ranges;
        if (!sourceId || shot.sourceId == *sourceId) {
            for (const auto& cut : cuts) {
                if (shot.type == ShotKind::hold) {
                    if (cut.first <= shot.atSeconds && shot.atSeconds < cut.second) {
                        ranges.emplace_back(0, frames);
                        break;
                    }
                } else if (shot.type == ShotKind::play) {
                    auto [lo, hi] = cutFrames(shot, step.perSecond, cut);
                    lo = std::max(0.0, lo);
                    hi = std::min(frames, hi);
                    if (lo < hi)
                        ranges.emplace_back(lo, hi);
                }
            }
        }
        std::set<std::int64_t> points{0, shot.outputFrames};
        for (const auto& [lo, hi] : ranges) {
            points.insert(static_cast<std::int64_t>(lo));
            points.insert(static_cast<std::int64_t>(hi));
        }
        const std::int64_t outputStart = shot.start();
        for (auto at = points.begin(); std::next(at) != points.end(); ++at) {
            const std::int64_t from = *at;
            const std::int64_t to = *std::next(at);
            bool removed = shot.isRemoved();
            if (!removed)
                for (const auto& [lo, hi] : ranges)
                    if (lo <= static_cast<double>(from) && static_cast<double>(to) <= hi)
                        removed = true;
            Shot piece = shot;
            piece.outputFrames = to - from;
            piece.baseStartFrame = outputStart + from;
            piece.removed = removed;
            piece.id = from == 0 ? base : jsPrefix(base, 58) + "-at" + std::to_string(from);
            if (shot.type == ShotKind::play) {
                if (!shot.speed) {
                    piece.startSeconds = shot.startSeconds + static_cast<double>(from) / rate.value;
                    piece.endSeconds = std::min(shot.endSeconds, shot.startSeconds + static_cast<double>(to) / rate.value);
                } else {
                    piece.startSeconds = shot.startSeconds + step.perFrame * static_cast<double>(from);
                    piece.endSeconds = to == shot.outputFrames ? shot.endSeconds
                                                               : shot.startSeconds + step.perFrame * static_cast<double>(to);
                }
            }
            if (removed)
                result.removedFrames.emplace_back(outputStart + from, outputStart + to);
            pieces.push_back(std::move(piece));
        }
    }
    Rebuilt rebuilt = rebuild(pieces, rate);
    result.shots = std::move(rebuilt.shots);
    result.editorShots = std::move(rebuilt.editorShots);
    return result;
}

std::vector<SceneCompiler::CutInterval> SceneCompiler::mergeCutIntervals(const std::vector<CutInterval>& intervals) {
    const std::vector<CutInterval> sorted =
        stableSorted(intervals, [](const CutInterval& a, const CutInterval& b) { return a.first < b.first; });
    std::vector<CutInterval> merged;
    for (const auto& interval : sorted) {
        if (!merged.empty() && interval.first <= merged.back().second + cutSlack)
            merged.back().second = std::max(merged.back().second, interval.second);
        else
            merged.push_back(interval);
    }
    return merged;
}

namespace {

std::vector<SceneCompiler::CutInterval> unionOf(const std::vector<EditCut>& cuts, std::string_view action) {
    std::vector<SceneCompiler::CutInterval> intervals;
    for (const auto& cut : cuts)
        if (cut.action == action)
            intervals.emplace_back(cut.startSeconds, cut.endSeconds);
    return SceneCompiler::mergeCutIntervals(intervals);
}

} // namespace

std::vector<SceneCompiler::CutInterval> SceneCompiler::cutsUnion(const std::vector<EditCut>& cuts) {
    return unionOf(cuts, "remove");
}

std::vector<SceneCompiler::CutInterval> SceneCompiler::trimUnion(const std::vector<EditCut>& cuts) {
    return unionOf(cuts, "trim");
}

std::optional<double> SceneCompiler::lastPlayedSeconds(const std::vector<Shot>& shots,
                                                       const std::vector<CutInterval>& cuts, const FrameRate& rate,
                                                       const std::optional<std::string>& sourceId) {
    for (auto shot = shots.rbegin(); shot != shots.rend(); ++shot) {
        if (shot->type != ShotKind::play || shot->isRemoved() || (sourceId && shot->sourceId != *sourceId))
            continue;
        const FrameStep step = frameStep(*shot, rate);
        // Walks down from the last frame, jumping over each cut that holds the frame.
        double n = static_cast<double>(shot->outputFrames) - 1;
        bool moved = true;
        while (n >= 0 && moved) {
            moved = false;
            for (const auto& cut : cuts) {
                const auto [lo, hi] = cutFrames(*shot, step.perSecond, cut);
                if (lo <= n && n < hi) {
                    n = lo - 1;
                    moved = true;
                    break;
                }
            }
        }
        if (n < 0)
            continue;
        const double at = shot->speed ? shot->startSeconds + (shot->endSeconds - shot->startSeconds) * n /
                                                                 static_cast<double>(shot->outputFrames)
                                      : shot->startSeconds + n * static_cast<double>(rate.denominator) /
                                                                 static_cast<double>(rate.numerator);
        return std::min(shot->endSeconds - tenthOfAMicrosecond, at);
    }
    return std::nullopt;
}

std::optional<double> SceneCompiler::ringAt(const std::vector<double>& rings, double seconds, const FrameRate& rate) {
    for (double ring : rings)
        if (ring - tenthOfAMicrosecond <= seconds && seconds < ring + 0.4 + 1 / rate.value)
            return ring;
    return std::nullopt;
}

void SceneCompiler::insertHold(std::vector<Shot>& shots, double frame, std::int64_t count, double at,
                               const std::string& reason, const std::string& sceneId, const std::string& sourceId,
                               std::optional<double> split) {
    if (count <= 0)
        return;
    const std::optional<std::int64_t> f = checkedInt64(std::floor(frame + 0.5));
    if (!f)
        return;
    Shot hold(ShotKind::hold, count, reason, sceneId, sourceId);
    hold.atSeconds = at;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const Shot shot = shots[i];
        const std::int64_t start = shot.start();
        if (!(start <= *f && *f <= shot.outputEndFrame.value_or(0)))
            continue;
        const std::int64_t before = std::max<std::int64_t>(0, std::min(*f - start, shot.outputFrames));
        const std::int64_t after = shot.outputFrames - before;
        double cut = shot.startSeconds + (shot.endSeconds - shot.startSeconds) * static_cast<double>(before) /
                                             static_cast<double>(shot.outputFrames);
        if (split && shot.startSeconds < *split && *split < cut)
            cut = *split;
        std::vector<Shot> pieces;
        if (before >= 1) {
            Shot first = shot;
            first.outputFrames = before;
            if (shot.type == ShotKind::play)
                first.endSeconds = cut;
            pieces.push_back(std::move(first));
        }
        pieces.push_back(hold);
        if (after >= 1) {
            Shot rest = shot;
            rest.outputFrames = after;
            if (shot.type == ShotKind::play)
                rest.startSeconds = cut;
            pieces.push_back(std::move(rest));
        }
        shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
        shots.insert(shots.begin() + static_cast<std::ptrdiff_t>(i), pieces.begin(), pieces.end());
        lay(shots);
        return;
    }
    shots.push_back(hold);
    lay(shots);
}

std::optional<ActionSpan> SceneCompiler::busyAt(const std::vector<ActionSpan>& spans, double seconds) {
    for (const auto& span : spans)
        if (seconds >= span.pointerStart - tenthOfAMicrosecond && seconds < span.settled - tenthOfAMicrosecond)
            return span;
    return std::nullopt;
}

double SceneCompiler::pictureAt(const std::vector<Shot>& shots, double frame, const FrameRate& rate) {
    if (shots.empty())
        throw StudioError("No source picture.");
    const Shot* shown = &shots.back();
    for (const auto& shot : shots)
        if (shot.outputEndFrame && static_cast<double>(*shot.outputEndFrame) > frame) {
            shown = &shot;
            break;
        }
    if (shown->type == ShotKind::hold)
        return shown->atSeconds;
    const double into = std::max(0.0, frame - static_cast<double>(shown->outputStartFrame.value_or(0)));
    const double offset = shown->speed ? (shown->endSeconds - shown->startSeconds) * into /
                                             static_cast<double>(shown->outputFrames)
                                       : into / rate.value;
    return std::min(shown->startSeconds + offset, shown->endSeconds - tenthOfAMicrosecond);
}

std::string SceneCompiler::norm(std::string_view text) {
    const std::string lower = PlatformKit::lowercased(text);
    std::string kept;
    kept.reserve(lower.size());
    std::size_t at = 0;
    while (at < lower.size()) {
        const char32_t scalar = PlatformKit::decodeUTF8(lower, at);
        const bool letterOrNumber = (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
        if (letterOrNumber || scalar == U'.')
            PlatformKit::appendUTF8(kept, scalar);
    }
    while (!kept.empty() && kept.back() == '.')
        kept.pop_back();
    return kept;
}

std::optional<JSONValue> SceneCompiler::spokenWord(const JSONValue* words, std::string_view word,
                                                   std::int64_t occurrence) {
    const std::string target = norm(word);
    if (target.empty() || occurrence < 0)
        return std::nullopt;
    const JSONValue::Array* elements = words ? words->arrayValue() : nullptr;
    if (!elements)
        return std::nullopt;
    std::vector<std::string> tokens;
    tokens.reserve(elements->size());
    for (const auto& element : *elements)
        tokens.push_back(norm(jsString(element.isObject() ? element["text"] : nullptr)));
    const auto collect = [&](auto&& matches) {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < tokens.size(); ++i)
            if (matches(tokens[i]))
                found.push_back(i);
        return found;
    };
    std::vector<std::size_t> found = collect([&](const std::string& token) {
        return token == target || (token.starts_with(target) && token.size() > target.size() && token[target.size()] == '.');
    });
    if (static_cast<std::uint64_t>(occurrence) >= found.size())
        found = collect([&](const std::string& token) { return token.starts_with(target); });
    if (static_cast<std::uint64_t>(occurrence) >= found.size())
        return std::nullopt;
    return (*elements)[found[static_cast<std::size_t>(occurrence)]];
}

std::optional<double> SceneCompiler::wordTime(const JSONValue* words, std::string_view word, std::int64_t occurrence) {
    const std::optional<JSONValue> found = spokenWord(words, word, occurrence);
    const JSONValue* start = found && found->isObject() ? (*found)["start"] : nullptr;
    if (!start)
        return std::nullopt;
    return start->numberValue();
}

std::optional<double> SceneCompiler::wordLead(const Beat& beat, const AnchorWord& word) {
    const std::vector<std::string> pieces = PlatformKit::splitAtWhiteSpace(word.text);
    const std::string piece = pieces.empty() ? word.text : pieces.front();
    const JSONValue::Array* measured = beat.words.arrayValue();
    if (!beat.estimated && measured && !measured->empty())
        return wordTime(&beat.words, piece, word.occurrence - 1);
    const std::string target = norm(piece);
    if (target.empty() || word.occurrence < 1)
        return std::nullopt;
    std::vector<std::string> tokens;
    std::vector<std::size_t> lengths;
    std::size_t total = 0;
    for (const auto& written : PlatformKit::splitAtWhiteSpace(beat.text)) {
        tokens.push_back(norm(written));
        lengths.push_back(PlatformKit::graphemeCount(tokens.back()));
        total += lengths.back();
    }
    total = std::max<std::size_t>(total, 1);
    const auto find = [&](auto&& matches) -> std::optional<std::size_t> {
        std::int64_t seen = 0;
        for (std::size_t i = 0; i < tokens.size(); ++i)
            if (matches(tokens[i]) && ++seen == word.occurrence)
                return i;
        return std::nullopt;
    };
    std::optional<std::size_t> found = find([&](const std::string& token) {
        return token == target || (token.starts_with(target) && token.size() > target.size() && token[target.size()] == '.');
    });
    if (!found)
        found = find([&](const std::string& token) { return token.starts_with(target); });
    if (!found)
        return std::nullopt;
    std::size_t before = 0;
    for (std::size_t i = 0; i < *found; ++i)
        before += lengths[i];
    return static_cast<double>(before) / static_cast<double>(total) * static_cast<double>(beat.audioSamples) / 48000;
}

std::string SceneCompiler::opening(std::string_view text, std::size_t words) {
    const std::vector<std::string> all = PlatformKit::splitAtWhiteSpace(text);
    std::string quoted = "\u201C";
    for (std::size_t i = 0; i < std::min(words, all.size()); ++i) {
        if (i > 0)
            quoted += ' ';
        quoted += all[i];
    }
    if (all.size() > words)
        quoted += "\u2026";
    return quoted + "\u201D";
}

void SceneCompiler::issue(std::vector<Issue>& issues, std::string code, std::string message,
                          std::optional<std::string> narrationId, std::optional<double> outputSeconds,
                          std::optional<double> sourceSeconds) {
    const auto milliseconds = [](std::optional<double> seconds) -> std::optional<double> {
        if (!seconds)
            return std::nullopt;
        return std::round(*seconds * 1000) / 1000;
    };
    issues.push_back(Issue{std::move(code), std::move(message), std::nullopt, std::move(narrationId),
                           milliseconds(outputSeconds), milliseconds(sourceSeconds)});
}

} // namespace DodedaZid
