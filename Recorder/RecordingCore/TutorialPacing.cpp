#include "Recorder/RecordingCore/TutorialPacing.h"

#include "Recorder/RecordingCore/RecorderRounding.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace RecordingCore {

namespace {

constexpr const char* pacingMessage =
    "Pacing speed must be 0.25–3, typing speed 20–180 WPM, and caret speed 2–25 steps/second.";
constexpr const char* delaysMessage = "Presentation delays must be 0–10000 ms.";
constexpr const char* keyMessage = "Key delay and hold must be 0–10000 ms.";

bool validSpeed(double speed) { return std::isfinite(speed) && speed >= 0.25 && speed <= 3; }

bool validDelay(std::int64_t delay) { return delay >= 0 && delay <= TutorialPacing::maximumDelayMilliseconds; }
bool validDelay(const std::optional<std::int64_t>& delay) { return !delay || validDelay(*delay); }

void checkTempo(double speed, std::int64_t wordsPerMinute, std::int64_t caretStepsPerSecond) {
    if (!validSpeed(speed) || wordsPerMinute < 20 || wordsPerMinute > 180 || caretStepsPerSecond < 2 ||
        caretStepsPerSecond > 25)
        throw RecordingError::invalid(pacingMessage);
}

void checkDelays(const std::optional<std::int64_t>& actionStart, const std::optional<std::int64_t>& approach,
                 const std::optional<std::int64_t>& postAction) {
    if (!validDelay(actionStart) || !validDelay(approach) || !validDelay(postAction))
        throw RecordingError::invalid(delaysMessage);
}

void checkCurvature(double curvature) {
    if (!isValidCurvature(curvature))
        throw RecordingError::invalid(cursorCurvatureMessage);
}

// A pointer travel: a base that grows with the distance, clamped, then divided by the
// speed; a requested duration is the least it takes.
std::int64_t travelMilliseconds(double speed, double distance, std::optional<std::int64_t> requested, double start,
                                double perPoint, double shortest, double longest) {
    const double base = std::isfinite(distance) ? start + perPoint * std::max(distance, 0.0) : start;
    const double paced = std::clamp(base, shortest, longest) / speed;
    const double floor =
        requested ? static_cast<double>(std::clamp<std::int64_t>(*requested, 0, TutorialPacing::maximumDelayMilliseconds))
                  : 0.0;
    return roundedClampedInt64(std::max(paced, floor));
}

constexpr std::array<double, 7> typingRhythm = {1.02, 0.89, 1.09, 0.96, 1.14, 0.92, 1.04};

} // namespace

TutorialPacing TutorialPacing::standard() {
    return {1, 120, 15, CursorMotionSettings::standard(), 0, std::nullopt, std::nullopt};
}

TutorialPacing::TutorialPacing(double speed, std::int64_t wordsPerMinute, std::int64_t caretStepsPerSecond,
                               CursorMotionSettings motion, std::int64_t actionStartDelayMilliseconds,
                               std::optional<std::int64_t> approachDelayMilliseconds,
                               std::optional<std::int64_t> postActionDelayMilliseconds)
    : speed_(speed), wordsPerMinute_(wordsPerMinute), caretStepsPerSecond_(caretStepsPerSecond), motion_(motion),
      actionStartDelayMilliseconds_(actionStartDelayMilliseconds),
      approachDelayMilliseconds_(approachDelayMilliseconds), postActionDelayMilliseconds_(postActionDelayMilliseconds) {
    checkTempo(speed, wordsPerMinute, caretStepsPerSecond);
    checkDelays(actionStartDelayMilliseconds, approachDelayMilliseconds, postActionDelayMilliseconds);
    checkCurvature(motion.curvature());
}

std::int64_t TutorialPacing::moveMilliseconds(double distance, std::optional<std::int64_t> requested) const {
    return travelMilliseconds(speed_, distance, requested, 250, 1.15, 450, 1800);
}

std::int64_t TutorialPacing::dragMilliseconds(double distance, std::optional<std::int64_t> requested) const {
    return travelMilliseconds(speed_, distance, requested, 700, 1.5, 1200, 4000);
}

std::int64_t TutorialPacing::approachHoldMilliseconds() const {
    if (approachDelayMilliseconds_)
        return *approachDelayMilliseconds_;
    return std::max<std::int64_t>(static_cast<std::int64_t>(200 / speed_), 40);
}

std::int64_t TutorialPacing::clickHoldMilliseconds() const {
    return std::max<std::int64_t>(static_cast<std::int64_t>(85 / speed_), 35);
}

std::int64_t TutorialPacing::scrollTickMilliseconds() const {
    return std::max<std::int64_t>(static_cast<std::int64_t>(110 / speed_), 20);
}

std::int64_t TutorialPacing::typeDelayMilliseconds(std::string_view character, std::int64_t index) const {
    const double factor = typingRhythm[static_cast<std::size_t>(((index % 7) + 7) % 7)];
    const double characterTime = 60000.0 / static_cast<double>(wordsPerMinute_ * 5);
    double pause = 0;
    if (character == "." || character == "!" || character == "?" || character == ";" || character == ":" ||
        character == "\n")
        pause = 220;
    else if (character == " ")
        pause = 45;
    return std::max<std::int64_t>(roundedClampedInt64((factor * characterTime + pause) / speed_), 12);
}

TutorialKeyTiming TutorialPacing::keyTiming(bool isArrow, std::optional<std::int64_t> delay,
                                            std::optional<std::int64_t> hold) const {
    if (!validDelay(delay) || !validDelay(hold))
        throw RecordingError::invalid(keyMessage);
    TutorialKeyTiming timing;
    if (delay)
        timing.delay = *delay;
    else if (isArrow)
        timing.delay = std::max<std::int64_t>(
            roundedClampedInt64(1000.0 / static_cast<double>(caretStepsPerSecond_)) - 35, 0);
    else
        timing.delay = 180;
    timing.hold = hold ? std::max<std::int64_t>(*hold, 35) : (isArrow ? 35 : 85);
    return timing;
}

std::int64_t TutorialPacing::resultHoldMilliseconds(std::int64_t fallback) const {
    return postActionDelayMilliseconds_.value_or(fallback);
}

std::int64_t TutorialPacing::remainingHoldMilliseconds(std::int64_t hold, std::optional<std::int64_t> settledAt,
                                                       std::int64_t now) {
    const std::int64_t held = std::max<std::int64_t>(hold, 0);
    if (!settledAt)
        return held;
    // Wide arithmetic: a long hold in nanoseconds does not fit 64 bits.
    const __int128 left = static_cast<__int128>(*settledAt) + static_cast<__int128>(held) * 1000000 - now;
    if (left < 1)
        return 0;
    const __int128 milliseconds = (left + 999999) / 1000000;
    return milliseconds > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(milliseconds);
}

TutorialPacing TutorialPacing::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    const double speed = reader.requiredNumber("speed");
    const std::int64_t wordsPerMinute = reader.requiredInt64("wordsPerMinute");
    const std::int64_t caretSteps = reader.optionalInt64("caretStepsPerSecond").value_or(15);
    const auto motion =
        reader.optionalRecord<CursorMotionSettings>("motion").value_or(CursorMotionSettings::standard());
    const std::int64_t actionStart = reader.optionalInt64("actionStartDelayMilliseconds").value_or(0);
    const auto approach = reader.optionalInt64("approachDelayMilliseconds");
    const auto postAction = reader.optionalInt64("postActionDelayMilliseconds");
    return {speed, wordsPerMinute, caretSteps, motion, actionStart, approach, postAction};
}

JSONValue TutorialPacing::json() const {
    return RecordWriter()
        .set("speed", speed_)
        .set("wordsPerMinute", jsonInteger(wordsPerMinute_))
        .set("caretStepsPerSecond", jsonInteger(caretStepsPerSecond_))
        .set("motion", motion_.json())
        .set("actionStartDelayMilliseconds", jsonInteger(actionStartDelayMilliseconds_))
        .setIfPresent("approachDelayMilliseconds", approachDelayMilliseconds_)
        .setIfPresent("postActionDelayMilliseconds", postActionDelayMilliseconds_);
}

std::int64_t KeyDeadline::advance(std::int64_t interval, std::int64_t sent) {
    const std::int64_t step = std::max<std::int64_t>(interval, 0);
    const std::int64_t lag = sent - due_;
    if (step < lag)
        due_ = sent + step;
    else
        due_ = std::max(due_ + step, sent + step / 2);
    return due_;
}

TutorialPacingOverride::TutorialPacingOverride(std::optional<std::int64_t> actionStartDelayMilliseconds,
                                               std::optional<std::int64_t> approachDelayMilliseconds,
                                               std::optional<std::int64_t> postActionDelayMilliseconds,
                                               std::optional<CursorMotionStyle> motionStyle,
                                               std::optional<double> curvature, std::optional<double> speed)
    : actionStartDelayMilliseconds_(actionStartDelayMilliseconds), approachDelayMilliseconds_(approachDelayMilliseconds),
      postActionDelayMilliseconds_(postActionDelayMilliseconds), motionStyle_(motionStyle), curvature_(curvature),
      speed_(speed) {
    checkDelays(actionStartDelayMilliseconds, approachDelayMilliseconds, postActionDelayMilliseconds);
    if (curvature)
        checkCurvature(*curvature);
    if (speed && !validSpeed(*speed))
        throw RecordingError::invalid(pacingMessage);
}

TutorialPacing TutorialPacingOverride::applying(const TutorialPacing& base) const {
    const CursorMotionStyle style = motionStyle_.value_or(base.motion().style());
    const double curvature = curvature_.value_or(base.motion().curvature());
    checkCurvature(curvature);
    const double speed = speed_.value_or(base.speed());
    checkTempo(speed, base.wordsPerMinute(), base.caretStepsPerSecond());
    const std::int64_t actionStart = actionStartDelayMilliseconds_.value_or(base.actionStartDelayMilliseconds());
    const auto approach = approachDelayMilliseconds_ ? approachDelayMilliseconds_ : base.approachDelayMilliseconds();
    const auto postAction =
        postActionDelayMilliseconds_ ? postActionDelayMilliseconds_ : base.postActionDelayMilliseconds();
    checkDelays(actionStart, approach, postAction);
    return {speed, base.wordsPerMinute(), base.caretStepsPerSecond(), CursorMotionSettings(style, curvature),
            actionStart, approach, postAction};
}

TutorialPacingOverride TutorialPacingOverride::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    const auto actionStart = reader.optionalInt64("actionStartDelayMilliseconds");
    const auto approach = reader.optionalInt64("approachDelayMilliseconds");
    const auto postAction = reader.optionalInt64("postActionDelayMilliseconds");
    const auto style = reader.optionalWord<CursorMotionStyle>("motionStyle", parseCursorMotionStyle);
    const auto curvature = reader.optionalNumber("curvature");
    const auto speed = reader.optionalNumber("speed");
    return {actionStart, approach, postAction, style, curvature, speed};
}

JSONValue TutorialPacingOverride::json() const {
    RecordWriter writer;
    writer.setIfPresent("actionStartDelayMilliseconds", actionStartDelayMilliseconds_)
        .setIfPresent("approachDelayMilliseconds", approachDelayMilliseconds_)
        .setIfPresent("postActionDelayMilliseconds", postActionDelayMilliseconds_);
    if (motionStyle_)
        writer.set("motionStyle", toString(*motionStyle_));
    return writer.setIfPresent("curvature", curvature_).setIfPresent("speed", speed_);
}

} // namespace RecordingCore
