// The camera of a resolved framing evaluated per output frame.
#include "DodedaZid/Compiler/FramingCamera.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"

#include <optional>

namespace DodedaZid {

namespace {

using Blend = ResolvedFraming::Blend;

// The blend with the owning key searched among keys[0 ..< below], scanning from the last:
// the whole list for a frame asked from outside, fewer for the frame before a key that
// the evaluation already found to own a later frame.
Blend blendBelow(const ResolvedFraming& framing, double at, std::int64_t owner, std::string_view sourceId,
                 bool following, std::size_t below) {
    const auto& keys = framing.keys;
    std::optional<std::size_t> found;
    for (std::size_t i = below; i-- > 0;)
        if (keys[i].frame <= owner) {
            found = i;
            break;
        }
    if (!found || keys[*found].sourceId != sourceId)
        return Blend{};
    const std::size_t i = *found;
    const auto& key = keys[i];
    Blend blend;
    blend.key = static_cast<std::int64_t>(i);
    if (key.move == FramingMove::cut || key.frames < 1)
        return blend;
    if (i == 0 || owner >= key.frame + key.frames || keys[i - 1].sourceId != key.sourceId)
        return blend;
    const auto& previous = keys[i - 1];
    const Blend::Start frozen{Blend::Start::Kind::frozen, key.frame - 1};
    if (following && previous.follow)
        blend.start = key.frame - 1 < previous.frame + previous.frames
                          ? frozen
                          : Blend::Start{Blend::Start::Kind::following, static_cast<std::int64_t>(i - 1)};
    else
        blend.start = frozen;
    blend.progress = FramingCamera::ease((at - static_cast<double>(key.frame)) / static_cast<double>(key.frames));
    blend.fade = key.move == FramingMove::fade;
    return blend;
}

} // namespace

Blend ResolvedFraming::blend(double at, std::int64_t owner, std::string_view sourceId, bool following) const {
    return blendBelow(*this, at, owner, sourceId, following, keys.size());
}

ResolvedFraming::View ResolvedFraming::view(std::int64_t frame, std::string_view sourceId, const FrameRate&,
                                            const FollowFunction& follow) const {
    // A move that starts frozen starts from the view of the frame before its key, which may
    // itself be mid-move; that chain has one link per key, so it is walked down with a loop
    // (a framing read from a file may hold any number of keys) and the views are then built
    // back up from the first frame that needs no earlier one.
    struct Move {
        FrameRect target;
        bool follow = false;
        double progress = 1;
        bool fade = false;
    };
    std::vector<Move> moves;
    std::optional<View> base;
    std::int64_t at = frame;
    std::size_t below = keys.size();
    while (!base) {
        const Blend b = blendBelow(*this, static_cast<double>(at), at, sourceId, static_cast<bool>(follow), below);
        if (!b.key) {
            base = View{canvasView(sourceId), false, std::nullopt};
            break;
        }
        const std::size_t index = static_cast<std::size_t>(*b.key);
        const Key& key = keys[index];
        FrameRect target = key.view;
        if (key.follow && follow)
            target = follow(target, at);
        if (!b.start) {
            base = View{target, key.follow, std::nullopt};
            break;
        }
        moves.push_back(Move{target, key.follow, b.progress, b.fade});
        if (b.start->kind == Blend::Start::Kind::following) {
            FrameRect from = keys[static_cast<std::size_t>(b.start->value)].view;
            if (follow)
                from = follow(from, at);
            base = View{from, false, std::nullopt};
            break;
        }
        at = b.start->value;
        below = index;
    }
    // base is the start view of the innermost move (or the whole answer when no move runs).
    View result = *base;
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
        const FrameRect from = result.view;
        result.follow = move->follow;
        result.fade.reset();
        if (move->fade) {
            result.view = move->target;
            result.fade = Fade{from, move->progress};
        } else if (move->progress <= 0) {
            result.view = from;
        } else if (move->progress >= 1) {
            result.view = move->target;
        } else {
            result.view = FramingCamera::interpolate(from, move->target, move->progress, std::nullopt);
        }
    }
    return result;
}

const ResolvedFraming::Source* ResolvedFraming::sourceNamed(std::string_view sourceId) const {
    for (const auto& source : sources)
        if (source.sourceId == sourceId)
            return &source;
    return nullptr;
}

FrameRect ResolvedFraming::canvasView(std::string_view sourceId) const {
    const Source* source = sourceNamed(sourceId);
    const auto videoWidth = static_cast<double>(video.width);
    const auto videoHeight = static_cast<double>(video.height);
    if (!source)
        return FrameRect{0, 0, videoWidth, videoHeight};
    const JSONValue* padding = canvas.get("padding");
    const double margin = padding && padding->isNumber() ? *padding->numberValue() : 0.06;
    return FramingCamera::canvasView({static_cast<double>(source->width), static_cast<double>(source->height)},
                                     {videoWidth, videoHeight}, margin);
}

bool ResolvedFraming::showsCanvas() const {
    for (const auto& key : keys) {
        const double canvasWidth = sourceNamed(key.sourceId) ? canvasView(key.sourceId).width
                                                             : static_cast<double>(video.width);
        if (key.view.width >= 0.995 * canvasWidth)
            return true;
    }
    return false;
}

std::optional<ResolvedFraming::CaretPoint> ResolvedFraming::CaretRun::at(double t) const {
    if (t < start || t > end || points.empty())
        return std::nullopt;
    if (t <= points.front().seconds)
        return CaretPoint{points.front().x, points.front().y};
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto& p1 = points[i];
        if (!(t <= p1.seconds))
            continue;
        const auto& p0 = points[i - 1];
        const double f = p0.seconds < p1.seconds ? (t - p0.seconds) / (p1.seconds - p0.seconds) : 1;
        return CaretPoint{p0.x + (p1.x - p0.x) * f, p0.y + (p1.y - p0.y) * f};
    }
    return CaretPoint{points.back().x, points.back().y};
}

} // namespace DodedaZid
