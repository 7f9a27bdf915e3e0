#include "StudioMedia/Picture/PictureAnalysisTakes.h"
#include "StudioMedia/Picture/MovieLumaReader.h"
#include "StudioMedia/Support/ProjectPath.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Hashing/SampledSHA256.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace StudioMedia {

std::string_view toString(PictureAnalysisTakeResult::Status status) {
    switch (status) {
    case PictureAnalysisTakeResult::Status::written:
        return "written";
    case PictureAnalysisTakeResult::Status::current:
        return "current";
    case PictureAnalysisTakeResult::Status::skipped:
        return "skipped";
    case PictureAnalysisTakeResult::Status::failed:
        break;
    }
    return "failed";
}

std::optional<PictureAnalysisTakeResult::Status> parsePictureAnalysisTakeStatus(std::string_view word) {
    using Status = PictureAnalysisTakeResult::Status;
    for (auto status : {Status::written, Status::current, Status::skipped, Status::failed})
        if (toString(status) == word)
            return status;
    return std::nullopt;
}

namespace PictureAnalyzer {

namespace {

// Tutorial documents, take records, receipts and activity journals are read whole up to this.
constexpr std::uint64_t largestDocument = 64ull << 20;

JSONValue readJSON(const std::filesystem::path& file) {
    return PythonJSON::parse(PlatformKit::readRegularFile(file, largestDocument));
}

bool isText(const JSONValue* value, std::string_view text) {
    return value && value->stringValue() && *value->stringValue() == text;
}

bool fileExists(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0;
}

// The activity document of a clip take: the clip's length (one clipSeconds gave) and no actions.
JSONValue clipActivity(double seconds) {
    JSONObject object = JSONObject::keepingInsertionOrder();
    object.set("schemaVersion", JSONValue::integer(1));
    object.set("timebase", JSONValue("exported_video"));
    object.set("video", JSONValue("tutorial.mov"));
    object.set("durationNanoseconds", JSONValue::integer(static_cast<std::int64_t>(std::round(seconds * 1e9))));
    object.set("entries", JSONValue(JSONValue::Array {}));
    return JSONValue(std::move(object));
}

PictureAnalysisTakeResult skipped(const std::string& sceneId, std::optional<std::string> takeId, std::string detail) {
    PictureAnalysisTakeResult result;
    result.sceneId = sceneId;
    result.takeId = std::move(takeId);
    result.status = PictureAnalysisTakeResult::Status::skipped;
    result.detail = std::move(detail);
    return result;
}

} // namespace

bool validIdentifier(std::string_view text) {
    if (text.empty() || text.size() > 80)
        return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(text.front()))
        return false;
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

std::string fileSha256(const std::filesystem::path& file) {
    const PlatformKit::FileDescriptor fd = PlatformKit::openRegularFile(file);
    return PlatformKit::sha256OfRest(fd.get(), file.string());
}

std::optional<double> clipSeconds(const std::filesystem::path& root, const std::string& takePath) {
    if (takePath.rfind("clips/", 0) != 0)
        return std::nullopt;
    JSONValue clips;
    try {
        clips = readJSON(root / "clips.json");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const JSONValue* list = clips["clips"];
    if (!list || !list->isArray())
        return std::nullopt;
    const auto listed = std::find_if(list->arrayValue()->begin(), list->arrayValue()->end(), [&](const JSONValue& clip) {
        return clip.isObject() && isText(clip["file"], takePath);
    });
    if (listed == list->arrayValue()->end())
        return std::nullopt;
    const auto movie = ProjectPath::resolve(takePath, root);
    const auto seconds = MovieLumaReader::durationOf(movie);
    // A length whose nanoseconds do not fit 64 bits is no length (the activity document holds them).
    if (!seconds || !(*seconds > 0) || !(*seconds * 1e9 < 9.2e18))
        return std::nullopt;
    return seconds;
}

PictureAnalysisTakeResult analyzeTake(const std::filesystem::path& projectRoot, const std::string& sceneId,
                                      const std::string& takeId, bool force, const FFmpegProfile& profile,
                                      const std::optional<PictureAnalysisGenerator>& generator) {
    if (!validIdentifier(takeId))
        throw PictureSpanError("Invalid scene/take ID: " + takeId);
    const JSONValue record =
        readJSON(ProjectPath::resolve("scenes/" + sceneId + "/takes/" + takeId + ".json", projectRoot));
    if (!isText(record["status"], "complete"))
        return skipped(sceneId, takeId, "Take is not complete");
    const JSONValue* pathValue = record["path"];
    if (!pathValue || !pathValue->stringValue())
        throw PictureSpanError("KeyError: 'path'");
    const std::string takePath = *pathValue->stringValue();
    const auto movie = ProjectPath::resolve(takePath, projectRoot);
    const auto folder = movie.parent_path();
    const auto receiptFile = folder / "adapter-import.json";
    const auto activityFile = folder / "activity.json";

    std::optional<double> clip;
    if (!fileExists(receiptFile))
        clip = clipSeconds(projectRoot, takePath);
    std::optional<ActivityTimeline> timeline;
    if (clip) {
        timeline = ActivityTimeline::fromDocument(clipActivity(*clip));
    } else {
        if (!fileExists(receiptFile) || !fileExists(activityFile))
            return skipped(sceneId, takeId, "Not an adapter-imported Hushlark take (no import receipt/activity)");
        const JSONValue receipt = readJSON(receiptFile);
        if (!isText(receipt["sceneId"], sceneId) || !isText(receipt["takeId"], takeId))
            throw PictureSpanError("Import receipt belongs to another take");
        const JSONValue* hashesValue = receipt["packageHashes"];
        const JSONValue hashes = hashesValue ? *hashesValue : JSONValue(JSONObject {});
        const auto expected = [&](const std::string& name) -> std::optional<std::string> {
            const JSONValue* value = hashes[name];
            return value && value->stringValue() ? std::optional(*value->stringValue()) : std::nullopt;
        };
        const auto activityDigest = expected("activity.json");
        if (const std::string digest = fileSha256(activityFile); !activityDigest || *activityDigest != digest)
            throw PictureSpanError("Imported activity.json changed since import");
        const auto movieDigest = expected(movie.filename().string());
        if (const std::string digest = fileSha256(movie); !movieDigest || *movieDigest != digest)
            throw PictureSpanError("Selected movie changed since immutable import");
        timeline = ActivityTimeline::read(PlatformKit::readRegularFile(activityFile, largestDocument));
    }

    const auto outcome = ensure(projectRoot, takePath, *timeline, force, profile, generator,
                                PictureAnalysisParameters {}, true);
    PictureAnalysisTakeResult result;
    result.sceneId = sceneId;
    result.takeId = takeId;
    result.sidecar = takePath + suffix;
    switch (outcome.kind) {
    case EnsureResult::Kind::current:
        result.status = PictureAnalysisTakeResult::Status::current;
        break;
    case EnsureResult::Kind::written:
        result.status = PictureAnalysisTakeResult::Status::written;
        result.counts = PictureAnalysisTakeResult::Counts {
            static_cast<std::int64_t>(outcome.document->staticSpans.size()),
            static_cast<std::int64_t>(outcome.document->waitSpans.size()),
            static_cast<std::int64_t>(outcome.document->readingSpans.size())};
        break;
    case EnsureResult::Kind::failed:
        result.status = PictureAnalysisTakeResult::Status::failed;
        result.detail = outcome.message;
        break;
    }
    return result;
}

std::vector<PictureAnalysisTakeResult> analyzeProject(const std::filesystem::path& projectRoot,
                                                      const std::optional<std::string>& scene, bool force,
                                                      bool allTakes, const FFmpegProfile& profile,
                                                      const std::optional<PictureAnalysisGenerator>& generator) {
    const JSONValue tutorial = readJSON(projectRoot / "tutorial.json");
    std::vector<std::string> scenes;
    if (const JSONValue* order = tutorial["sceneOrder"]; order && order->isArray())
        for (const auto& item : *order->arrayValue())
            if (item.stringValue())
                scenes.push_back(*item.stringValue());
    if (scene) {
        if (!validIdentifier(*scene))
            throw PictureSpanError("Invalid scene/take ID: " + *scene);
        if (std::find(scenes.begin(), scenes.end(), *scene) == scenes.end())
            throw PictureSpanError("Scene is not in tutorial.sceneOrder");
        scenes = {*scene};
    }
    std::vector<PictureAnalysisTakeResult> results;
    for (const auto& sceneId : scenes) {
        if (!validIdentifier(sceneId))
            throw PictureSpanError("Invalid scene/take ID: " + sceneId);
        const JSONValue sceneDocument = readJSON(ProjectPath::resolve("scenes/" + sceneId + "/scene.json", projectRoot));
        std::vector<std::string> takeIds;
        if (allTakes) {
            std::error_code error;
            for (std::filesystem::directory_iterator entry(projectRoot / "scenes" / sceneId / "takes", error), end;
                 !error && entry != end; entry.increment(error)) {
                const std::string name = entry->path().filename().string();
                if (name.ends_with(".json"))
                    takeIds.push_back(name.substr(0, name.size() - 5));
            }
            std::sort(takeIds.begin(), takeIds.end());
        } else if (const JSONValue* selected = sceneDocument["selectedTakeId"]; selected && selected->stringValue()) {
            takeIds.push_back(*selected->stringValue());
        }
        if (takeIds.empty()) {
            results.push_back(skipped(sceneId, std::nullopt, allTakes ? "No takes" : "No selected take"));
            continue;
        }
        for (const auto& takeId : takeIds) {
            try {
                results.push_back(analyzeTake(projectRoot, sceneId, takeId, force, profile, generator));
            } catch (const std::exception& error) {
                PictureAnalysisTakeResult failed;
                failed.sceneId = sceneId;
                failed.takeId = takeId;
                failed.status = PictureAnalysisTakeResult::Status::failed;
                failed.detail = error.what();
                results.push_back(std::move(failed));
            }
        }
    }
    return results;
}

} // namespace PictureAnalyzer

} // namespace StudioMedia
