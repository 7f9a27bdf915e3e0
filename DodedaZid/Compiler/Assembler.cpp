#include "DodedaZid/Compiler/Assembler.h"

#include "DodedaZid/Compiler/Pacing.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/OutputProfile.h"
#include "DodedaZid/Model/Tutorial.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid {

OutputPoint Assembler::outputAt(const OutputTimeline& timeline, double seconds) {
    if (timeline.shots.empty())
        throw StudioError("No output picture is available.");
    const double fps = timeline.rate.value;
    double t = std::isnan(seconds) ? 0 : seconds;
    t = std::min(timeline.durationSeconds, t);
    t = std::max(0.0, t);
    const Shot* shown = &timeline.shots.back();
    for (const auto& shot : timeline.shots) {
        if (t < static_cast<double>(shot.outputEndFrame.value_or(0)) / fps) {
            shown = &shot;
            break;
        }
    }
    double sourceSeconds = 0;
    if (shown->type == ShotKind::hold) {
        sourceSeconds = shown->atSeconds;
    } else {
        const double elapsed = std::max(0.0, t - static_cast<double>(shown->start()) / fps);
        if (shown->type == ShotKind::graphic) {
            sourceSeconds = elapsed + static_cast<double>(shown->graphicOffsetFrames.value_or(0)) / fps;
        } else {
            const double k = shown->speed
                                 ? fps * (shown->endSeconds - shown->startSeconds) / static_cast<double>(shown->outputFrames)
                                 : 1.0;
            const double last = shown->endSeconds - 0.0000001;
            const double played = shown->startSeconds + elapsed * k;
            sourceSeconds = std::isnan(last) || std::isnan(played) ? NAN : std::min(last, played);
        }
    }
    return OutputPoint{shown->sourceId, shown->sceneId, shown->type, sourceSeconds, *shown};
}

std::optional<double> Assembler::outputSecondsForSource(const ScenePlan& plan, double seconds,
                                                        const std::optional<std::string>& sourceId) {
    const double fps = plan.rate.value;
    const auto ofSource = [&](const Shot& shot) { return !sourceId || shot.sourceId == *sourceId; };
    for (const auto& shot : plan.shots) {
        if (shot.type != ShotKind::play || !ofSource(shot) || !(shot.startSeconds <= seconds && seconds < shot.endSeconds))
            continue;
        const double start = static_cast<double>(shot.start()) / fps;
        if (!shot.speed)
            return start + (seconds - shot.startSeconds);
        return start + (seconds - shot.startSeconds) * static_cast<double>(shot.outputFrames) /
                           (fps * (shot.endSeconds - shot.startSeconds));
    }
    for (const auto& shot : plan.editorShots)
        if (shot.isRemoved() && shot.reason == "static-trim" && shot.type == ShotKind::play && ofSource(shot) &&
            shot.startSeconds <= seconds && seconds < shot.endSeconds)
            return static_cast<double>(shot.start()) / fps;
    return std::nullopt;
}

namespace {

// A shot that holds on where the last shot ends: the graphic playing on (or its last frame
// for the ending), or the last source picture.
Shot heldOn(const Shot& last, std::int64_t from, std::int64_t frames, const char* reason, bool ending,
            const FrameRate& rate, std::int64_t index) {
    Shot added;
    added.outputFrames = frames;
    added.reason = reason;
    added.sceneId = last.sceneId;
    added.sourceId = last.sourceId;
    if (last.type == ShotKind::graphic) {
        added.type = ShotKind::graphic;
        added.graphicOffsetFrames = last.graphicOffsetFrames.value_or(0) + last.outputFrames - (ending ? 1 : 0);
    } else {
        added.type = ShotKind::hold;
        if (last.type == ShotKind::hold) {
            added.atSeconds = last.atSeconds;
        } else {
            const double step =
                last.speed ? (last.endSeconds - last.startSeconds) * static_cast<double>(last.outputFrames - 1) /
                                 static_cast<double>(last.outputFrames)
                           : static_cast<double>(last.outputFrames - 1) * static_cast<double>(rate.denominator) /
                                 static_cast<double>(rate.numerator);
            const double end = last.endSeconds - 0.0000001;
            const double played = last.startSeconds + step;
            added.atSeconds = std::isnan(end) || std::isnan(played) ? NAN : std::min(end, played);
        }
    }
    added.outputStartFrame = from;
    added.outputEndFrame = from + frames;
    added.shotIndex = index;
    return added;
}

std::string trimmedText(const std::string& text) {
    return jsTrimmed(text);
}

// A width or height of two sources differs, a value on one side only counting as different.
bool differs(const std::optional<JSONValue>& a, const std::optional<JSONValue>& b) {
    if (a.has_value() != b.has_value())
        return true;
    return a && !(*a == *b);
}

} // namespace

TutorialPlan Assembler::assemble(const Tutorial& given, const std::map<std::string, ScenePlanEntry>& plans,
                                 const PacingInputs& pacingInputs,
                                 const std::map<std::string, AppSoundPlan::Source>& appSound) {
    const Tutorial tutorial = Domain::validateTutorial(given);
    std::vector<const ScenePlan*> included;
    for (const auto& id : tutorial.sceneOrder) {
        const auto entry = plans.find(id);
        if (entry == plans.end())
            throw StudioError("Scene " + id + " is missing or cannot compile. Select its recording or exclude it explicitly.");
        const ScenePlan* plan = entry->second.plan();
        if (!plan || !plan->enabled)
            continue;
        if (plan->shots.empty())
            throw StudioError("Scene " + (plan->title.empty() ? id : plan->title) +
                              " has no valid source. Complete or exclude it before assembly.");
        included.push_back(plan);
    }
    if (included.empty())
        throw StudioError("Include at least one scene in the tutorial.");
    const FrameRate rate = FrameRate::parse(tutorial.output.fps);
    const double fps = rate.value;
    TutorialPlan result(rate);

    std::optional<double> beatHold;
    if (tutorial.output.cutsOnBeats.value_or(false)) {
        const MusicBeatGrid* grid = tutorial.music && tutorial.music->beatGrid ? tutorial.music->beatGrid.get() : nullptr;
        if (grid && grid->confidence >= MusicBeatGrid::usable)
            beatHold = std::min(60 / grid->bpm, BeatFit::longestSeconds);
        else if (included.size() > 1)
            result.warnings.push_back(
                !tutorial.music ? "Scenes are to start on the music's beats (output.cutsOnBeats), but the tutorial has no music."
                : !grid ? "Scenes are to start on the music's beats (output.cutsOnBeats), but its beats are not measured "
                          "yet: choose the track again (Produce > Music, or import it again) and Studio measures them."
                        : "Scenes are to start on the music's beats (output.cutsOnBeats), but the track has no steady "
                          "beat to cut on; the scenes join as they end.");
    }

    std::vector<ResolvedOverlay> overlays;
    std::vector<ResolvedTransition> transitions;
    JSONObject graphics;
    std::vector<JSONValue> images;
    std::vector<ResolvedFraming> framings;
    std::vector<ResolvedPrivateArea> privateAreas;
    std::vector<ResolvedKeyPress> keyPresses;
    const auto sampleAt = [&](std::int64_t frame) { return rate.sample(frame); };
    const std::int64_t slack = rate.denominator != 1 ? 1 : 0;
    std::int64_t offset = 0;
    for (std::size_t number = 0; number < included.size(); ++number) {
        const ScenePlan& plan = *included[number];
        if (plan.rate.label != rate.label)
            throw StudioError("All scenes must share the tutorial output frame rate.");
        std::int64_t end = offset + plan.totalFrames;
        const std::int64_t endSample = sampleAt(end);
        for (const auto& shot : plan.shots) {
            Shot moved = shot;
            moved.outputStartFrame = shot.outputStartFrame.value_or(0) + offset;
            moved.outputEndFrame = shot.outputEndFrame.value_or(0) + offset;
            moved.shotIndex = static_cast<std::int64_t>(result.shots.size());
            result.shots.push_back(std::move(moved));
        }
        const double offsetSamples = static_cast<double>(offset) * static_cast<double>(rate.denominator) * 48000 /
                                     static_cast<double>(rate.numerator);
        for (const auto& beat : plan.beats) {
            Beat moved = beat;
            moved.audioStartSample = jsRoundInt(offsetSamples + static_cast<double>(beat.start()));
            if (*moved.audioStartSample + moved.audioSamples > endSample + slack)
                result.issues.push_back(Issue{"ASSEMBLY_AUDIO_BOUNDARY",
                                              "Add a small ending hold; this voice would cross a scene frame boundary.",
                                              plan.sceneId, std::nullopt, std::nullopt, std::nullopt});
            result.beats.push_back(std::move(moved));
        }
        result.chapters.push_back(Chapter{plan.sceneId, plan.title, static_cast<double>(offset) / fps});
        AssemblyScene span;
        span.sceneId = plan.sceneId;
        span.title = plan.title;
        span.takeId = plan.takeId;
        if (plan.sceneKind && !plan.sceneKind->empty())
            span.kind = plan.sceneKind;
        span.outputStartFrame = offset;
        span.outputEndFrame = end;
        span.ready = plan.ready;
        result.scenes.push_back(std::move(span));
        const auto addAsset = [&](const SourceMedia& source) {
            result.assets.set(jsString(source.object["path"]), JSONValue(source.object));
        };
        if (plan.source)
            addAsset(*plan.source);
        for (const auto& other : plan.otherSources.value_or(std::vector<SourceMedia>{}))
            addAsset(other);
        if (plan.graphic) {
            graphics.set(plan.sceneId, JSONValue(*plan.graphic));
            const JSONValue* background = (*plan.graphic)["background"];
            const JSONValue* type = background && background->isObject() ? (*background)["type"] : nullptr;
            if (type && type->stringValue() && *type->stringValue() == "image") {
                const JSONValue* path = (*background)["path"];
                const JSONValue image = path ? *path : JSONValue(nullptr);
                if (std::find(images.begin(), images.end(), image) == images.end())
                    images.push_back(image);
            }
        }
        for (const auto& overlay : plan.overlays) {
            ResolvedOverlay moved = overlay;
            moved.startFrame += offset;
            overlays.push_back(std::move(moved));
        }
        if (plan.framing) {
            ResolvedFraming framing = *plan.framing;
            framing.startFrame = offset;
            framing.frames = plan.totalFrames;
            framings.push_back(std::move(framing));
        }
        for (const auto& area : plan.privateAreas.value_or(std::vector<ResolvedPrivateArea>{}))
            privateAreas.push_back(area);
        if (plan.keyPresses) {
            for (const auto& press : *plan.keyPresses) {
                ResolvedKeyPress moved = press;
                moved.start += offset;
                moved.end += offset;
                keyPresses.push_back(std::move(moved));
            }
            if (!plan.keyPresses->empty() && !result.keyPressStyle)
                result.keyPressStyle = plan.keyPressStyle;
        }
        if (plan.transition && number > 0) {
            ResolvedTransition moved = *plan.transition;
            moved.frames = std::min(moved.frames, plan.totalFrames);
            moved.sceneId = plan.sceneId;
            moved.startFrame = offset;
            transitions.push_back(std::move(moved));
        }
        for (const auto& found : plan.issues) {
            Issue moved = found;
            moved.sceneId = plan.sceneId;
            result.issues.push_back(std::move(moved));
        }
        for (const auto& warning : plan.warnings)
            result.warnings.push_back(plan.title + ": " + warning);
        result.removedNarration.insert(result.removedNarration.end(), plan.removedNarration.begin(),
                                       plan.removedNarration.end());
        if (beatHold && number + 1 < included.size()) {
            const MusicBeatGrid& grid = *tutorial.music->beatGrid;
            const std::int64_t target = grid.beatFrame(end, tutorial.music->startSeconds.value_or(0), rate);
            const std::int64_t diff = target - end;
            if (diff >= 1 && *beatHold * fps + 0.5 >= static_cast<double>(diff)) {
                result.shots.push_back(heldOn(result.shots.back(), end, diff, BeatFit::reason, false, rate,
                                              static_cast<std::int64_t>(result.shots.size())));
                result.scenes.back().outputEndFrame += diff;
                if (plan.framing)
                    framings.back().frames += diff;
                end += diff;
            }
        }
        offset = end;
    }

    std::int64_t total = offset;
    if (tutorial.output.ending && tutorial.output.ending->pauseSeconds > 0 && !result.shots.empty()) {
        const std::int64_t frames =
            std::max<std::int64_t>(1, jsRoundInt(std::min(tutorial.output.ending->pauseSeconds, 10.0) * fps));
        result.shots.push_back(heldOn(result.shots.back(), total, frames, PlanEnding::reason, true, rate,
                                      static_cast<std::int64_t>(result.shots.size())));
        result.scenes.back().outputEndFrame += frames;
        PlanEnding ending;
        ending.startFrame = total;
        ending.frames = frames;
        ending.fadeFrames = tutorial.output.ending->fadeToBlack
                                ? std::min(frames, std::max<std::int64_t>(1, jsRoundInt(fps)))
                                : 0;
        result.ending = ending;
        total += frames;
    }
    result.totalFrames = total;
    result.durationSeconds = static_cast<double>(total) / fps;
    if (result.durationSeconds > 14400 || result.shots.size() > 10000)
        throw StudioError("Tutorial exceeds the four-hour / 10,000-shot assembly limit.");

    for (std::size_t i = 0; i + 1 < included.size(); ++i) {
        const ScenePlan& before = *included[i];
        const ScenePlan& after = *included[i + 1];
        Boundary join;
        join.beforeScene = before.sceneId;
        join.afterScene = after.sceneId;
        join.seconds = static_cast<double>(result.scenes[i + 1].outputStartFrame) / fps;
        if (!before.captureAfter.empty() && !after.captureBefore.empty() &&
            trimmedText(before.captureAfter) != trimmedText(after.captureBefore))
            join.notes.push_back("Previous ending state differs from the next required starting state.");
        if (before.source && after.source) {
            if (before.sourceRange && after.sourceRange) {
                const std::optional<double> duration = before.source->durationSeconds();
                if ((duration && before.sourceRange->end < *duration - 0.001) || after.sourceRange->start > 0)
                    join.notes.push_back("A source-range boundary is inside a longer recording. Compare these actual "
                                         "frames; take-level state notes describe the original recording.");
            }
            if (differs(before.source->width(), after.source->width()) ||
                differs(before.source->height(), after.source->height()))
                join.notes.push_back("Recording dimensions differ; output uses contain-fit, not crop.");
        }
        join.previousText = before.beats.empty() ? "" : before.beats.back().text;
        join.nextText = after.beats.empty() ? "" : after.beats.front().text;
        if (!join.previousText.empty() && trimmedText(join.previousText) == trimmedText(join.nextText))
            join.notes.push_back("Boundary repeats the same narration.");
        join.left = outputAt(before.timeline(), std::max(0.0, before.durationSeconds - 1 / before.rate.value));
        join.right = outputAt(after.timeline(), 0);
        result.boundaries.push_back(std::move(join));
    }

    result.output = OutputProfile::object(tutorial.output, std::nullopt);
    result.output.set("sampleRate", JSONValue(48000.0));
    result.totalSamples = rate.sample(total);
    result.estimated = std::any_of(result.beats.begin(), result.beats.end(), [](const Beat& beat) { return beat.estimated; });
    result.ready = result.issues.empty();
    if (!overlays.empty())
        result.overlays = std::move(overlays);
    if (!transitions.empty())
        result.transitions = std::move(transitions);
    if (!graphics.isEmpty())
        result.graphics = std::move(graphics);
    if (!images.empty())
        result.images = std::move(images);
    if (!framings.empty())
        result.framings = std::move(framings);
    if (!privateAreas.empty())
        result.privateAreas = std::move(privateAreas);
    if (!keyPresses.empty())
        result.keyPresses = std::move(keyPresses);
    else
        result.keyPressStyle.reset();

    const std::optional<AppSound> settings = tutorial.audio ? tutorial.audio->appSound : std::nullopt;
    if ((!settings || settings->play.value_or(true)) && !appSound.empty()) {
        std::map<std::string, std::string> paths;
        for (const auto& [id, source] : appSound)
            paths[id] = source.path;
        std::vector<AppSoundPlan::Segment> segments = AppSoundPlan::place(result.shots, rate, paths);
        if (!segments.empty()) {
            AppSoundPlan sound;
            sound.gainDb = settings ? settings->gainDb.value_or(0) : 0;
            sound.duckDb = settings ? settings->duckDb.value_or(AppSound::defaultDuckDb) : AppSound::defaultDuckDb;
            sound.audible = AppSoundPlan::audibleSpans(segments, appSound);
            sound.segments = std::move(segments);
            result.appSound = std::move(sound);
        }
    }
    if (tutorial.quality)
        result.pacing = Pacing::assemblyPacing(tutorial, result, pacingInputs);
    return result;
}

} // namespace DodedaZid
