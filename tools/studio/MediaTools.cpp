// The media tools of the studio engine: the picture analysis of recorded takes.
#include "tools/studio/MediaTools.h"
#include "tools/studio/ToolSupport.h"

#include "DodedaZid/JSON/StudioError.h"
#include "StudioMedia/Picture/PictureAnalysisTakes.h"

namespace Studio {

using DodedaZid::JSONObject;
using DodedaZid::StudioError;
using StudioMedia::PictureAnalysisTakeResult;

namespace {

JSONValue resultJSON(const PictureAnalysisTakeResult& result) {
    JSONObject object;
    object.set("sceneId", JSONValue(result.sceneId));
    if (result.takeId)
        object.set("takeId", JSONValue(*result.takeId));
    object.set("status", JSONValue(std::string(StudioMedia::toString(result.status))));
    if (result.detail)
        object.set("detail", JSONValue(*result.detail));
    if (result.sidecar)
        object.set("sidecar", JSONValue(*result.sidecar));
    if (result.counts)
        object.set("counts", JSONValue::object({{"static", result.counts->staticCount},
                                                {"wait", result.counts->waitCount},
                                                {"reading", result.counts->readingCount}}));
    return JSONValue(std::move(object));
}

bool flag(const JSONValue& arguments, std::string_view key) {
    const JSONValue* value = arguments[key];
    return value && value->boolValue().value_or(false);
}

ToolOutcome analyzePicture(const JSONValue& arguments, const ToolContext& context) {
    const std::string folder = folderArgument(arguments);
    const auto scene = optionalText(arguments, "scene");
    const auto take = optionalText(arguments, "take");
    const std::string profileName = optionalText(arguments, "profile").value_or("ffmpeg-9");
    const auto profile = StudioMedia::FFmpegProfile::named(profileName);
    if (!profile)
        throw StudioError("arguments.profile: \"ffmpeg-9\" or \"ffmpeg-6\".");
    if (take && !scene)
        throw StudioError("arguments.take: give the scene of the take too.");
    const bool force = flag(arguments, "force");
    context.progress(0, "Analysing the picture");
    std::vector<PictureAnalysisTakeResult> results;
    if (take)
        results.push_back(StudioMedia::PictureAnalyzer::analyzeTake(folder, *scene, *take, force, *profile, std::nullopt));
    else
        results = StudioMedia::PictureAnalyzer::analyzeProject(folder, scene, force, flag(arguments, "allTakes"),
                                                               *profile, std::nullopt);
    context.progress(1, "Picture analysed");

    std::int64_t counts[4] = {};
    JSONValue::Array list;
    for (const auto& result : results) {
        ++counts[static_cast<int>(result.status)];
        list.push_back(resultJSON(result));
    }
    const std::string text = "Picture analysis: " + std::to_string(counts[0]) + " written, " +
                             std::to_string(counts[1]) + " current, " + std::to_string(counts[2]) + " skipped, " +
                             std::to_string(counts[3]) + " failed.";
    JSONObject value;
    value.set("results", JSONValue(std::move(list)));
    return {JSONValue(std::move(value)), text, counts[3] == 0};
}

} // namespace

void addMediaTools(ToolCatalog& catalog) {
    catalog.add(
        {"studio_analyze_picture",
         "Brings the picture analysis of recorded takes up to date: scans each take's movie for frame changes and "
         "writes the static, wait and reading spans beside it (<movie>.picture-analysis.json). A current analysis "
         "is kept unless force is set. With take (and its scene) one take; otherwise the selected take of each "
         "scene, or of the one scene given, or every take with allTakes.",
         schema(R"({"type":"object","properties":{)"
                R"("tutorial":{"type":"string","description":"The tutorial folder."},)"
                R"("scene":{"type":"string","description":"Only this scene."},)"
                R"("take":{"type":"string","description":"Only this take of the scene."},)"
                R"("force":{"type":"boolean","description":"Analyse again even when the analysis is current."},)"
                R"("allTakes":{"type":"boolean","description":"Every take of each scene, not only the selected one."},)"
                R"("profile":{"type":"string","enum":["ffmpeg-9","ffmpeg-6"],"description":)"
                R"("The ffmpeg behaviour the analysis reproduces; ffmpeg-9 by default."}},)"
                R"("required":["tutorial"],"additionalProperties":false})"),
         analyzePicture});
}

} // namespace Studio
