#include "GraphicsKit/Brand/BrandKitSections.h"

#include "GraphicsKit/Brand/AnnotationStyle.h"

#include <cmath>

namespace GraphicsKit {

namespace {

JSONValue colorList(const std::vector<BrandColor>& colors) {
    JSONValue::Array out;
    for (const auto& color : colors)
        out.emplace_back(color.css());
    return JSONValue(std::move(out));
}

JSONValue textList(const std::vector<std::string>& texts) {
    JSONValue::Array out;
    for (const auto& text : texts)
        out.emplace_back(text);
    return JSONValue(std::move(out));
}

} // namespace

BrandDesign readKitDesign(const JSONValue& value, const KeyPath& path) {
    const std::string name = readKitString(value, path);
    if (auto design = parseBrandDesign(name))
        return *design;
    throw KitReadingFault(KitReadingFault::Kind::refusedValue, path,
                          "\xE2\x80\x9C" + name + "\xE2\x80\x9D is not one of the sixteen designs.");
}

// Gradients

BrandGradient::Stop BrandGradient::Stop::read(const KitObject& o) {
    Stop stop;
    stop.color = o.color("color");
    stop.offset = o.number("offset");
    return stop;
}

JSONValue BrandGradient::Stop::json() const {
    return JSONObject{{"color", color.css()}, {"offset", offset}};
}

BrandGradient BrandGradient::read(const KitObject& o) {
    BrandGradient gradient;
    gradient.angle = o.number("angle");
    const JSONValue& stops = o.required("stops");
    if (!stops.isArray())
        throw KitReadingFault(KitReadingFault::Kind::wrongKind, o.pathOf("stops"));
    std::size_t i = 0;
    for (const auto& stop : *stops.arrayValue()) {
        KeyPath path = o.pathOf("stops");
        path.emplace_back(i++);
        gradient.stops.push_back(Stop::read(KitObject(stop, std::move(path))));
    }
    return gradient;
}

JSONValue BrandGradient::json() const {
    JSONValue::Array list;
    for (const auto& stop : stops)
        list.push_back(stop.json());
    return JSONObject{{"angle", angle}, {"stops", JSONValue(std::move(list))}};
}

// Colours

BrandColors BrandColors::read(const KitObject& o) {
    BrandColors c;
    c.primary = o.color("primary");
    c.secondary = o.color("secondary");
    c.accent = o.color("accent");
    c.background = o.color("background");
    c.text = o.color("text");
    c.gradient = BrandGradient::read(o.object("gradient"));
    if (auto panel = o.optionalObject("panelGradient"))
        c.panelGradient = BrandGradient::read(*panel);
    c.band = o.optionalColor("band");
    c.scrim = o.optionalColors("scrim");
    c.dim = o.optionalColor("dim");
    return c;
}

JSONValue BrandColors::json() const {
    JSONObject o{{"primary", primary.css()},       {"secondary", secondary.css()}, {"accent", accent.css()},
                 {"background", background.css()}, {"text", text.css()},           {"gradient", gradient.json()}};
    if (panelGradient)
        o.set("panelGradient", panelGradient->json());
    setIf(o, "band", band);
    if (scrim)
        o.set("scrim", colorList(*scrim));
    setIf(o, "dim", dim);
    return o;
}

BrandGradient BrandColors::resolvedPanelGradient() const {
    if (panelGradient)
        return *panelGradient;
    BrandGradient resolved;
    resolved.angle = gradient.angle;
    resolved.stops = {{primary.mixed(BrandColor::black, 0.3), 0},
                      {primary, 0.45},
                      {primary.mixed(BrandColor::white, 0.15), 1}};
    return resolved;
}

BrandColor BrandColors::resolvedBand() const { return band ? *band : accent.withAlpha(0.9); }

std::vector<BrandColor> BrandColors::resolvedScrim() const {
    if (scrim && scrim->size() == 2)
        return *scrim;
    return {background.mixed(primary, 0.3).withAlpha(0.93), background.withAlpha(0.97)};
}

BrandColor BrandColors::resolvedDim() const {
    const BrandColor source = dim ? *dim : background.mixed(BrandColor::black, 0.5);
    return BrandColor(source.red, source.green, source.blue, 1);
}

// Fonts

FontFace FontFace::read(const KitObject& o) {
    FontFace face;
    face.family = o.string("family");
    face.file = o.optionalString("file");
    face.weight = o.integer("weight");
    return face;
}

JSONValue FontFace::json() const {
    JSONObject o{{"family", family}};
    setIf(o, "file", file);
    o.set("weight", JSONValue::integer(weight));
    return o;
}

BrandFonts BrandFonts::read(const KitObject& o) {
    return {FontFace::read(o.object("title")), FontFace::read(o.object("body"))};
}

JSONValue BrandFonts::json() const { return JSONObject{{"title", title.json()}, {"body", body.json()}}; }

// Logo and artwork

BrandLogo BrandLogo::read(const KitObject& o) {
    BrandLogo logo;
    logo.file = o.string("file");
    logo.width = o.number("width");
    logo.height = o.number("height");
    logo.placeholder = o.optionalBool("placeholder");
    return logo;
}

JSONValue BrandLogo::json() const {
    JSONObject o{{"file", file}, {"width", width}, {"height", height}};
    setIf(o, "placeholder", placeholder);
    return o;
}

BrandArtwork BrandArtwork::read(const KitObject& o) {
    return {o.optionalString("panel"), o.optionalString("panelEdge"), o.optionalString("watermark")};
}

JSONValue BrandArtwork::json() const {
    JSONObject o;
    setIf(o, "panel", panel);
    setIf(o, "panelEdge", panelEdge);
    setIf(o, "watermark", watermark);
    return o;
}

// Canvas, corners, transition

const std::vector<std::string>& BrandCanvas::videoTypes() {
    static const std::vector<std::string> types = {"mp4", "mov", "m4v"};
    return types;
}

BrandCanvas BrandCanvas::read(const KitObject& o) {
    return {o.optionalString("background"), o.optionalString("image"), o.optionalString("video"),
            o.optionalNumber("padding"), o.optionalBool("shadow")};
}

JSONValue BrandCanvas::json() const {
    JSONObject o;
    setIf(o, "background", background);
    setIf(o, "image", image);
    setIf(o, "video", video);
    setIf(o, "padding", padding);
    setIf(o, "shadow", shadow);
    return o;
}

BrandCorners BrandCorners::read(const KitObject& o) { return {o.number("radius")}; }

JSONValue BrandCorners::json() const { return JSONObject{{"radius", radius}}; }

DefaultTransition DefaultTransition::read(const KitObject& o) {
    DefaultTransition t;
    t.type = o.string("type");
    t.seconds = o.optionalNumber("seconds");
    t.suggested = o.optionalStrings("suggested");
    return t;
}

JSONValue DefaultTransition::json() const {
    JSONObject o{{"type", type}};
    setIf(o, "seconds", seconds);
    if (suggested)
        o.set("suggested", textList(*suggested));
    return o;
}

// Pointer and key presses

const std::vector<std::string>& BrandCursor::styles() {
    static const std::vector<std::string> list = {"system", "arrow", "white-arrow", "hand", "touch"};
    return list;
}

BrandCursor BrandCursor::read(const KitObject& o) {
    BrandCursor c;
    c.size = o.optionalNumber("size");
    c.smoothing = o.optionalNumber("smoothing");
    c.hideWhenIdle = o.optionalBool("hideWhenIdle");
    c.clickEffect = o.optionalBool("clickEffect");
    c.clickColor = o.optionalColor("clickColor");
    c.clickAlternateColor = o.optionalColor("clickAlternateColor");
    c.style = o.optionalString("style");
    c.motion = o.optionalBool("motion");
    c.textCursor = o.optionalBool("textCursor");
    return c;
}

JSONValue BrandCursor::json() const {
    JSONObject o;
    setIf(o, "size", size);
    setIf(o, "smoothing", smoothing);
    setIf(o, "hideWhenIdle", hideWhenIdle);
    setIf(o, "clickEffect", clickEffect);
    setIf(o, "clickColor", clickColor);
    setIf(o, "clickAlternateColor", clickAlternateColor);
    setIf(o, "style", style);
    setIf(o, "motion", motion);
    setIf(o, "textCursor", textCursor);
    return o;
}

const BrandColor KeyPresses::defaultColor(0x26, 0x28, 0x2c, 0.97);

const std::vector<std::string>& KeyPresses::positions() {
    static const std::vector<std::string> list = {"bottom", "bottom-left", "bottom-right",
                                                  "top",    "top-left",    "top-right"};
    return list;
}

const std::vector<std::string>& KeyPresses::styles() {
    static const std::vector<std::string> list = {"keys", "label"};
    return list;
}

const std::vector<std::string>& KeyPresses::fonts() {
    static const std::vector<std::string> list = {"system", "brand"};
    return list;
}

KeyPresses KeyPresses::read(const KitObject& o) {
    KeyPresses k;
    k.show = o.optionalBool("show");
    k.position = o.optionalString("position");
    k.style = o.optionalString("style");
    k.size = o.optionalNumber("size");
    k.color = o.optionalColor("color");
    k.textColor = o.optionalColor("textColor");
    k.font = o.optionalString("font");
    return k;
}

JSONValue KeyPresses::json() const {
    JSONObject o;
    setIf(o, "show", show);
    setIf(o, "position", position);
    setIf(o, "style", style);
    setIf(o, "size", size);
    setIf(o, "color", color);
    setIf(o, "textColor", textColor);
    setIf(o, "font", font);
    return o;
}

// Lower third and thumbnail

LowerThirdStyle LowerThirdStyle::read(const KitObject& o) {
    return {o.optionalNumber("kickerGap"), o.optionalColor("background"), o.optionalColor("kickerBackground"),
            o.optionalColor("text")};
}

JSONValue LowerThirdStyle::json() const {
    JSONObject o;
    setIf(o, "kickerGap", kickerGap);
    setIf(o, "background", background);
    setIf(o, "kickerBackground", kickerBackground);
    setIf(o, "text", text);
    return o;
}

ThumbnailStyle::Area ThumbnailStyle::Area::read(const KitObject& o) {
    return {o.number("x"), o.number("y"), o.number("width"), o.number("height")};
}

JSONValue ThumbnailStyle::Area::json() const {
    return JSONObject{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

ThumbnailStyle ThumbnailStyle::read(const KitObject& o) {
    ThumbnailStyle t;
    t.layout = o.optionalString("layout");
    t.template_ = o.optionalString("template");
    t.heading = o.optionalString("heading");
    t.panelSlant = o.optionalNumber("panelSlant");
    t.showsWatermark = o.optionalBool("showsWatermark");
    t.showsMark = o.optionalBool("showsMark");
    if (const auto* design = o.optional("design"))
        t.design = readKitDesign(*design, o.pathOf("design"));
    if (auto area = o.optionalObject("openArea"))
        t.openArea = Area::read(*area);
    return t;
}

JSONValue ThumbnailStyle::json() const {
    JSONObject o;
    setIf(o, "layout", layout);
    setIf(o, "template", template_);
    setIf(o, "heading", heading);
    setIf(o, "panelSlant", panelSlant);
    setIf(o, "showsWatermark", showsWatermark);
    setIf(o, "showsMark", showsMark);
    if (design)
        o.set("design", JSONValue(toString(*design)));
    if (openArea)
        o.set("openArea", openArea->json());
    return o;
}

// Annotations

namespace {


bool within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }

bool listed(const std::string& word, const std::vector<std::string>& list) {
    for (const auto& w : list)
        if (w == word)
            return true;
    return false;
}

} // namespace

const std::vector<std::string>& AnnotationStyle::badgeShapes() {
    static const std::vector<std::string> list = {"circle", "square"};
    return list;
}
const std::vector<std::string>& AnnotationStyle::arrowHeads() {
    static const std::vector<std::string> list = {"swept", "filled", "open"};
    return list;
}
const std::vector<std::string>& AnnotationStyle::arrowRoutes() {
    static const std::vector<std::string> list = {"curved", "straight"};
    return list;
}
const std::vector<std::string>& AnnotationStyle::fontRoles() {
    static const std::vector<std::string> list = {"body", "title"};
    return list;
}
const std::vector<std::string>& AnnotationStyle::motions() {
    static const std::vector<std::string> list = {"draw", "fade", "none"};
    return list;
}

AnnotationStyle::AlternateColors AnnotationStyle::AlternateColors::read(const KitObject& o) {
    AlternateColors a;
    a.color = o.optionalColor("color");
    a.outline = o.optionalColor("outline");
    a.labelBackground = o.optionalColor("labelBackground");
    a.labelText = o.optionalColor("labelText");
    a.labelBorder = o.optionalColor("labelBorder");
    a.badgeBackground = o.optionalColor("badgeBackground");
    a.badgeText = o.optionalColor("badgeText");
    a.highlightColor = o.optionalColor("highlightColor");
    return a;
}

JSONValue AnnotationStyle::AlternateColors::json() const {
    JSONObject o;
    setIf(o, "color", color);
    setIf(o, "outline", outline);
    setIf(o, "labelBackground", labelBackground);
    setIf(o, "labelText", labelText);
    setIf(o, "labelBorder", labelBorder);
    setIf(o, "badgeBackground", badgeBackground);
    setIf(o, "badgeText", badgeText);
    setIf(o, "highlightColor", highlightColor);
    return o;
}

AnnotationStyle AnnotationStyle::read(const KitObject& o) {
    AnnotationStyle s;
    s.color = o.optionalColor("color");
    s.outline = o.optionalColor("outline");
    s.outlineWidth = o.optionalNumber("outlineWidth");
    s.labelBackground = o.optionalColor("labelBackground");
    s.labelText = o.optionalColor("labelText");
    s.labelBorder = o.optionalColor("labelBorder");
    s.labelBorderWidth = o.optionalNumber("labelBorderWidth");
    s.labelRadius = o.optionalNumber("labelRadius");
    s.labelShadow = o.optionalBool("labelShadow");
    s.badgeBackground = o.optionalColor("badgeBackground");
    s.badgeText = o.optionalColor("badgeText");
    s.badgeShape = o.optionalString("badgeShape");
    s.badgeSize = o.optionalNumber("badgeSize");
    s.font = o.optionalString("font");
    s.fontWeight = o.optionalInteger("fontWeight");
    s.fontSize = o.optionalNumber("fontSize");
    s.lineWidth = o.optionalNumber("lineWidth");
    s.arrowSize = o.optionalNumber("arrowSize");
    s.arrowHead = o.optionalString("arrowHead");
    s.arrowGap = o.optionalNumber("arrowGap");
    s.arrowRoute = o.optionalString("arrowRoute");
    s.arrowCornerRadius = o.optionalNumber("arrowCornerRadius");
    s.arrowShadow = o.optionalBool("arrowShadow");
    s.padding = o.optionalNumber("padding");
    s.badgePadding = o.optionalNumber("badgePadding");
    s.boxRadius = o.optionalNumber("boxRadius");
    s.highlightColor = o.optionalColor("highlightColor");
    s.highlightOpacity = o.optionalNumber("highlightOpacity");
    s.motion = o.optionalString("motion");
    if (auto alternate = o.optionalObject("alternate"))
        s.alternate = AlternateColors::read(*alternate);
    return s;
}

JSONValue AnnotationStyle::json() const {
    JSONObject o;
    setIf(o, "color", color);
    setIf(o, "outline", outline);
    setIf(o, "outlineWidth", outlineWidth);
    setIf(o, "labelBackground", labelBackground);
    setIf(o, "labelText", labelText);
    setIf(o, "labelBorder", labelBorder);
    setIf(o, "labelBorderWidth", labelBorderWidth);
    setIf(o, "labelRadius", labelRadius);
    setIf(o, "labelShadow", labelShadow);
    setIf(o, "badgeBackground", badgeBackground);
    setIf(o, "badgeText", badgeText);
    setIf(o, "badgeShape", badgeShape);
    setIf(o, "badgeSize", badgeSize);
    setIf(o, "font", font);
    setIfInteger(o, "fontWeight", fontWeight);
    setIf(o, "fontSize", fontSize);
    setIf(o, "lineWidth", lineWidth);
    setIf(o, "arrowSize", arrowSize);
    setIf(o, "arrowHead", arrowHead);
    setIf(o, "arrowGap", arrowGap);
    setIf(o, "arrowRoute", arrowRoute);
    setIf(o, "arrowCornerRadius", arrowCornerRadius);
    setIf(o, "arrowShadow", arrowShadow);
    setIf(o, "padding", padding);
    setIf(o, "badgePadding", badgePadding);
    setIf(o, "boxRadius", boxRadius);
    setIf(o, "highlightColor", highlightColor);
    setIf(o, "highlightOpacity", highlightOpacity);
    setIf(o, "motion", motion);
    if (alternate)
        o.set("alternate", alternate->json());
    return o;
}

std::vector<std::string> AnnotationStyle::problems() const {
    std::vector<std::string> out;
    struct Range {
        const std::optional<double>& value;
        const char* key;
        int low;
        int high;
    };
    const Range ranges[] = {{outlineWidth, "outlineWidth", 0, 8},      {labelBorderWidth, "labelBorderWidth", 0, 8},
                            {labelRadius, "labelRadius", 0, 40},      {badgeSize, "badgeSize", 16, 100},
                            {fontSize, "fontSize", 10, 48},           {lineWidth, "lineWidth", 1, 12},
                            {arrowSize, "arrowSize", 6, 40},          {arrowGap, "arrowGap", 0, 24},
                            {arrowCornerRadius, "arrowCornerRadius", 0, 64}, {padding, "padding", 2, 40},
                            {badgePadding, "badgePadding", 0, 40},    {boxRadius, "boxRadius", 0, 40}};
    for (const auto& r : ranges)
        if (r.value && !within(*r.value, r.low, r.high))
            out.push_back(std::string("annotations.") + r.key + " must be " + std::to_string(r.low) + "\xE2\x80\x93" +
                          std::to_string(r.high) + " pixels.");
    if (highlightOpacity && !within(*highlightOpacity, 0, 1))
        out.push_back("annotations.highlightOpacity must be 0\xE2\x80\x93" "1.");
    if (fontWeight && (*fontWeight < 100 || *fontWeight > 900))
        out.push_back("annotations.fontWeight must be 100\xE2\x80\x93" "900.");
    if (badgeShape && !listed(*badgeShape, badgeShapes()))
        out.push_back("annotations.badgeShape must be circle or square.");
    if (arrowHead && !listed(*arrowHead, arrowHeads()))
        out.push_back("annotations.arrowHead must be swept, filled or open.");
    if (arrowRoute && !listed(*arrowRoute, arrowRoutes()))
        out.push_back("annotations.arrowRoute must be curved or straight.");
    if (font && !listed(*font, fontRoles()))
        out.push_back("annotations.font must be body or title.");
    if (motion && !listed(*motion, motions()))
        out.push_back("annotations.motion must be draw, fade or none.");
    return out;
}

} // namespace GraphicsKit
