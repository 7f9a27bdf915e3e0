#pragma once
// Bringing the picture-analysis sidecars of a tutorial's recorded takes up to date: one take,
// or the selected (or every) take of each scene. A take is analysed only when it is finished
// and is either an imported take whose receipt still matches its activity journal and movie
// byte for byte, or a take made from one of the person's clips.
#include "StudioMedia/Picture/PictureAnalyzer.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace StudioMedia {

struct PictureAnalysisTakeResult {
    enum class Status { written, current, skipped, failed };
    struct Counts {
        std::int64_t staticCount = 0;
        std::int64_t waitCount = 0;
        std::int64_t readingCount = 0;
        bool operator==(const Counts&) const = default;
    };

    std::string sceneId;
    std::optional<std::string> takeId;
    Status status = Status::skipped;
    std::optional<std::string> detail;
    std::optional<std::string> sidecar;
    std::optional<Counts> counts;

    bool operator==(const PictureAnalysisTakeResult&) const = default;
};
std::string_view toString(PictureAnalysisTakeResult::Status status);
std::optional<PictureAnalysisTakeResult::Status> parsePictureAnalysisTakeStatus(std::string_view word);

namespace PictureAnalyzer {

// Analyses one take of one scene. Throws PictureSpanError with a fixed message, or the
// error of a path check, a file read, the JSON reader or the activity reader.
PictureAnalysisTakeResult analyzeTake(const std::filesystem::path& projectRoot, const std::string& sceneId,
                                      const std::string& takeId, bool force, const FFmpegProfile& profile,
                                      const std::optional<PictureAnalysisGenerator>& generator);

// Analyses the scenes of the tutorial in its scene order (or the one scene given), one take
// at a time; a take's error becomes its failed result. Throws for the tutorial document,
// the scene given, an invalid scene id or an unreadable scene document.
std::vector<PictureAnalysisTakeResult> analyzeProject(const std::filesystem::path& projectRoot,
                                                      const std::optional<std::string>& scene, bool force,
                                                      bool allTakes, const FFmpegProfile& profile,
                                                      const std::optional<PictureAnalysisGenerator>& generator);

// 1 to 80 ASCII letters, digits, "_" and "-", beginning with a letter.
bool validIdentifier(std::string_view text);

// The SHA-256 of the whole file in lower-case hexadecimal, read a mebibyte at a time.
// Throws PlatformKit::SystemError.
std::string fileSha256(const std::filesystem::path& file);

// The length in seconds of the clip whose movie is takePath ("clips/..." and listed in the
// tutorial's "clips.json"); none for any other path. Throws ProjectPath::Unsafe or
// PictureAnalysisError when a listed clip's movie is refused or cannot be read.
std::optional<double> clipSeconds(const std::filesystem::path& root, const std::string& takePath);

} // namespace PictureAnalyzer

} // namespace StudioMedia
