#pragma once
// A scene's camera after compilation: camera keys on the scene's output frame clock, the
// facts of every recording shown, the canvas and pointer settings to draw with and the
// annotations placed on the recordings; and its evaluation per output frame, which the
// compiler's checks and the renderer share.
#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Framing.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct ResolvedFraming {
    struct VideoSize {
        std::int64_t width = 0;
        std::int64_t height = 0;
        bool operator==(const VideoSize&) const = default;
    };

    // From frame on, the camera shows view of sourceId, reached by move over frames frames.
    struct Key {
        std::int64_t frame = 0;
        std::string sourceId;
        FrameRect view;
        FramingMove move = FramingMove::cut;
        // Length of the glide or fade; 0 for a cut.
        std::int64_t frames = 0;
        bool follow = false;
        // The framing shot the key comes from; none for keys the compiler adds.
        std::optional<std::int64_t> shot;
        FramingFollow following = FramingFollow::cursor;
        bool operator==(const Key&) const = default;
    };

    // A stretch of take seconds, both ends included.
    struct Span {
        double start = 0;
        double end = 0;
        bool contains(double t) const { return start <= t && t <= end; }
        bool operator==(const Span&) const = default;
    };

    struct CaretPoint {
        double x = 0;
        double y = 0;
        bool operator==(const CaretPoint&) const = default;
    };

    // Where the text caret was during one action, in take seconds.
    struct CaretRun {
        double start = 0;
        double end = 0;
        std::vector<TakeFraming::Caret> points;
        // The caret at a take time, interpolated between samples; none outside the run.
        std::optional<CaretPoint> at(double t) const;
        bool operator==(const CaretRun&) const = default;
    };

    // One recording shown in the scene.
    struct Source {
        std::string sourceId;
        std::int64_t width = 0;
        std::int64_t height = 0;
        double pixelsPerPoint = 1;
        std::optional<std::string> cursorTrack;
        double cornerRadius = 0;
        std::optional<double> bottomCornerRadius;
        double pageZoom = 1;
        // "top", "bottom": the corners that belong to the recorded window itself.
        std::vector<std::string> ownCorners;
        std::vector<CaretRun> caret;
        std::vector<Span> typing;
        std::vector<Span> pointing;
        bool operator==(const Source&) const = default;
    };

    // A zoom of the automatic camera; in memory only.
    struct Zoom {
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::string sourceId;
        std::string take;
        std::string event;
        std::vector<std::string> events;
        std::optional<std::string> label;
        std::vector<std::int64_t> pans;
        bool off = false;
        bool operator==(const Zoom&) const = default;
    };

    // An annotation placed on a scene's recording, with its course in output frames.
    struct Annotation {
        std::string id;
        std::string type;
        std::string text;
        std::string sourceId;
        FrameRect target;
        std::optional<std::vector<double>> from;
        std::optional<std::vector<double>> label;
        std::optional<std::string> side;
        std::optional<std::string> color;
        std::optional<double> fontSize;
        std::int64_t start = 0;
        std::int64_t land = 0;
        std::int64_t until = 0;
        std::int64_t end = 0;
        std::optional<double> movieSeconds;
        std::vector<FrameRect> controls;
        bool dim = false;

        Annotation() = default;
        Annotation(std::string id, std::string type, std::string text, std::string sourceId, FrameRect target,
                   std::int64_t start, std::int64_t land, std::int64_t until, std::int64_t end)
            : id(std::move(id)), type(std::move(type)), text(std::move(text)), sourceId(std::move(sourceId)),
              target(target), start(start), land(land), until(until), end(end) {}

        bool operator==(const Annotation&) const = default;
    };

    // The camera at a frame for one source.
    struct Blend {
        // Where a running move started: from the previous key's view as followed now, or
        // from the view the camera showed at an earlier frame.
        struct Start {
            enum class Kind { following, frozen };
            Kind kind = Kind::frozen;
            // The previous key's index, or the output frame.
            std::int64_t value = 0;
            bool operator==(const Start&) const = default;
        };
        // The key that owns the frame; none shows the canvas view.
        std::optional<std::int64_t> key;
        std::optional<Start> start;
        // Eased progress of the running move; 1 when none runs.
        double progress = 1;
        bool fade = false;
        bool operator==(const Blend&) const = default;
    };

    // A cross-fade under way: show from and the view blended by amount.
    struct Fade {
        FrameRect from;
        double amount = 0;
        bool operator==(const Fade&) const = default;
    };

    struct View {
        FrameRect view;
        bool follow = false;
        std::optional<Fade> fade;
        bool operator==(const View&) const = default;
    };

    // Moves a key's view as following the pointer or caret would at an output frame.
    using FollowFunction = std::function<FrameRect(const FrameRect& view, std::int64_t frame)>;

    std::string sceneId;
    JSONObject canvas;
    JSONObject cursor;
    VideoSize video;
    // In ascending frame order.
    std::vector<Key> keys;
    std::vector<Source> sources;
    // The frame of the whole video at which the scene's frame 0 lies.
    std::int64_t startFrame = 0;
    std::int64_t frames = 0;
    std::optional<FramingStyle> style;
    // In memory only, and not compared.
    std::vector<std::string> warnings;
    std::vector<FramingCompiler::Finding> findings;
    std::optional<std::string> source;
    std::optional<Framing> automatic;
    // In memory only.
    std::vector<std::int64_t> shotOrigins;
    std::vector<Zoom> zooms;
    std::vector<Annotation> annotations;
    std::optional<JSONObject> annotationStyle;
    std::vector<Annotation> annotationsOff;

    ResolvedFraming() = default;
    ResolvedFraming(std::string sceneId, JSONObject canvas, JSONObject cursor, VideoSize video, std::vector<Key> keys,
                    std::vector<Source> sources, std::int64_t frames)
        : sceneId(std::move(sceneId)), canvas(std::move(canvas)), cursor(std::move(cursor)), video(video),
          keys(std::move(keys)), sources(std::move(sources)), frames(frames) {}

    static ResolvedFraming fromJSON(const JSONValue& json, const std::string& path);
    // Warnings, findings, shot origins and zooms are never written.
    JSONValue json() const;

    // ---- Evaluation per output frame; every operation only reads, so any number of
    // threads may evaluate one framing at once.

    // The key that owns frame owner for a source, and the move into it under way at at.
    Blend blend(double at, std::int64_t owner, std::string_view sourceId, bool following) const;
    // The view of a source at an output frame; rate is handed on and does not change it.
    View view(std::int64_t frame, std::string_view sourceId, const FrameRate& rate,
                const FollowFunction& follow = {}) const;
    // The view that shows the whole recording on the canvas (the video's frame for a source
    // not shown).
    FrameRect canvasView(std::string_view sourceId) const;
    // Some key shows at least 99.5 % of its source's canvas width.
    bool showsCanvas() const;
    const Source* sourceNamed(std::string_view sourceId) const;

    // Warnings and findings are not compared.
    bool operator==(const ResolvedFraming& other) const;
};

} // namespace DodedaZid
