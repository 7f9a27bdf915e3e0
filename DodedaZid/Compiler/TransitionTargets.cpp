#include "DodedaZid/Compiler/TransitionTargets.h"

#include <algorithm>

namespace DodedaZid {

namespace {

bool insideView(const FrameRect& r, const FrameRect& view) {
    const double cx = r.x + r.width / 2;
    const double cy = r.y + r.height / 2;
    return view.x <= cx && cx <= view.x + view.width && view.y <= cy && cy <= view.y + view.height;
}

FrameRect pointBox(double x, double y) {
    return FrameRect{x - 1, y - 1, 2, 2};
}

double actionTime(const TakeFraming::Action& action) {
    return action.inputEnd ? *action.inputEnd : action.inputStart ? *action.inputStart : action.segmentStart;
}

} // namespace

std::optional<TransitionTargets::LastPicture>
TransitionTargets::lastPicture(const ScenePlan& plan, const std::vector<FramingCompiler::ShownTake>& shown,
                               ResolvedFraming::VideoSize video) {
    const Shot* last = nullptr;
    for (auto shot = plan.shots.rbegin(); shot != plan.shots.rend(); ++shot)
        if (shot->type != ShotKind::graphic && shot->outputFrames >= 1 && !shot->isRemoved()) {
            last = &*shot;
            break;
        }
    if (!last)
        return std::nullopt;
    double seconds = last->atSeconds;
    if (last->type == ShotKind::play) {
        const double step = last->speed ? (last->endSeconds - last->startSeconds) *
                                              static_cast<double>(last->outputFrames - 1) /
                                              static_cast<double>(last->outputFrames)
                                        : static_cast<double>(last->outputFrames - 1) *
                                              static_cast<double>(plan.rate.denominator) /
                                              static_cast<double>(plan.rate.numerator);
        seconds = std::min(last->endSeconds - 0.0000001, last->startSeconds + step);
    }
    FrameRect view;
    if (plan.framing) {
        view = plan.framing->view(std::max<std::int64_t>(0, plan.totalFrames - 1), last->sourceId, plan.rate).view;
    } else {
        const auto take = std::find_if(shown.begin(), shown.end(),
                                       [&](const FramingCompiler::ShownTake& t) { return t.sourceId == last->sourceId; });
        if (take == shown.end() || take->width <= 0 || take->height <= 0)
            return std::nullopt;
        const double width = static_cast<double>(take->width);
        const double height = static_cast<double>(take->height);
        const double s = std::min(static_cast<double>(video.height) / height, static_cast<double>(video.width) / width);
        const double w = static_cast<double>(video.width) / s;
        const double h = static_cast<double>(video.height) / s;
        view = FrameRect{(width - w) / 2, (height - h) / 2, w, h};
    }
    return LastPicture{last->sourceId, seconds, view};
}

void TransitionTargets::place(ResolvedTransition& transition, const std::optional<TransitionTarget>& target,
                              const ScenePlan& from, const std::vector<FramingCompiler::ShownTake>& shown,
                              ResolvedFraming::VideoSize video) {
    if (!Transition::targeted().contains(transition.type))
        return;
    const std::optional<LastPicture> last = lastPicture(from, shown, video);
    if (!last)
        return;
    const bool pointLike = transition.type == "circle" || transition.type == "rings";
    const auto take = std::find_if(shown.begin(), shown.end(),
                                   [&](const FramingCompiler::ShownTake& t) { return t.sourceId == last->sourceId; });
    const TakeFraming* facts = take != shown.end() && take->facts ? &*take->facts : nullptr;
    std::optional<FrameRect> pointer;
    if (facts)
        if (const auto at = facts->cursorAt(last->seconds))
            pointer = pointBox(at->x, at->y);
    std::optional<FrameRect> r;
    if (target) {
        switch (target->kind) {
        case TransitionTarget::Kind::point:
            r = pointBox(target->x, target->y);
            break;
        case TransitionTarget::Kind::pointer:
            r = pointer;
            break;
        case TransitionTarget::Kind::rect:
            r = target->rect;
            break;
        case TransitionTarget::Kind::action: {
            const TakeFraming::Action* action = facts ? facts->action(target->action) : nullptr;
            if (!action)
                return;
            r = FramingCompiler::shownTarget(*action, *facts);
            if (!r)
                r = action->target;
            if (!r)
                if (const auto at = facts->cursorAt(actionTime(*action)))
                    r = pointBox(at->x, at->y);
            if (!r)
                r = action->changed;
            break;
        }
        }
    } else if (pointLike) {
        if (pointer && insideView(*pointer, last->view))
            r = pointer;
    } else if (facts) {
        for (auto action = facts->actions.rbegin(); action != facts->actions.rend() && !r; ++action) {
            if (action->tool == "type" || action->tool == "press" || action->tool == "paste" ||
                action->tool == "recording_hold")
                continue;
            const double time = actionTime(*action);
            const bool showsIt = std::any_of(from.shots.begin(), from.shots.end(), [&](const Shot& shot) {
                return shot.type == ShotKind::play && shot.sourceId == last->sourceId &&
                       ((shot.startSeconds - 0.0000001 <= time && time < shot.endSeconds - 0.0000001) ||
                        std::abs(shot.endSeconds - time) <= 0.0000001);
            });
            if (!showsIt)
                continue;
            if (const auto rect = FramingCompiler::shownTarget(*action, *facts); rect && insideView(*rect, last->view))
                r = rect;
        }
    }
    if (!r)
        return;
    const FrameRect& view = last->view;
    const double cx = (r->x - view.x) / view.width + (r->width / view.width) / 2;
    const double cy = (r->y - view.y) / view.height + (r->height / view.height) / 2;
    if (!(cx >= 0 && cx <= 1 && cy >= 0 && cy <= 1))
        return;
    if (pointLike) {
        transition.origin = std::array<double, 2>{cx, cy};
        return;
    }
    const double least = transition.type == "window" ? 0.03 : 0.14;
    const double w = std::min(std::max(r->width / view.width, least), 1.0);
    const double h = std::min(std::max(r->height / view.height, least), 1.0);
    const double x = std::min(1 - w, std::max(cx - w / 2, 0.0));
    const double y = std::min(1 - h, std::max(cy - h / 2, 0.0));
    transition.area = std::array<double, 4>{x, y, w, h};
}

} // namespace DodedaZid
