#pragma once
// A web template package: a folder with template.json (its description) and the page
// that draws the graphic. Loading reads and checks the description, the sample values
// and the entry page; files() lists the package's files.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GraphicsKit {

class TemplateError : public std::exception {
public:
    explicit TemplateError(std::vector<std::string> problems);
    const std::vector<std::string>& problems() const noexcept { return problems_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::vector<std::string> problems_;
    std::string text_;
};

enum class TemplateKind { scene, overlay, transition, caption };
std::string_view toString(TemplateKind kind);
std::optional<TemplateKind> parseTemplateKind(std::string_view word);

struct TemplateManifest {
    enum class FieldType { text, number, boolean, color, choice, lines, timedList, asset, json };
    struct Size {
        std::int64_t width = 0;
        std::int64_t height = 0;
    };
    struct Field {
        std::string name;
        FieldType type = FieldType::text;
        std::optional<std::string> label;
        std::optional<std::string> help;
        std::optional<bool> required;
        std::optional<DodedaZid::JSONValue> default_;  // "default"
        std::optional<std::int64_t> maxLength;
        std::optional<std::int64_t> maxItems;
        std::optional<double> min;
        std::optional<double> max;
        std::optional<std::vector<std::string>> choices;
    };

    std::string format;
    std::int64_t version = 0;
    std::string id;
    std::string name;
    std::optional<std::string> description;
    TemplateKind kind = TemplateKind::scene;
    std::optional<std::string> entry;
    double defaultDuration = 0;
    std::optional<Size> canvas;
    std::vector<Field> fields;
    DodedaZid::JSONValue sample;
    std::optional<DodedaZid::JSONValue> stress;
    std::optional<std::vector<double>> keyMoments;

    static constexpr std::string_view formatName = "bramel-template";
    static constexpr std::int64_t currentVersion = 1;

    std::string entryPath() const { return entry.value_or("index.html"); }
    // Decodes template.json; throws KitReadingFault at the first fault.
    static TemplateManifest decode(std::string_view text);
};

class TemplatePackage {
public:
    TemplatePackage(std::filesystem::path folder, TemplateManifest manifest);

    const std::filesystem::path& folder() const { return folder_; }
    const TemplateManifest& manifest() const { return manifest_; }

    // Reads, decodes and validates the package in folder; throws TemplateError.
    static TemplatePackage load(const std::filesystem::path& folder);
    // Every rule of the package; throws one TemplateError with every problem.
    void validate() const;
    // The message for a value that does not suit the field (starting in lower case, the
    // field's name left to the caller), or none when it is accepted.
    static std::optional<std::string> check(const DodedaZid::JSONValue& value, const TemplateManifest::Field& field,
                                            const std::filesystem::path& folder);
    // The given field values with defaults filled in; throws TemplateError naming every
    // unknown name, missing required field and refused value.
    DodedaZid::JSONValue resolve(const DodedaZid::JSONValue& fields) const;

    // Regular files and links, relative to the folder with "/", ".DS_Store" left out,
    // sorted; throws TemplateError for an entry that leads outside the package.
    std::vector<std::string> files() const;

private:
    std::filesystem::path folder_;
    TemplateManifest manifest_;
};

} // namespace GraphicsKit
