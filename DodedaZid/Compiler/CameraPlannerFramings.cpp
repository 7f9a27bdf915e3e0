// Framing emission: the chosen camera path of a stretch written as one framing per scene,
// each move anchored to a recorded event of the scene's take, with notes in words and, when
// asked, an audit of how the framing compiler carries the moves out.
#include "DodedaZid/Compiler/CameraPlanner.h"

#include "DodedaZid/Compiler/FramingResolution.h"
#include "DodedaZid/Compiler/ShownFrames.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::CameraPlanner {

namespace {

// The nearest whole number, halves away from zero, held within the range a frame count can
// take so that the conversion never overflows.
std::int64_t nearest(double value) { return toStep(value); }

double hundredths(double value) { return std::round(value * 100) / 100; }

FramingShot shotOf(const Candidate& candidate, FramingAt at, FramingMove move, std::optional<double> duration) {
    FramingShot shot;
    shot.at = std::move(at);
    shot.move = move;
    shot.cutAsked = false;
    shot.duration = duration;
    switch (candidate.level) {
    case Level::canvas: shot.view = FramingView::canvas(); break;
    case Level::window: shot.view = FramingView::window(); break;
    case Level::near:
        shot.view = FramingView::ofRect(FrameRect{std::round(candidate.view.x), std::round(candidate.view.y),
                                                  std::round(candidate.view.width), std::round(candidate.view.height)});
        break;
    }
    shot.sharpness = candidate.level == Level::near ? candidate.sharpness : FramingSharpness::sharp;
    return shot;
}

Framing framingOf(std::vector<FramingShot> shots, FramingStyle style) {
    Framing framing;
    framing.canvas = FramingCanvas::brand();
    framing.shots = std::move(shots);
    if (style == FramingStyle::promo)
        framing.style = FramingStyle::promo;
    return framing;
}

} // namespace

Framing fallbackFraming() {
    Framing framing;
    framing.canvas = FramingCanvas::brand();
    framing.shots = {FramingShot::make(FramingAt("start", 0), FramingView::canvas(), FramingMove::cut)};
    return framing;
}

FramingAt anchorEvent(double seconds, const SceneSlice& slice, bool zoomingIn, const std::optional<std::string>& preparing) {
    const double x = seconds;
    const double fps = slice.fps;
    const SceneInput& input = *slice.input;
    const std::int64_t targetFrame = nearest(x * fps);
    struct Anchor {
        const std::string* id = nullptr;
        std::int64_t frame = 0;
        double time = 0;
    };
    std::vector<Anchor> anchors;
    for (const auto& event : input.shown.take.events)
        if (const auto frame = FramingCompiler::shownFrame(input.plan, event.seconds, input.shown.sourceId))
            anchors.push_back({&event.id, *frame, static_cast<double>(*frame) / fps});
    const FramingAt fallback("start", hundredths(x));
    const Anchor* chosen = nullptr;
    if (preparing) {
        for (const auto& anchor : anchors)
            if (*anchor.id == *preparing) {
                if (anchor.time >= x - 0.15)
                    chosen = &anchor;
                break;
            }
    }
    if (!chosen && zoomingIn)
        for (const auto& anchor : anchors)
            if (anchor.time >= x - 0.15 && anchor.time <= x + 3 && (!chosen || anchor.time < chosen->time))
                chosen = &anchor;
    if (!chosen)
        for (const auto& anchor : anchors)
            if (!chosen || std::abs(anchor.time - x) < std::abs(chosen->time - x))
                chosen = &anchor;
    if (!chosen)
        return fallback;
    const double offset = hundredths(x - chosen->time);
    const std::int64_t lands = chosen->frame + nearest(fps * offset);
    const std::int64_t lowest = x <= 0.05 ? 0 : 1;
    if (std::abs(lands - targetFrame) > 2 || lands < lowest || lands >= input.plan.totalFrames)
        return fallback;
    return FramingAt(*chosen->id, offset);
}

PlanResult emitFramings(const StretchContext& context, const std::vector<Candidate>& candidates,
                        const std::vector<PlannedMove>& moves, std::int64_t start,
                        const std::optional<JSONObject>& brandCanvas, bool runAudit) {
    PlanResult result;
    std::int64_t current = start;
    std::optional<FrameRect> entering;
    for (std::size_t s = 0; s < context.slices.size(); ++s) {
        const SceneSlice& slice = context.slices[s];
        const SceneInput& input = *slice.input;
        std::vector<const PlannedMove*> sliceMoves;
        for (const auto& move : moves) {
            const double t = static_cast<double>(move.startStep) * 0.1;
            if (t >= slice.offset - 0.000001 && t < slice.offset + slice.duration - 0.000001)
                sliceMoves.push_back(&move);
        }
        const Candidate& opening = candidates[static_cast<std::size_t>(current)];
        std::vector<FramingShot> shots{shotOf(opening, FramingAt("start", 0), FramingMove::cut, std::nullopt)};
        std::vector<std::string> notes;
        if (!input.shown.facts)
            notes.push_back("Take " + input.shown.take.id + " has no recorded regions; the scene stays on the canvas.");
        else if (sliceMoves.empty() && opening.level == Level::canvas)
            notes.push_back("The scene opens on the whole recording.");
        for (const PlannedMove* move : sliceMoves) {
            const Candidate& to = candidates[static_cast<std::size_t>(move->state)];
            const double local = std::max(0.0, static_cast<double>(move->startStep) * 0.1 - slice.offset);
            std::optional<std::string> preparing;
            if (move->prepares)
                preparing = context.actions[static_cast<std::size_t>(*move->prepares)].action.eventId;
            shots.push_back(shotOf(to, anchorEvent(local, slice, to.level == Level::near, preparing),
                                   FramingMove::glide, move->duration));
            if (to.windowName) {
                if (notes.empty())
                    notes.push_back("The scene opens on the whole recording.");
                notes.push_back("Zoom into " + *to.windowName + "'s window.");
            }
            current = move->state;
        }
        Framing framing = framingOf(std::move(shots), context.style);

        if (runAudit) {
            FramingCompiler::Join join;
            join.entering = entering;
            join.continuesInto = s + 1 < context.slices.size();
            join.smooths = true;
            const FramingCompiler::Resolution resolution =
                FramingCompiler::resolve(framing, input.plan, input.shown, {}, context.video, brandCanvas, {}, join, {},
                                         {}, {});
            const auto& keys = resolution.framing.keys;
            const auto shotCount = static_cast<std::int64_t>(framing.shots.size());
            const auto keyCount = static_cast<std::int64_t>(keys.size());
            AuditSummary audit;
            audit.plannedMoves = std::max<std::int64_t>(shotCount - 1, 0);
            audit.compiledMoves = std::max<std::int64_t>(keyCount - 1, 0);
            for (std::int64_t shot = 0; shot < shotCount; ++shot)
                if (std::none_of(keys.begin(), keys.end(), [&](const ResolvedFraming::Key& key) { return key.shot == shot; }))
                    ++audit.skippedMoves;
            for (const auto& key : keys)
                if (!key.shot && key.frame > 0)
                    ++audit.compilerAddedMoves;
            for (std::size_t l = 0; l < sliceMoves.size(); ++l) {
                const auto shot = static_cast<std::int64_t>(l + 1);
                const auto key = std::find_if(keys.begin(), keys.end(),
                                              [&](const ResolvedFraming::Key& k) { return k.shot == shot; });
                if (key == keys.end())
                    continue;
                const double planned = static_cast<double>(sliceMoves[l]->startStep) * 0.1 - slice.offset;
                const FrameRect& view = candidates[static_cast<std::size_t>(sliceMoves[l]->state)].view;
                const bool offTime = std::abs(static_cast<double>(key->frame) / slice.fps - planned) > 0.25;
                if (offTime || !FramingCompiler::sameView(key->view, view))
                    ++audit.offPlanMoves;
            }
            if (input.plan.totalFrames >= 1)
                entering = resolution.framing.view(input.plan.totalFrames - 1, input.shown.sourceId, slice.input->plan.rate)
                               .view;
            result.audit += audit;
        }
        result.framings.insert_or_assign(input.sceneId, std::move(framing));
        result.notes.insert_or_assign(input.sceneId, std::move(notes));
    }
    return result;
}

} // namespace DodedaZid::CameraPlanner
