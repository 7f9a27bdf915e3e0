#pragma once
// The picture analysis of a take's screen movie and its sidecar document: the movie is
// scanned for frame changes, the changes joined with the take's activity into static, wait
// and reading spans, and the result kept beside the movie in "<movie>.picture-analysis.json",
// written byte for byte as Python's json module writes it.
#include "StudioMedia/Picture/ActivityTimeline.h"
#include "StudioMedia/Picture/FFmpegProfile.h"
#include "StudioMedia/Picture/MovieIdentity.h"
#include "StudioMedia/Picture/PictureSpans.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace StudioMedia {

// Who analysed a movie: this module reproducing an ffmpeg profile, or the tutorial adapter.
struct PictureAnalysisGenerator {
    enum class Kind { native, adapter };
    Kind kind = Kind::native;
    FFmpegProfile profile = FFmpegProfile::ffmpeg9; // of native

    static PictureAnalysisGenerator native(FFmpegProfile profile) { return {Kind::native, std::move(profile)}; }
    static PictureAnalysisGenerator adapter() { return {Kind::adapter, FFmpegProfile::ffmpeg9}; }

    // {"tool", "version", "method", "ffmpegParity" (native only), "params"}.
    JSONValue json(const PictureAnalysisParameters& parameters) const;
    bool operator==(const PictureAnalysisGenerator&) const = default;
};

struct PictureAnalysisDocument {
    MovieIdentity movie;
    double durationSeconds = 0;
    JSONValue generator;
    std::vector<TimeSpan> staticSpans;
    std::vector<WaitSpan> waitSpans;
    std::vector<ReadingSpan> readingSpans;
    std::string createdAt;

    // The ten members of the sidecar, in order.
    JSONValue json() const;
    // The sidecar's bytes: Python's json.dumps(json, indent=2, ensure_ascii=False) and "\n".
    std::string encoded() const;
    bool operator==(const PictureAnalysisDocument& other) const;
};

namespace PictureAnalyzer {

inline constexpr const char* suffix = ".picture-analysis.json";

// What ensure did: wrote a new sidecar, found the existing one current, or failed.
struct EnsureResult {
    enum class Kind { written, failed, current };
    Kind kind = Kind::current;
    std::optional<PictureAnalysisDocument> document; // of written
    std::string message;                             // of failed
};

// The UTC time as Python's datetime.isoformat() writes it: "2023-11-14T22:13:20+00:00", with
// ".ffffff" microseconds (rounded, halves away from zero) when they are not zero.
std::string isoformat(std::chrono::system_clock::time_point time);
std::string isoformat(double secondsSince1970);

// The document of a movie, in memory. Throws MovieIdentity's, the scanner's and the span
// rules' errors.
PictureAnalysisDocument analyze(const std::filesystem::path& movie, const ActivityTimeline& activity,
                                const std::string& relativePath, const std::optional<MovieIdentity>& identity,
                                const FFmpegProfile& profile, const std::optional<PictureAnalysisGenerator>& generator,
                                const PictureAnalysisParameters& parameters,
                                std::chrono::system_clock::time_point createdAt);

// The document of changes already known. Throws PictureSpanError.
PictureAnalysisDocument document(const std::vector<FrameChange>& changes, const ActivityTimeline& activity,
                                 const MovieIdentity& identity, const PictureAnalysisParameters& parameters,
                                 const JSONValue& generator, std::chrono::system_clock::time_point createdAt);

// Keeps the sidecar of the take's movie current: leaves a current one alone, otherwise
// analyses the movie and writes the sidecar atomically. Never throws.
EnsureResult ensure(const std::filesystem::path& projectRoot, const std::string& takePath,
                    const ActivityTimeline& activity, bool force, const FFmpegProfile& profile,
                    const std::optional<PictureAnalysisGenerator>& generator,
                    const PictureAnalysisParameters& parameters, bool acceptAdapterSidecars);

// Whether the sidecar at that location was made from this movie, for this duration, by this
// generator. Never throws.
bool isCurrent(const std::filesystem::path& sidecar, const MovieIdentity& identity, double duration,
               const JSONValue& generator);

// Python's == on parsed JSON: numbers by value whatever their kind, objects whatever their order.
bool pythonEqual(const JSONValue& a, const JSONValue& b);

} // namespace PictureAnalyzer

} // namespace StudioMedia
