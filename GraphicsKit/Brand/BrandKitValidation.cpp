#include "GraphicsKit/Brand/BrandKit.h"

#include "GraphicsKit/Brand/ScreenshotStyle.h"
#include "GraphicsKit/BuiltIn/BuiltInCatalog.h"
#include "GraphicsKit/Templates/TemplatePackage.h"
#include "GraphicsKit/Thumbnail/ThumbnailLayouts.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/UTF16.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <png.h>

namespace GraphicsKit {

namespace {

// Bigger files are refused as unreadable: a kit description is a few kilobytes, so this
// only stops a hostile file from filling memory.
constexpr std::uint64_t maximumKitBytes = 16 * 1024 * 1024;
const std::string enDash = "\xE2\x80\x93";


bool listed(const std::string& word, const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

std::string joined(const std::vector<std::string>& list, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out += (i ? std::string(separator) : "") + list[i];
    return out;
}

bool within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }

std::string lowerExtension(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = last.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return PlatformKit::lowercased(last.substr(dot + 1));
}

void gradientProblems(const BrandGradient& gradient, const std::string& key, std::vector<std::string>& out) {
    if (!std::isfinite(gradient.angle))
        out.push_back(key + ".angle must be a number of degrees.");
    if (gradient.stops.size() < 2 || gradient.stops.size() > 8)
        out.push_back(key + " needs 2" + enDash + "8 stops.");
    double previous = -INFINITY;
    for (std::size_t i = 0; i < gradient.stops.size(); ++i) {
        const double offset = gradient.stops[i].offset;
        if (!(offset >= 0 && offset <= 1))
            out.push_back(key + ".stops[" + std::to_string(i) + "].offset must be between 0 and 1.");
        if (offset < previous)
            out.push_back(key + ".stops must be in increasing offset order.");
        previous = offset;
    }
}

// The contrast ratio with one decimal, in the C locale's form.
std::string oneDecimal(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

struct PNGSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Reads the signature and header of a PNG through libpng; none when the file is not one.
std::optional<PNGSize> pngSize(const std::filesystem::path& file) {
    std::FILE* handle = std::fopen(file.c_str(), "rb");
    if (!handle)
        return std::nullopt;
    png_byte signature[8];
    if (std::fread(signature, 1, 8, handle) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(handle);
        return std::nullopt;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(handle);
        return std::nullopt;
    }
    std::optional<PNGSize> size;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, handle);
        png_set_sig_bytes(png, 8);
        png_read_info(png, info);
        size = PNGSize{png_get_image_width(png, info), png_get_image_height(png, info)};
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(handle);
    return size;
}

} // namespace

const std::vector<std::string>& BrandKit::transitionTypes() {
    static const std::vector<std::string> types = [] {
        std::vector<std::string> out;
        for (const auto& entry : BuiltInCatalog::allTransitions())
            out.push_back(entry.id);
        return out;
    }();
    return types;
}

bool BrandKit::isKitID(std::string_view text) {
    auto lowerOrDigit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    if (text.empty() || text.size() > 64 || !lowerOrDigit(text.front()))
        return false;
    return std::all_of(text.begin(), text.end(), [&](char c) { return lowerOrDigit(c) || c == '-'; });
}

bool BrandKit::isSafeRelativePath(std::string_view path) {
    // A NUL would cut the path short at the system call, naming another file.
    if (path.empty() || path.front() == '/' || path.front() == '~' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        const auto piece = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (piece.empty() || piece == "." || piece == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

std::optional<std::string> BrandKit::iconProblem(const std::filesystem::path& file) {
    if (lowerExtension(file.filename().string()) != "png")
        return "The tab icon must be a PNG.";
    const std::string fileName = file.filename().string();
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return fileName + " is not a readable PNG.";
    const auto size = pngSize(file);
    if (!size || size->width == 0 || size->height == 0)
        return fileName + " is not a readable PNG.";
    const auto w = size->width;
    const auto h = size->height;
    const double smaller = std::min(w, h);
    const double larger = std::max(w, h);
    const std::string dimensions = std::to_string(w) + " \xC3\x97 " + std::to_string(h);
    if (smaller * 1.25 < larger)
        return "The tab icon must be square; " + fileName + " is " + dimensions + " pixels.";
    if (smaller < 32)
        return "The tab icon must be at least 32 pixels; " + fileName + " is " + dimensions + ".";
    return std::nullopt;
}

BrandKit BrandKit::load(const std::filesystem::path& folder) {
    std::string folderName = folder.filename().string();
    if (folderName.empty())
        folderName = folder.parent_path().filename().string();
    std::string text;
    try {
        text = PlatformKit::readRegularFile(folder / "brand.json", maximumKitBytes);
    } catch (const PlatformKit::SystemError& error) {
        throw BrandKitError({"brand.json could not be read in " + folderName + ": " + PlatformKit::errnoText(error.error())});
    }
    BrandKit kit;
    try {
        kit = fromJSONText(text);
    } catch (const KitReadingFault& fault) {
        throw BrandKitError({"brand.json is not a valid brand kit: " + fault.description()});
    }
    kit.validate(folder);
    return kit;
}

void BrandKit::validate(const std::optional<std::filesystem::path>& folder) const {
    auto list = problems(folder);
    if (!list.empty())
        throw BrandKitError(std::move(list));
}

std::vector<std::string> BrandKit::problems(const std::optional<std::filesystem::path>& folder) const {
    std::vector<std::string> out;
    if (format != formatName)
        out.push_back("format must be \"bramel-brand-kit\".");
    if (version != currentVersion)
        out.push_back("version must be " + std::to_string(currentVersion) + ".");
    if (!BrandKit::isKitID(id))
        out.push_back("id must be 1" + enDash + "64 lowercase letters, digits or dashes.");
    if (trimmingSpacesAndTabs(name).empty() || PlatformKit::graphemeCount(name) > 120)
        out.push_back("name must be 1" + enDash + "120 characters.");
    gradientProblems(colors.gradient, "colors.gradient", out);
    if (colors.panelGradient)
        gradientProblems(*colors.panelGradient, "colors.panelGradient", out);
    if (colors.scrim && colors.scrim->size() != 2)
        out.push_back("colors.scrim needs exactly two colours (centre, edge).");
    for (const auto& [key, face] : {std::pair<std::string, const FontFace&>{"fonts.title", fonts.title},
                                    std::pair<std::string, const FontFace&>{"fonts.body", fonts.body}}) {
        if (trimmingSpacesAndTabs(face.family).empty())
            out.push_back(key + ".family is empty.");
        if (face.weight < 100 || face.weight > 900)
            out.push_back(key + ".weight must be 100" + enDash + "900.");
    }
    for (const auto& [key, item] : {std::pair<std::string, const std::optional<Logo>&>{"logo", logo},
                                    std::pair<std::string, const std::optional<Logo>&>{"logoOnLight", logoOnLight}})
        if (item && !(item->width > 0 && item->width <= 2880 && item->height > 0 && item->height <= 1620))
            out.push_back(key + " width and height must be positive design pixels within 2880 \xC3\x97 1620.");
    if (icon) {
        if (lowerExtension(*icon) != "png") {
            out.push_back("icon must be a PNG (decision 0323).");
        } else if (folder && isSafeRelativePath(*icon)) {
            std::error_code error;
            const auto file = *folder / *icon;
            if (std::filesystem::exists(file, error))
                if (auto problem = iconProblem(file))
                    out.push_back(*problem);
        }
    }
    if (source && PlatformKit::graphemeCount(*source) > 2000)
        out.push_back("source must be at most 2000 characters.");
    if (thumbnail) {
        if (thumbnail->layout) {
            std::vector<std::string> allowed;
            for (const auto& option : ThumbnailLayouts::options(*this))
                if (option.id != "own")
                    allowed.push_back(option.id);
            allowed.push_back("own");
            if (!listed(*thumbnail->layout, allowed))
                out.push_back("thumbnail.layout must be one of " + joined(allowed, ", ") + ".");
            else if (*thumbnail->layout == "own" && !thumbnail->template_)
                out.push_back("thumbnail.layout own needs thumbnail.template (a layered thumbnail template in the kit folder).");
        }
        if (thumbnail->heading && PlatformKit::utf16Length(*thumbnail->heading) > 90)
            out.push_back("thumbnail.heading must be at most 90 characters.");
        if (thumbnail->panelSlant && !within(*thumbnail->panelSlant, 0, 1600))
            out.push_back("thumbnail.panelSlant must be 0" + enDash + "1600 design pixels.");
        if (const auto& a = thumbnail->openArea;
            a && !(std::isfinite(a->x) && std::isfinite(a->y) && std::isfinite(a->width) &&
                   std::isfinite(a->height) && a->width > 0 && a->height > 0))
            out.push_back("thumbnail.openArea must be a rectangle with a positive width and height, in design pixels.");
    }
    if (!(corners.radius >= 0 && corners.radius <= 200))
        out.push_back("corners.radius must be 0" + enDash + "200 design pixels.");
    const auto& types = transitionTypes();
    if (!listed(transition.type, types))
        out.push_back("transition.type must be one of " + joined(types, ", ") + ".");
    if (transition.seconds && !(*transition.seconds >= 0 && *transition.seconds <= 5))
        out.push_back("transition.seconds must be 0" + enDash + "5.");
    if (const auto& suggested = transition.suggested) {
        bool distinct = true;
        for (std::size_t i = 0; i < suggested->size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                distinct = distinct && (*suggested)[i] != (*suggested)[j];
        if (suggested->size() < 2 || suggested->size() > 3 || !distinct)
            out.push_back("transition.suggested must name two or three different transitions.");
        for (const auto& entry : *suggested)
            if (!listed(entry, types))
                out.push_back("transition.suggested: " + entry + " is not a transition; one of " + joined(types, ", ") +
                              ".");
    }
    if (lowerThird && lowerThird->kickerGap && !within(*lowerThird->kickerGap, 0, 120))
        out.push_back("lowerThird.kickerGap must be 0" + enDash + "120 design pixels.");
    if (cursor) {
        if (cursor->size && !(*cursor->size >= 0.5 && *cursor->size <= 3))
            out.push_back("cursor.size must be 0.5 to 3 times the recorded cursor.");
        if (cursor->smoothing && !(*cursor->smoothing >= 0 && *cursor->smoothing <= 1))
            out.push_back("cursor.smoothing must be 0 (as recorded) to 1.");
        if (cursor->style && !listed(*cursor->style, Cursor::styles()))
            out.push_back("cursor.style must be one of " + joined(Cursor::styles(), ", ") + ".");
    }
    if (keyPresses) {
        if (keyPresses->position && !listed(*keyPresses->position, KeyPresses::positions()))
            out.push_back("keyPresses.position must be one of " + joined(KeyPresses::positions(), ", ") + ".");
        if (keyPresses->style && !listed(*keyPresses->style, KeyPresses::styles()))
            out.push_back("keyPresses.style must be keys or label.");
        if (keyPresses->font && !listed(*keyPresses->font, KeyPresses::fonts()))
            out.push_back("keyPresses.font must be system or brand.");
        if (keyPresses->size && !within(*keyPresses->size, 0.5, 2))
            out.push_back("keyPresses.size must be 0.5 to 2 times the default.");
    }
    if (canvas) {
        if (canvas->padding && !(*canvas->padding >= 0 && *canvas->padding <= 0.25))
            out.push_back("canvas.padding must be 0 to 0.25 of the video's height.");
        if (const auto& background = canvas->background) {
            if (*background == "gradient" || *background == "background" || *background == "surface") {
            } else if (*background == "image") {
                if (!canvas->image)
                    out.push_back("canvas.background image needs canvas.image, a picture of the kit.");
            } else if (*background == "video") {
                if (!canvas->video)
                    out.push_back("canvas.background video needs canvas.video, a movie of the kit.");
            } else {
                try {
                    BrandColor::fromCSS(*background);
                } catch (const BrandColor::ParseError&) {
                    out.push_back("canvas.background is gradient, background, surface, image, video or a colour such as #1E2A44.");
                }
            }
        }
        if (canvas->video && !listed(lowerExtension(*canvas->video), Canvas::videoTypes()))
            out.push_back("canvas.video must be an MP4, MOV or M4V movie.");
    }
    if (annotations) {
        auto annotationProblems = annotations->problems();
        out.insert(out.end(), annotationProblems.begin(), annotationProblems.end());
    }
    auto templateList = templateProblems(folder);
    out.insert(out.end(), templateList.begin(), templateList.end());
    for (const auto& file : referencedFiles()) {
        if (!isSafeRelativePath(file)) {
            out.push_back(file + ": files must be relative paths inside the kit folder.");
        } else if (folder) {
            std::error_code error;
            if (!std::filesystem::exists(*folder / file, error))
                out.push_back(file + " is missing from the kit folder.");
        }
    }
    return out;
}

std::vector<std::string> BrandKit::templateProblems(const std::optional<std::filesystem::path>& folder) const {
    std::vector<std::string> out;
    if (!templates)
        return out;
    if (templates->size() > maxTemplates)
        out.push_back("templates may name at most " + std::to_string(maxTemplates) + " templates.");
    for (const auto& [templateName, path] : *templates) {
        if (!BrandKit::isKitID(templateName)) {
            out.push_back("templates: \xE2\x80\x9C" + templateName + "\xE2\x80\x9D must be 1" + enDash +
                          "64 lowercase letters, digits or dashes.");
            continue;
        }
        if (!isSafeRelativePath(path)) {
            out.push_back("templates." + templateName + ": " + path + " must be a folder inside the kit folder.");
            continue;
        }
        if (!folder)
            continue;
        try {
            const auto package = TemplatePackage::load(*folder / path);
            for (const auto& problem : roleProblems(templateName, package))
                out.push_back("templates." + templateName + ": " + problem);
        } catch (const TemplateError& error) {
            for (const auto& problem : error.problems())
                out.push_back("templates." + templateName + " (" + path + "): " + problem);
        } catch (const std::exception&) {
            out.push_back("templates." + templateName + ": " + path +
                          " is not a template package (a folder with template.json and its page).");
        }
    }
    return out;
}

std::vector<std::string> BrandKit::roleProblems(const std::string& id, const TemplatePackage& package) {
    const auto& manifest = package.manifest();
    if (manifest.kind == TemplateKind::transition)
        return {"a brand template draws a scene or an overlay, not a transition."};
    if (manifest.kind == TemplateKind::caption)
        return {"a brand template draws a scene or an overlay, not a caption."};
    const auto* builtIn = BuiltInCatalog::template_(id);
    if (!builtIn)
        return {};
    std::vector<std::string> out;
    if (!builtIn->scene && manifest.kind == TemplateKind::scene)
        out.push_back(id + " is drawn over footage, so its template must be an overlay (transparent around the graphic).");
    std::vector<std::string> given = builtIn->fields;
    given.push_back("template");
    given.push_back("durationSeconds");
    for (const auto& field : manifest.fields)
        if (field.required.value_or(false) && !field.default_ && !listed(field.name, given))
            out.push_back("the field \xE2\x80\x9C" + field.name + "\xE2\x80\x9D is required, but scenes give " + id +
                          " only " + joined(given, ", ") + "; make it optional or give it a default.");
    return out;
}

std::vector<std::string> BrandKit::warnings() const {
    std::vector<std::string> out;
    for (const auto& [surfaceName, surface] :
         {std::pair<std::string, BrandColor>{"primary", colors.primary}, {"secondary", colors.secondary},
          {"background", colors.background}}) {
        const double ratio = colors.text.contrastRatio(surface);
        if (ratio < 3)
            out.push_back("Text on " + surfaceName + " has a contrast ratio of " + oneDecimal(ratio) +
                          ":1; titles need at least 3:1 to stay readable.");
    }
    if (lowerThird) {
        const auto lower = lowerThirdColors();
        for (const auto& [surfaceName, surface] :
             {std::pair<std::string, BrandColor>{"background", lower.primary}, {"kickerBackground", lower.secondary}}) {
            const double ratio = lower.text.contrastRatio(surface);
            if (ratio < 3)
                out.push_back("Lower-third text on " + surfaceName + " has a contrast ratio of " + oneDecimal(ratio) +
                              ":1; labels need at least 3:1 to stay readable.");
        }
    }
    if (annotations) {
        auto styleWarnings = ScreenshotStyle(*this).warnings();
        out.insert(out.end(), styleWarnings.begin(), styleWarnings.end());
    }
    if (!logo)
        out.push_back("No logo: templates that show a logo will leave it out.");
    if (hasPlaceholderLogo())
        out.push_back("The logo is the \"Your logo\" placeholder: tutorials leave it out until it is replaced with a real logo.");
    const bool lightSurfaces = colors.background.luminance() > 0.5 || colors.primary.luminance() > 0.5;
    if (lightSurfaces && logo && !logoOnLight)
        out.push_back("The brand has light surfaces but no logoOnLight: a light logo may not show on them.");
    return out;
}

std::string formatContrastRatio(double value) { return oneDecimal(value); }

} // namespace GraphicsKit
