#include "GraphicsKit/Templates/TemplatePackage.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/Brand/KitReading.h"
#include "PlatformKit/Files/FileIO.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/UTF16.h"

#include <algorithm>
#include <cmath>

namespace GraphicsKit {

namespace {

// Bigger descriptions are refused as unreadable: a description is a few kilobytes.
constexpr std::uint64_t maximumDescriptionBytes = 4 * 1024 * 1024;

constexpr std::string_view fieldTypeWords[] = {"text",  "number",     "boolean", "color", "choice",
                                               "lines", "timed-list", "asset",   "json"};

const std::string openQuote = "\xE2\x80\x9C";
const std::string closeQuote = "\xE2\x80\x9D";

// Limits in messages: the shortest text that reads back, with ".0" on whole values.
std::string limitText(double value) {
    std::string text = DodedaZid::jsNumberString(value);
    if (text.find_first_of(".eEIN") == std::string::npos)
        text += ".0";
    return text;
}

std::optional<std::string> textProblem(const std::string& text, const TemplateManifest::Field& field) {
    if (!field.maxLength)
        return std::nullopt;
    const auto count = PlatformKit::graphemeCount(text);
    if (static_cast<std::int64_t>(count) > *field.maxLength)
        return "at most " + std::to_string(*field.maxLength) + " characters (has " + std::to_string(count) + ").";
    return std::nullopt;
}

std::string excerpt(const std::string& text) { return PlatformKit::graphemePrefix(text, 20) + "\xE2\x80\xA6"; }

TemplateManifest::Field readField(const KitObject& o) {
    TemplateManifest::Field field;
    field.name = o.string("name");
    const std::string type = o.string("type");
    const auto* word = std::find(std::begin(fieldTypeWords), std::end(fieldTypeWords), type);
    if (word == std::end(fieldTypeWords))
        throw KitReadingFault(KitReadingFault::Kind::refusedValue, o.pathOf("type"),
                              "\xE2\x80\x9C" + type + "\xE2\x80\x9D is not a field type.");
    field.type = static_cast<TemplateManifest::FieldType>(word - std::begin(fieldTypeWords));
    field.label = o.optionalString("label");
    field.help = o.optionalString("help");
    field.required = o.optionalBool("required");
    if (const auto* value = o.optional("default"))
        field.default_ = *value;
    field.maxLength = o.optionalInteger("maxLength");
    field.maxItems = o.optionalInteger("maxItems");
    field.min = o.optionalNumber("min");
    field.max = o.optionalNumber("max");
    field.choices = o.optionalStrings("choices");
    return field;
}

} // namespace

TemplateError::TemplateError(std::vector<std::string> problems)
    : problems_(std::move(problems)), text_(joinedProblems(problems_)) {}

std::string_view toString(TemplateKind kind) {
    static constexpr std::string_view words[] = {"scene", "overlay", "transition", "caption"};
    return words[static_cast<int>(kind)];
}

std::optional<TemplateKind> parseTemplateKind(std::string_view word) {
    for (auto kind : {TemplateKind::scene, TemplateKind::overlay, TemplateKind::transition, TemplateKind::caption})
        if (toString(kind) == word)
            return kind;
    return std::nullopt;
}

TemplateManifest TemplateManifest::decode(std::string_view text) {
    JSONValue document;
    try {
        document = DodedaZid::JSONParser::parse(text);
    } catch (const DodedaZid::JSONParser::SyntaxError& error) {
        throw KitReadingFault(KitReadingFault::Kind::jsonText, {}, error.message());
    }
    const KitObject o(document, {});
    TemplateManifest m;
    m.format = o.string("format");
    m.version = o.integer("version");
    m.id = o.string("id");
    m.name = o.string("name");
    m.description = o.optionalString("description");
    const std::string kind = o.string("kind");
    auto parsedKind = parseTemplateKind(kind);
    if (!parsedKind)
        throw KitReadingFault(KitReadingFault::Kind::refusedValue, o.pathOf("kind"),
                              "\xE2\x80\x9C" + kind + "\xE2\x80\x9D is not a template kind.");
    m.kind = *parsedKind;
    m.entry = o.optionalString("entry");
    m.defaultDuration = o.number("defaultDuration");
    if (auto canvas = o.optionalObject("canvas"))
        m.canvas = Size{canvas->integer("width"), canvas->integer("height")};
    const JSONValue& fields = o.required("fields");
    if (!fields.isArray())
        throw KitReadingFault(KitReadingFault::Kind::wrongKind, o.pathOf("fields"));
    std::size_t i = 0;
    for (const auto& field : *fields.arrayValue()) {
        KeyPath path = o.pathOf("fields");
        path.emplace_back(i++);
        m.fields.push_back(readField(KitObject(field, std::move(path))));
    }
    m.sample = o.required("sample");
    if (!m.sample.isObject())
        throw KitReadingFault(KitReadingFault::Kind::wrongKind, o.pathOf("sample"));
    if (const auto* stress = o.optional("stress")) {
        if (!stress->isObject())
            throw KitReadingFault(KitReadingFault::Kind::wrongKind, o.pathOf("stress"));
        m.stress = *stress;
    }
    if (const auto* moments = o.optional("keyMoments")) {
        if (!moments->isArray())
            throw KitReadingFault(KitReadingFault::Kind::wrongKind, o.pathOf("keyMoments"));
        m.keyMoments.emplace();
        std::size_t at = 0;
        for (const auto& moment : *moments->arrayValue()) {
            KeyPath path = o.pathOf("keyMoments");
            path.emplace_back(at++);
            m.keyMoments->push_back(readKitNumber(moment, path));
        }
    }
    return m;
}

std::optional<std::string> TemplatePackage::check(const JSONValue& value, const TemplateManifest::Field& field,
                                                  const std::filesystem::path& folder) {
    using Type = TemplateManifest::FieldType;
    switch (field.type) {
    case Type::text:
        if (!value.isString())
            return "must be text.";
        return textProblem(*value.stringValue(), field);
    case Type::number: {
        const auto number = value.numberValue();
        if (!number || !std::isfinite(*number))
            return "must be a number.";
        if (field.min && *number < *field.min)
            return "must be at least " + limitText(*field.min) + ".";
        if (field.max && *number > *field.max)
            return "must be at most " + limitText(*field.max) + ".";
        return std::nullopt;
    }
    case Type::boolean:
        if (!value.isBool())
            return "must be true or false.";
        return std::nullopt;
    case Type::color:
        if (value.isString()) {
            try {
                BrandColor::fromCSS(*value.stringValue());
                return std::nullopt;
            } catch (const BrandColor::ParseError&) {
            }
        }
        return "must be a colour such as #00436b.";
    case Type::choice: {
        const auto& choices = field.choices ? *field.choices : std::vector<std::string>{};
        if (value.isString() && std::find(choices.begin(), choices.end(), *value.stringValue()) != choices.end())
            return std::nullopt;
        std::string list;
        for (const auto& choice : choices)
            list += (list.empty() ? "" : ", ") + choice;
        return "must be one of " + list + ".";
    }
    case Type::lines: {
        const auto* lines = value.arrayValue();
        if (!lines)
            return "must be a list of text lines.";
        if (field.maxItems && static_cast<std::int64_t>(lines->size()) > *field.maxItems)
            return "at most " + std::to_string(*field.maxItems) + " lines.";
        for (const auto& line : *lines) {
            if (!line.isString())
                return "every line must be text.";
            if (auto problem = textProblem(*line.stringValue(), field))
                return "line " + openQuote + excerpt(*line.stringValue()) + closeQuote + ": " + *problem;
        }
        return std::nullopt;
    }
    case Type::timedList: {
        const auto* items = value.arrayValue();
        if (!items)
            return "must be a list of {text, at}.";
        if (field.maxItems && static_cast<std::int64_t>(items->size()) > *field.maxItems)
            return "at most " + std::to_string(*field.maxItems) + " items.";
        for (const auto& item : *items) {
            const auto* text = item["text"];
            if (!item.isObject() || !text || !text->isString())
                return "every item needs text.";
            if (auto problem = textProblem(*text->stringValue(), field))
                return "item " + openQuote + excerpt(*text->stringValue()) + closeQuote + ": " + *problem;
            if (const auto* at = item["at"]; at && !at->isNull()) {
                const auto seconds = at->numberValue();
                if (!seconds || !std::isfinite(*seconds) || *seconds < 0)
                    return openQuote + "at" + closeQuote + " must be seconds (0 or more).";
            }
        }
        return std::nullopt;
    }
    case Type::asset: {
        if (!value.isString() || !BrandKit::isSafeRelativePath(*value.stringValue()))
            return "must be a file path inside the package.";
        std::error_code error;
        if (!std::filesystem::exists(folder / *value.stringValue(), error))
            return *value.stringValue() + " is not in the package.";
        return std::nullopt;
    }
    case Type::json: return std::nullopt;
    }
    return std::nullopt;
}

JSONValue TemplatePackage::resolve(const JSONValue& given) const {
    const auto& m = manifest_;
    std::vector<std::string> problems;
    const auto* object = given.objectValue();
    std::string fieldNames;
    for (const auto& field : m.fields)
        fieldNames += (fieldNames.empty() ? "" : ", ") + field.name;
    if (object) {
        std::vector<std::string> names = object->keys();
        std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return PlatformKit::lessByUTF16(a, b); });
        for (const auto& name : names)
            if (std::none_of(m.fields.begin(), m.fields.end(), [&](const auto& f) { return f.name == name; }))
                problems.push_back(openQuote + name + closeQuote + " is not a field of " + m.id + " (fields: " +
                                   fieldNames + ").");
    }
    DodedaZid::JSONObject resolved;
    for (const auto& field : m.fields) {
        const auto* value = object ? object->get(field.name) : nullptr;
        if (!value || value->isNull()) {
            if (field.default_)
                resolved.set(field.name, *field.default_);
            else if (field.required.value_or(false))
                problems.push_back(openQuote + field.name + closeQuote + " is required.");
        } else if (auto problem = check(*value, field, folder_)) {
            problems.push_back(openQuote + field.name + closeQuote + ": " + *problem);
        } else {
            resolved.set(field.name, *value);
        }
    }
    if (!problems.empty())
        throw TemplateError(std::move(problems));
    return JSONValue(std::move(resolved));
}

TemplatePackage::TemplatePackage(std::filesystem::path folder, TemplateManifest manifest)
    : folder_(std::move(folder)), manifest_(std::move(manifest)) {}

TemplatePackage TemplatePackage::load(const std::filesystem::path& given) {
    const std::filesystem::path folder = given.lexically_normal();
    std::string name = folder.filename().string();
    if (name.empty())
        name = folder.parent_path().filename().string();
    std::string text;
    try {
        text = PlatformKit::readRegularFile(folder / "template.json", maximumDescriptionBytes);
    } catch (const std::exception&) {
        throw TemplateError({"template.json could not be read in " + name + "."});
    }
    TemplateManifest manifest;
    try {
        manifest = TemplateManifest::decode(text);
    } catch (const KitReadingFault& fault) {
        throw TemplateError({"template.json is not a valid template description: " + fault.description()});
    }
    TemplatePackage package(folder, std::move(manifest));
    package.validate();
    return package;
}

void TemplatePackage::validate() const {
    const auto& m = manifest_;
    std::vector<std::string> problems;
    if (m.format != TemplateManifest::formatName)
        problems.push_back("format must be \"bramel-template\".");
    if (m.version != TemplateManifest::currentVersion)
        problems.push_back("version must be 1.");
    if (!BrandKit::isKitID(m.id))
        problems.push_back("id must be 1\xE2\x80\x93" "64 lowercase letters, digits or dashes.");
    if (trimmingSpacesAndTabs(m.name).empty())
        problems.push_back("name is empty.");
    const double longest = m.kind == TemplateKind::transition ? 5 : 600;
    if (!(m.defaultDuration > 0 && m.defaultDuration <= longest))
        problems.push_back("defaultDuration must be more than 0 and at most " + std::string(longest == 5 ? "5" : "600") +
                           " seconds.");
    if (m.canvas && (m.canvas->width < 16 || m.canvas->width > 7680 || m.canvas->height < 16 ||
                     m.canvas->height > 4320))
        problems.push_back("canvas must be between 16 \xC3\x97 16 and 7680 \xC3\x97 4320.");
    auto isFieldName = [](const std::string& name) {
        auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        if (name.empty() || name.size() > 64 || !letter(name.front()))
            return false;
        return std::all_of(name.begin(), name.end(),
                           [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; });
    };
    for (std::size_t i = 0; i < m.fields.size(); ++i) {
        const auto& field = m.fields[i];
        const std::string quoted = "\xE2\x80\x9C" + field.name + "\xE2\x80\x9D";
        if (!isFieldName(field.name))
            problems.push_back("Field name " + quoted + " must start with a letter and use letters, digits or _.");
        for (std::size_t j = 0; j < i; ++j)
            if (m.fields[j].name == field.name) {
                problems.push_back("Field " + quoted + " is defined twice.");
                break;
            }
        if (field.type == TemplateManifest::FieldType::choice && (!field.choices || field.choices->empty()))
            problems.push_back("Field " + quoted + " is a choice without choices.");
        if (field.default_)
            if (auto problem = check(*field.default_, field, folder_))
                problems.push_back("Default of " + quoted + ": " + *problem);
    }
    for (const auto& moment : m.keyMoments.value_or(std::vector<double>{}))
        if (moment < 0 || moment > m.defaultDuration)
            problems.push_back("keyMoments must lie within 0\xE2\x80\xA6" "defaultDuration (" + limitText(moment) +
                               " does not).");
    auto resolveInto = [&](const JSONValue& values, const std::string& prefix) {
        try {
            resolve(values);
        } catch (const TemplateError& error) {
            for (const auto& problem : error.problems())
                problems.push_back(prefix + problem);
        }
    };
    resolveInto(m.sample, "sample: ");
    if (m.stress)
        resolveInto(*m.stress, "stress: ");
    try {
        const auto listed = files();
        const std::string entry = m.entryPath();
        if (!BrandKit::isSafeRelativePath(entry) || std::find(listed.begin(), listed.end(), entry) == listed.end())
            problems.push_back("The entry page " + entry + " is missing.");
    } catch (const TemplateError& error) {
        problems.insert(problems.end(), error.problems().begin(), error.problems().end());
    } catch (const std::exception&) {
        problems.push_back("The package folder could not be read.");
    }
    if (!problems.empty())
        throw TemplateError(std::move(problems));
}

std::vector<std::string> TemplatePackage::files() const {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::canonical(folder_, error);
    if (error)
        return {};
    const std::string prefix = root.string() + "/";
    std::vector<std::string> out;
    fs::recursive_directory_iterator walk(root, error);
    if (error)
        return {};
    for (const auto& entry : walk) {
        const bool regular = entry.is_regular_file();
        const bool link = entry.is_symlink();
        std::error_code resolveError;
        const fs::path resolved = fs::weakly_canonical(entry.path(), resolveError);
        if (resolveError || !resolved.string().starts_with(prefix))
            throw TemplateError({entry.path().filename().string() + " points outside the package."});
        if (!regular && !link)
            continue;
        std::string relative = resolved.string().substr(prefix.size());
        if (relative.ends_with(".DS_Store"))
            continue;
        out.push_back(std::move(relative));
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace GraphicsKit
