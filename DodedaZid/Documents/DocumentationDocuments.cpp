#include "DodedaZid/Documents/DocumentationDocuments.h"

#include "DodedaZid/Documents/DocumentationSchemas.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Validation/PatternMatcher.h"
#include "DodedaZid/Validation/SchemaValidator.h"
#include "PlatformKit/Text/Graphemes.h"

#include <cmath>
#include <set>

namespace DodedaZid {

namespace {

constexpr std::string_view idPattern = "^[A-Za-z][A-Za-z0-9_-]{0,79}$";
constexpr std::string_view appStateNamePattern = "^[A-Za-z][A-Za-z0-9 _-]{0,39}$";
constexpr double largestPicture = 80'000'000;

// A member's number; a missing or non-numeric member counts as 0.
double numberOf(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object[key];
    const std::optional<double> number = member ? member->numberValue() : std::nullopt;
    return number.value_or(0);
}

const JSONValue::Array* listOf(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object[key];
    return member ? member->arrayValue() : nullptr;
}

const JSONValue::Array& listOrEmpty(const JSONValue& object, std::string_view key) {
    static const JSONValue::Array none;
    const JSONValue::Array* list = listOf(object, key);
    return list ? *list : none;
}

bool startsWith(const JSONValue* text, std::string_view prefix) {
    return text && text->isString() && text->stringValue()->starts_with(prefix);
}

void checkUniqueIDs(const JSONValue& image, std::string_view list) {
    std::set<std::string> seen;
    for (const JSONValue& entry : listOrEmpty(image, list))
        if (const JSONValue* id = entry["id"]; id && id->isString() && !seen.insert(*id->stringValue()).second)
            throw StudioError("Duplicate " + std::string(list) + " IDs");
}

// Whether the rectangle (x, y, width, height) lies inside the picture of the source.
bool fitsInside(const JSONValue& rect, const JSONValue& source) {
    return numberOf(rect, "x") + numberOf(rect, "width") <= numberOf(source, "width") &&
           numberOf(rect, "y") + numberOf(rect, "height") <= numberOf(source, "height");
}

void validateImageRules(const JSONValue& image) {
    checkUniqueIDs(image, "sources");
    checkUniqueIDs(image, "annotations");

    const JSONValue::Array& sources = listOrEmpty(image, "sources");
    for (const JSONValue& source : sources) {
        const double width = numberOf(source, "width");
        const double height = numberOf(source, "height");
        if (width != std::trunc(width) || height != std::trunc(height) || width * height > largestPicture)
            throw StudioError("Image exceeds 80 megapixels or has fractional dimensions");
        if (!startsWith(source["path"], "source/documentation/"))
            throw StudioError("Originals must be immutable documentation sources");
    }

    const JSONValue* selected = nullptr;
    if (const JSONValue* sourceId = image["sourceId"]; sourceId && sourceId->isString()) {
        for (const JSONValue& source : sources)
            if (const JSONValue* id = source["id"]; id && id->isString() && *id == *sourceId) {
                selected = &source;
                break;
            }
        if (!selected)
            throw StudioError("Selected image source is missing");
    }

    if (const JSONValue* crop = image["crop"]; crop && crop->isObject())
        if (!selected || !fitsInside(*crop, *selected))
            throw StudioError("Crop is outside the original screenshot");

    for (const JSONValue& annotation : listOrEmpty(image, "annotations")) {
        const JSONValue* bounds = annotation["targetBounds"];
        if (!bounds || !bounds->isObject())
            continue;
        if (!selected || !fitsInside(*bounds, *selected))
            throw StudioError("Target bounds are outside the original screenshot");
        const double x = numberOf(*bounds, "x");
        const double y = numberOf(*bounds, "y");
        const double endX = numberOf(annotation, "endX");
        const double endY = numberOf(annotation, "endY");
        if (endX < x || endX > x + numberOf(*bounds, "width") || endY < y || endY > y + numberOf(*bounds, "height"))
            throw StudioError("Arrow target must be inside its target bounds");
    }

    if (const JSONValue* plan = image["capturePlan"])
        DocumentationDocuments::validateAppState((*plan)["appState"]);
    for (const JSONValue& source : sources)
        DocumentationDocuments::validateAppState(source["appState"]);

    if (selected) {
        const std::size_t controls = listOrEmpty(*selected, "controls").size();
        if (const JSONValue::Array* labels = listOf(*selected, "controlLabels"); labels && labels->size() != controls)
            throw StudioError("controlLabels must name each of the original's controls");
        if (const JSONValue::Array* roles = listOf(*selected, "controlRoles"); roles && roles->size() != controls)
            throw StudioError("controlRoles must give each of the original's controls its role");
    }

    if (const JSONValue* exports = image["exports"]; exports && exports->isObject())
        for (const std::string_view file : {"master", "article"})
            if (const JSONValue* made = (*exports)[file]; made && made->isObject() && !startsWith((*made)["path"], "output/documentation/"))
                throw StudioError("Invalid documentation export path");
}

} // namespace

std::string_view toString(DocumentationDocuments::Kind kind) {
    switch (kind) {
    case DocumentationDocuments::Kind::index:
        return "index";
    case DocumentationDocuments::Kind::image:
        return "image";
    case DocumentationDocuments::Kind::article:
        return "article";
    }
    return "index";
}

std::optional<DocumentationDocuments::Kind> parseDocumentationKind(std::string_view word) {
    using Kind = DocumentationDocuments::Kind;
    for (const Kind kind : {Kind::index, Kind::image, Kind::article})
        if (toString(kind) == word)
            return kind;
    return std::nullopt;
}

std::string DocumentationDocuments::imagePath(std::string_view id) { return "documentation/images/" + std::string(id) + ".json"; }

std::string DocumentationDocuments::articlePath(std::string_view id) {
    return "documentation/articles/" + std::string(id) + ".json";
}

bool DocumentationDocuments::isID(std::string_view text) { return PatternMatcher::test(idPattern, text); }

const JSONValue& DocumentationDocuments::schema(Kind kind) {
    // Made once, whichever threads ask first, and only read afterwards.
    static const JSONValue index = DocumentationSchemas::make(Kind::index);
    static const JSONValue image = DocumentationSchemas::make(Kind::image);
    static const JSONValue article = DocumentationSchemas::make(Kind::article);
    switch (kind) {
    case Kind::index:
        return index;
    case Kind::image:
        return image;
    case Kind::article:
        return article;
    }
    return index;
}

void DocumentationDocuments::validate(Kind kind, const JSONValue& document, const std::string& path) {
    SchemaValidator::validate(schema(kind), document, path);
    if (kind == Kind::image)
        validateImageRules(document);
}

void DocumentationDocuments::validateAppState(const JSONValue* appState) {
    if (!appState || appState->isNull())
        return;
    const JSONObject* entries = appState->objectValue();
    if (!entries)
        throw StudioError("appState must be an object of names and text values");
    if (entries->count() > 30)
        throw StudioError("appState has at most 30 entries");
    for (const auto& [name, value] : *entries) {
        if (!PatternMatcher::test(appStateNamePattern, name))
            throw StudioError("appState name \"" + name + "\"" +
                              " must be letters, digits, spaces, - and _ (at most 40)");
        if (!value.isString() || PlatformKit::graphemeCount(*value.stringValue()) > 200)
            throw StudioError("appState " + name + " must be text of at most 200 characters");
    }
}

const std::set<std::string, std::less<>>& DocumentationDocuments::openedStates() {
    static const std::set<std::string, std::less<>> states = {"menu", "dialog", "popover", "panel", "tab"};
    return states;
}

} // namespace DodedaZid
