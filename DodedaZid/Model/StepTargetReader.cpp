// Reading a step's target: the rules run in a fixed order and the first breach is refused
// with the step's place before the message.
#include "DodedaZid/Model/SceneStepReader.h"
#include "DodedaZid/Model/StepText.h"

#include <array>

namespace DodedaZid::SceneStepReader {

namespace {

using Kind = StepTarget::Kind;

constexpr std::string_view forms =
    "{\"text\": …} for a link or button, {\"label\": …} for a field (both by the name a viewer sees, with "
    "optional \"within\" and \"tag\"), or {\"selector\": …}.";

constexpr std::array<std::string_view, 8> otherKeys = {"within",   "tag",     "role",         "index",
                                                       "pageView", "surface", "surfaceIndex", "at"};

// The keys a point target may not have, in the order they are refused.
constexpr std::array<std::string_view, 8> pointRefusals = {"within",   "tag",     "role",         "index",
                                                           "pageView", "surface", "surfaceIndex", "at"};

bool isShare(const JSONValue& value) {
    const auto number = value.numberValue();
    return number && *number >= 0 && *number <= 1;
}

// Two numbers from 0 to 1.
bool isSharePair(const JSONValue& value) {
    const JSONValue::Array* array = value.arrayValue();
    return array != nullptr && array->size() == 2 && isShare((*array)[0]) && isShare((*array)[1]);
}

bool isSurfaceName(const std::string& name) {
    if (name.empty() || name.size() > 32 || !(name[0] >= 'a' && name[0] <= 'z'))
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

std::string_view kindNoun(Kind kind) {
    switch (kind) {
    case Kind::selector:
        return "a selector";
    case Kind::uiId:
        return "a uiId";
    case Kind::pageSelector:
        return "a pageSelector";
    default:
        return "an identifier";
    }
}

} // namespace

StepTarget target(const JSONValue& value, std::string_view path, const Place& place) {
    const std::string at = "\"" + std::string(path);
    const JSONObject* object = value.objectValue();
    if (object == nullptr)
        throw place.fail(at + "\" must be " + std::string(forms));

    for (const auto& key : object->keys()) {
        if (parseStepTargetKind(key) || StepText::contains(otherKeys, key))
            continue;
        std::string hint;
        if (key == "ui_id")
            hint = " Write uiId.";
        else if (key == "page_selector")
            hint = " Write pageSelector.";
        else if (key == "page_view")
            hint = " Write pageView.";
        else if (key == "surface_index")
            hint = " Write surfaceIndex.";
        throw place.fail(at + "." + key + "\" is not a field of a target: " + std::string(forms) + hint);
    }

    std::optional<Kind> kind;
    int kinds = 0;
    for (const auto candidate : StepTarget::allKinds)
        if (object->has(toString(candidate))) {
            kind = candidate;
            ++kinds;
        }
    if (kinds != 1)
        throw place.fail(at + "\" must have exactly one of text, label and selector: " + std::string(forms));

    if (*kind == Kind::point) {
        const JSONValue& point = *object->get("point");
        if (!isSharePair(point))
            throw place.fail(at +
                             ".point\" must be two numbers from 0 to 1: the share of the window's width and "
                             "of its height, such as [0.5, 0.4].");
        for (const auto key : pointRefusals)
            if (object->has(key))
                throw place.fail(at + "." + std::string(key) +
                                 "\" goes with a name; a point already says where.");
        const auto& pair = *point.arrayValue();
        return StepTarget::atPoint(*pair[0].numberValue(), *pair[1].numberValue());
    }

    const std::string word(toString(*kind));
    const std::string* name = object->get(word)->stringValue();
    if (name == nullptr || StepText::isBlank(*name) || StepText::length(*name) > 500)
        throw place.fail(at + "." + word + "\" must be text of at most 500 characters.");
    StepTarget result(*kind, *name);

    const bool selectorLike = *kind == Kind::selector || *kind == Kind::uiId || *kind == Kind::pageSelector;
    const bool surfaceKind = *kind == Kind::selector || *kind == Kind::uiId;

    if (const JSONValue* index = object->get("index")) {
        if (!selectorLike)
            throw place.fail(
                at + ".index\" goes with selector, uiId, pageSelector: which of several matches, from 0.");
        const auto whole = index->safeIntegerValue();
        if (!whole || *whole < 0 || *whole > 9999)
            throw place.fail(
                at + ".index\" must be a whole number from 0 to 9999: which of several matches, from 0.");
        result.index = whole;
    }
    if (const JSONValue* pageView = object->get("pageView")) {
        if (*kind != Kind::pageSelector)
            throw place.fail(at +
                             ".pageView\" goes with pageSelector: another page view than the active one.");
        const auto whole = pageView->safeIntegerValue();
        if (!whole || *whole < 0 || *whole > 63)
            throw place.fail(at +
                             ".pageView\" must be a whole number from 0 to 63: another page view than the "
                             "active one.");
        result.pageView = whole;
    }
    if (const JSONValue* surface = object->get("surface")) {
        if (!surfaceKind)
            throw place.fail(at +
                             ".surface\" goes with selector or uiId: a document the app's bridge declares.");
        const std::string* surfaceName = surface->stringValue();
        if (surfaceName == nullptr || !isSurfaceName(*surfaceName))
            throw place.fail(
                at + ".surface\" must be a surface's name as the app's bridge declares it (lower-case "
                     "letters, digits, - and _).");
        result.surface = *surfaceName;
    }
    if (const JSONValue* surfaceIndex = object->get("surfaceIndex")) {
        if (!surfaceKind)
            throw place.fail(at + ".surfaceIndex\" goes with selector, uiId: which of the surface's frames.");
        const auto whole = surfaceIndex->safeIntegerValue();
        if (!whole || *whole < 0 || *whole > 63)
            throw place.fail(at +
                             ".surfaceIndex\" must be a whole number from 0 to 63: which of the surface's "
                             "frames.");
        if (!object->has("surface"))
            throw place.fail(at + ".surfaceIndex\" needs \"surface\".");
        result.surfaceIndex = whole;
    }
    if (const JSONValue* anchor = object->get("at")) {
        if (*kind == Kind::identifier)
            throw place.fail(at +
                             ".at\" goes with a page control (text, label, selector, uiId or pageSelector), "
                             "not a native identifier.");
        const std::string* word = anchor->stringValue();
        if (isSharePair(*anchor)) {
            const auto& pair = *anchor->arrayValue();
            result.at = StepTarget::Anchor::relative(*pair[0].numberValue(), *pair[1].numberValue());
        } else if (word != nullptr && StepText::contains(StepTarget::Anchor::names, *word)) {
            result.at = StepTarget::Anchor::named(*word);
        } else {
            throw place.fail(at + ".at\" must be one of " + StepText::joined(StepTarget::Anchor::names) +
                             " or [rx, ry] in 0 to 1.");
        }
    }
    for (const std::string_view key : {"within", "tag", "role"}) {
        const JSONValue* member = object->get(key);
        if (member == nullptr)
            continue;
        const bool named = *kind == Kind::text || *kind == Kind::label;
        const bool allowed = named || (*kind == Kind::identifier && key != "tag");
        if (!allowed)
            throw place.fail(at + "." + std::string(key) + "\" goes with text or label" +
                             (key == "tag" ? "" : " (in a native app, with an identifier too)") + "; " +
                             std::string(kindNoun(*kind)) + " already says where the control is.");
        const std::string* text = member->stringValue();
        if (text == nullptr || StepText::isBlank(*text) || StepText::length(*text) > 500)
            throw place.fail(at + "." + std::string(key) + "\" must be text.");
        if (key == "within")
            result.within = *text;
        else if (key == "tag")
            result.tag = *text;
        else
            result.role = *text;
    }
    return result;
}

} // namespace DodedaZid::SceneStepReader
