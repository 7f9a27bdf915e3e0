#include "DodedaZid/Compiler/Pacing.h"

#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Compiler/TutorialPlan.h"
#include "DodedaZid/Model/Tutorial.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/QualityContract.h"
#include "DodedaZid/Model/SceneEdit.h"
#include "DodedaZid/Model/StableSort.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>

namespace DodedaZid {

namespace {

using Pairs = std::vector<std::pair<double, double>>;

constexpr double nanosecond = 0.000000001;

Pairs merged(const Pairs& pairs, double shortest) {
    Pairs kept;
    for (const auto& [start, end] : pairs)
        if (std::isfinite(start) && std::isfinite(end) && end - start >= shortest)
            kept.emplace_back(start, end);
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Pairs result;
    for (const auto& pair : kept) {
        if (!result.empty() && pair.first <= result.back().second + nanosecond)
            result.back().second = std::max(result.back().second, pair.second);
        else
            result.push_back(pair);
    }
    return result;
}

// The parts of [start, end] that no covered stretch holds; covered is sorted by start.
Pairs uncovered(double start, double end, const Pairs& covered) {
    Pairs pieces;
    double at = start;
    for (const auto& [from, to] : covered) {
        if (to <= at)
            continue;
        if (from >= end)
            break;
        if (from > at)
            pieces.emplace_back(at, from);
        at = std::max(at, to);
        if (at >= end)
            break;
    }
    if (at < end)
        pieces.emplace_back(at, end);
    return pieces;
}

} // namespace

std::vector<AnalysisSpan> Pacing::normalizeSpans(const Pairs& still, const Pairs& wait, const Pairs& reading,
                                                 double minSeconds) {
    const double shortest = std::max(minSeconds - nanosecond, nanosecond);
    const std::pair<const char*, const Pairs*> kinds[] = {{"reading", &reading}, {"wait", &wait}, {"static", &still}};
    std::vector<AnalysisSpan> spans;
    Pairs covered;
    for (const auto& [kind, pairs] : kinds) {
        const Pairs own = merged(*pairs, shortest);
        for (const auto& [start, end] : own)
            for (const auto& [from, to] : uncovered(start, end, covered))
                if (to - from >= shortest)
                    spans.push_back(AnalysisSpan{from, to, kind});
        covered.insert(covered.end(), own.begin(), own.end());
        std::sort(covered.begin(), covered.end());
    }
    // Built reading, then wait, then static, so a stable sort keeps that order on ties.
    std::stable_sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return spans;
}

namespace {

enum class FrameKind { none, hold, wait, staticPicture, reading };

struct Frame {
    std::size_t shot = 0;
    std::int64_t k = 0;
    FrameKind kind = FrameKind::none;
    std::ptrdiff_t span = -1;
};

struct Change {
    std::int64_t a = 0;
    std::int64_t b = 0;
    bool trim = false;
    std::int64_t n = 0;
    std::vector<SceneCompiler::SpeedPiece> pieces;
};

struct Passage {
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::int64_t saved = 0;
};

// A setting of the reduction (seconds) as a whole count of frames or samples at the given
// rate, refused by name when it gives no usable count.
std::int64_t limitCount(double seconds, double perSecond, const char* name) {
    if (const auto count = MediaMath::roundedCountOrNone(seconds * perSecond); count && std::isfinite(seconds))
        return *count;
    throw StudioError(std::string("The silent-time reduction cannot use ") + name + " " + jsNumberString(seconds) + ".");
}

FrameKind kindOf(const std::string& word) {
    if (word == "reading")
        return FrameKind::reading;
    if (word == "wait")
        return FrameKind::wait;
    return FrameKind::staticPicture;
}

bool still(FrameKind kind) {
    return kind == FrameKind::hold || kind == FrameKind::staticPicture || kind == FrameKind::reading;
}

} // namespace

Pacing::ReductionResult Pacing::reduceUncovered(const std::vector<Shot>& editorShots,
                                                const std::vector<Covered>& covered, const FrameRate& rate,
                                                const SceneEdit& edit, const QualityContract& quality,
                                                const std::vector<AnalysisSpan>& spans, bool silent) {
    const double fps = rate.value;
    const double frameSeconds = static_cast<double>(rate.denominator) / static_cast<double>(rate.numerator);
    // Every limit is checked before any frame is looked at.
    const std::int64_t staticKeep =
        silent ? limitCount(quality.readingKeepSeconds(), fps, "readingKeepSeconds")
               : limitCount(quality.staticKeepSeconds(), fps, "staticKeepSeconds");
    const std::int64_t readingKeep = limitCount(quality.readingKeepSeconds(), fps, "readingKeepSeconds");
    const std::int64_t longestWait = limitCount(quality.maxWaitSeconds(), fps, "maxWaitSeconds");
    const double maxSpeed = quality.maxSpeed();
    if (!std::isfinite(maxSpeed) || maxSpeed <= 0)
        throw StudioError("The silent-time reduction cannot use maxSpeed " + jsNumberString(maxSpeed) + ".");
    const std::int64_t lead = limitCount(edit.speechLeadSeconds, 48000, "speechLeadSeconds");
    const std::int64_t gap = limitCount(edit.speechGapSeconds(), 48000, "speechGapSeconds");
    const double ramp = edit.speedRamp(&quality);
    if (!std::isfinite(ramp))
        throw StudioError("The silent-time reduction cannot use speedRampSeconds " + jsNumberString(ramp) + ".");
    std::int64_t totalFrames = 0;
    for (const auto& shot : editorShots)
        if (!shot.isRemoved() && shot.outputFrames >= 1)
            totalFrames += shot.outputFrames;
    SceneCompiler::checkSceneLimits(totalFrames, 0, rate);
    for (const auto& window : covered)
        if (std::abs(window.audioStartSample) > (std::int64_t{1} << 53) ||
            std::abs(window.audioSamples) > (std::int64_t{1} << 53))
            throw StudioError("The silent-time reduction cannot use a narration window beyond the scene limit.");

    // 1. Spans at least a frame long, in their (sorted, disjoint) order.
    std::vector<const AnalysisSpan*> usable;
    for (const auto& span : spans)
        if (span.end - span.start >= frameSeconds - 1e-9)
            usable.push_back(&span);

    // 3. One record per output frame of the editor time line.
    std::vector<Frame> frames;
    frames.reserve(static_cast<std::size_t>(totalFrames));
    for (std::size_t r = 0; r < editorShots.size(); ++r) {
        const Shot& shot = editorShots[r];
        if (shot.isRemoved() || shot.outputFrames < 1)
            continue;
        for (std::int64_t k = 0; k < shot.outputFrames; ++k) {
            Frame frame{r, k, FrameKind::none, -1};
            if (shot.type == ShotKind::hold) {
                frame.kind = FrameKind::hold;
            } else if (shot.type == ShotKind::play && !shot.speed && !usable.empty()) {
                const double t = shot.startSeconds + static_cast<double>(k) * frameSeconds;
                auto after = std::upper_bound(usable.begin(), usable.end(), t + 1e-9,
                                              [](double at, const AnalysisSpan* span) { return at < span->start; });
                if (after != usable.begin()) {
                    const AnalysisSpan* span = *std::prev(after);
                    if (t + frameSeconds <= span->end + 1e-9) {
                        frame.kind = kindOf(span->kind);
                        frame.span = std::prev(after) - usable.begin();
                    }
                }
            }
            frames.push_back(frame);
        }
    }
    const auto sampleOf = [&](std::int64_t frame) {
        return jsRoundInt(static_cast<double>(rate.denominator) * static_cast<double>(frame) * 48000 /
                          static_cast<double>(rate.numerator));
    };
    const auto count = static_cast<std::int64_t>(frames.size());

    // 4. Frames that a covered window protects.
    std::vector<bool> flagged(frames.size(), false);
    for (const auto& window : covered) {
        const std::int64_t from = window.audioStartSample - lead;
        const std::int64_t until = window.audioStartSample + window.audioSamples + gap;
        std::int64_t j = jsFloorInt(static_cast<double>(rate.numerator) * static_cast<double>(from) /
                                    (static_cast<double>(rate.denominator) * 48000)) -
                         1;
        j = std::max<std::int64_t>(j, 0);
        for (; j < count; ++j) {
            if (sampleOf(j) >= until)
                break;
            if (sampleOf(j + 1) > from)
                flagged[static_cast<std::size_t>(j)] = true;
        }
    }

    // 5. The passages to cut or speed up, by shot.
    std::map<std::size_t, std::vector<Change>> changes;
    std::int64_t i = 0;
    while (i < count) {
        const Frame& frame = frames[static_cast<std::size_t>(i)];
        if (flagged[static_cast<std::size_t>(i)] || frame.kind == FrameKind::none) {
            ++i;
            continue;
        }
        if (frame.kind == FrameKind::wait) {
            std::int64_t end = i + 1;
            while (end < count && !flagged[static_cast<std::size_t>(end)] &&
                   frames[static_cast<std::size_t>(end)].kind == FrameKind::wait &&
                   frames[static_cast<std::size_t>(end)].shot == frame.shot &&
                   frames[static_cast<std::size_t>(end)].span == frame.span)
                ++end;
            const std::int64_t length = end - i;
            const std::int64_t target =
                std::max(longestWait, jsCeilInt(static_cast<double>(length) / maxSpeed));
            if (target < length) {
                auto pieces = SceneCompiler::speedPieces(static_cast<double>(length) * frameSeconds,
                                                         static_cast<double>(length) / static_cast<double>(target),
                                                         ramp, rate);
                std::int64_t sped = 0;
                for (const auto& piece : pieces)
                    sped += piece.frames;
                if (sped < length) {
                    if (pieces.size() < 2)
                        pieces.clear();
                    changes[frame.shot].push_back(Change{frame.k, frame.k + length, false, sped, std::move(pieces)});
                }
            }
            i = end;
            continue;
        }
        std::int64_t end = i;
        std::int64_t held = 0;
        bool reading = false;
        std::vector<const Frame*> collected;
        while (end < count && !flagged[static_cast<std::size_t>(end)] && still(frames[static_cast<std::size_t>(end)].kind)) {
            const Frame& member = frames[static_cast<std::size_t>(end)];
            if (member.kind == FrameKind::hold)
                ++held;
            else
                collected.push_back(&member);
            reading = reading || member.kind == FrameKind::reading;
            ++end;
        }
        const std::int64_t keep = std::max<std::int64_t>(reading ? readingKeep : staticKeep, 1);
        const auto stays = static_cast<std::size_t>(std::max<std::int64_t>(keep - held, 1));
        for (std::size_t c = stays; c < collected.size(); ++c) {
            auto& own = changes[collected[c]->shot];
            if (!own.empty() && own.back().trim && own.back().b == collected[c]->k)
                own.back().b += 1;
            else
                own.push_back(Change{collected[c]->k, collected[c]->k + 1, true, 0, {}});
        }
        i = end;
    }

    // 6 and 7. The shots again, with their passages cut or sped up and fresh ids.
    std::unordered_set<std::string> used;
    for (const auto& shot : editorShots)
        if (shot.id)
            used.insert(*shot.id);
    const auto uniqueId = [&](const Shot& shot, std::int64_t from) {
        const std::string base = jsPrefix(shot.id ? *shot.id : "undefined", 58);
        std::string candidate = base + "-r" + std::to_string(from);
        for (std::int64_t n = 1; used.contains(candidate); ++n)
            candidate = base + "-r" + std::to_string(from) + "-" + std::to_string(n);
        used.insert(candidate);
        return candidate;
    };
    const auto copyOf = [&](const Shot& shot, std::int64_t from, std::int64_t to) {
        Shot copy = shot;
        copy.startSeconds = shot.startSeconds + static_cast<double>(from) / fps;
        copy.endSeconds = to == shot.outputFrames ? shot.endSeconds : shot.startSeconds + static_cast<double>(to) / fps;
        copy.outputFrames = to - from;
        if (from > 0)
            copy.id = uniqueId(shot, from);
        return copy;
    };

    ReductionResult result;
    std::vector<Passage> passages;
    std::int64_t passageCount = 0;
    for (std::size_t r = 0; r < editorShots.size(); ++r) {
        const Shot& shot = editorShots[r];
        const auto found = changes.find(r);
        if (found == changes.end()) {
            result.editor.push_back(shot);
            continue;
        }
        const std::vector<Change> ordered =
            stableSorted(found->second, [](const Change& x, const Change& y) { return x.a < y.a; });
        passageCount += static_cast<std::int64_t>(ordered.size());
        const std::int64_t outputStart = shot.start();
        std::int64_t cursor = 0;
        for (const auto& change : ordered) {
            if (cursor < change.a)
                result.editor.push_back(copyOf(shot, cursor, change.a));
            Shot passage = copyOf(shot, change.a, change.b);
            if (change.trim) {
                passage.removed = true;
                passage.reason = "static-trim";
                result.editor.push_back(passage);
                passages.push_back({outputStart + change.a, outputStart + change.b, change.b - change.a});
                result.summary.trimmedFrames += change.b - change.a;
            } else {
                if (change.pieces.empty()) {
                    passage.outputFrames = change.n;
                    passage.speed = fps * (passage.endSeconds - passage.startSeconds) / static_cast<double>(change.n);
                    result.editor.push_back(passage);
                } else {
                    double start = passage.startSeconds;
                    for (std::size_t p = 0; p < change.pieces.size(); ++p) {
                        Shot piece = passage;
                        piece.startSeconds = start;
                        piece.endSeconds =
                            p + 1 == change.pieces.size() ? passage.endSeconds : start + change.pieces[p].seconds;
                        piece.outputFrames = change.pieces[p].frames;
                        const double sourceFrames = fps * (piece.endSeconds - piece.startSeconds);
                        if (static_cast<double>(piece.outputFrames) >= sourceFrames - 1e-9)
                            piece.speed.reset();
                        else
                            piece.speed = sourceFrames / static_cast<double>(piece.outputFrames);
                        if (p != change.pieces.size() / 2)
                            piece.reason = "speed-ramp";
                        if (p > 0 && change.a > 0)
                            piece.id = uniqueId(shot, change.a);
                        start = piece.endSeconds;
                        result.editor.push_back(std::move(piece));
                    }
                }
                const std::int64_t length = change.b - change.a;
                passages.push_back({outputStart + change.a, outputStart + change.b, length - change.n});
                result.summary.spedSourceFrames += length;
                result.summary.spedOutputFrames += change.n;
            }
            cursor = change.b;
        }
        if (cursor < shot.outputFrames)
            result.editor.push_back(copyOf(shot, cursor, shot.outputFrames));
    }

    // 8. Where each covered window starts now.
    for (const auto& window : covered) {
        const std::int64_t start = window.audioStartSample;
        std::int64_t saved = 0;
        for (const auto& passage : passages) {
            if (sampleOf(passage.from) < start + window.audioSamples + gap && sampleOf(passage.to) > start - lead)
                throw StudioError("Internal pacing error: a reduced passage overlaps narration.");
            if (sampleOf(passage.to) <= start)
                saved += passage.saved;
        }
        result.starts.push_back(saved == 0 ? start
                                           : jsRoundInt(static_cast<double>(start) -
                                                        static_cast<double>(rate.denominator) *
                                                            static_cast<double>(saved) * 48000 /
                                                            static_cast<double>(rate.numerator)));
    }

    // 9. The summary.
    for (const auto& passage : passages)
        result.summary.savedFrames += passage.saved;
    result.summary.passages = passageCount;
    return result;
}

Pacing::SilenceStats Pacing::silenceStats(const std::vector<Shot>& shots, const std::vector<Beat>& beats,
                                          const FrameRate& rate,
                                          const std::map<std::string, std::vector<AnalysisSpan>>& spans,
                                          const std::set<std::string>& exempt, const std::vector<FrameRange>& animated,
                                          const std::vector<FrameRange>& sounds) {
    SilenceStats stats;
    stats.totalFrames = shots.empty() ? 0 : shots.back().outputEndFrame.value_or(0);
    const std::int64_t total = std::max<std::int64_t>(stats.totalFrames, 0);
    // The measure holds a flag per frame and walks every frame: a schedule beyond the
    // assembly limit (only a damaged schedule document can be) is refused before that.
    double walked = 0;
    for (const auto& shot : shots)
        walked += static_cast<double>(std::max<std::int64_t>(shot.outputFrames, 0));
    if (!(static_cast<double>(total) / rate.value <= 14400) || !(walked / rate.value <= 14400))
        throw StudioError("Tutorial exceeds the four-hour / 10,000-shot assembly limit.");
    std::vector<bool> isAnimated(static_cast<std::size_t>(total), false);
    std::vector<bool> voiced(static_cast<std::size_t>(total), false);
    for (const auto& [s, e] : animated)
        for (std::int64_t f = std::max<std::int64_t>(s, 0); f < std::min(e, total); ++f)
            isAnimated[static_cast<std::size_t>(f)] = true;
    const auto sampleOf = [&](std::int64_t frame) {
        return jsRoundInt(static_cast<double>(rate.denominator) * static_cast<double>(frame) * 48000 /
                          static_cast<double>(rate.numerator));
    };
    std::vector<FrameRange> windows;
    for (const auto& beat : beats)
        windows.emplace_back(beat.start(), beat.start() + beat.audioSamples);
    windows.insert(windows.end(), sounds.begin(), sounds.end());
    for (const auto& [m, g] : windows) {
        std::int64_t p = jsFloorInt(static_cast<double>(rate.numerator) * static_cast<double>(m) /
                                    (static_cast<double>(rate.denominator) * 48000)) -
                         1;
        for (p = std::max<std::int64_t>(p, 0); p < total; ++p) {
            if (sampleOf(p) >= g)
                break;
            if (sampleOf(p + 1) > m)
                voiced[static_cast<std::size_t>(p)] = true;
        }
    }
    const double frameSeconds = static_cast<double>(rate.denominator) / static_cast<double>(rate.numerator);
    for (const auto& shot : shots) {
        const bool isExempt = exempt.contains(shot.sceneId);
        const auto own = spans.find(shot.sceneId);
        const std::vector<AnalysisSpan>* sceneSpans = own == spans.end() ? nullptr : &own->second;
        const double step = shot.type != ShotKind::play ? 0
                            : shot.speed ? (shot.endSeconds - shot.startSeconds) / static_cast<double>(shot.outputFrames)
                                         : frameSeconds;
        const std::int64_t base = shot.start();
        for (std::int64_t i = 0; i < shot.outputFrames; ++i) {
            const std::int64_t pos = base + i;
            const bool inside = pos >= 0 && pos < total;
            bool isStatic = false;
            if (shot.type != ShotKind::graphic && !(inside && isAnimated[static_cast<std::size_t>(pos)])) {
                if (shot.type == ShotKind::hold) {
                    isStatic = true;
                } else if (sceneSpans && !sceneSpans->empty()) {
                    const double t = shot.startSeconds + step * static_cast<double>(i);
                    const auto after = std::upper_bound(sceneSpans->begin(), sceneSpans->end(), t + 1e-9,
                                                        [](double at, const AnalysisSpan& span) { return at < span.start; });
                    isStatic = after != sceneSpans->begin() && t + step <= std::prev(after)->end + 1e-9;
                }
            }
            const bool isVoiced = inside && voiced[static_cast<std::size_t>(pos)];
            if (isStatic) {
                stats.staticFrames += 1;
                if (!isExempt && !isVoiced) {
                    stats.silentStatic += 1;
                    if (!stats.runs.empty() && stats.runs.back().end == pos) {
                        SilenceRun& run = stats.runs.back();
                        run.end = pos + 1;
                        if (std::find(run.scenes.begin(), run.scenes.end(), shot.sceneId) == run.scenes.end())
                            run.scenes.push_back(shot.sceneId);
                    } else {
                        stats.runs.push_back(SilenceRun{pos, pos + 1, shot.sceneId, {shot.sceneId}});
                    }
                }
            } else if (!isExempt && !isVoiced) {
                stats.silentMoving += 1;
            }
        }
    }
    return stats;
}

std::vector<Pacing::FrameRange> Pacing::animatedFrames(const std::vector<ResolvedOverlay>& overlays,
                                                       const std::vector<ResolvedTransition>& transitions,
                                                       const std::optional<ResolvedTransition>& sceneTransition) {
    std::vector<FrameRange> ranges;
    for (const auto& overlay : overlays)
        ranges.emplace_back(overlay.startFrame, overlay.startFrame + overlay.frames);
    for (const auto& transition : transitions) {
        const std::int64_t start = transition.startFrame.value_or(0);
        ranges.emplace_back(start, start + transition.frames);
    }
    if (sceneTransition)
        ranges.emplace_back(0, sceneTransition->frames);
    return ranges;
}

std::optional<std::vector<AnalysisSpan>> Pacing::staticSpans(const std::optional<PictureAnalysis>& analysis,
                                                             const FrameRate& rate) {
    if (!analysis || analysis->status != "current")
        return std::nullopt;
    const double frameSeconds = static_cast<double>(rate.denominator) / static_cast<double>(rate.numerator);
    std::vector<AnalysisSpan> kept;
    for (const auto& span : analysis->spans.value_or(std::vector<AnalysisSpan>{}))
        if (span.kind != "wait" && span.end - span.start >= frameSeconds - 1e-9)
            kept.push_back(span);
    return kept;
}

AssemblyPacing Pacing::assemblyPacing(const Tutorial& tutorial, const TutorialPlan& plan, const PacingInputs& inputs) {
    const QualityContract contract = tutorial.quality.value_or(QualityContract());
    std::set<std::string> exempt(inputs.silentScenes.begin(), inputs.silentScenes.end());
    exempt.insert(contract.allowDeadAirScenes.begin(), contract.allowDeadAirScenes.end());
    AssemblyPacing pacing;
    std::map<std::string, std::vector<AnalysisSpan>> spans;
    for (const auto& scene : plan.scenes) {
        if (scene.kind && *scene.kind == "title")
            continue;
        const auto analysis = inputs.pictureAnalysis.find(scene.sceneId);
        if (analysis != inputs.pictureAnalysis.end() && analysis->second.status == "current")
            spans[scene.sceneId] = *staticSpans(analysis->second, plan.rate);
        else
            pacing.analysisMissing.push_back(scene.sceneId);
    }
    std::vector<Shot> shots;
    for (const auto& shot : plan.shots)
        if (shot.reason != PlanEnding::reason)
            shots.push_back(shot);
    const std::vector<FrameRange> animated =
        animatedFrames(plan.overlays.value_or(std::vector<ResolvedOverlay>{}),
                       plan.transitions.value_or(std::vector<ResolvedTransition>{}), std::nullopt);
    std::vector<FrameRange> sounds;
    if (plan.appSound)
        for (const auto& span : plan.appSound->audible)
            sounds.emplace_back(span.start, span.end);
    const SilenceStats stats = silenceStats(shots, plan.beats, plan.rate, spans, exempt, animated, sounds);
    const double fps = plan.rate.value;
    const double limit = contract.maxSilentStaticSeconds();
    double longest = 0;
    for (const auto& run : stats.runs) {
        const double seconds = static_cast<double>(run.end - run.start) / fps;
        longest = std::max(longest, seconds);
        if (seconds > limit + 1e-6)
            pacing.issues.push_back(PacingIssue{
                "DEAD_AIR", run.sceneId, run.scenes, static_cast<double>(run.start) / fps,
                static_cast<double>(run.end) / fps, seconds,
                jsToFixed(seconds, 2) + " s of silent, unchanging picture at " +
                    studioTime(static_cast<double>(run.start) / fps, true) + "\u2013" +
                    studioTime(static_cast<double>(run.end) / fps, true) +
                    (run.scenes.size() > 1 ? " across a scene join" : "") + " (limit " + jsNumberString(limit) + " s)."});
    }
    if (!plan.beats.empty() && !plan.scenes.empty() && !exempt.contains(plan.scenes.front().sceneId)) {
        const Beat* first = &plan.beats.front();
        for (const auto& beat : plan.beats)
            if (beat.start() < first->start())
                first = &beat;
        const double t = static_cast<double>(first->start()) / 48000;
        const double opening = contract.maxOpeningSilenceSeconds();
        if (t > opening + 1e-6)
            pacing.issues.push_back(PacingIssue{"OPENING_SILENCE", plan.scenes.front().sceneId, std::nullopt, 0, t, t,
                                                "The first narration starts at " + studioTime(t, true) + " (limit " +
                                                    jsNumberString(opening) + " s)."});
    }
    pacing.longestSilentStaticSeconds = longest;
    pacing.totalSilentStaticSeconds = static_cast<double>(stats.silentStatic) / fps;
    pacing.silentMovingSeconds = static_cast<double>(stats.silentMoving) / fps;
    pacing.frozenShare =
        stats.totalFrames > 0 ? static_cast<double>(stats.staticFrames) / static_cast<double>(stats.totalFrames) : 0;
    return pacing;
}

std::optional<JSONObject> Pacing::silenceSummary(const ScenePlan& plan, const std::optional<PictureAnalysis>& analysis,
                                                 bool exempt) {
    if (plan.shots.empty())
        return std::nullopt;
    std::map<std::string, std::vector<AnalysisSpan>> spans;
    if (auto found = staticSpans(analysis, plan.rate))
        spans[plan.sceneId] = std::move(*found);
    std::set<std::string> exempted;
    if (exempt)
        exempted.insert(plan.sceneId);
    const SilenceStats stats = silenceStats(plan.shots, plan.beats, plan.rate, spans, exempted,
                                            animatedFrames(plan.overlays, {}, plan.transition), {});
    const double fps = plan.rate.value;
    double longest = 0;
    for (const auto& run : stats.runs)
        longest = std::max(longest, static_cast<double>(run.end - run.start) / fps);
    JSONObject summary;
    summary.set("analysis", JSONValue(plan.sceneKind && *plan.sceneKind == "title"
                                          ? std::string("graphic")
                                          : (analysis ? analysis->status : std::string("missing"))));
    summary.set("exempt", JSONValue(exempt));
    summary.set("longestSilentStaticSeconds", JSONValue(longest));
    summary.set("totalSilentStaticSeconds", JSONValue(static_cast<double>(stats.silentStatic) / fps));
    summary.set("silentMovingSeconds", JSONValue(static_cast<double>(stats.silentMoving) / fps));
    summary.set("frozenShare", JSONValue(stats.totalFrames > 0 ? static_cast<double>(stats.staticFrames) /
                                                                     static_cast<double>(stats.totalFrames)
                                                               : 0.0));
    return summary;
}

} // namespace DodedaZid
