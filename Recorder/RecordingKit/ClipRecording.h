#pragma once
// The person's own clips: a window of an application or a whole screen, filmed into a
// QuickTime movie (H.264) while the filmed window is followed when it moves, with an
// optional log of the person's input. A clip and an agent's take exclude each other
// through the take lock "recorder.lock".
#include "PlatformKit/Pictures/PixelPicture.h"
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/DesktopRecordingLock.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingKit/ClipInputLog.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace PlatformKit {
class AreaCapture;
class AppSoundTap;
struct SoundFragment;
}

namespace RecordingKit {

class MovieFrameWriter;

// A window or a screen the person can choose, in a form that can be stored.
struct ClipTarget {
    enum class Kind { window, screen };
    Kind kind = Kind::window;
    std::optional<std::uint32_t> windowID;
    std::optional<std::uint32_t> displayID;
    std::optional<std::int32_t> processID;
    std::optional<std::string> application;
    std::optional<std::string> bundleIdentifier;
    std::string title;
    double width = 0;
    double height = 0;

    // What a chooser shows: "Application — Title", or the application or title alone.
    std::string name() const;

    // "kind", "title", "width" and "height" are required; a kind other than "window" or
    // "screen" is refused.
    static ClipTarget fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;

    bool operator==(const ClipTarget&) const = default;
};

struct ClipTargetHash {
    std::size_t operator()(const ClipTarget& target) const;
};

// A target resolved against the desktop as it is now.
struct ClipCapturePlan {
    // Which windows make the picture: the target application's (a window target), or every
    // window but the program's own (a screen target).
    std::function<bool(const PlatformKit::SystemWindow&)> filter;
    // The part of the display filmed, from the display's top-left corner, in points.
    RecordingCore::CoordinateRect sourceRect;
    // The filmed area's top-left corner in global points.
    RecordingCore::CursorPoint origin;
    double pixelsPerPoint = 1;
    PlatformKit::SystemDisplay display;

    // Throws RecordingError invalid "That screen is no longer connected. Choose it again.",
    // "That window is no longer open. Choose it again." or "No screen shows that window.".
    static ClipCapturePlan make(const ClipTarget& target, const std::vector<PlatformKit::SystemWindow>& windows,
                                const std::vector<PlatformKit::SystemDisplay>& displays,
                                const std::set<std::int32_t>& ownProcesses);
};

namespace ClipTargets {

// The windows a take could film, as the capture target lists them (by application,
// title and window number). Throws PlatformKit::X11Error without a display and the
// capture target's errors.
std::vector<ClipTarget> windows();
// The monitors, the primary one first; empty without a display.
std::vector<ClipTarget> screens();
// The monitor's name, "Display" when no monitor has the id.
std::string screenName(std::uint32_t displayID);
// A still picture of what a clip of the target shows, its longer side at most maxEdge
// pixels and never enlarged; none when it cannot be made.
std::optional<PlatformKit::PixelPicture> picture(const ClipTarget& target, std::int64_t maxEdge);

} // namespace ClipTargets

class ClipRecording {
public:
    struct Result {
        std::filesystem::path movie;
        double seconds = 0;
        std::int64_t pixelWidth = 0;
        std::int64_t pixelHeight = 0;
        double pixelsPerPoint = 1;
        std::vector<ClipInputLog::Event> events;
        bool hasMicrophone = false;
    };

    // The even pixel length of a length in points: 2 below 3 pixels, else the even number
    // at or below the rounded length.
    static std::int64_t evenPixels(double points, double pixelsPerPoint);

    // Takes the take lock (in the recorder folder), plans the target and starts filming into
    // `movie` (never over a file). Throws RecordingError invalid "Your agent is recording a
    // take right now. Record your clip when it stops." while another process holds the
    // lock, the lock's own errors, the plan's errors, and "The recording could not start: "
    // with the reason. A microphone is a sound server source (Microphone::id), recorded
    // into the movie as AAC and metered.
    static std::unique_ptr<ClipRecording> start(const ClipTarget& target, const std::filesystem::path& movie,
                                                const std::optional<std::string>& microphone, bool logInput,
                                                std::int64_t framesPerSecond,
                                                const std::filesystem::path& lockDirectory =
                                                    RecordingCore::DesktopRecordingLock::defaultDirectory());
    ~ClipRecording();
    ClipRecording(const ClipRecording&) = delete;
    ClipRecording& operator=(const ClipRecording&) = delete;

    const ClipTarget& target() const { return target_; }
    const std::filesystem::path& movie() const { return movie_; }
    const std::optional<std::string>& microphone() const { return microphone_; }
    bool hasMicrophone() const { return microphone_.has_value(); }

    // Seconds since the movie's first moment, 0 before it.
    double seconds() const;
    // The microphone's held level, 0 to 1; each read lets it fall by a fifth.
    float level();
    // The first problem met while recording.
    std::optional<std::string> problem() const;

    // Stops, gives the movie and the logged input within its length, and lets the take
    // lock go. Throws the movie writer's error when the movie could not be finished.
    Result stop();
    // Stops and removes the unfinished movie.
    void discard();

    // The level of one buffer of float samples: (20 log10 peak + 50) / 50 within 0 to 1.
    static float level(const std::vector<float>& samples);

private:
    ClipRecording() = default;
    void follow();
    void frame(PlatformKit::PixelPicture picture, std::int64_t time);
    void sound(PlatformKit::SoundFragment fragment);

    ClipTarget target_;
    std::filesystem::path movie_;
    std::optional<std::string> microphone_;
    ClipCapturePlan plan_;
    std::int64_t framesPerSecond_ = 1;
    std::int64_t pixelWidth_ = 2;
    std::int64_t pixelHeight_ = 2;
    std::unique_ptr<ClipInputLog> log_;
    std::optional<RecordingCore::DesktopRecordingLock> takeLock_;

    mutable std::mutex lock_;
    std::optional<double> started_;
    std::optional<std::int64_t> firstFrame_;
    std::int64_t lastFrame_ = -1;
    float meter_ = 0;
    std::optional<std::string> failure_;

    std::unique_ptr<MovieFrameWriter> writer_;
    std::unique_ptr<PlatformKit::AreaCapture> capture_;
    std::unique_ptr<PlatformKit::AppSoundTap> microphoneTap_;
    std::thread follower_;
    std::atomic<bool> following_{false};
};

} // namespace RecordingKit
