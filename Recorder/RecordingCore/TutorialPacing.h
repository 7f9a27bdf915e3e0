#pragma once
// The pace of a take's synthetic input, so that people watching the tutorial can follow
// it: how long pointer moves and drags take, the typing rhythm, how long keys and buttons
// stay down, and the pauses before and after each action. One value decides every one of
// these durations; a per-action override changes a few of them.
#include "Recorder/RecordingCore/CursorMotionSettings.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

// The delay before a key goes down and how long it stays down, in milliseconds.
struct TutorialKeyTiming {
    std::int64_t delay = 0;
    std::int64_t hold = 0;

    bool operator==(const TutorialKeyTiming&) const = default;
};

class TutorialPacing {
public:
    static constexpr std::int64_t defaultResultHoldMilliseconds = 250;
    static constexpr std::int64_t maximumDelayMilliseconds = 10000;

    // Speed 1, 120 words per minute, 15 caret steps per second, the standard motion, no
    // start delay, and no approach or post-action delay.
    static TutorialPacing standard();

    // Checks speed (0.25 to 3), words per minute (20 to 180) and caret steps (2 to 25),
    // then the delays (0 to 10000 ms), then the curvature, and throws RecordingError
    // invalid at the first that fails.
    TutorialPacing(double speed, std::int64_t wordsPerMinute, std::int64_t caretStepsPerSecond,
                   CursorMotionSettings motion, std::int64_t actionStartDelayMilliseconds,
                   std::optional<std::int64_t> approachDelayMilliseconds,
                   std::optional<std::int64_t> postActionDelayMilliseconds);

    double speed() const { return speed_; }
    std::int64_t wordsPerMinute() const { return wordsPerMinute_; }
    std::int64_t caretStepsPerSecond() const { return caretStepsPerSecond_; }
    const CursorMotionSettings& motion() const { return motion_; }
    std::int64_t actionStartDelayMilliseconds() const { return actionStartDelayMilliseconds_; }
    const std::optional<std::int64_t>& approachDelayMilliseconds() const { return approachDelayMilliseconds_; }
    const std::optional<std::int64_t>& postActionDelayMilliseconds() const { return postActionDelayMilliseconds_; }

    // A pointer move over distance points; a requested duration (clamped to 0 to 10000)
    // is the least it takes.
    std::int64_t moveMilliseconds(double distance, std::optional<std::int64_t> requested = std::nullopt) const;
    // A move with the button held.
    std::int64_t dragMilliseconds(double distance, std::optional<std::int64_t> requested = std::nullopt) const;
    // The pause with the pointer on its target before the button goes down.
    std::int64_t approachHoldMilliseconds() const;
    std::int64_t clickHoldMilliseconds() const;
    std::int64_t scrollTickMilliseconds() const;
    // The delay before one typed character (one user-perceived character) at its index in
    // the typed text.
    std::int64_t typeDelayMilliseconds(std::string_view character, std::int64_t index) const;
    // Throws RecordingError invalid when a given delay or hold lies outside 0 to 10000.
    TutorialKeyTiming keyTiming(bool isArrow, std::optional<std::int64_t> delay = std::nullopt,
                                std::optional<std::int64_t> hold = std::nullopt) const;
    std::int64_t resultHoldMilliseconds(std::int64_t fallback) const;

    // The part of a hold still to wait at now, when the picture settled at settledAt.
    static std::int64_t remainingHoldMilliseconds(std::int64_t hold, std::optional<std::int64_t> settledAt,
                                                  std::int64_t now);

    // The effective pacing of an action in the take's records.
    static TutorialPacing fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const TutorialPacing&) const = default;

private:
    double speed_;
    std::int64_t wordsPerMinute_;
    std::int64_t caretStepsPerSecond_;
    CursorMotionSettings motion_;
    std::int64_t actionStartDelayMilliseconds_;
    std::optional<std::int64_t> approachDelayMilliseconds_;
    std::optional<std::int64_t> postActionDelayMilliseconds_;
};

// The host-clock time at which the next key of a typed sequence is due. A key sent late
// moves the rhythm with it instead of letting the following keys rush to catch up.
class KeyDeadline {
public:
    explicit KeyDeadline(std::int64_t start) : due_(start) {}

    std::int64_t due() const { return due_; }
    // Moves the deadline by one key's interval after a key went out at sent; returns it.
    std::int64_t advance(std::int64_t interval, std::int64_t sent);

    bool operator==(const KeyDeadline&) const = default;

private:
    std::int64_t due_;
};

// One action's changes to the take's pacing; an absent field keeps the take's value.
class TutorialPacingOverride {
public:
    // Checks the delays, then the curvature, then the speed; throws RecordingError invalid.
    TutorialPacingOverride(std::optional<std::int64_t> actionStartDelayMilliseconds = std::nullopt,
                           std::optional<std::int64_t> approachDelayMilliseconds = std::nullopt,
                           std::optional<std::int64_t> postActionDelayMilliseconds = std::nullopt,
                           std::optional<CursorMotionStyle> motionStyle = std::nullopt,
                           std::optional<double> curvature = std::nullopt,
                           std::optional<double> speed = std::nullopt);

    const std::optional<std::int64_t>& actionStartDelayMilliseconds() const { return actionStartDelayMilliseconds_; }
    const std::optional<std::int64_t>& approachDelayMilliseconds() const { return approachDelayMilliseconds_; }
    const std::optional<std::int64_t>& postActionDelayMilliseconds() const { return postActionDelayMilliseconds_; }
    const std::optional<CursorMotionStyle>& motionStyle() const { return motionStyle_; }
    const std::optional<double>& curvature() const { return curvature_; }
    const std::optional<double>& speed() const { return speed_; }

    // The base pacing with this override's fields in place; an override cannot remove a
    // delay that the base has. Throws RecordingError invalid.
    TutorialPacing applying(const TutorialPacing& base) const;

    static TutorialPacingOverride fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const TutorialPacingOverride&) const = default;

private:
    std::optional<std::int64_t> actionStartDelayMilliseconds_;
    std::optional<std::int64_t> approachDelayMilliseconds_;
    std::optional<std::int64_t> postActionDelayMilliseconds_;
    std::optional<CursorMotionStyle> motionStyle_;
    std::optional<double> curvature_;
    std::optional<double> speed_;
};

} // namespace RecordingCore
