// The project tools of the studio engine: the read-only project check, creating a tutorial
// from a plan, and turning on the quality contract.
#include "tools/studio/ProjectTools.h"
#include "tools/studio/ToolSupport.h"

#include "DodedaZid/Documents/ProjectInit.h"
#include "DodedaZid/Documents/ProjectValidation.h"
#include "DodedaZid/Documents/QualityOptIn.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/UUIDSource.h"
#include "DodedaZid/Model/VoiceSettings.h"

namespace Studio {

using DodedaZid::JSONObject;
using DodedaZid::StudioError;

namespace {

ToolOutcome validate(const JSONValue& arguments, const ToolContext&) {
    const auto report = DodedaZid::ProjectValidation::run(folderArgument(arguments));
    std::string text;
    if (report.valid())
        text = "The project is valid: " + std::to_string(report.sceneCount) + " scenes, " +
               std::to_string(report.takeCount) + " takes.";
    else
        text =
            "The project is not valid: " + report.errors.front() +
            (report.errors.size() > 1 ? " (and " + std::to_string(report.errors.size() - 1) + " more)" : "");
    return {report.json(), text, report.valid()};
}

ToolOutcome initTutorial(const JSONValue& arguments, const ToolContext& context) {
    context.progress(0, "Checking the plan");
    std::optional<DodedaZid::TutorialVoice> voice;
    if (const auto* given = arguments["voice"])
        voice = DodedaZid::TutorialVoice::fromJSON(*given, "arguments.voice");
    DodedaZid::SystemUUIDSource ids;
    auto result = DodedaZid::ProjectInit::create(*arguments["path"]->stringValue(), *arguments["plan"], ids,
                                                 std::nullopt, std::nullopt, optionalText(arguments, "brand"),
                                                 voice, std::nullopt, optionalText(arguments, "language"));
    context.progress(1, "Tutorial created");
    const auto* folder = result.get("tutorial");
    return {JSONValue(std::move(result)),
            "Created the tutorial " +
                (folder && folder->stringValue() ? *folder->stringValue() : std::string()) + "."};
}

ToolOutcome enableQuality(const JSONValue& arguments, const ToolContext&) {
    auto result = DodedaZid::QualityOptIn::enable(folderArgument(arguments));
    const auto* status = result.get("status");
    const bool enabled = status && status->stringValue() && *status->stringValue() == "enabled";
    return {JSONValue(std::move(result)),
            enabled ? "The quality contract is on." : "The tutorial already has a quality contract."};
}

} // namespace

void addProjectTools(ToolCatalog& catalog) {
    catalog.add({"studio_validate",
                 "Checks a tutorial folder read-only: schemas, ids, paths, takes and references. Media are "
                 "not decoded.",
                 schema(R"({"type":"object","properties":{"tutorial":{"type":"string","description":)"
                        R"("The tutorial folder."}},"required":["tutorial"],"additionalProperties":false})"),
                 validate});
    catalog.add(
        {"studio_init_tutorial",
         "Makes a new tutorial folder from a plan (title, goal, teaching brief, scenes with their "
         "narration and steps). The folder appears whole and valid, or not at all.",
         schema(
             R"({"type":"object","properties":{)"
             R"("path":{"type":"string","description":"Where the new tutorial folder is to be."},)"
             R"("plan":{"type":"object","description":"The plan of the tutorial."},)"
             R"("brand":{"type":"string","description":"A brand chosen for this tutorial."},)"
             R"("voice":{"type":"object","description":"A narration voice chosen for this tutorial."},)"
             R"("language":{"type":"string","description":"A narration language chosen for this tutorial."}},)"
             R"("required":["path","plan"],"additionalProperties":false})"),
         initTutorial});
    catalog.add(
        {"studio_enable_quality",
         "Turns on the tutorial's quality contract: adds the default contract to tutorial.json when it "
         "has none.",
         schema(R"({"type":"object","properties":{"tutorial":{"type":"string","description":)"
                R"("The tutorial folder."}},"required":["tutorial"],"additionalProperties":false})"),
         enableQuality});
}

} // namespace Studio
