#include "GraphicsKit/Canvas/TableTextMeasurer.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Files/FileIO.h"

namespace GraphicsKit {

namespace {

constexpr std::uint64_t largestTable = 16ull << 20;

// The length of the UTF-8 sequence that starts with byte; 1 for a stray byte.
std::size_t sequenceLength(unsigned char byte) {
    if (byte >= 0xF0 && byte < 0xF8)
        return 4;
    if (byte >= 0xE0)
        return byte < 0xF0 ? 3 : 1;
    if (byte >= 0xC0)
        return 2;
    return 1;
}

} // namespace

TableTextMeasurer::Table TableTextMeasurer::Table::read(const DodedaZid::JSONValue& json) {
    const auto* object = json.objectValue();
    if (!object)
        throw DodedaZid::StudioError("$: must be object.");
    const auto* fallback = json["fallback"];
    if (!fallback)
        throw DodedaZid::StudioError("$.fallback: is required.");
    if (!fallback->numberValue())
        throw DodedaZid::StudioError("$.fallback: must be number.");
    const auto* weights = json["weights"];
    if (!weights)
        throw DodedaZid::StudioError("$.weights: is required.");
    if (!weights->objectValue())
        throw DodedaZid::StudioError("$.weights: must be object.");
    Table table;
    table.fallback = *fallback->numberValue();
    for (const auto& [weight, characters] : *weights->objectValue()) {
        if (!characters.objectValue())
            throw DodedaZid::StudioError("$.weights." + weight + ": must be object.");
        auto& widths = table.weights[weight];
        for (const auto& [character, width] : *characters.objectValue()) {
            if (!width.numberValue())
                throw DodedaZid::StudioError("$.weights." + weight + "." + character + ": must be number.");
            widths[character] = *width.numberValue();
        }
    }
    return table;
}

DodedaZid::JSONValue TableTextMeasurer::Table::json() const {
    DodedaZid::JSONObject weightsObject;
    for (const auto& [weight, widths] : weights) {
        DodedaZid::JSONObject characters;
        for (const auto& [character, width] : widths)
            characters.set(character, DodedaZid::JSONValue(width));
        weightsObject.set(weight, DodedaZid::JSONValue(std::move(characters)));
    }
    return DodedaZid::JSONValue(
        DodedaZid::JSONObject{{"fallback", fallback}, {"weights", DodedaZid::JSONValue(std::move(weightsObject))}});
}

TableTextMeasurer TableTextMeasurer::contentsOf(const std::filesystem::path& file) {
    return TableTextMeasurer(Table::read(DodedaZid::JSONParser::parse(PlatformKit::readRegularFile(file, largestTable))));
}

double TableTextMeasurer::width(std::string_view text, const CanvasFont& font, double letterSpacing) const {
    const auto table = table_.weights.find(std::to_string(font.weight));
    double sum = 0;
    double count = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        double width = table_.fallback;
        if (table != table_.weights.end())
            if (const auto found = table->second.find(std::string(text.substr(at, length)));
                found != table->second.end())
                width = found->second;
        sum += font.size * width / 1000;
        count += 1;
        at += length;
    }
    return sum + letterSpacing * count;
}

} // namespace GraphicsKit
