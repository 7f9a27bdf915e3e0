#include "DodedaZid/Compiler/TakeScan.h"

#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/Model/Take.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "PlatformKit/Text/Graphemes.h"

#include <cmath>
#include <exception>

namespace DodedaZid {

namespace {

TakeScan::Rect readRect(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    return TakeScan::Rect(reader.number("x"), reader.number("y"), reader.number("width"), reader.number("height"));
}

JSONValue rectJSON(const TakeScan::Rect& rect) {
    return JSONValue::object({{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}});
}

TakeScan::TextBox readTextBox(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    TakeScan::TextBox box;
    box.x = reader.number("x");
    box.y = reader.number("y");
    box.width = reader.number("width");
    box.height = reader.number("height");
    box.text = reader.string("text");
    return box;
}

TakeScan::OCRFrame readOCRFrame(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    TakeScan::OCRFrame frame;
    frame.seconds = reader.number("seconds");
    frame.texts = reader.array("texts", readTextBox);
    return frame;
}

TakeScan::ChangedBlock readBlock(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    TakeScan::ChangedBlock block;
    block.rect = reader.record("rect", readRect);
    block.cellCount = reader.integer("cellCount");
    return block;
}

// Cell lists are the bulk of a scan: read without building a path per element.
std::vector<std::int64_t> readCells(const JSONReader& reader) {
    const JSONValue* value = reader.get("cells");
    const JSONValue::Array* elements = value ? value->arrayValue() : nullptr;
    if (!elements)
        throw StudioError(reader.pathOf("cells") + ": must be an array.");
    std::vector<std::int64_t> cells;
    cells.reserve(elements->size());
    for (std::size_t i = 0; i < elements->size(); ++i) {
        const auto index = (*elements)[i].safeIntegerValue();
        if (!index)
            throw StudioError(JSONReader::elementPath(reader.pathOf("cells"), i) + ": must be an integer.");
        cells.push_back(*index);
    }
    return cells;
}

TakeScan::DiffSample readSample(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    TakeScan::DiffSample sample;
    sample.seconds = reader.number("seconds");
    sample.cells = readCells(reader);
    sample.blocks = reader.array("blocks", readBlock);
    return sample;
}

TakeScan::DimDialog readDimDialog(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    TakeScan::DimDialog dialog;
    dialog.eventId = reader.string("eventId");
    dialog.dimK = reader.number("dimK");
    dialog.dimConform = reader.number("dimConform");
    dialog.dialogRect = reader.optionalRecord("dialogRect", readRect);
    dialog.isLift = reader.optionalBoolean("isLift");
    dialog.changedAfter = reader.optionalArray("changedAfter", readRect);
    dialog.changedShare = reader.optionalNumber("changedShare");
    return dialog;
}

bool stays(std::string_view character) {
    if (character.size() != 1)
        return false;
    const char c = character[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

bool TakeScan::hasUsableGrid() const {
    return gridWidth >= 1 && gridWidth <= largestGridSide && gridHeight >= 1 && gridHeight <= largestGridSide;
}

std::optional<TakeScan::Cell> TakeScan::cell(std::int64_t index) const {
    if (!hasUsableGrid() || index < 0 || index >= gridWidth * gridHeight)
        return std::nullopt;
    return Cell{index / gridWidth, index % gridWidth};
}

TakeScan TakeScan::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    TakeScan scan;
    scan.version = reader.integer("version");
    scan.takeId = reader.string("takeId");
    scan.movieSize = reader.integer("movieSize");
    scan.movieLastModified = reader.integer("movieLastModified");
    scan.width = reader.integer("width");
    scan.height = reader.integer("height");
    scan.gridWidth = reader.integer("gridWidth");
    scan.gridHeight = reader.integer("gridHeight");
    if (scan.gridWidth < 1 || scan.gridWidth > largestGridSide)
        throw StudioError(reader.pathOf("gridWidth") + ": must be from 1 to 10000.");
    if (scan.gridHeight < 1 || scan.gridHeight > largestGridSide)
        throw StudioError(reader.pathOf("gridHeight") + ": must be from 1 to 10000.");
    scan.samples = reader.array("samples", readSample);
    scan.ocr = reader.array("ocr", readOCRFrame);
    scan.dimDialogs = reader.array("dimDialogs", readDimDialog);
    const std::int64_t cellTotal = scan.gridWidth * scan.gridHeight;
    for (auto& sample : scan.samples)
        std::erase_if(sample.cells, [&](std::int64_t index) { return index < 0 || index >= cellTotal; });
    return scan;
}

JSONValue TakeScan::json() const {
    JSONValue::Array sampleList;
    sampleList.reserve(samples.size());
    for (const auto& sample : samples) {
        JSONValue::Array cellList(sample.cells.begin(), sample.cells.end());
        JSONValue::Array blockList;
        for (const auto& block : sample.blocks)
            blockList.push_back(JSONValue::object({{"rect", rectJSON(block.rect)}, {"cellCount", block.cellCount}}));
        sampleList.push_back(JSONValue::object(
            {{"seconds", sample.seconds}, {"cells", std::move(cellList)}, {"blocks", std::move(blockList)}}));
    }
    JSONValue::Array frameList;
    for (const auto& frame : ocr) {
        JSONValue::Array boxes;
        for (const auto& box : frame.texts)
            boxes.push_back(JSONValue::object({{"x", box.x},
                                               {"y", box.y},
                                               {"width", box.width},
                                               {"height", box.height},
                                               {"text", box.text}}));
        frameList.push_back(JSONValue::object({{"seconds", frame.seconds}, {"texts", std::move(boxes)}}));
    }
    JSONValue::Array dialogList;
    for (const auto& dialog : dimDialogs) {
        JSONObject object;
        object.set("eventId", JSONValue(dialog.eventId));
        object.set("dimK", JSONValue(dialog.dimK));
        object.set("dimConform", JSONValue(dialog.dimConform));
        if (dialog.dialogRect)
            object.set("dialogRect", rectJSON(*dialog.dialogRect));
        if (dialog.isLift)
            object.set("isLift", JSONValue(*dialog.isLift));
        if (dialog.changedAfter) {
            JSONValue::Array rects;
            for (const auto& rect : *dialog.changedAfter)
                rects.push_back(rectJSON(rect));
            object.set("changedAfter", JSONValue(std::move(rects)));
        }
        if (dialog.changedShare)
            object.set("changedShare", JSONValue(*dialog.changedShare));
        dialogList.push_back(JSONValue(std::move(object)));
    }
    return JSONValue::object({{"version", version},
                              {"takeId", takeId},
                              {"movieSize", movieSize},
                              {"movieLastModified", movieLastModified},
                              {"width", width},
                              {"height", height},
                              {"gridWidth", gridWidth},
                              {"gridHeight", gridHeight},
                              {"samples", std::move(sampleList)},
                              {"ocr", std::move(frameList)},
                              {"dimDialogs", std::move(dialogList)}});
}

std::string TakeScan::cacheRelativePath(std::string_view sceneId, std::string_view takeId) {
    std::string joined;
    joined.reserve(sceneId.size() + 1 + takeId.size());
    joined += sceneId;
    joined += '-';
    joined += takeId;
    std::string name;
    for (const auto& character : PlatformKit::graphemes(joined))
        name += stays(character) ? character : std::string("_");
    return std::string(cacheFolder) + "/" + name + "-v" + std::to_string(formatVersion) + ".json";
}

std::optional<TakeScan> TakeScan::loadCached(const ProjectFiles& files, std::string_view sceneId, const Take& take,
                                             std::string_view movie, std::optional<std::int64_t> width,
                                             std::optional<std::int64_t> height) {
    if (!width || !height)
        return std::nullopt;
    try {
        const auto movieFile = files.optionalFile(movie);
        if (!movieFile)
            return std::nullopt;
        const auto cacheFile = files.optionalFile(cacheRelativePath(sceneId, take.id));
        if (!cacheFile)
            return std::nullopt;
        const std::string text = ProjectFiles::text(*cacheFile, fileLimit, "Camera scan exceeds 32 MiB.");
        TakeScan scan = fromJSON(JSONParser::parse(text), "$");
        if (scan.version != formatVersion || scan.takeId != take.id || scan.movieSize != movieFile->size ||
            scan.width != *width || scan.height != *height)
            return std::nullopt;
        return scan;
    } catch (const std::exception&) {
        // A lookup, read or decoding problem only means there is no usable scan.
        return std::nullopt;
    }
}

std::string TakeScan::moviePath(const Take& take, const SourceMedia* shown) {
    if (shown)
        if (auto path = shown->path())
            return *path;
    return take.path;
}

const std::vector<TakeScan::TextBox>& TakeScan::ocrNear(double t, double maxDelta) const {
    static const std::vector<TextBox> none;
    const OCRFrame* preferred = nullptr;
    const OCRFrame* fallback = nullptr;
    double preferredDistance = 0;
    double fallbackDistance = 0;
    for (const auto& frame : ocr) {
        const double delta = t - frame.seconds;
        const double distance = std::abs(delta);
        if (delta >= -0.15 && delta <= maxDelta && (!preferred || distance < preferredDistance)) {
            preferred = &frame;
            preferredDistance = distance;
        }
        if (distance <= maxDelta && (!fallback || distance < fallbackDistance)) {
            fallback = &frame;
            fallbackDistance = distance;
        }
    }
    if (preferred)
        return preferred->texts;
    if (fallback)
        return fallback->texts;
    return none;
}

std::optional<TakeScan::DimDialog> TakeScan::dimDialog(std::string_view eventId) const {
    for (const auto& dialog : dimDialogs)
        if (dialog.eventId == eventId)
            return dialog;
    return std::nullopt;
}

} // namespace DodedaZid
