#pragma once
// Text widths from width tables instead of fonts: per weight, each character's width in
// thousandths of the font size, with one fallback width for characters not listed. The
// widths depend on the table only, never on the fonts installed.
#include "DodedaZid/JSON/JSONValue.h"
#include "GraphicsKit/Canvas/CanvasValues.h"

#include <filesystem>
#include <map>
#include <string>

namespace GraphicsKit {

class TableTextMeasurer : public TextMeasurer {
public:
    struct Table {
        double fallback = 0;
        // Weight key ("400") to character (one Unicode scalar as UTF-8) to width.
        std::map<std::string, std::map<std::string, double>> weights;

        // {"fallback": number, "weights": {"400": {"a": 500, …}, …}}; throws StudioError
        // for anything else.
        static Table read(const DodedaZid::JSONValue& json);
        DodedaZid::JSONValue json() const;
        bool operator==(const Table&) const = default;
    };

    explicit TableTextMeasurer(Table table) : table_(std::move(table)) {}
    // Reads a table file of at most 16 MiB; throws the file's read error or the JSON
    // reader's error.
    static TableTextMeasurer contentsOf(const std::filesystem::path& file);

    const Table& table() const { return table_; }
    // The sum of size × width / 1000 over the text's scalars, plus the spacing once per
    // scalar; the role plays no part.
    double width(std::string_view text, const CanvasFont& font, double letterSpacing) const override;

private:
    Table table_;
};

} // namespace GraphicsKit
