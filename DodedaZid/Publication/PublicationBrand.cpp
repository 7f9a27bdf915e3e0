// The brand of a publication and the records that say what it is about and how it was made.
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/Publication/Publication.h"

namespace DodedaZid {

using Brand = Publication::Brand;

Brand::Gradient::Gradient(double angle, const std::vector<std::pair<std::string, double>>& pairs) : angle(angle) {
    stops.reserve(pairs.size());
    for (const auto& [color, offset] : pairs)
        stops.push_back({color, offset});
}

Brand::Gradient::Stop Brand::Gradient::Stop::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("color"), r.number("offset")};
}
JSONValue Brand::Gradient::Stop::json() const { return JSONObject{{"color", color}, {"offset", offset}}; }

Brand::Gradient Brand::Gradient::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    Gradient gradient;
    gradient.angle = r.number("angle");
    gradient.stops = r.array("stops", Stop::fromJSON);
    return gradient;
}
JSONValue Brand::Gradient::json() const { return JSONObject{{"angle", angle}, {"stops", makeJSON(stops)}}; }

Brand::Colors Brand::Colors::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("primary"),        r.optionalString("secondary"),  r.optionalString("accent"),
            r.optionalString("text"),   r.optionalString("background"), r.optionalRecord("gradient", Gradient::fromJSON)};
}
JSONValue Brand::Colors::json() const {
    JSONObject o;
    o.set("primary", primary);
    o.setIfPresent("secondary", secondary);
    o.setIfPresent("accent", accent);
    o.setIfPresent("text", text);
    o.setIfPresent("background", background);
    o.setIfPresent("gradient", gradient);
    return o;
}

Brand::WebColors Brand::WebColors::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("mark"),           r.string("markText"), r.string("markOnDark"),
            r.string("markTextOnDark"), r.string("header"),   r.string("headerText")};
}
JSONValue Brand::WebColors::json() const {
    return JSONObject{{"mark", mark},     {"markText", markText}, {"markOnDark", markOnDark}, {"markTextOnDark", markTextOnDark},
                      {"header", header}, {"headerText", headerText}};
}

Brand::Font Brand::Font::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("family"), r.optionalInteger("weight"), r.optionalString("file")};
}
JSONValue Brand::Font::json() const {
    JSONObject o;
    o.set("family", family);
    if (weight)
        o.set("weight", JSONValue::integer(*weight));
    o.setIfPresent("file", file);
    return o;
}

Brand::Fonts Brand::Fonts::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.optionalRecord("title", Font::fromJSON), r.optionalRecord("body", Font::fromJSON)};
}
JSONValue Brand::Fonts::json() const {
    JSONObject o;
    o.setIfPresent("title", title);
    o.setIfPresent("body", body);
    return o;
}

Brand Brand::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    Brand brand;
    brand.id = r.optionalString("id");
    brand.name = r.string("name");
    brand.design = r.optionalString("design");
    brand.colors = r.record("colors", Colors::fromJSON);
    brand.web = r.record("web", WebColors::fromJSON);
    brand.fonts = r.optionalRecord("fonts", Fonts::fromJSON);
    brand.logo = r.optionalRecord("logo", Publication::Image::fromJSON);
    brand.logoOnLight = r.optionalRecord("logoOnLight", Publication::Image::fromJSON);
    brand.icon = r.optionalRecord("icon", Publication::Image::fromJSON);
    brand.corners = r.optionalNumber("corners");
    brand.banner = r.optionalRecord("banner", Publication::Image::fromJSON);
    return brand;
}
JSONValue Brand::json() const {
    JSONObject o;
    o.setIfPresent("id", id);
    o.set("name", name);
    o.setIfPresent("design", design);
    o.set("colors", colors);
    o.set("web", web);
    o.setIfPresent("fonts", fonts);
    o.setIfPresent("logo", logo);
    o.setIfPresent("logoOnLight", logoOnLight);
    o.setIfPresent("icon", icon);
    o.setIfPresent("corners", corners);
    o.setIfPresent("banner", banner);
    return o;
}

Publication::App Publication::App::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("name"), r.optionalString("version"), r.optionalString("platform")};
}
JSONValue Publication::App::json() const {
    JSONObject o;
    o.set("name", name);
    o.setIfPresent("version", version);
    o.setIfPresent("platform", platform);
    return o;
}

Publication::MadeWith Publication::MadeWith::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    MadeWith madeWith;
    madeWith.app = r.string("app");
    madeWith.version = r.string("version");
    return madeWith;
}
JSONValue Publication::MadeWith::json() const { return JSONObject{{"app", app}, {"version", version}}; }

Publication::Size Publication::Size::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.number("width"), r.number("height")};
}
JSONValue Publication::Size::json() const { return JSONObject{{"width", width}, {"height", height}}; }

Publication::Checked Publication::Checked::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("on"), r.optionalRecord("window", Size::fromJSON), r.optionalString("appearance")};
}
JSONValue Publication::Checked::json() const {
    JSONObject o;
    o.set("on", on);
    o.setIfPresent("window", window);
    o.setIfPresent("appearance", appearance);
    return o;
}

} // namespace DodedaZid
