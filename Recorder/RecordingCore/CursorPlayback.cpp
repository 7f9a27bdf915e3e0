#include "Recorder/RecordingCore/CursorPlayback.h"

#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace RecordingCore {

namespace {

constexpr std::size_t maximumMenuText = 65536;
constexpr std::size_t maximumMenuShowings = 10000;

bool glideKind(const std::string& kind) {
    return kind == "pointer.move" || kind == "pointer.drag" || kind == "cursor.shape";
}

void checkDocument(const CursorTrackDocument& document) {
    const bool sizeFits = document.pixelWidth >= 16 && document.pixelWidth <= 16384 &&
                          document.pixelHeight >= 16 && document.pixelHeight <= 16384 &&
                          document.pixelWidth * document.pixelHeight <= 80000000;
    if (document.schemaVersion != CursorTrackDocument::currentSchemaVersion || !sizeFits ||
        document.durationNanoseconds < 1 || document.durationNanoseconds > 86400000000000 ||
        !std::isfinite(document.cursorSize) || document.cursorSize < 4 || document.cursorSize > 512 ||
        document.events.size() > 2000000)
        throw RecordingError::invalid(
            "Unsupported or excessive cursor track dimensions, duration or event count.");
}

struct PendingMenu {
    std::int64_t start = 0;
    MenuPicture picture;
    std::int64_t total = 0;
    std::optional<std::int64_t> scene;
};

} // namespace

CursorPlayback::CursorPlayback(CursorTrackDocument document) : document_(std::move(document)) {
    checkDocument(document_);

    CursorShape shape = CursorShape::arrow;
    std::optional<CursorPoint> lastPoint;
    const CursorTrackFrame* previous = nullptr;
    std::optional<PendingMenu> pending;
    std::int64_t lastTime = std::numeric_limits<std::int64_t>::min();

    const auto close = [&](std::int64_t at) {
        // start + total cannot overflow: both are bounded by the checked duration and the
        // longest menu animation.
        const std::int64_t end = std::min(pending->start + pending->total, at);
        if (end > pending->start)
            menus_.push_back({pending->start, end, std::move(pending->picture), pending->scene});
        pending.reset();
    };

    for (const CursorTrackFrame& event : document_.events) {
        if (event.timeNanoseconds < 0 || event.timeNanoseconds > document_.durationNanoseconds ||
            event.timeNanoseconds < lastTime)
            throw RecordingError::invalid("Cursor timestamps must be ordered and inside the video.");
        lastTime = event.timeNanoseconds;

        if (pending) {
            const bool continues = event.scene == pending->scene && event.kind != "pointer.down" &&
                                   event.kind != "key.down" && event.kind != "cursor.menu" &&
                                   event.timeNanoseconds < pending->start + pending->total;
            if (!continues)
                close(event.timeNanoseconds);
        }

        if (event.kind == "cursor.menu" && event.text && event.text->size() <= maximumMenuText &&
            menus_.size() < maximumMenuShowings) {
            try {
                MenuPicture picture = MenuPicture::fromJSON(parseRecordText(*event.text, "text"), "text");
                if (picture.valid()) {
                    const std::int64_t total = picture.totalNanoseconds();
                    pending = PendingMenu{event.timeNanoseconds, std::move(picture), total, event.scene};
                }
            } catch (const RecordingError&) {
                // A menu text that cannot be read is no menu; the rest of the track plays.
            }
        }

        if (event.point) {
            const CursorPoint& point = *event.point;
            if (!point.isFinite() || std::abs(point.x) > 100000 || std::abs(point.y) > 100000)
                throw RecordingError::invalid("Invalid cursor point.");
            lastPoint = point;
        }
        if (event.shape)
            shape = *event.shape;
        if (!lastPoint)
            continue;

        if (previous && glideKind(previous->kind) && glideKind(event.kind) &&
            previous->scene == event.scene && previous->actionID == event.actionID &&
            previous->timeNanoseconds < event.timeNanoseconds &&
            event.timeNanoseconds - previous->timeNanoseconds <= glideGapNanoseconds)
            glides_.back() = true;

        poses_.push_back({event.timeNanoseconds, *lastPoint, shape, event.scene});
        glides_.push_back(false);
        if (event.kind == "pointer.down")
            clickEvents_.push_back(
                {event.timeNanoseconds, *lastPoint, event.button.value_or(0), event.scene});
        previous = &event;
    }
    if (pending)
        close(document_.durationNanoseconds);
}

std::optional<CursorPose> CursorPlayback::pose(std::int64_t time) const {
    const auto after =
        std::upper_bound(poses_.begin(), poses_.end(), time,
                         [](std::int64_t t, const CursorPose& pose) { return t < pose.timeNanoseconds; });
    const auto count = static_cast<std::size_t>(after - poses_.begin());
    if (count == 0)
        return std::nullopt;
    const CursorPose& earlier = poses_[count - 1];
    if (count == poses_.size() || !glides_[count - 1])
        return earlier;
    const CursorPose& later = poses_[count];
    const double fraction = static_cast<double>(time - earlier.timeNanoseconds) /
                            static_cast<double>(later.timeNanoseconds - earlier.timeNanoseconds);
    CursorPose moving = earlier;
    moving.point = {earlier.point.x + (later.point.x - earlier.point.x) * fraction,
                    earlier.point.y + (later.point.y - earlier.point.y) * fraction};
    return moving;
}

std::vector<CursorClick> CursorPlayback::clicks(std::int64_t time, std::int64_t duration) const {
    if (!document_.clickEffects)
        return {};
    const auto current = pose(time);
    if (!current)
        return {};
    // Saturating: a look-back beyond either end of the clock reaches that end.
    std::int64_t from = 0;
    if (__builtin_sub_overflow(time, duration, &from))
        from = duration > 0 ? std::numeric_limits<std::int64_t>::min()
                            : std::numeric_limits<std::int64_t>::max();
    auto click = std::lower_bound(clickEvents_.begin(), clickEvents_.end(), from,
                                  [](const CursorClick& c, std::int64_t t) { return c.timeNanoseconds < t; });
    std::vector<CursorClick> visible;
    for (; click != clickEvents_.end() && click->timeNanoseconds <= time; ++click)
        if (click->scene == current->scene)
            visible.push_back(*click);
    return visible;
}

std::optional<CursorMenuShow> CursorPlayback::menu(std::int64_t time) const {
    const auto current = pose(time);
    if (!current)
        return std::nullopt;
    for (auto show = menus_.rbegin(); show != menus_.rend(); ++show)
        if (show->start <= time && time < show->end && show->scene == current->scene)
            return *show;
    return std::nullopt;
}

PointerburnSchedule::PointerburnSchedule(std::int64_t fps, std::int64_t duration)
    : fps_(fps), duration_(duration) {
    if ((fps != 30 && fps != 60) || duration < 1 ||
        duration >= std::numeric_limits<std::int64_t>::max() / fps - 1000000000)
        throw RecordingError::invalid("Invalid pointerburn time range.");
}

std::optional<std::int64_t> PointerburnSchedule::next(std::int64_t after,
                                                      std::optional<std::int64_t> nextSourcePTS) const {
    if (after < 0 || after >= duration_)
        throw RecordingError::invalid("Invalid pointerburn position.");
    // after × fps stays in range: the constructor keeps duration × fps below the maximum.
    const std::int64_t frame = after * fps_ / 1000000000;
    std::int64_t candidate = (frame + 1) * 1000000000 / fps_;
    if (candidate <= after)
        candidate = (frame + 2) * 1000000000 / fps_;
    if (candidate < duration_)
        return candidate;
    if (nextSourcePTS && *nextSourcePTS > after && *nextSourcePTS < duration_)
        return nextSourcePTS;
    return std::nullopt;
}

} // namespace RecordingCore
