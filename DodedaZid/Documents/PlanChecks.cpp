// The checks of an agent's plan before anything is built from it: the teaching brief
// first (who the tutorial is for and what it must show), then the plan's members, then
// its title, goal and scenes, and for a promo the beats of its scenes. Each refusal tells
// the agent what to change.
#include "DodedaZid/Documents/ProjectInit.h"
#include "DodedaZid/Documents/ProjectInitNeighbours.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"

namespace DodedaZid::ProjectInit {

namespace {

bool isFilledText(const JSONValue* value) {
    const std::string* text = value ? value->stringValue() : nullptr;
    return text && !jsTrimmed(*text).empty();
}

} // namespace

const std::set<std::string, std::less<>>& allowedPlanFields() {
    static const std::set<std::string, std::less<>> fields = {
        "title", "description", "goal", "fixture", "voice", "output", "publish", "scenes", "teachingBrief"};
    return fields;
}

void validateBrief(const JSONValue* brief) {
    const JSONValue* version = brief ? (*brief)["version"] : nullptr;
    if (!brief || !brief->isTruthy() || !version || version->numberValue() != 1.0)
        throw StudioError("Teaching brief needs version 1.");
    for (const char* key : {"audience", "priorKnowledge", "outcome", "visibleProof"})
        if (!isFilledText((*brief)[key]))
            throw StudioError(std::string("Teaching brief needs ") + key + ".");
    for (const char* key : {"prerequisites", "automatic", "setup", "optional", "outOfScope"}) {
        const JSONValue* list = (*brief)[key];
        bool good = list && list->isArray();
        if (good)
            for (const JSONValue& element : *list->arrayValue())
                good = good && isFilledText(&element);
        if (!good)
            throw StudioError(std::string("Teaching brief ") + key +
                              " must be an array of nonempty strings (empty is allowed).");
    }
    if (const auto& validateVideoKind = neighbours().validateVideoKind)
        validateVideoKind(*brief);
}

CheckedPlan precheck(const JSONValue& plan) {
    const JSONObject* object = plan.objectValue();
    const JSONValue* brief = object ? object->get("teachingBrief") : nullptr;
    validateBrief(brief);

    if (object) {
        std::vector<std::string> unknown;
        for (const auto& [key, value] : *object)
            if (!allowedPlanFields().count(key))
                unknown.push_back(key);
        if (!unknown.empty()) {
            std::string message = unknown.size() > 1 ? "Unknown plan fields: " : "Unknown plan field: ";
            for (std::size_t i = 0; i < unknown.size(); ++i)
                message += (i ? ", " : "") + unknown[i];
            message += ". A plan has: ";
            bool first = true;
            for (const std::string& field : allowedPlanFields()) {
                message += (first ? "" : ", ") + field;
                first = false;
            }
            throw StudioError(message + ".");
        }
    }

    const JSONValue* scenes = object ? object->get("scenes") : nullptr;
    if (!object || !isFilledText(object->get("title")) || !isFilledText(object->get("goal")) || !scenes ||
        !scenes->isArray() || scenes->arrayValue()->empty())
        throw StudioError("Plan needs title, goal and scenes");

    const JSONValue* kind = (*brief)["kind"];
    if (kind && kind->isString() && *kind->stringValue() == "promo")
        if (const auto& checkPromoBeats = neighbours().checkPromoBeats)
            checkPromoBeats(*scenes->arrayValue());

    return CheckedPlan{*object, *scenes->arrayValue()};
}

} // namespace DodedaZid::ProjectInit
