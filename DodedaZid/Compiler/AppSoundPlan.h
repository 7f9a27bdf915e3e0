#pragma once
// Which stretches of the app-sound recordings beside the takes play where on the video's
// 48 kHz sample clock, at which gain, how far they duck under narration, and where placed
// app sound is audible. A recording is taken to start with its take's movie, so source
// second s is recording sample s × 48000.
#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace DodedaZid {

struct Shot;

struct AppSoundPlan {
    // One stretch of one recording played once; output and recording advance together.
    struct Segment {
        std::string path;
        std::string sceneId;
        std::int64_t outputStartSample = 0;
        std::int64_t sourceStartSample = 0;
        std::int64_t samples = 0;

        static Segment fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;

        bool operator==(const Segment&) const = default;
    };

    // The app sound of one source recording: its path and where it is audible (source
    // seconds).
    struct Source {
        std::string path;
        std::vector<AnalysisSpan> audible;
        bool operator==(const Source&) const = default;
    };

    // Output samples start to end.
    struct Span {
        std::int64_t start = 0;
        std::int64_t end = 0;
        bool operator==(const Span&) const = default;
    };

    double gainDb = 0;
    double duckDb = 0;
    std::vector<Segment> segments;
    std::vector<Span> audible;

    // The segments of the played, unsped, kept shots whose source has app sound (source id
    // to path); a shot that runs on from the last segment without a cut joins it.
    static std::vector<Segment> place(const std::vector<Shot>& shots, const FrameRate& rate,
                                      const std::map<std::string, std::string>& paths);
    // Where placed app sound is audible, segment by segment, span by span.
    static std::vector<Span> audibleSpans(const std::vector<Segment>& segments,
                                          const std::map<std::string, Source>& sources);

    // "audible" is read leniently: elements that are not two numbers that fit a count are
    // skipped, and a value that is no array gives none.
    static AppSoundPlan fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const AppSoundPlan&) const = default;
};

} // namespace DodedaZid
