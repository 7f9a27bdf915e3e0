#include "DodedaZid/Compiler/FramingFindings.h"

#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Compiler/ShownFrames.h"
#include "DodedaZid/JSON/JSNumbers.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::FramingCompiler {

namespace {

using Kind = Finding::Kind;

// The output frame at which the scene shows a take time of the take's source.
std::optional<std::int64_t> shownAt(const ScenePlan& plan, double t, const std::string& sourceId) {
    const auto frame = SceneCompiler::sourceFrame(plan.shots, t, sourceId);
    if (!frame)
        return std::nullopt;
    return roundedFrames(*frame);
}

ResolvedFraming::View viewAt(const ResolvedFraming& framing, std::int64_t frame, const ShownTake& take,
                             const ScenePlan& plan) {
    return framing.view(frame, take.sourceId, plan.rate);
}

std::string whenText(std::int64_t frame, double fps) {
    return "(" + jsToFixed(static_cast<double>(frame) / fps, 2) + " s into the scene)";
}

std::string quoted(const std::string& text) {
    return "“" + text + "”";
}

double roundedTo(double value, double scale) {
    return std::round(value * scale) / scale;
}

bool inRecording(const TakeFraming::Point& point, const TakeFraming& facts) {
    return point.x >= 0 && point.y >= 0 && point.x <= static_cast<double>(facts.width) &&
           point.y <= static_cast<double>(facts.height);
}

Finding actionFinding(Kind kind, std::string message, const TakeFraming::Action& action) {
    return Finding(kind, std::move(message), action.eventId, std::nullopt, action.eventId);
}

double startMoment(const TakeFraming::Action& action) {
    return action.inputStart.value_or(action.segmentStart);
}

double inputEndMoment(const TakeFraming::Action& action) {
    return action.inputEnd.value_or(startMoment(action));
}

std::optional<double> settleMoment(const TakeFraming::Action& action) {
    return action.settled ? action.settled : action.inputEnd;
}

} // namespace

std::optional<Finding> caretLeaves(const TakeFraming::Action& action, const ShownTake& take, const ScenePlan& plan,
                                   const ResolvedFraming& framing, double fps) {
    if (action.caret.size() < 2)
        return std::nullopt;
    for (const auto& sample : action.caret) {
        const auto frame = shownAt(plan, sample.seconds, take.sourceId);
        if (!frame)
            continue;
        const auto view = viewAt(framing, *frame, take, plan);
        if (view.follow)
            continue;
        if (view.view.contains(sample.x, sample.y))
            continue;
        return actionFinding(Kind::caretLeaves,
                             "While " + quoted(action.description) + " types, the text caret leaves the view at " +
                                 jsToFixed(static_cast<double>(*frame) / fps, 2) + " s" +
                                 (action.caretEstimated ? " (estimated: this take did not record the caret)" : "") +
                                 ": follow it (\"follow\": \"caret\") or widen the view.",
                             action);
    }
    return std::nullopt;
}

std::optional<Finding> resultOutside(const TakeFraming::Action& action, const TakeFraming& facts, const ShownTake& take,
                                     const ScenePlan& plan, const ResolvedFraming& framing, double fps,
                                     const std::vector<FramingRegion>& regions) {
    const auto region = std::find_if(regions.begin(), regions.end(),
                                     [&](const FramingRegion& r) { return r.event == action.eventId; });
    if (region == regions.end() || (region->take && *region->take != take.take.id))
        return std::nullopt;
    const auto settle = settleMoment(action);
    if (!settle)
        return std::nullopt;
    const auto frame = shownAt(plan, *settle, take.sourceId);
    if (!frame)
        return std::nullopt;
    const auto view = viewAt(framing, *frame, take, plan);
    if (view.follow)
        return std::nullopt;
    const FrameRect& r = region->rect;
    const double left = std::max(r.x, 0.0);
    const double top = std::max(r.y, 0.0);
    const FrameRect clipped{left, top, std::max(std::min(r.maxX(), static_cast<double>(facts.width)) - left, 0.0),
                            std::max(std::min(r.maxY(), static_cast<double>(facts.height)) - top, 0.0)};
    if (view.view.contains(clipped, 4))
        return std::nullopt;
    const bool fits = clipped.width <= view.view.width + 4 && clipped.height <= view.view.height + 4;
    return actionFinding(Kind::resultOutside,
                         "When " + quoted(action.description) + " has settled (" +
                             jsToFixed(static_cast<double>(*frame) / fps, 2) +
                             " s into the scene) its declared result is not all in view" +
                             (fits ? ": move the view over it."
                                   : ": it is larger than the view, so glide out to a wider view (window or canvas) "
                                     "at its settle."),
                         action);
}

std::optional<Finding> approachLeaves(const TakeFraming::Action& action, const TakeFraming& facts, const ShownTake& take,
                                      const ScenePlan& plan, const ResolvedFraming& framing, double fps) {
    std::vector<TakeFraming::Point> kept;
    for (const auto& point : facts.cursorPath(startMoment(action) - 0.15, inputEndMoment(action)))
        if (inRecording(point, facts))
            kept.push_back(point);
    if (!(workPath(action, facts).size() < kept.size()))
        return std::nullopt;
    struct Noted {
        std::int64_t frame;
        bool inView;
    };
    std::vector<Noted> noted;
    for (const auto& point : kept) {
        const auto frame = shownAt(plan, point.seconds, take.sourceId);
        if (!frame)
            continue;
        noted.push_back({*frame, viewAt(framing, *frame, take, plan).view.contains(point.x, point.y)});
    }
    if (noted.empty() || !noted.front().inView || !noted.back().inView)
        return std::nullopt;
    const auto out = std::find_if(noted.begin(), noted.end(), [](const Noted& n) { return !n.inView; });
    if (out == noted.end())
        return std::nullopt;
    return actionFinding(Kind::approachLeaves,
                         "On its way to " + quoted(action.description) + " the pointer leaves the view at " +
                             jsToFixed(static_cast<double>(out->frame) / fps, 2) +
                             " s and comes back: widen the view so the whole way is in it, or start the move into the "
                             "work before the pointer sets off.",
                         action);
}

std::vector<Finding> actionFindings(const TakeFraming::Action& action, const TakeFraming& facts, const ShownTake& take,
                                    const ScenePlan& plan, const ResolvedFraming& framing, double fps,
                                    const std::vector<FramingRegion>& regions, const Framing& authored,
                                    std::set<std::int64_t>& moving) {
    std::vector<Finding> out;
    const auto landing = shownAt(plan, inputEndMoment(action), take.sourceId);
    if (!landing)
        return out;
    const std::int64_t m = *landing;
    const auto appendResult = [&] {
        if (auto result = resultOutside(action, facts, take, plan, framing, fps, regions))
            out.push_back(std::move(*result));
    };

    if (action.tool != "recording_hold" && !framing.keys.empty()) {
        const ResolvedFraming::Key* key = nullptr;
        for (const auto& k : framing.keys)
            if (k.frame <= m)
                key = &k;
        if (key && key->sourceId == take.sourceId && key->move != FramingMove::cut && key->frames >= 1 &&
            m < key->frame + key->frames) {
            const double progress = static_cast<double>(m - key->frame) / static_cast<double>(key->frames);
            if (progress < 0.85 && key->shot && !moving.count(*key->shot)) {
                const std::int64_t s = *key->shot;
                moving.insert(s);
                out.emplace_back(Kind::stillMoving,
                                 "Framing shot " + std::to_string(s + 1) + " is still " +
                                     (key->move == FramingMove::fade ? "fading" : "gliding") + " when " +
                                     quoted(action.description) + " lands " + whenText(m, fps) +
                                     "; start it earlier (a more negative offset) or give it a shorter duration.",
                                 action.eventId, s, shotSubject(s, authored), roundedTo(progress, 100));
            }
        }
    }

    const auto view = viewAt(framing, m, take, plan);
    const FrameRect& V = view.view;
    const bool keyboard = isKeyboard(action);
    if (keyboard && action.caret.size() >= 2) {
        if (auto caret = caretLeaves(action, take, plan, framing, fps))
            out.push_back(std::move(*caret));
        appendResult();
        return out;
    }

    const auto target = shownTarget(action, facts);
    bool targetShown = !target || view.follow || V.contains(*target, 2);
    if (!targetShown) {
        const FrameRect& T = *target;
        const double near = nearViewWidth(take, {static_cast<double>(framing.video.width),
                                                 static_cast<double>(framing.video.height)});
        const double visible = std::min(T.maxX(), V.maxX()) - std::max(T.x, V.x);
        const auto pointer = facts.cursorAt(inputEndMoment(action));
        targetShown = near > 0 && T.width > 0.65 * near && T.x >= V.x - 2 && T.y >= V.y - 2 &&
                      T.maxY() <= V.maxY() + 2 && visible >= std::min(0.4 * near, T.width) &&
                      (!pointer || keyboard || V.contains(pointer->x, pointer->y));
    }
    if (!targetShown) {
        out.push_back(actionFinding(Kind::targetOutside,
                                    "At " + quoted(action.description) + " " + whenText(m, fps) +
                                        " its target is outside the view.",
                                    action));
        return out;
    }
    if (!view.follow) {
        if (!target)
            if (const auto changed = unionOf(ownChanges(action, facts));
                changed && changed->width <= V.width && changed->height <= V.height && !changed->intersects(V)) {
                out.push_back(actionFinding(Kind::changeOutside,
                                            "At " + quoted(action.description) + " " + whenText(m, fps) +
                                                " what it changed is outside the view.",
                                            action));
                return out;
            }
        const JSONValue* hidden = framing.cursor.get("hidden");
        const bool pointerHidden = hidden && hidden->boolValue() == true;
        if (!keyboard && !pointerHidden) {
            bool left = false;
            for (const auto& point : workPath(action, facts)) {
                if (point.seconds < startMoment(action) || !inRecording(point, facts))
                    continue;
                const auto frame = shownAt(plan, point.seconds, take.sourceId);
                if (!frame)
                    continue;
                if (!viewAt(framing, *frame, take, plan).view.contains(point.x, point.y)) {
                    out.push_back(actionFinding(
                        Kind::cursorLeaves, "During " + quoted(action.description) + " the cursor leaves the view.",
                        action));
                    left = true;
                    break;
                }
            }
            if (!left)
                if (auto approach = approachLeaves(action, facts, take, plan, framing, fps))
                    out.push_back(std::move(*approach));
        }
    }
    appendResult();
    return out;
}

std::string textOwner(const TakeFraming::Action& action) {
    if (action.tool.find("click") != std::string::npos)
        return "the clicked control";
    if (isKeyboard(action))
        return "the focused control";
    return "the target";
}

std::string textName(const TakeFraming::Action& action) {
    if (!action.textPoints)
        return "the app's 13-point text";
    return textOwner(action) + "'s " + jsNumberString(roundedTo(*action.textPoints, 10)) + "-point text";
}

std::vector<Finding> smallTextPerAction(const std::vector<UnreadableAction>& entries, double readable) {
    std::vector<Finding> out;
    const std::int64_t R = roundedFrames(readable);
    for (const auto& entry : entries) {
        if (!entry.action.textPoints)
            continue;
        const std::string accept =
            " If viewers need not read this text (a thumbnail, an icon), accept this check with that reason.";
        const std::string advice =
            entry.sharpest < readable - 0.5
                ? "No sharp view of this recording reads it well (at most " + jsToFixed(entry.sharpest, 1) +
                      " pixels): zoom in on it with a focus view and \"sharpness\": \"enlarged\" (up to 2 times, soft), "
                      "choose a smaller video size (tutorial output.size), or record the app larger." +
                      accept
                : "Zoom in with a window or focus view, or record the app larger." + accept;
        out.push_back(actionFinding(Kind::smallText,
                                    "At " + quoted(entry.action.description) + " " + textName(entry.action) +
                                        " is about " + jsToFixed(entry.text, 1) + " pixels tall (" + entry.shot +
                                        "); about " + std::to_string(R) + " pixels reads well. " + advice,
                                    entry.action));
        out.back().value = roundedTo(entry.text, 10);
    }
    return out;
}

std::vector<Finding> findings(const ResolvedFraming& framing, const ScenePlan& plan, const std::vector<ShownTake>& shown,
                              double fps, const std::vector<FramingShot>& shots,
                              const std::vector<FramingRegion>& regions, const FramingPace& pace) {
    std::vector<Finding> out;
    Framing authored;
    authored.shots = shots;
    const auto& keys = framing.keys;

    // Views that stand too briefly.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const auto& previous = keys[i - 1];
        if (!previous.shot)
            continue;
        const double still = static_cast<double>(keys[i].frame - previous.frame - previous.frames) / fps;
        const bool opening = i == 1 && keys[0].frame == 0;
        const double limit = opening ? pace.shortestOpening : pace.shortestShot;
        if (!(still < limit))
            continue;
        const std::string middle = previous.frames != 0 ? "is still for only " + jsToFixed(still, 2) + " s after its " +
                                                              std::string(toString(previous.move))
                                                        : "is on screen for only " + jsToFixed(still, 2) + " s";
        out.emplace_back(Kind::shortShot,
                         "Framing shot " + std::to_string(*previous.shot + 1) + " " + middle + "; keep each view about " +
                             jsNumberString(pace.shortestShot) + " s or longer" +
                             (opening ? " (an opening view at least " + jsNumberString(pace.shortestOpening) + " s)"
                                      : "") +
                             ".",
                         std::nullopt, *previous.shot, shotSubject(*previous.shot, authored), roundedTo(still, 100));
    }

    // A restless camera.
    const double minutes = std::max(static_cast<double>(plan.totalFrames) / fps / 60, 0.25);
    const auto moves = static_cast<std::int64_t>(
                           std::count_if(keys.begin(), keys.end(), [](const auto& key) { return key.shot.has_value(); })) -
                       1;
    if (pace.movesPerMinute * minutes + 1 < static_cast<double>(moves))
        out.emplace_back(Kind::restless,
                         "The framing moves " + std::to_string(moves) + " times in " + jsToFixed(minutes * 60, 0) +
                             " s; fewer moves (about " + std::to_string(static_cast<std::int64_t>(pace.movesPerMinute)) +
                             " a minute or less) are calmer to watch.",
                         std::nullopt, std::nullopt, std::nullopt,
                         roundedTo(static_cast<double>(moves) / minutes, 10));

    // Every action's findings.
    std::set<std::int64_t> moving;
    for (const auto& take : shown)
        if (take.facts)
            for (const auto& action : take.facts->actions) {
                auto found = actionFindings(action, *take.facts, take, plan, framing, fps, regions, authored, moving);
                out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
            }

    // Text too small to read.
    const double readable = 20 * static_cast<double>(framing.video.height) / 1080;
    std::vector<UnreadableAction> unreadable;
    std::int64_t judged = 0;
    for (const auto& take : shown) {
        const auto* source = framing.sourceNamed(take.sourceId);
        if (!take.facts || !source)
            continue;
        for (const auto& action : take.facts->actions) {
            if (action.tool == "recording_hold")
                continue;
            const auto frame = shownAt(plan, moment(action), take.sourceId);
            if (!frame)
                continue;
            ++judged;
            const auto view = viewAt(framing, *frame, take, plan);
            const double sharpest = source->pageZoom * source->pixelsPerPoint * action.textPoints.value_or(13);
            const double text = static_cast<double>(framing.video.width) / view.view.width * sharpest;
            if (!(text < readable - 0.5))
                continue;
            std::string shotName = "the opening canvas";
            for (auto it = keys.rbegin(); it != keys.rend(); ++it)
                if (it->frame <= *frame && it->sourceId == take.sourceId) {
                    if (it->shot)
                        shotName = "shot " + std::to_string(*it->shot + 1);
                    break;
                }
            unreadable.push_back(UnreadableAction{action, text, sharpest, std::move(shotName)});
        }
    }
    auto perAction = smallTextPerAction(unreadable, readable);
    out.insert(out.end(), std::make_move_iterator(perAction.begin()), std::make_move_iterator(perAction.end()));

    std::vector<const UnreadableAction*> unmeasured;
    for (const auto& entry : unreadable)
        if (!entry.action.textPoints)
            unmeasured.push_back(&entry);
    if (unmeasured.empty())
        return out;
    const UnreadableAction* smallest = unmeasured.front();
    std::vector<std::string> shotNames;
    for (const auto* entry : unmeasured) {
        if (entry->text < smallest->text)
            smallest = entry;
        if (std::find(shotNames.begin(), shotNames.end(), entry->shot) == shotNames.end())
            shotNames.push_back(entry->shot);
    }
    std::string shotList;
    for (const auto& name : shotNames)
        shotList += (shotList.empty() ? "" : ", ") + name;
    const std::int64_t R = roundedFrames(readable);
    double sharp13 = 0;
    for (const auto& take : shown)
        if (const auto* source = framing.sourceNamed(take.sourceId))
            sharp13 = std::max(sharp13, source->pixelsPerPoint * 13 * source->pageZoom);
    const std::string advice =
        readable - 0.5 <= sharp13
            ? "Zoom in with a window or focus view, or record the app larger."
            : "No sharp view of this recording reads well (at most " + jsToFixed(sharp13, 1) +
                  " pixels): zoom in on the work with a focus view and \"sharpness\": \"enlarged\" (up to 2 times, "
                  "soft), choose a smaller video size (tutorial output.size), or record the app larger.";
    const std::string tail = " pixels tall (" + shotList + "); about " + std::to_string(R) + " pixels reads well. " + advice;
    const std::string message =
        unmeasured.size() == 1
            ? "At " + quoted(smallest->action.description) + " " + textName(smallest->action) + " is about " +
                  jsToFixed(smallest->text, 1) + tail
            : "During " + std::to_string(unmeasured.size()) + " of the scene's " + std::to_string(judged) +
                  " actions the app's 13-point text is about " + jsToFixed(smallest->text, 1) + tail;
    out.emplace_back(Kind::smallText, message, std::nullopt, std::nullopt, std::nullopt, roundedTo(smallest->text, 10));
    return out;
}

std::optional<SmallestText> smallestText(const ScenePlan& plan, const std::optional<TakeFraming>& facts,
                                         const std::string& sourceId) {
    if (!facts)
        return std::nullopt;
    std::optional<SmallestText> best;
    bool measured = false;
    for (const auto& action : facts->actions) {
        if (action.tool == "recording_hold" || !shownAt(plan, moment(action), sourceId))
            continue;
        measured = measured || action.textPoints.has_value();
        const double points = action.textPoints.value_or(13);
        if (!best || points < best->points)
            best = SmallestText{action, points};
    }
    if (!measured)
        return std::nullopt;
    return best;
}

std::optional<FrameRect> resultArea(const TakeFraming::Action& action, const TakeFraming& facts) {
    if (isKeyboard(action))
        return std::nullopt;
    const auto own = ownChanges(action, facts);
    std::vector<FrameRect> candidates;
    for (const auto& part : workChanges(action, facts))
        if (std::find(own.begin(), own.end(), part) == own.end() && !isEdge(part, facts))
            candidates.push_back(part);
    return unionOf(candidates);
}

} // namespace DodedaZid::FramingCompiler
