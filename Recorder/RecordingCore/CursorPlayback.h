#pragma once
// A pointer track as a drawing model that can be asked, for any time of the movie,
// where the pointer is and what it looks like, which clicks are still visible and which
// menu is on screen; and the frame clock of a movie the pointer is drawn into.
#include "Recorder/RecordingCore/CursorTrackDocument.h"
#include "Recorder/RecordingCore/MenuPicture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace RecordingCore {

// Where the pointer is from a given time on.
struct CursorPose {
    std::int64_t timeNanoseconds = 0;
    CursorPoint point;
    CursorShape shape = CursorShape::arrow;
    std::optional<std::int64_t> scene;

    bool operator==(const CursorPose&) const = default;
};

// One press of a pointer button.
struct CursorClick {
    std::int64_t timeNanoseconds = 0;
    CursorPoint point;
    // 0 when the event had none.
    std::int64_t button = 0;
    std::optional<std::int64_t> scene;

    bool operator==(const CursorClick&) const = default;
};

// One showing of a menu picture, from its "cursor.menu" event up to (not including) end.
struct CursorMenuShow {
    std::int64_t start = 0;
    std::int64_t end = 0;
    MenuPicture picture;
    std::optional<std::int64_t> scene;

    bool operator==(const CursorMenuShow&) const = default;
};

class CursorPlayback {
public:
    // The largest gap between two events across which the pointer glides.
    static constexpr std::int64_t glideGapNanoseconds = 100000000;

    // Throws RecordingError invalid for a document that cannot be played: dimensions,
    // duration, pointer size or event count out of range, events out of order or outside
    // the movie, or a point that is not finite or too far out. Menu texts that cannot be
    // used are skipped.
    explicit CursorPlayback(CursorTrackDocument document);

    const CursorTrackDocument& document() const { return document_; }
    const std::vector<CursorMenuShow>& menus() const { return menus_; }

    // The pose at a time; absent before the first pose. Between two poses that glide the
    // point moves in a straight line.
    std::optional<CursorPose> pose(std::int64_t time) const;
    // The clicks pressed within the look-back up to time, of the scene of the pose at
    // that time; none without click effects.
    std::vector<CursorClick> clicks(std::int64_t time, std::int64_t duration) const;
    // The menu on screen at a time, of the pose's scene.
    std::optional<CursorMenuShow> menu(std::int64_t time) const;

private:
    CursorTrackDocument document_;
    std::vector<CursorPose> poses_;
    std::vector<bool> glides_;
    std::vector<CursorClick> clickEvents_;
    std::vector<CursorMenuShow> menus_;
};

// The presentation times of the frames of a movie the pointer is drawn into.
class PointerburnSchedule {
public:
    // fps 30 or 60 and a duration from 1 ns up to well inside the 64-bit range; throws
    // RecordingError invalid "Invalid pointerburn time range.".
    PointerburnSchedule(std::int64_t fps, std::int64_t duration);

    std::int64_t fps() const { return fps_; }
    std::int64_t duration() const { return duration_; }

    // The output time after `after`: the next time of the frame grid, or past the grid's
    // last time before the end, the master's next frame time when it lies before the end;
    // absent when the movie is complete. Throws RecordingError invalid "Invalid
    // pointerburn position." for a time outside 0 ..< duration.
    std::optional<std::int64_t> next(std::int64_t after, std::optional<std::int64_t> nextSourcePTS) const;

private:
    std::int64_t fps_;
    std::int64_t duration_;
};

} // namespace RecordingCore
