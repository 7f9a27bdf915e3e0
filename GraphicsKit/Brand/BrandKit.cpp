#include "GraphicsKit/Brand/BrandKit.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "GraphicsKit/Templates/TemplatePackage.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/WhiteSpace.h"

#include <algorithm>

namespace GraphicsKit {

BrandKit::BrandKit(std::string id, std::string name, Colors colors, Fonts fonts, std::optional<Logo> logo,
                   std::optional<Artwork> artwork, Corners corners, DefaultTransition transition,
                   std::optional<Logo> logoOnLight, std::optional<std::string> source, std::optional<bool> draft,
                   std::optional<ThumbnailStyle> thumbnail, std::optional<Design> design,
                   std::optional<Canvas> canvas, std::optional<Cursor> cursor,
                   std::optional<LowerThirdStyle> lowerThird,
                   std::optional<std::map<std::string, std::string>> templates,
                   std::optional<AnnotationStyle> annotations)
    : id(std::move(id)), name(std::move(name)), colors(std::move(colors)), fonts(std::move(fonts)),
      logo(std::move(logo)), artwork(std::move(artwork)), corners(corners), transition(std::move(transition)),
      logoOnLight(std::move(logoOnLight)), source(std::move(source)), draft(draft), thumbnail(std::move(thumbnail)),
      design(design), canvas(std::move(canvas)), cursor(std::move(cursor)), lowerThird(std::move(lowerThird)),
      templates(std::move(templates)), annotations(std::move(annotations)) {}

BrandKit BrandKit::fromJSONText(std::string_view text) {
    JSONValue document;
    try {
        document = DodedaZid::JSONParser::parse(text);
    } catch (const DodedaZid::JSONParser::SyntaxError& error) {
        throw KitReadingFault(KitReadingFault::Kind::jsonText, {}, error.message());
    }
    return read(document);
}

BrandKit BrandKit::read(const JSONValue& document) {
    const KitObject o(document, {});
    BrandKit kit;
    kit.format = o.string("format");
    kit.version = o.integer("version");
    kit.id = o.string("id");
    kit.name = o.string("name");
    kit.colors = Colors::read(o.object("colors"));
    kit.fonts = Fonts::read(o.object("fonts"));
    if (auto logo = o.optionalObject("logo"))
        kit.logo = Logo::read(*logo);
    if (auto artwork = o.optionalObject("artwork"))
        kit.artwork = Artwork::read(*artwork);
    kit.corners = Corners::read(o.object("corners"));
    kit.transition = DefaultTransition::read(o.object("transition"));
    if (auto logo = o.optionalObject("logoOnLight"))
        kit.logoOnLight = Logo::read(*logo);
    kit.icon = o.optionalString("icon");
    kit.source = o.optionalString("source");
    kit.draft = o.optionalBool("draft");
    if (auto thumbnail = o.optionalObject("thumbnail"))
        kit.thumbnail = ThumbnailStyle::read(*thumbnail);
    if (const auto* design = o.optional("design"))
        kit.design = readKitDesign(*design, o.pathOf("design"));
    if (auto canvas = o.optionalObject("canvas"))
        kit.canvas = Canvas::read(*canvas);
    if (auto cursor = o.optionalObject("cursor"))
        kit.cursor = Cursor::read(*cursor);
    if (auto keys = o.optionalObject("keyPresses"))
        kit.keyPresses = KeyPresses::read(*keys);
    if (auto lower = o.optionalObject("lowerThird"))
        kit.lowerThird = LowerThirdStyle::read(*lower);
    kit.templates = o.optionalStringMap("templates");
    if (auto annotations = o.optionalObject("annotations"))
        kit.annotations = AnnotationStyle::read(*annotations);
    return kit;
}

JSONValue BrandKit::json() const {
    JSONObject o{{"format", format},
                 {"version", JSONValue::integer(version)},
                 {"id", id},
                 {"name", name},
                 {"colors", colors.json()},
                 {"fonts", fonts.json()}};
    if (logo)
        o.set("logo", logo->json());
    if (artwork)
        o.set("artwork", artwork->json());
    o.set("corners", corners.json());
    o.set("transition", transition.json());
    if (logoOnLight)
        o.set("logoOnLight", logoOnLight->json());
    setIf(o, "icon", icon);
    setIf(o, "source", source);
    setIf(o, "draft", draft);
    if (thumbnail)
        o.set("thumbnail", thumbnail->json());
    if (design)
        o.set("design", JSONValue(toString(*design)));
    if (canvas)
        o.set("canvas", canvas->json());
    if (cursor)
        o.set("cursor", cursor->json());
    if (keyPresses)
        o.set("keyPresses", keyPresses->json());
    if (lowerThird)
        o.set("lowerThird", lowerThird->json());
    if (templates) {
        JSONObject map;
        for (const auto& [templateID, folder] : *templates)
            map.set(templateID, JSONValue(folder));
        o.set("templates", JSONValue(std::move(map)));
    }
    if (annotations)
        o.set("annotations", annotations->json());
    return o;
}

std::string BrandKit::canonicalJSON(bool pretty) const {
    DodedaZid::JSONWriter::EncoderOptions options;
    options.sortedKeys = true;
    options.prettyPrinted = pretty;
    options.escapeSlashes = false;
    return DodedaZid::JSONWriter::encode(json(), options);
}

void BrandKit::write(const std::filesystem::path& folder) const {
    PlatformKit::createFolders(folder, 0755);
    const std::string bytes = canonicalJSON(true);
    PlatformKit::writeFileAtomically(folder / "brand.json", bytes);
}

std::vector<std::string> BrandKit::referencedFiles() const {
    std::vector<std::string> out;
    auto add = [&out](const std::optional<std::string>& path) {
        if (path && std::find(out.begin(), out.end(), *path) == out.end())
            out.push_back(*path);
    };
    add(fonts.title.file);
    add(fonts.body.file);
    if (logo)
        add(logo->file);
    if (artwork) {
        add(artwork->panel);
        add(artwork->panelEdge);
        add(artwork->watermark);
    }
    if (logoOnLight)
        add(logoOnLight->file);
    add(icon);
    if (thumbnail)
        add(thumbnail->template_);
    if (canvas) {
        add(canvas->image);
        add(canvas->video);
    }
    return out;
}

std::vector<std::string> BrandKit::templateFolders() const {
    std::vector<std::string> out;
    if (!templates)
        return out;
    for (const auto& [templateID, folder] : *templates)
        if (std::find(out.begin(), out.end(), folder) == out.end())
            out.push_back(folder);
    return out;
}

std::vector<std::string> BrandKit::templateFiles(const std::filesystem::path& folder) const {
    std::vector<std::string> out;
    for (const auto& packageFolder : templateFolders()) {
        if (!isSafeRelativePath(packageFolder))
            continue;
        try {
            const auto package = TemplatePackage::load(folder / packageFolder);
            for (const auto& file : package.files())
                out.push_back(packageFolder + "/" + file);
        } catch (const std::exception&) {
            continue;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string BrandKit::thumbnailHeading() const {
    if (thumbnail && thumbnail->heading) {
        auto heading = PlatformKit::trimmingWhitespaceAndNewlines(*thumbnail->heading);
        if (!heading.empty())
            return heading;
    }
    return PlatformKit::uppercased(name) + " TUTORIAL";
}

std::optional<BrandDesign> BrandKit::thumbnailDesign() const {
    if (design)
        return design;
    if (thumbnail)
        return thumbnail->design;
    return std::nullopt;
}

BrandColors BrandKit::lowerThirdColors() const {
    Colors out = colors;
    if (lowerThird) {
        if (lowerThird->background)
            out.primary = *lowerThird->background;
        if (lowerThird->kickerBackground)
            out.secondary = *lowerThird->kickerBackground;
        if (lowerThird->text)
            out.text = *lowerThird->text;
    }
    return out;
}

std::string BrandKit::annotationMotion() const {
    if (annotations && annotations->motion)
        return *annotations->motion;
    return "draw";
}

bool BrandKit::hasPlaceholderLogo() const {
    return (logo && logo->placeholder.value_or(false)) || (logoOnLight && logoOnLight->placeholder.value_or(false));
}

} // namespace GraphicsKit
