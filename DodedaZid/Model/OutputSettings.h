#pragma once
// How the whole video is made and what it shows: frame rate and container, the video
// size, how recorded scenes are framed, which annotations and key-press captions appear,
// the transition between scenes, the black boxes over private details, the ending, beat
// cuts and the made-with mark; the tutorial's "output" object.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DodedaZid/Model/OutputFraming.h"
#include "DodedaZid/Model/Transition.h"
#include "DodedaZid/Model/VideoSize.h"

namespace DodedaZid {

// How the video ends after its last scene.
struct VideoEnding {
    // The last picture stays this long while the music plays out and fades; 0 is no pause.
    double pauseSeconds = 0;
    // The picture fades to black over the ending's last second.
    bool fadeToBlack = false;

    // The ending new tutorials get, and the one offered when the person turns one on.
    static const VideoEnding standard;
    static constexpr double maxPauseSeconds = 10;
    static constexpr double fadeSeconds = 1;
    static constexpr double musicFadeSeconds = 2;

    // Checks 0 <= pauseSeconds <= maxPauseSeconds after reading both keys.
    static VideoEnding fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool pauses() const { return pauseSeconds > 0; }

    bool operator==(const VideoEnding&) const = default;
};

struct OutputSettings {
    // One annotation the person turned off on the timeline.
    struct AnnotationOff {
        std::string scene;
        std::string annotation;

        static AnnotationOff fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const AnnotationOff&) const = default;
    };
    // One key-press caption the person turned off on the timeline.
    struct KeyPressOff {
        std::string scene;
        std::string keyPress;

        static KeyPressOff fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const KeyPressOff&) const = default;
    };

    std::string fps;    // a frame-rate text such as "30" or "30000/1001"
    std::string format; // "auto", "mp4" or "webm"
    std::optional<OutputSize> size;
    // "auto" frames each recorded scene without a framing of its own with the calm
    // suggestion; "off" (or none) shows recordings whole; the person's picture frames every
    // recorded scene.
    std::optional<OutputFraming> framing;
    std::optional<bool> annotations;
    std::vector<AnnotationOff> annotationsOff;
    std::optional<bool> keyPresses;
    std::vector<KeyPressOff> keyPressesOff;
    // The transition between scenes for the whole video, in place of the brand's; a
    // scene's own wins and the first scene never gets one.
    std::optional<Transition> transition;
    std::optional<bool> blackOut;
    std::optional<VideoEnding> ending;
    std::optional<bool> cutsOnBeats;
    std::optional<bool> madeWithMark;
    // Earlier keys, read and written back but used by nothing: the video is always
    // rendered at the output profile's size and bit rate, and the document rules drop them.
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<std::int64_t> bitrate;

    OutputSettings() = default;
    OutputSettings(std::string fps, std::string format) : fps(std::move(fps)), format(std::move(format)) {}

    static OutputSettings fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    // Whether that annotation appears in the video.
    bool shows(const std::string& annotation, const std::string& scene) const;
    // Whether key-press captions appear at all: the output's choice, else the brand's.
    bool showsKeyPresses(bool brandShows) const { return keyPresses.value_or(brandShows); }
    // Whether that key-press caption appears in the video.
    bool shows(const std::string& keyPress, const std::string& scene, bool brandShows) const;
    // Whether private details are covered by black boxes (absent: they are).
    bool blacksOut() const { return blackOut.value_or(true); }
    // Whether recorded scenes are framed from the output's framing choice: "auto" or a
    // picture, not "off" or none.
    bool framesAutomatically() const;

    bool operator==(const OutputSettings&) const = default;
};

} // namespace DodedaZid
