#include "Recorder/RecordingKit/SceneExporter.h"

#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/RecordingValidation.h"
#include "Recorder/RecordingKit/Cancellation.h"
#include "Recorder/RecordingKit/ErrorText.h"
#include "Recorder/RecordingKit/MovieJoin.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordingKit {

using namespace RecordingCore;

ExportValidationReport ExportValidationReport::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    ExportValidationReport report;
    report.valid = reader.requiredBool("valid");
    report.finalFilename = reader.requiredString("finalFilename");
    report.scenes = reader.requiredRecords<ValidatedVideo>("scenes");
    report.final = reader.optionalRecord<ValidatedVideo>("final");
    report.error = reader.optionalString("error");
    report.validationMode =
        reader.requiredWord<RecordingValidationMode>("validationMode", parseRecordingValidationMode);
    report.warnings = reader.requiredRecords<RecordingWarning>("warnings");
    const auto& excluded = reader.requiredArray("excludedScenes");
    for (std::size_t i = 0; i < excluded.size(); ++i)
        report.excludedScenes.push_back(
            int64Of(excluded[i], reader.pathOf("excludedScenes") + "[" + std::to_string(i) + "]"));
    return report;
}

JSONValue ExportValidationReport::json() const {
    RecordWriter writer;
    writer.set("valid", JSONValue(valid)).set("finalFilename", finalFilename);
    JSONValue::Array sceneList;
    for (const auto& scene : scenes)
        sceneList.push_back(scene.json());
    writer.set("scenes", JSONValue(std::move(sceneList)));
    if (final)
        writer.set("final", final->json());
    writer.setIfPresent("error", error);
    writer.set("validationMode", std::string(toString(validationMode)));
    JSONValue::Array warningList;
    for (const auto& warning : warnings)
        warningList.push_back(warning.json());
    writer.set("warnings", JSONValue(std::move(warningList)));
    JSONValue::Array indices;
    for (std::int64_t index : excludedScenes)
        indices.push_back(jsonInteger(index));
    writer.set("excludedScenes", JSONValue(std::move(indices)));
    return writer;
}

namespace SceneExporter {

void write(std::string_view bytes, const std::filesystem::path& url) {
    // Made with mode 0600 from the start, so it is never readable by others, not even
    // between its creation and a change of its permissions.
    PlatformKit::writeFileAtomically(url, bytes, 0600);
}

namespace {

JSONValue exportMapEntry(const RecordedScene& scene, std::int64_t exportStart) {
    JSONObject entry;
    entry.set("scene", JSONValue(std::to_string(scene.index())));
    entry.set("file", JSONValue(scene.file()));
    entry.set("recordingStartNs", JSONValue(std::to_string(scene.videoStartNanoseconds())));
    entry.set("exportStartNs", JSONValue(std::to_string(exportStart)));
    entry.set("durationNs", JSONValue(std::to_string(scene.durationNanoseconds)));
    return JSONValue(std::move(entry));
}

class Export {
public:
    Export(std::filesystem::path directory, RecordingValidationMode mode, std::stop_token stop)
        : directory_(std::move(directory)), mode_(mode), stop_(std::move(stop)) {}

    std::vector<RecordingWarning> warnings;

    std::optional<std::string> run(const std::vector<RecordedScene>& scenes) {
        for (const auto& scene : scenes)
            if (SceneExportSelection::isExplicitlyExcluded(scene))
                excluded_.push_back(scene.index());
        std::vector<RecordedScene> selected;
        try {
            selected = SceneExportSelection::selected(scenes);
        } catch (...) {
            writeFailureReport(std::string(finalMovieName), descriptionOf(std::current_exception()));
            throw;
        }
        if (selected.empty()) {
            if (scenes.empty())
                warnings.push_back({"no_scenes", "No action was recorded in this take, so there is no video.", {}});
            else
                warnings.push_back(
                    {"no_selected_scenes", "Every scene of this take was discarded, so there is no video.", {}});
            return std::nullopt;
        }

        MovieComposition composition;
        JSONValue::Array map;
        const RecordedScene* lastScene = nullptr;
        for (const RecordedScene& scene : selected) {
            checkCancellation(stop_);
            if (scene.file() != RecordedScene::fileName(scene.index()))
                throw RecordingError::invalid("Invalid scene filename.");
            VideoValidator::Request request;
            request.url = directory_ / scene.file();
            request.expectedDuration = scene.durationNanoseconds;
            if (!validated_.empty()) {
                request.pixelWidth = validated_.front().pixelWidth;
                request.pixelHeight = validated_.front().pixelHeight;
            }
            request.expectedFinalSignature = scene.finalFrameSignature;
            request.tolerance = timingTolerance;
            request.validationMode = mode_;
            try {
                validated_.push_back(VideoValidator::validate(request, stop_));
            } catch (const CancellationError&) {
                throw;
            } catch (...) {
                const std::string message = "Segment " + std::to_string(scene.index()) + " (" + scene.file() +
                                            ") validation failed: " + descriptionOf(std::current_exception());
                writeFailureReport(scene.file(), message);
                throw RecordingError::io(message);
            }
            for (const auto& warning : validated_.back().warnings)
                warnings.push_back(warning);
            const std::int64_t exportStart = composition.duration();
            composition.insert(request.url, scene.durationNanoseconds);
            map.push_back(exportMapEntry(scene, exportStart));
            lastScene = &scene;
        }

        const std::filesystem::path finalMovie = directory_ / finalMovieName;
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(finalMovie, error)))
            throw RecordingError::io("Refusing to overwrite an existing final export.");

        staging_ = directory_ / ("export-" + PlatformKit::UUID::random().text() + ".mov");
        PlatformKit::FileDescriptor staged(
            ::open(staging_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!staged.isOpen())
            throw PlatformKit::SystemError("Could not create " + staging_.filename().string(), errno);
        try {
            composition.write(staged, stop_);
            if (validated_.empty() || !lastScene)
                throw RecordingError::io("Missing export validation evidence.");
            VideoValidator::Request request;
            request.url = staging_;
            request.expectedDuration = composition.duration();
            request.pixelWidth = validated_.back().pixelWidth;
            request.pixelHeight = validated_.back().pixelHeight;
            request.expectedFinalSignature = lastScene->finalFrameSignature;
            request.finalFrameURL = directory_ / finalFramePictureName;
            request.tolerance = timingTolerance;
            request.validationMode = mode_;
            ValidatedVideo joined = VideoValidator::validate(request, stop_);
            for (const auto& warning : joined.warnings)
                warnings.push_back(warning);

            write(encodePretty(JSONValue(std::move(map))), directory_ / exportMapName);
            wroteMap_ = true;

            ExportValidationReport report = baseReport();
            report.valid = true;
            report.finalFilename = std::string(finalMovieName);
            report.scenes = validated_;
            report.warnings = warnings;
            report.final = std::move(joined);
            try {
                write(encodePretty(report.json()), directory_ / reportName);
            } catch (...) {
                warnings.push_back({"validation_report_write_failed",
                                    "Video validated; optional diagnostic report could not be saved: " +
                                        descriptionOf(std::current_exception()),
                                    std::string(reportName)});
            }
            if (::fchmod(staged.get(), 0600) != 0)
                throw PlatformKit::SystemError("Could not protect " + staging_.filename().string(), errno);
            PlatformKit::renameExclusively(staging_, finalMovie);
            PlatformKit::syncFolder(directory_);
        } catch (...) {
            lateFailure(staged, descriptionOf(std::current_exception()));
            throw;
        }
        return std::string(finalMovieName);
    }

private:
    ExportValidationReport baseReport() const {
        ExportValidationReport report;
        report.validationMode = mode_;
        report.excludedScenes = excluded_;
        return report;
    }

    // Best effort: the export's own error is what the caller gets.
    void writeFailureReport(const std::string& finalFilename, const std::string& message) {
        ExportValidationReport report = baseReport();
        report.finalFilename = finalFilename;
        report.error = message;
        report.warnings = warnings;
        report.scenes = validated_;
        try {
            write(encodePretty(report.json()), directory_ / reportName);
        } catch (...) {
        }
    }

    void lateFailure(const PlatformKit::FileDescriptor& staged, const std::string& message) {
        writeFailureReport(staging_.filename().string(), message);
        // A failed export leaves no map of a movie that was not published.
        if (wroteMap_)
            ::unlink((directory_ / exportMapName).c_str());
        // The staging movie stays for inspection, readable by its owner only.
        (void)::fchmod(staged.get(), 0600);
    }

    std::filesystem::path directory_;
    RecordingValidationMode mode_;
    std::stop_token stop_;
    std::vector<std::int64_t> excluded_;
    std::vector<ValidatedVideo> validated_;
    std::filesystem::path staging_;
    bool wroteMap_ = false;
};

} // namespace

std::optional<std::string> exportScenes(const std::filesystem::path& directory, const std::vector<RecordedScene>& scenes,
                                        RecordingValidationMode validationMode, const WarningsHandler& onWarnings,
                                        std::stop_token stop) {
    Export run(directory, validationMode, std::move(stop));
    std::optional<std::string> result;
    try {
        result = run.run(scenes);
    } catch (...) {
        if (onWarnings)
            onWarnings(run.warnings);
        throw;
    }
    if (onWarnings)
        onWarnings(run.warnings);
    return result;
}

} // namespace SceneExporter

} // namespace RecordingKit
