#include "DodedaZid/Edit/SceneEditing.h"

#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/SampleRate.h"
#include "DodedaZid/Model/StableSort.h"
#include "PlatformKit/Text/LocaleCollation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DodedaZid::SceneEditing {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double sampleRate = static_cast<double>(SR);

double seconds(std::int64_t frames, double fps) {
    return static_cast<double>(frames) / fps;
}

std::string newShotId(UUIDSource& ids) {
    return Domain::uuid("shot", ids);
}

// The first edit shot with that id; shot ids are unique within an edit.
EditShot* editShot(std::vector<EditShot>& shots, const std::string& id) {
    for (auto& shot : shots)
        if (shot.id == id)
            return &shot;
    return nullptr;
}

std::optional<std::size_t> editShotIndex(const std::vector<EditShot>& shots, const std::string& id) {
    for (std::size_t i = 0; i < shots.size(); ++i)
        if (shots[i].id == id)
            return i;
    return std::nullopt;
}

// Moves the narration's output anchors for a change of the output line: anchors at or
// after r1 move by g less the removed stretch r1 − r0, anchors inside [r0, r1) go to r0.
// Source and event anchors, and lines without an anchor, are not touched.
void shiftAnchors(Scene& scene, double r0, double r1, double g) {
    for (auto& line : scene.narration) {
        if (!line.anchor)
            continue;
        const auto* output = line.anchor->asOutput();
        if (!output)
            continue;
        const double s = output->seconds;
        if (s >= r1 - 0.00000001)
            line.anchor = Anchor::output(std::max(0.0, s + g - (r1 - r0)));
        else if (s >= r0)
            line.anchor = Anchor::output(r0);
    }
}

bool isRemoved(const EditShot& shot) {
    return shot.removed.value_or(false);
}

} // namespace

std::string_view toString(PassageField field) {
    switch (field) {
    case PassageField::startSeconds: return "startSeconds";
    case PassageField::endSeconds: return "endSeconds";
    case PassageField::atSeconds: return "atSeconds";
    case PassageField::durationSeconds: return "durationSeconds";
    case PassageField::speed: return "speed";
    }
    return "";
}

std::optional<PassageField> parsePassageField(std::string_view word) {
    for (auto field : {PassageField::startSeconds, PassageField::endSeconds, PassageField::atSeconds,
                       PassageField::durationSeconds, PassageField::speed})
        if (toString(field) == word)
            return field;
    return std::nullopt;
}

// --- The editor time line ---

std::vector<Shot> editorLayout(std::vector<Shot> shots, const FrameRate&) {
    std::int64_t output = 0;
    std::int64_t editor = 0;
    for (auto& shot : shots) {
        shot.editorStartFrame = editor;
        shot.editorEndFrame = editor + shot.outputFrames;
        shot.outputStartFrame = output;
        shot.outputEndFrame = output + (shot.isRemoved() ? 0 : shot.outputFrames);
        editor = *shot.editorEndFrame;
        output = *shot.outputEndFrame;
    }
    return shots;
}

std::vector<Shot> editorLayout(const std::vector<EditShot>& shots, const FrameRate& rate) {
    std::vector<Shot> compiled;
    compiled.reserve(shots.size());
    for (const auto& edit : shots) {
        Shot shot(edit.type, shotFrames(edit, rate), "", "", "");
        shot.startSeconds = edit.startSeconds.value_or(notANumber);
        shot.endSeconds = edit.endSeconds.value_or(notANumber);
        shot.atSeconds = edit.atSeconds.value_or(notANumber);
        shot.speed = edit.speed;
        shot.removed = edit.removed;
        shot.id = edit.id;
        compiled.push_back(std::move(shot));
    }
    return editorLayout(std::move(compiled), rate);
}

std::int64_t shotFrames(const EditShot& shot, const FrameRate& rate) {
    double length = 0;
    if (shot.type == ShotKind::hold) {
        length = shot.durationSeconds.value_or(notANumber);
    } else {
        length = shot.endSeconds.value_or(notANumber) - shot.startSeconds.value_or(notANumber);
        if (shot.type == ShotKind::play && shot.speed && *shot.speed != 1 && *shot.speed >= 1)
            return SceneCompiler::spedFrames(length, *shot.speed, rate);
    }
    const std::int64_t frames =
        MediaMath::roundedCount(length * rate.value, "The passage " + shot.id + " has no valid length.");
    return frames < 1 ? 1 : frames;
}

bool sped(const EditShot& shot, const FrameRate& rate) {
    if (shot.type != ShotKind::play || !shot.speed || *shot.speed == 1 || !(*shot.speed >= 1))
        return false;
    const double sourceFrames = rate.value * (shot.endSeconds.value_or(notANumber) - shot.startSeconds.value_or(notANumber));
    return sourceFrames - 0.000000001 > static_cast<double>(shotFrames(shot, rate));
}

double stepOf(const EditShot& shot, const FrameRate& rate, std::optional<std::int64_t> frames) {
    if (!sped(shot, rate))
        return 1 / rate.value;
    const double length = shot.endSeconds.value_or(notANumber) - shot.startSeconds.value_or(notANumber);
    return length / static_cast<double>(frames ? *frames : shotFrames(shot, rate));
}

double editorToOutput(const std::vector<Shot>& shots, double t, const FrameRate& rate) {
    const double fps = rate.value;
    double x = t * fps;
    if (x < 0)
        x = 0;
    if (shots.empty())
        return 0;
    const Shot* picked = &shots.back();
    for (const auto& shot : shots) {
        if (shot.editorEndFrame && static_cast<double>(*shot.editorEndFrame) > x) {
            picked = &shot;
            break;
        }
    }
    const double d =
        std::min(x - static_cast<double>(picked->editorStartFrame.value_or(0)), static_cast<double>(picked->outputFrames));
    const double into = picked->isRemoved() || d < 0 ? 0 : d;
    return (static_cast<double>(picked->start()) + into) / fps;
}

double outputToEditor(const std::vector<Shot>& shots, double t, const FrameRate& rate, std::string_view side) {
    const double fps = rate.value;
    double x = t * fps;
    if (x < 0)
        x = 0;
    const Shot* picked = nullptr;
    const Shot* lastKept = nullptr;
    for (const auto& shot : shots) {
        if (shot.isRemoved())
            continue;
        lastKept = &shot;
        const double end = static_cast<double>(shot.outputEndFrame.value_or(0));
        if (!picked && (side == "left" ? x <= end : x < end))
            picked = &shot;
    }
    if (!lastKept)
        return 0;
    if (!picked)
        picked = lastKept;
    const double d = std::min(x - static_cast<double>(picked->start()), static_cast<double>(picked->outputFrames));
    return (static_cast<double>(picked->editorStartFrame.value_or(0)) + (d < 0 ? 0 : d)) / fps;
}

std::vector<Piece> voicePieces(const std::vector<Shot>& shots, double a, double b, const FrameRate& rate) {
    const double fps = rate.value;
    std::vector<Piece> pieces;
    for (const auto& shot : shots) {
        if (shot.isRemoved())
            continue;
        const double s = static_cast<double>(shot.start()) / fps;
        const double e = static_cast<double>(shot.outputEndFrame.value_or(0)) / fps;
        const double lo = std::max(a, s);
        const double hi = std::min(b, e);
        if (hi <= lo)
            continue;
        const double editorStart = static_cast<double>(shot.editorStartFrame.value_or(0)) / fps;
        const Piece piece{editorStart + lo - s, editorStart + hi - s};
        if (!pieces.empty() && std::abs(pieces.back().end - piece.start) <= 0.0000001)
            pieces.back().end = piece.end;
        else
            pieces.push_back(piece);
    }
    return pieces;
}

std::vector<LaneClip> voiceLanes(const std::vector<LaneClip>& clips) {
    auto sorted = stableSorted(clips, [](const LaneClip& a, const LaneClip& b) {
        if (a.startSeconds != b.startSeconds)
            return a.startSeconds < b.startSeconds;
        return PlatformKit::compareInLocale(a.id, b.id, "en") < 0;
    });
    std::vector<double> laneEnds;
    for (auto& clip : sorted) {
        std::size_t lane = 0;
        while (lane < laneEnds.size() && !(laneEnds[lane] <= clip.startSeconds))
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.push_back(clip.endSeconds);
        else
            laneEnds[lane] = clip.endSeconds;
        clip.lane = static_cast<std::int64_t>(lane);
    }
    return sorted;
}

// --- Manual edit operations ---

Scene captureManual(const Scene& scene, const PlanView& plan, bool includeTail, UUIDSource& ids) {
    if (plan.shots.empty())
        throw StudioError("A compiled scene is required for manual editing.");
    const double fps = plan.rate.value;
    std::vector<EditShot> shots;
    for (const auto& shot : plan.editorShots) {
        if (!includeTail && shot.reason == "manual-tail")
            continue;
        EditShot edit;
        edit.id = shot.id && !shot.id->empty() ? *shot.id : newShotId(ids);
        edit.type = shot.type;
        if (shot.type == ShotKind::play) {
            edit.startSeconds = shot.startSeconds;
            edit.endSeconds = shot.endSeconds;
            // The speed actually shown, not the compiled value.
            if (shot.speed)
                edit.speed = (shot.endSeconds - shot.startSeconds) * fps / static_cast<double>(shot.outputFrames);
        } else if (shot.type == ShotKind::hold) {
            edit.atSeconds = shot.atSeconds;
            edit.durationSeconds = seconds(shot.outputFrames, fps);
        }
        if (shot.isRemoved())
            edit.removed = true;
        shots.push_back(std::move(edit));
    }

    std::vector<std::string> omitted = scene.edit.omittedNarration.value_or(std::vector<std::string>{});
    for (const auto& beat : plan.removedNarration)
        if (beat.reason && *beat.reason == "video-removal")
            omitted.push_back(beat.itemId);
    std::vector<std::string> unique;
    for (auto& itemId : omitted)
        if (std::find(unique.begin(), unique.end(), itemId) == unique.end())
            unique.push_back(std::move(itemId));

    Scene captured = scene;
    for (auto& line : captured.narration) {
        for (const auto& beat : plan.beats) {
            if (beat.itemId == line.id) {
                line.anchor = Anchor::output(static_cast<double>(beat.start()) / sampleRate);
                break;
            }
        }
    }
    captured.edit.mode = EditMode::manual;
    captured.edit.shots = std::move(shots);
    captured.edit.holds.clear();
    captured.edit.cuts.clear();
    captured.edit.speed.reset();
    captured.edit.omittedNarration = std::move(unique);
    return captured;
}

EditShot piece(const EditShot& shot, std::int64_t from, std::int64_t to, const FrameRate& rate, UUIDSource& ids) {
    const double fps = rate.value;
    EditShot result = shot;
    if (from != 0)
        result.id = newShotId(ids);
    const double start = shot.startSeconds.value_or(notANumber);
    const double end = shot.endSeconds.value_or(notANumber);
    if (sped(shot, rate)) {
        const std::int64_t frames = shotFrames(shot, rate);
        const double step = stepOf(shot, rate, frames);
        result.startSeconds = start + step * static_cast<double>(from);
        result.endSeconds = to == frames ? end : start + step * static_cast<double>(to);
        result.speed = fps * step;
    } else if (shot.type == ShotKind::hold) {
        result.durationSeconds = seconds(to - from, fps);
    } else {
        result.startSeconds = start + seconds(from, fps);
        result.endSeconds = to == shotFrames(shot, rate) ? end : std::min(end, start + seconds(to, fps));
    }
    return result;
}

Scene removeEditorRange(const Scene& scene, const PlanView& plan, double a, double b, UUIDSource& ids) {
    if (!std::isfinite(a) || !std::isfinite(b))
        throw StudioError("Invalid selection.");
    Scene captured = captureManual(scene, plan, true, ids);
    const double fps = plan.rate.value;
    const auto layout = editorLayout(captured.edit.shots, plan.rate);

    std::int64_t s = MediaMath::roundedCount(std::min(a, b) * fps, "Invalid selection.");
    std::int64_t e = MediaMath::roundedCount(std::max(a, b) * fps, "Invalid selection.");
    if (s < 0)
        s = 0;
    e = std::min(e, layout.empty() ? std::int64_t{0} : layout.back().editorEndFrame.value_or(0));
    if (s >= e)
        throw StudioError("Select at least one frame.");

    struct OutputRange {
        double start;
        double end;
    };
    std::vector<OutputRange> removedRanges;
    std::vector<EditShot> shots;
    for (const auto& laid : layout) {
        const EditShot& edit = *editShot(captured.edit.shots, *laid.id);
        const std::int64_t at = laid.editorStartFrame.value_or(0);
        const std::int64_t n = laid.outputFrames;
        const std::int64_t before = std::max<std::int64_t>(0, std::min(s - at, n));
        const std::int64_t after = std::min(e - at, n);
        if (laid.isRemoved() || before >= after) {
            shots.push_back(edit);
            continue;
        }
        if (before >= 1)
            shots.push_back(piece(edit, 0, before, plan.rate, ids));
        EditShot middle = piece(edit, before, after, plan.rate, ids);
        middle.removed = true;
        shots.push_back(std::move(middle));
        if (after < n)
            shots.push_back(piece(edit, after, n, plan.rate, ids));
        const std::int64_t o = laid.start();
        removedRanges.push_back({seconds(before + o, fps), seconds(after + o, fps)});
    }
    if (removedRanges.empty())
        return scene;
    if (std::all_of(shots.begin(), shots.end(), isRemoved))
        throw StudioError("Keep at least one picture frame, or exclude this scene.");
    captured.edit.shots = std::move(shots);
    // The ranges are output times before any removal, so the later ones go first.
    for (auto range = removedRanges.rbegin(); range != removedRanges.rend(); ++range)
        shiftAnchors(captured, range->start, range->end, 0);
    return captured;
}

Scene removeSourceRange(const Scene& scene, const PlanView& plan, double start, double end, UUIDSource& ids) {
    const double fps = plan.rate.value;
    struct EditorRange {
        double from;
        double to;
    };
    std::vector<EditorRange> ranges;
    for (const auto& shot : editorLayout(plan.editorShots, plan.rate)) {
        if (shot.isRemoved())
            continue;
        const double editorStart = static_cast<double>(shot.editorStartFrame.value_or(0)) / fps;
        if (shot.type == ShotKind::hold) {
            if (start <= shot.atSeconds && shot.atSeconds < end)
                ranges.push_back({editorStart, static_cast<double>(shot.editorEndFrame.value_or(0)) / fps});
            continue;
        }
        const double y = std::max(start, shot.startSeconds);
        const double z = std::min(end, shot.endSeconds);
        if (!(y < z))
            continue;
        const double perSecond =
            shot.speed ? static_cast<double>(shot.outputFrames) / (fps * (shot.endSeconds - shot.startSeconds)) : 1.0;
        ranges.push_back({editorStart + (y - shot.startSeconds) * perSecond, editorStart + (z - shot.startSeconds) * perSecond});
    }
    if (ranges.empty())
        return scene;

    Scene current = scene;
    bool first = true;
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        if (first || current.edit.mode != EditMode::manual) {
            current = removeEditorRange(current, plan, range->from, range->to, ids);
            first = false;
            continue;
        }
        // The view of the scene as it now is: its own shots laid out, and the narration
        // where its anchors now place it.
        std::vector<Beat> beats = plan.beats;
        for (auto& beat : beats) {
            double t = static_cast<double>(beat.start()) / sampleRate;
            for (const auto& line : current.narration) {
                if (line.id != beat.itemId)
                    continue;
                if (line.anchor) {
                    if (const auto* source = line.anchor->asSource())
                        t = source->seconds;
                    else if (const auto* output = line.anchor->asOutput())
                        t = output->seconds;
                }
                break;
            }
            beat.audioStartSample = MediaMath::roundedCount(
                t * sampleRate, "The narration line " + beat.itemId + " has an anchor outside the sample clock.");
        }
        const PlanView view(plan.shots, editorLayout(current.edit.shots, plan.rate), plan.rate, std::move(beats),
                            plan.removedNarration);
        current = removeEditorRange(current, view, range->from, range->to, ids);
    }
    return current;
}

Scene restorePassage(const Scene& scene, const PlanView& plan, const std::string& id, UUIDSource& ids) {
    Scene captured = captureManual(scene, plan, false, ids);
    const double fps = plan.rate.value;
    const auto layout = editorLayout(captured.edit.shots, plan.rate);
    const Shot* found = nullptr;
    for (const auto& shot : layout) {
        if (shot.id && *shot.id == id) {
            found = &shot;
            break;
        }
    }
    if (!found || !found->isRemoved())
        throw StudioError("This removed passage no longer exists.");
    editShot(captured.edit.shots, id)->removed.reset();
    const double place = seconds(found->start(), fps);
    shiftAnchors(captured, place, place, seconds(found->outputFrames, fps));
    return captured;
}

Scene insertHold(const Scene& scene, const PlanView& plan, double t, double duration, UUIDSource& ids) {
    Scene captured = captureManual(scene, plan, true, ids);
    const double fps = plan.rate.value;
    const auto layout = editorLayout(captured.edit.shots, plan.rate);

    std::int64_t o = MediaMath::roundedCount(t * fps, "Invalid hold position.");
    const std::int64_t lastEnd = layout.empty() ? 0 : layout.back().outputEndFrame.value_or(0);
    o = std::max<std::int64_t>(0, std::min(o, lastEnd));

    const Shot* picked = nullptr;
    const Shot* lastKept = nullptr;
    for (const auto& shot : layout) {
        if (shot.isRemoved())
            continue;
        lastKept = &shot;
        if (!picked && shot.outputEndFrame && *shot.outputEndFrame > o)
            picked = &shot;
    }
    if (!picked)
        picked = lastKept;
    if (!picked)
        throw StudioError("Choose an included picture for the hold.");

    const std::size_t index = *editShotIndex(captured.edit.shots, *picked->id);
    const EditShot edit = captured.edit.shots[index];
    const std::int64_t d = o - picked->start();
    const std::int64_t n = picked->outputFrames;
    double heldAt = 0;
    if (picked->type == ShotKind::hold) {
        heldAt = picked->atSeconds;
    } else {
        const double into = static_cast<double>(std::min(n - 1, d));
        heldAt = sped(edit, plan.rate) ? picked->startSeconds + stepOf(edit, plan.rate) * into
                                       : picked->startSeconds + into / fps;
        heldAt = std::min(heldAt, picked->endSeconds - 0.0000001);
    }

    const std::int64_t holdFrames = std::max<std::int64_t>(1, MediaMath::roundedCount(duration * fps, "Invalid hold length."));
    EditShot hold = EditShot::hold(newShotId(ids), heldAt, seconds(holdFrames, fps));
    const double holdSeconds = *hold.durationSeconds;

    std::vector<EditShot> replacement;
    if (d > 0)
        replacement.push_back(piece(edit, 0, d, plan.rate, ids));
    replacement.push_back(std::move(hold));
    if (d < n)
        replacement.push_back(piece(edit, d, n, plan.rate, ids));
    auto& shots = captured.edit.shots;
    shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(index));
    shots.insert(shots.begin() + static_cast<std::ptrdiff_t>(index), replacement.begin(), replacement.end());

    const double place = seconds(o, fps);
    shiftAnchors(captured, place, place, holdSeconds);
    return captured;
}

bool canSlideHold(const std::vector<Shot>& shots, std::int64_t index) {
    const auto count = static_cast<std::int64_t>(shots.size());
    if (index < 1 || index + 1 >= count)
        return false;
    const Shot& hold = shots[static_cast<std::size_t>(index)];
    const Shot& before = shots[static_cast<std::size_t>(index - 1)];
    const Shot& after = shots[static_cast<std::size_t>(index + 1)];
    if (hold.type != ShotKind::hold || hold.isRemoved())
        return false;
    for (const Shot* side : {&before, &after})
        if (side->type != ShotKind::play || side->isRemoved() || side->speed)
            return false;
    return std::abs(after.startSeconds - before.endSeconds) <= 0.000001;
}

Scene resizeHold(const Scene& scene, const PlanView& plan, const std::string& id, std::string_view edge, double target,
                 UUIDSource& ids) {
    if (!std::isfinite(target) || (edge != "start" && edge != "end"))
        throw StudioError("Invalid hold boundary.");
    Scene captured = captureManual(scene, plan, true, ids);
    const double fps = plan.rate.value;
    const auto layout = editorLayout(captured.edit.shots, plan.rate);
    auto& shots = captured.edit.shots;
    const auto index = editShotIndex(shots, id);
    if (!index || shots[*index].type != ShotKind::hold || isRemoved(shots[*index]))
        throw StudioError("Select an included hold.");
    const Shot& laid = layout[*index];
    const std::int64_t targetFrame = MediaMath::roundedCount(target * fps, "Invalid hold boundary.");

    if (edge == "end") {
        const std::int64_t longest = MediaMath::truncatedCount(fps * 600, "Invalid hold boundary.");
        const std::int64_t frames = std::max<std::int64_t>(1, std::min(targetFrame - laid.start(), longest));
        shots[*index].durationSeconds = seconds(frames, fps);
        const double oldEnd = seconds(laid.outputEndFrame.value_or(0), fps);
        const std::int64_t change = frames - laid.outputFrames;
        if (change < 0)
            shiftAnchors(captured, oldEnd + seconds(change, fps), oldEnd, 0);
        else if (change > 0)
            shiftAnchors(captured, oldEnd, oldEnd, seconds(change, fps));
        return captured;
    }

    if (!canSlideHold(layout, static_cast<std::int64_t>(*index)))
        throw StudioError("Moving a pause needs continuous footage on both sides. Use the right edge to resize this hold.");
    const std::int64_t lowest = 1 - layout[*index - 1].outputFrames;
    const std::int64_t highest = layout[*index + 1].outputFrames - 1;
    const std::int64_t k = std::max(lowest, std::min(highest, targetFrame - laid.start()));
    EditShot& before = shots[*index - 1];
    EditShot& after = shots[*index + 1];
    const double boundary = *before.endSeconds + seconds(k, fps);
    before.endSeconds = boundary;
    after.startSeconds = boundary;
    // The hold shows the last picture before the boundary.
    shots[*index].atSeconds = std::max(*before.startSeconds, boundary - 1 / fps);
    return captured;
}

Scene updatePassage(const Scene& scene, const PlanView& plan, const std::string& id, PassageField field, double value,
                    UUIDSource& ids) {
    const double fps = plan.rate.value;
    const Shot* found = nullptr;
    for (const auto& shot : plan.editorShots) {
        if (shot.id && *shot.id == id) {
            found = &shot;
            break;
        }
    }
    if (found && found->type == ShotKind::hold && field == PassageField::durationSeconds)
        return resizeHold(scene, plan, id, "end", value + seconds(found->start(), fps), ids);

    Scene captured = captureManual(scene, plan, true, ids);
    EditShot* edit = editShot(captured.edit.shots, id);
    if (!edit)
        throw StudioError("Passage no longer exists.");
    const std::int64_t oldFrames = shotFrames(*edit, plan.rate);
    if (field == PassageField::speed && edit->type != ShotKind::play)
        throw StudioError("Only a play passage can be sped up.");
    if (!std::isfinite(value))
        throw StudioError("Invalid passage value.");
    switch (field) {
    case PassageField::startSeconds: edit->startSeconds = value; break;
    case PassageField::endSeconds: edit->endSeconds = value; break;
    case PassageField::atSeconds: edit->atSeconds = value; break;
    case PassageField::durationSeconds: edit->durationSeconds = value; break;
    case PassageField::speed:
        if (value > 1)
            edit->speed = value;
        else
            edit->speed.reset();
        break;
    }
    const std::int64_t newFrames = shotFrames(*edit, plan.rate);
    if (found && newFrames != oldFrames && !isRemoved(*edit)) {
        const double change = seconds(newFrames - oldFrames, fps);
        const double end = seconds(found->outputEndFrame.value_or(0), fps);
        shiftAnchors(captured, end + std::min(change, 0.0), end, std::max(change, 0.0));
    }
    return captured;
}

Scene moveNarration(const Scene& scene, const PlanView& plan, const std::string& id, double t, UUIDSource& ids) {
    Scene captured = captureManual(scene, plan, false, ids);
    auto line = std::find_if(captured.narration.begin(), captured.narration.end(),
                             [&](const Narration& narration) { return narration.id == id; });
    if (line == captured.narration.end() || !std::isfinite(t))
        throw StudioError("Invalid narration position.");
    // The time snaps to the sample clock.
    const std::int64_t sample = MediaMath::roundedCount(t * sampleRate, "Invalid narration position.");
    line->anchor = Anchor::output(std::max(0.0, static_cast<double>(sample) / sampleRate));
    return captured;
}

Scene addCut(const Scene& scene, double a, double b, UUIDSource& ids) {
    double lo = std::min(a, b);
    double hi = std::max(a, b);
    if (!std::isfinite(a) || !std::isfinite(b) || lo >= hi)
        throw StudioError("Select a non-empty source range.");
    const auto& cuts = scene.edit.cuts;
    std::vector<bool> merged(cuts.size(), false);
    std::optional<std::string> firstMergedId;
    bool widened = true;
    while (widened) {
        widened = false;
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            const auto& cut = cuts[i];
            if (merged[i] || cut.action != "remove" || !(cut.endSeconds >= lo && cut.startSeconds <= hi))
                continue;
            merged[i] = true;
            widened = true;
            if (!firstMergedId)
                firstMergedId = cut.id;
            lo = std::min(lo, cut.startSeconds);
            hi = std::max(hi, cut.endSeconds);
        }
    }
    std::vector<EditCut> kept;
    for (std::size_t i = 0; i < cuts.size(); ++i)
        if (!merged[i])
            kept.push_back(cuts[i]);
    EditCut cut;
    cut.id = firstMergedId ? *firstMergedId : Domain::uuid("cut", ids);
    cut.startSeconds = lo;
    cut.endSeconds = hi;
    cut.action = "remove";
    kept.push_back(std::move(cut));

    Scene changed = scene;
    changed.edit.cuts =
        stableSorted(kept, [](const EditCut& x, const EditCut& y) { return x.startSeconds < y.startSeconds; });
    return changed;
}

} // namespace DodedaZid::SceneEditing
