#include "Recorder/RecordingCore/CDP/CDPDOMQuery.h"

#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace RecordingCore {

namespace {

const char* const surfaceMessage =
    "dom_target.surface must be a surface id the app declares (^[a-z][a-z0-9_-]{0,31}$), with ui_id or selector.";
const char* const surfaceIndexMessage = "dom_target.surface_index (0–63) applies only with surface.";

bool within(const std::optional<std::int64_t>& value, std::int64_t lower, std::int64_t upper) {
    return !value || (*value >= lower && *value <= upper);
}

} // namespace

std::string_view toString(CDPDOMQuery::Kind kind) {
    switch (kind) {
    case CDPDOMQuery::Kind::uiID:
        return "ui_id";
    case CDPDOMQuery::Kind::selector:
        return "selector";
    case CDPDOMQuery::Kind::pageSelector:
        return "page_selector";
    }
    return "selector";
}

std::optional<CDPDOMQuery::Kind> parseCDPDOMQueryKind(std::string_view text) {
    for (const auto kind : {CDPDOMQuery::Kind::uiID, CDPDOMQuery::Kind::selector, CDPDOMQuery::Kind::pageSelector})
        if (toString(kind) == text)
            return kind;
    return std::nullopt;
}

CDPDOMQuery::Anchor CDPDOMQuery::Anchor::named(std::string name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        std::vector<std::string_view> sorted(names.begin(), names.end());
        std::sort(sorted.begin(), sorted.end());
        std::string listed;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i > 0)
                listed += ", ";
            listed += sorted[i];
        }
        throw RecordingError::invalid("dom_target.at must be one of " + listed + " or [rx, ry] in 0–1.");
    }
    Anchor anchor;
    anchor.name = std::move(name);
    return anchor;
}

CDPDOMQuery::Anchor CDPDOMQuery::Anchor::relative(double x, double y) {
    const auto fraction = [](double value) { return std::isfinite(value) && value >= 0 && value <= 1; };
    if (!fraction(x) || !fraction(y))
        throw RecordingError::invalid("dom_target.at [rx, ry] values must be finite numbers in 0–1.");
    Anchor anchor;
    anchor.x = x;
    anchor.y = y;
    return anchor;
}

CDPJSON CDPDOMQuery::Anchor::json() const {
    if (name)
        return CDPJSON(*name);
    return JSONValue::array({JSONValue(x), JSONValue(y)});
}

CDPDOMQuery::CDPDOMQuery(Kind kind, std::string value, std::optional<std::int64_t> index,
                         std::optional<std::int64_t> pageView, std::optional<std::string> surface,
                         std::optional<std::int64_t> surfaceIndex, std::optional<Anchor> at)
    : kind(kind), value(std::move(value)), index(index), pageView(pageView), surface(std::move(surface)),
      surfaceIndex(surfaceIndex), at(std::move(at)) {
    if (isBlank(this->value) || this->value.size() > 2048 || characterCount(this->value) > maximumLength ||
        this->value.find('\0') != std::string::npos)
        throw RecordingError::invalid("dom_target selectors must be nonempty strings of at most " +
                                      std::to_string(maximumLength) + " characters without NUL.");
    if (!within(index, 0, 9999))
        throw RecordingError::invalid("dom_target.index must be 0–9999.");
    if (pageView) {
        if (kind != Kind::pageSelector || !within(pageView, 0, 63))
            throw RecordingError::invalid("dom_target.page_view (0–63) applies only to page_selector.");
        if (this->surface)
            throw RecordingError::invalid(surfaceMessage);
    } else if (this->surface) {
        if (kind == Kind::pageSelector || !validSurface(*this->surface))
            throw RecordingError::invalid(surfaceMessage);
        if (!within(surfaceIndex, 0, 63))
            throw RecordingError::invalid(surfaceIndexMessage);
        return;
    }
    if (!this->surface && surfaceIndex)
        throw RecordingError::invalid(surfaceIndexMessage);
}

bool CDPDOMQuery::validSurface(std::string_view id) {
    if (id.empty() || id.size() > 32 || !(id[0] >= 'a' && id[0] <= 'z'))
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

CDPDOMQuery CDPDOMQuery::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    std::optional<Kind> kind;
    std::string value;
    int named = 0;
    for (const auto candidate : {Kind::uiID, Kind::selector, Kind::pageSelector})
        if (auto text = reader.optionalString(toString(candidate))) {
            ++named;
            kind = candidate;
            value = std::move(*text);
        }
    if (named != 1)
        throw RecordingError::invalid("dom_target needs exactly one of ui_id, selector or page_selector.");
    const auto index = reader.optionalInt64("index");
    const auto pageView = reader.optionalInt64("page_view");
    auto surface = reader.optionalString("surface");
    const auto surfaceIndex = reader.optionalInt64("surface_index");
    std::optional<Anchor> at;
    if (const JSONValue* anchor = reader.member("at")) {
        if (const std::string* name = anchor->stringValue()) {
            at = Anchor::named(*name);
        } else {
            const JSONValue::Array* pair = anchor->arrayValue();
            const bool numbers = pair && std::all_of(pair->begin(), pair->end(), [](const JSONValue& element) {
                                     return element.isNumber();
                                 });
            if (!numbers || pair->size() != 2)
                throw RecordingError::invalid("dom_target.at must be a named anchor or [rx, ry] in 0–1.");
            at = Anchor::relative(*(*pair)[0].numberValue(), *(*pair)[1].numberValue());
        }
    }
    return CDPDOMQuery(*kind, std::move(value), index, pageView, std::move(surface), surfaceIndex, std::move(at));
}

void CDPDOMQuery::write(JSONObject& object) const {
    object.set(std::string(toString(kind)), JSONValue(value));
    object.set("index", index ? JSONValue(*index) : JSONValue(nullptr));
    if (pageView)
        object.set("page_view", JSONValue(*pageView));
    if (surface)
        object.set("surface", JSONValue(*surface));
    if (surfaceIndex)
        object.set("surface_index", JSONValue(*surfaceIndex));
    if (at)
        object.set("at", at->json());
}

JSONValue CDPDOMQuery::json() const {
    JSONObject object;
    write(object);
    return JSONValue(std::move(object));
}

CDPJSON CDPDOMQuery::argument() const {
    JSONObject object;
    write(object);
    // The script's argument leaves an absent index out.
    if (!index)
        object.remove("index");
    return CDPJSON(std::move(object));
}

} // namespace RecordingCore
