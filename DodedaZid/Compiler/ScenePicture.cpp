#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/Compiler/WordHolds.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/Model/StableSort.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace DodedaZid {

namespace {

constexpr double cutSlack = 0.00000001;

std::int64_t halfUp(double x, const std::string& what) {
    return MediaMath::roundedCount(x, what + " has no frame count.");
}

} // namespace

std::vector<SceneCompiler::CutInterval> SceneCompiler::freezeUnion(const std::vector<EditCut>& cuts) {
    std::vector<EditCut> freezes;
    for (const auto& cut : cuts)
        if (cut.action == "freeze")
            freezes.push_back(cut);
    freezes = stableSorted(freezes, [](const EditCut& a, const EditCut& b) { return a.startSeconds < b.startSeconds; });
    std::vector<CutInterval> merged;
    for (const auto& cut : freezes) {
        if (!merged.empty() && cut.startSeconds <= merged.back().second + cutSlack)
            merged.back().second = std::max(merged.back().second, cut.endSeconds);
        else
            merged.emplace_back(cut.startSeconds, cut.endSeconds);
    }
    return merged;
}

SceneCompiler::Rebuilt SceneCompiler::applyFreezes(const std::vector<Shot>& shots,
                                                   const std::vector<CutInterval>& freezes, const FrameRate& rate,
                                                   const SourceRange& range,
                                                   const std::optional<std::string>& sourceId) {
    const double fps = rate.value;
    const double last = std::max(range.start, range.end - 1 / fps);
    std::vector<Shot> pieces;
    for (std::size_t index = 0; index < shots.size(); ++index) {
        const Shot& shot = shots[index];
        if (shot.type != ShotKind::play || shot.isRemoved() || (sourceId && shot.sourceId != *sourceId)) {
            pieces.push_back(shot);
            continue;
        }
        const std::string base = shot.id ? *shot.id : "passage-" + std::to_string(index);
        const double step = shot.speed ? (shot.endSeconds - shot.startSeconds) / static_cast<double>(shot.outputFrames)
                                       : 1 / fps;
        const double perSecond = 1 / step;
        struct Frozen {
            std::int64_t lo;
            std::int64_t hi;
            double picture;
        };
        std::vector<Frozen> frozen;
        for (const auto& [a, b] : freezes) {
            const double lo = std::max(std::ceil(perSecond * (a - shot.startSeconds) - cutSlack), 0.0);
            const double hi = std::min(std::floor(perSecond * (b - shot.startSeconds) + cutSlack),
                                       static_cast<double>(shot.outputFrames));
            if (lo < hi)
                frozen.push_back({static_cast<std::int64_t>(lo), static_cast<std::int64_t>(hi),
                                  a > range.start + 1 / fps ? std::max(range.start, a - 1 / fps) : std::min(last, b)});
        }
        if (frozen.empty()) {
            pieces.push_back(shot);
            continue;
        }
        std::set<std::int64_t> bounds{0, shot.outputFrames};
        for (const auto& f : frozen) {
            bounds.insert(f.lo);
            bounds.insert(f.hi);
        }
        const std::int64_t baseStart = shot.baseStartFrame ? *shot.baseStartFrame : shot.start();
        const std::string prefix = jsPrefix(base, 58);
        for (auto at = bounds.begin(); std::next(at) != bounds.end(); ++at) {
            const std::int64_t u = *at;
            const std::int64_t v = *std::next(at);
            const auto held = std::find_if(frozen.begin(), frozen.end(), [&](const Frozen& f) { return f.lo <= u && v <= f.hi; });
            Shot piece;
            if (held != frozen.end()) {
                piece = Shot(ShotKind::hold, v - u, "freeze", shot.sceneId, shot.sourceId);
                piece.atSeconds = held->picture;
                piece.id = u == 0 ? prefix + "-frz" : prefix + "-frz" + std::to_string(u);
                piece.removed = false;
            } else {
                piece = shot;
                piece.outputFrames = v - u;
                if (!shot.speed) {
                    piece.startSeconds = shot.startSeconds + static_cast<double>(u) / fps;
                    piece.endSeconds = std::min(shot.endSeconds, shot.startSeconds + static_cast<double>(v) / fps);
                } else {
                    piece.startSeconds = shot.startSeconds + step * static_cast<double>(u);
                    piece.endSeconds =
                        v == shot.outputFrames ? shot.endSeconds : shot.startSeconds + step * static_cast<double>(v);
                }
                piece.id = u == 0 ? base : prefix + "-at" + std::to_string(u);
            }
            piece.baseStartFrame = u + baseStart;
            pieces.push_back(std::move(piece));
        }
    }
    return rebuild(pieces, rate);
}

std::optional<double> SceneCompiler::overlayStartSeconds(const Overlay& overlay, const std::vector<Beat>& beats,
                                                         std::vector<std::string>& warnings,
                                                         const std::map<std::string, double>* fixed) {
    const OverlayStart& start = overlay.start;
    if (start.kind == OverlayStart::Kind::scene) {
        if (fixed)
            if (const auto found = fixed->find(overlay.id); found != fixed->end())
                return found->second;
        return start.seconds;
    }
    const auto beat = std::find_if(beats.begin(), beats.end(), [&](const Beat& b) { return b.itemId == start.narrationId; });
    if (beat == beats.end()) {
        warnings.push_back("Overlay " + overlay.id + " follows narration that is not in this edit; it is not shown.");
        return std::nullopt;
    }
    const double base = static_cast<double>(beat->start()) / 48000;
    if (start.word && !start.word->empty()) {
        const auto word = spokenWord(&beat->words, *start.word, start.occurrence.value_or(0));
        const JSONValue* at = word && word->isObject() ? (*word)["start"] : nullptr;
        if (at && at->numberValue())
            return start.offsetSeconds + base + *at->numberValue();
        warnings.push_back("Overlay " + overlay.id + ": \u201C" + *start.word + "\u201D has no measured word time" +
                           (beat->estimated ? " yet" : "") + "; it starts with its narration.");
        return start.offsetSeconds + base;
    }
    return start.offsetSeconds + base;
}

std::vector<ResolvedOverlay> SceneCompiler::resolveOverlays(const Scene& scene, const std::vector<Beat>& beats,
                                                            const FrameRate& rate, std::int64_t totalFrames,
                                                            std::vector<std::string>& warnings,
                                                            const std::map<std::string, double>& fixed) {
    const double fps = rate.value;
    std::vector<ResolvedOverlay> resolved;
    for (const auto& overlay : scene.overlays.value_or(std::vector<Overlay>{})) {
        const std::optional<double> seconds = overlayStartSeconds(overlay, beats, warnings, &fixed);
        if (!seconds)
            continue;
        const std::int64_t h = halfUp(fps * *seconds, "Overlay " + overlay.id);
        const std::int64_t m = halfUp(fps * overlay.durationSeconds, "Overlay " + overlay.id);
        const std::int64_t start = std::max<std::int64_t>(0, std::min(totalFrames - 1, h));
        const std::int64_t offset = start - h;
        const std::int64_t frames = std::min(totalFrames - start, m - offset);
        if (frames < 1) {
            warnings.push_back("Overlay " + overlay.id + " lies outside the scene picture.");
            continue;
        }
        if (frames < m)
            warnings.push_back("Overlay " + overlay.id + " is cut short by " +
                               jsToFixed(static_cast<double>(m - frames) / fps, 2) + " s at the scene edge.");
        ResolvedOverlay placed;
        placed.id = overlay.id;
        placed.sceneId = scene.id;
        placed.startFrame = start;
        placed.frames = frames;
        placed.durationSeconds = static_cast<double>(m) / fps;
        placed.offsetFrames = offset;
        placed.graphic = overlay.fields.content();
        resolved.push_back(std::move(placed));
    }
    return resolved;
}

std::vector<SceneCompiler::OverlayShield> SceneCompiler::overlayShields(const Scene& scene,
                                                                        const std::vector<Beat>& beats) {
    std::vector<OverlayShield> shields;
    for (const auto& overlay : scene.overlays.value_or(std::vector<Overlay>{})) {
        std::vector<std::string> dropped;
        const std::optional<double> seconds = overlayStartSeconds(overlay, beats, dropped, nullptr);
        if (!seconds)
            continue;
        const std::int64_t start = halfUp(*seconds * 48000, "Overlay " + overlay.id);
        const std::int64_t samples = halfUp(overlay.durationSeconds * 48000, "Overlay " + overlay.id);
        shields.push_back(OverlayShield{overlay.id, overlay.start.kind == OverlayStart::Kind::scene,
                                        Pacing::Covered{std::max<std::int64_t>(start, 0), std::max<std::int64_t>(samples, 1)}});
    }
    return shields;
}

std::vector<Pacing::Covered> SceneCompiler::soundShields(const std::vector<AnalysisSpan>& sound,
                                                         const std::vector<Shot>& shots, const FrameRate& rate) {
    std::vector<Pacing::Covered> shields;
    for (const auto& span : sound) {
        const Shot* first = nullptr;
        const Shot* last = nullptr;
        for (const auto& shot : shots)
            if (shot.type == ShotKind::play && !shot.isRemoved() && span.start < shot.endSeconds &&
                span.end > shot.startSeconds) {
                if (!first)
                    first = &shot;
                last = &shot;
            }
        if (!first)
            continue;
        const std::optional<double> f =
            sourceFrame({*first}, std::max(span.start, first->startSeconds), first->sourceId);
        const std::optional<double> l = sourceFrame({*last}, std::min(span.end, last->endSeconds), last->sourceId);
        const std::int64_t c = rate.sample(f ? *f : static_cast<double>(first->start()));
        const std::int64_t d = rate.sample(l ? *l : static_cast<double>(last->outputEndFrame.value_or(0)));
        if (c < d)
            shields.push_back(Pacing::Covered{c, d - c});
    }
    return shields;
}

Issue SceneCompiler::longHold(const std::vector<Shot>& shots, std::size_t first, std::size_t last, double seconds,
                              double limit, const std::vector<Beat>& beats, const FrameRate& rate) {
    const double fps = rate.value;
    const std::int64_t o = shots[first].start();
    const std::int64_t z = shots[last].outputEndFrame.value_or(0);
    const std::int64_t u = rate.sample(o);
    const std::int64_t t = rate.sample(z);
    std::vector<double> frozen;
    std::vector<std::string> reasons;
    for (std::size_t i = first; i <= last; ++i) {
        const Shot& shot = shots[i];
        if (std::none_of(frozen.begin(), frozen.end(), [&](double at) { return std::fabs(at - shot.atSeconds) <= 0.0000001; }))
            frozen.push_back(shot.atSeconds);
        const std::string reason = shot.reason == "inserted" && shot.id ? "inserted hold " + *shot.id : shot.reason;
        if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
            reasons.push_back(reason);
    }
    std::string framesText;
    if (frozen.size() == 1) {
        framesText = "frozen take frame " + jsToFixed(frozen[0], 2) + " s";
    } else {
        framesText = "frozen take frames ";
        for (std::size_t i = 0; i + 1 < frozen.size(); ++i)
            framesText += (i > 0 ? ", " : "") + jsToFixed(frozen[i], 2) + " s";
        framesText += " and " + jsToFixed(frozen.back(), 2) + " s";
    }
    std::string reasonsText;
    for (std::size_t i = 0; i < reasons.size(); ++i)
        reasonsText += (i > 0 ? ", " : "") + reasons[i];

    const Beat* speaking = nullptr;
    for (auto beat = beats.rbegin(); beat != beats.rend(); ++beat)
        if (beat->start() <= u && u < beat->start() + beat->audioSamples) {
            speaking = &*beat;
            break;
        }
    if (!speaking)
        for (const auto& beat : beats)
            if (u < beat.start() && beat.start() < t) {
                speaking = &beat;
                break;
            }
    const Beat* waiting = nullptr;
    for (const auto& beat : beats)
        if (beat.start() >= u && (!speaking || beat.itemId != speaking->itemId) && beat.anchor && !beat.anchor->asOutput()) {
            waiting = &beat;
            break;
        }

    std::string message = "A " + jsToFixed(seconds, 2) + " s hold at " + jsToFixed(static_cast<double>(o) / fps, 2) +
                          "\u2013" + jsToFixed(static_cast<double>(z) / fps, 2) + " s of the scene (" + framesText +
                          ", " + reasonsText + ") exceeds the " + jsNumberString(limit) + " s limit";
    if (speaking)
        message += ": " + speaking->itemId + " " + opening(speaking->text, 4) + " is still speaking";
    if (waiting)
        message += std::string(speaking ? " while " : ": ") + waiting->itemId + " " + opening(waiting->text, 4) +
                   " waits for its anchor (" + anchorText(waiting->anchor).value_or("the recording") + ")";
    std::vector<std::string> advice;
    if (waiting)
        advice.push_back("anchor " + waiting->itemId + " earlier");
    if (speaking)
        advice.push_back("split " + speaking->itemId + " over the actions it describes");
    std::string adviceText;
    if (!waiting && !speaking) {
        adviceText = "Improve the recording/narration";
    } else {
        advice.push_back("show more of the recording");
        for (std::size_t i = 0; i < advice.size(); ++i)
            adviceText += (i > 0 ? ", " : "") + advice[i];
        adviceText[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(adviceText[0])));
    }
    message += ". " + adviceText +
               ", or allow it (edit.allowLongHolds) where the picture is worth looking at while the sentence ends";
    if (speaking)
        message += "; shorten " + speaking->itemId + " only where the kind's pace is quick";
    message += ".";
    std::vector<Issue> issues;
    const std::optional<std::string> narrationId =
        speaking ? std::optional<std::string>(speaking->itemId)
                 : (waiting ? std::optional<std::string>(waiting->itemId) : std::nullopt);
    issue(issues, "LONG_HOLD", message, narrationId, static_cast<double>(o) / fps, frozen.front());
    return issues.front();
}

Framing SceneCompiler::shownFraming(const Framing& framing, const std::optional<FramingPicture>& picture,
                                    bool hidesPointer) {
    Framing shown = picture ? picture->applied(framing) : framing;
    if (hidesPointer) {
        if (!shown.cursor)
            shown.cursor = FramingCursor();
        shown.cursor->hidden = true;
    }
    return shown;
}

std::optional<ResolvedTransition> SceneCompiler::transitionOf(const Scene& scene, const FrameRate& rate) {
    if (!scene.transition || scene.transition->type == "cut")
        return std::nullopt;
    const Transition& transition = *scene.transition;
    std::optional<double> seconds = transition.durationSeconds;
    if (!seconds) {
        const auto& defaults = Transition::defaultSeconds();
        const auto found = defaults.find(transition.type);
        if (found == defaults.end())
            return std::nullopt;
        seconds = found->second;
    }
    const std::optional<std::int64_t> frames = MediaMath::roundedCountOrNone(rate.value * *seconds);
    if (!frames || *frames <= 0)
        return std::nullopt;
    const std::optional<std::string> color =
        transition.color && !transition.color->empty() ? transition.color : std::nullopt;
    return ResolvedTransition(transition.type, *frames, color, transition.direction());
}

} // namespace DodedaZid
