#pragma once
// Turns a take's recorded scene movies into its one movie, tutorial.mov, without encoding
// a picture again: every selected scene movie is validated, the scenes are joined end to
// end into a staging movie, that movie is validated against the scenes, and only then it
// takes its final name. Beside it go export-map.json (where each scene's recording lands
// in the joined movie) and export-validation.json (what passed, with which warnings, and
// why an export failed). An existing tutorial.mov is never touched.
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/RecordedScene.h"
#include "Recorder/RecordingKit/VideoValidator.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingKit {

// export-validation.json.
struct ExportValidationReport {
    bool valid = false;
    // The movie the report speaks of: tutorial.mov, a failing scene's movie, or the staging
    // movie that a late failure left behind.
    std::string finalFilename;
    // The scene validations that succeeded, in export order.
    std::vector<ValidatedVideo> scenes;
    // The joined movie's validation, in the success report only.
    std::optional<ValidatedVideo> final;
    std::optional<std::string> error;
    RecordingCore::RecordingValidationMode validationMode = RecordingCore::RecordingValidationMode::standard;
    std::vector<RecordingCore::RecordingWarning> warnings;
    // The index of every scene that was explicitly left out, in take order.
    std::vector<std::int64_t> excludedScenes;

    // Every key but "final" and "error" is required.
    static ExportValidationReport fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;

    bool operator==(const ExportValidationReport&) const = default;
};

namespace SceneExporter {

inline constexpr std::string_view finalMovieName = "tutorial.mov";
inline constexpr std::string_view exportMapName = "export-map.json";
inline constexpr std::string_view reportName = "export-validation.json";
inline constexpr std::string_view finalFramePictureName = "export-final-frame.png";
// Every validation of an export allows this much timing difference.
inline constexpr std::int64_t timingTolerance = 2'000'000;

using WarningsHandler = std::function<void(const std::vector<RecordingCore::RecordingWarning>&)>;

// Exports the take in `directory` from its scenes in recording order. Gives "tutorial.mov"
// once the movie is published, or nothing (with a "no_scenes" or "no_selected_scenes"
// warning) when there is no scene to export. onWarnings is called exactly once on every
// way out with the warnings gathered so far. Throws the selection's RecordingError,
// RecordingError invalid "Invalid scene filename.", RecordingError io "Segment N (file)
// validation failed: ...", "Refusing to overwrite an existing final export.", the joined
// movie's validation error, RecordingError io for a join that fails,
// PlatformKit::SystemError for files, and CancellationError when asked to stop.
std::optional<std::string> exportScenes(const std::filesystem::path& directory,
                                        const std::vector<RecordingCore::RecordedScene>& scenes,
                                        RecordingCore::RecordingValidationMode validationMode,
                                        const WarningsHandler& onWarnings, std::stop_token stop = {});

// Writes a report or map atomically with mode 0600, replacing an existing file.
void write(std::string_view bytes, const std::filesystem::path& url);

} // namespace SceneExporter

} // namespace RecordingKit
