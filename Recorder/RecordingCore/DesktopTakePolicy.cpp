#include "Recorder/RecordingCore/DesktopTakePolicy.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cstdlib>

namespace RecordingCore {

// MARK: - Window classification

DesktopLeftOutPolicy::DesktopLeftOutPolicy(std::set<std::int32_t> chosen, bool showDock, std::set<std::int32_t> bramel)
    : chosen_(std::move(chosen)), showDock_(showDock), bramel_(std::move(bramel)) {}

DesktopWindowKind DesktopLeftOutPolicy::classify(const DesktopWindowRow& row,
                                                 const std::optional<DesktopProcess>& process) const {
    using Case = DesktopWindowKind::Case;
    const std::optional<std::string> bundleID = process ? process->bundleID : std::nullopt;

    if (row.ownerName == windowServer && !bundleID) {
        if (row.layer < 0)
            return DesktopWindowKind::of(Case::background);
        // The desktop's own overlays; Linux has no bar that the window system draws itself.
        return DesktopWindowKind::leftOut(row.name == "Menubar" ? "the menu bar" : "a system overlay");
    }
    if (bramel_.contains(row.processID))
        return DesktopWindowKind::leftOut(std::string(programName));
    if (bundleID == finder && row.layer < 0)
        return DesktopWindowKind::leftOut("the desktop icons");
    if (row.layer < 0)
        return DesktopWindowKind::of(Case::background);
    if (chosen_.contains(row.processID))
        return DesktopWindowKind::of(Case::chosen);
    if (bundleID == dock)
        return showDock_ ? DesktopWindowKind::of(Case::chosen) : DesktopWindowKind::leftOut("the Dock");
    if (bundleID == notificationCenter)
        return DesktopWindowKind::leftOut("Notification Center");
    if (row.alpha <= 0)
        return DesktopWindowKind::of(Case::background);
    if (!process)
        return DesktopWindowKind::of(Case::other);
    if (process->service)
        return DesktopWindowKind::of(Case::service);
    if (process->regular)
        return DesktopWindowKind::of(Case::intruder);
    return DesktopWindowKind::of(Case::other);
}

// MARK: - Display modes

bool DisplayModeInfo::sharp() const {
    // Division keeps hostile sizes from overflowing.
    return pixelWidth % 2 == 0 && pixelHeight % 2 == 0 && pixelWidth / 2 == width && pixelHeight / 2 == height;
}

DisplayModeInfo DisplayModeInfo::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {.width = reader.requiredInt64("width"),
            .height = reader.requiredInt64("height"),
            .pixelWidth = reader.requiredInt64("pixelWidth"),
            .pixelHeight = reader.requiredInt64("pixelHeight"),
            .refreshRate = reader.requiredNumber("refreshRate"),
            .modeID = reader.requiredInt32("modeID"),
            .usable = reader.requiredBool("usable")};
}

JSONValue DisplayModeInfo::json() const {
    return RecordWriter()
        .set("width", width)
        .set("height", height)
        .set("pixelWidth", pixelWidth)
        .set("pixelHeight", pixelHeight)
        .set("refreshRate", refreshRate)
        .set("modeID", modeID)
        .set("usable", usable);
}

std::vector<DisplayModeInfo> SharpDisplayModes::list(const std::vector<DisplayModeInfo>& modes,
                                                     const std::optional<DisplayModeInfo>& current) {
    const double currentRate = current ? current->refreshRate : 0;
    std::vector<DisplayModeInfo> kept;
    const auto keyed = [&](const DisplayModeInfo& mode) {
        return std::find_if(kept.begin(), kept.end(), [&](const DisplayModeInfo& k) {
            return k.width == mode.width && k.height == mode.height;
        });
    };
    for (const auto& mode : modes) {
        if (!mode.usable || !mode.sharp())
            continue;
        const auto existing = keyed(mode);
        if (existing == kept.end()) {
            kept.push_back(mode);
            continue;
        }
        const bool newAtRate = mode.refreshRate == currentRate;
        const bool keptAtRate = existing->refreshRate == currentRate;
        if (newAtRate != keptAtRate) {
            if (newAtRate)
                *existing = mode;
        } else if (mode.refreshRate > existing->refreshRate) {
            *existing = mode;
        }
    }
    if (current && current->sharp()) {
        if (const auto existing = keyed(*current); existing != kept.end())
            *existing = *current;
        else
            kept.push_back(*current);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const DisplayModeInfo& a, const DisplayModeInfo& b) {
        const double areaA = static_cast<double>(a.width) * static_cast<double>(a.height);
        const double areaB = static_cast<double>(b.width) * static_cast<double>(b.height);
        if (areaA != areaB)
            return areaA > areaB;
        return a.width > b.width;
    });
    if (kept.empty() && current)
        return {*current};
    return kept;
}

DisplayModeInfo SharpDisplayModes::choose(std::int64_t width, std::int64_t height,
                                          const std::vector<DisplayModeInfo>& modes,
                                          const std::optional<DisplayModeInfo>& current) {
    const auto offered = list(modes, current);
    for (const auto& mode : offered)
        if (mode.width == width && mode.height == height)
            return mode;
    std::string sizes;
    for (const auto& mode : offered) {
        if (!sizes.empty())
            sizes += ", ";
        sizes += std::to_string(mode.width) + " × " + std::to_string(mode.height);
    }
    throw RecordingError::invalid("display_mode " + std::to_string(width) + " × " + std::to_string(height) +
                                  " is not one of this display's sharp modes (" + sizes +
                                  "); another mode's picture would be soft.");
}

bool MenuBarTint::isTinted(std::span<const std::uint8_t> withBar, std::span<const std::uint8_t> withoutBar,
                           std::int64_t width, std::int64_t height, std::int64_t tolerance) {
    if (width < 1 || height < 1)
        return false;
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    // Sizes whose byte count does not fit are larger than any buffer.
    if (w > SIZE_MAX / 4 / h || withBar.size() < w * h * 4 || withoutBar.size() < w * h * 4)
        return false;
    std::size_t matching = 0;
    for (std::size_t x = 0; x < w; ++x) {
        bool same = true;
        for (std::size_t y = 0; y < h && same; ++y) {
            const std::size_t at = (y * w + x) * 4;
            for (std::size_t c = 0; c < 3; ++c) {
                if (std::abs(static_cast<int>(withBar[at + c]) - static_cast<int>(withoutBar[at + c])) > tolerance) {
                    same = false;
                    break;
                }
            }
        }
        if (same)
            ++matching;
    }
    return static_cast<double>(matching) < static_cast<double>(width) / 4;
}

// MARK: - Tidy record

std::vector<std::string> DesktopTidyRecord::changes() const {
    std::vector<std::string> labels;
    if (displayMode)
        labels.emplace_back("display mode");
    if (!windowFrames.empty())
        labels.emplace_back("window frames");
    if (!hiddenApps.empty()) {
        std::string names;
        for (const auto& app : hiddenApps) {
            if (!names.empty())
                names += ", ";
            names += app.name;
        }
        labels.push_back("hidden apps (" + names + ")");
    }
    if (wallpaper && wallpaper->set)
        labels.emplace_back("desktop picture");
    return labels;
}

namespace {

DesktopTidyRecord::Owner ownerOf(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {.processID = reader.requiredInt32("processID"), .started = reader.requiredNumber("started")};
}

DesktopTidyRecord::Wallpaper wallpaperOf(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    DesktopTidyRecord::Wallpaper wallpaper;
    wallpaper.url = reader.optionalString("url");
    wallpaper.set = reader.requiredBool("set");
    if (const auto options = reader.optionalObject("options")) {
        std::map<std::string, double> numbers;
        for (const auto& [key, value] : *options) {
            const auto number = value.numberValue();
            if (!number)
                throw RecordingError::invalid(reader.pathOf("options") + "." + key + ": must be a number.");
            numbers[key] = *number;
        }
        wallpaper.options = std::move(numbers);
    }
    return wallpaper;
}

struct HiddenAppRecord {
    DesktopTidyRecord::HiddenApp app;
    static HiddenAppRecord fromJSON(const JSONValue& json, const std::string& path) {
        const RecordReader reader(json, path);
        return {{.processID = reader.requiredInt32("processID"),
                 .started = reader.requiredNumber("started"),
                 .bundleID = reader.optionalString("bundleID"),
                 .name = reader.requiredString("name")}};
    }
};

struct WindowFrameRecord {
    DesktopTidyRecord::WindowFrame frame;
    static WindowFrameRecord fromJSON(const JSONValue& json, const std::string& path) {
        const RecordReader reader(json, path);
        return {{.processID = reader.requiredInt32("processID"),
                 .started = reader.requiredNumber("started"),
                 .windowID = reader.requiredUInt32("windowID"),
                 .frame = reader.requiredRecord<CoordinateRect>("frame")}};
    }
};

} // namespace

DesktopTidyRecord DesktopTidyRecord::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    DesktopTidyRecord record;
    record.version = reader.requiredInt64("version");
    record.owner = ownerOf(reader.required("owner"), reader.pathOf("owner"));
    record.displayID = reader.requiredUInt32("displayID");
    if (const JSONValue* wallpaper = reader.member("wallpaper"))
        record.wallpaper = wallpaperOf(*wallpaper, reader.pathOf("wallpaper"));
    for (auto& entry : reader.requiredRecords<HiddenAppRecord>("hiddenApps"))
        record.hiddenApps.push_back(std::move(entry.app));
    for (auto& entry : reader.requiredRecords<WindowFrameRecord>("windowFrames"))
        record.windowFrames.push_back(std::move(entry.frame));
    record.displayMode = reader.optionalRecord<DisplayModeInfo>("displayMode");
    return record;
}

JSONValue DesktopTidyRecord::json() const {
    RecordWriter writer;
    writer.set("version", version)
        .set("owner", RecordWriter().set("processID", owner.processID).set("started", owner.started))
        .set("displayID", displayID);
    if (wallpaper) {
        RecordWriter entry;
        entry.setIfPresent("url", wallpaper->url);
        if (wallpaper->options) {
            JSONObject options;
            for (const auto& [key, value] : *wallpaper->options)
                options.set(key, JSONValue(value));
            entry.set("options", std::move(options));
        }
        entry.set("set", wallpaper->set);
        writer.set("wallpaper", entry);
    }
    JSONValue::Array apps;
    for (const auto& app : hiddenApps)
        apps.push_back(RecordWriter()
                           .set("processID", app.processID)
                           .set("started", app.started)
                           .setIfPresent("bundleID", app.bundleID)
                           .set("name", app.name));
    JSONValue::Array frames;
    for (const auto& frame : windowFrames)
        frames.push_back(RecordWriter()
                             .set("processID", frame.processID)
                             .set("started", frame.started)
                             .set("windowID", frame.windowID)
                             .set("frame", frame.frame.json()));
    writer.set("hiddenApps", std::move(apps)).set("windowFrames", std::move(frames)).setIfPresent("displayMode", displayMode);
    return writer;
}

// MARK: - Report

DesktopAppearance DesktopAppearance::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {.application = reader.requiredString("application"),
            .processID = reader.requiredInt32("processID"),
            .handling = reader.requiredString("handling"),
            .startNanoseconds = reader.requiredInt64("startNanoseconds"),
            .endNanoseconds = reader.optionalInt64("endNanoseconds"),
            .videoStartNanoseconds = reader.optionalInt64("videoStartNanoseconds"),
            .videoEndNanoseconds = reader.optionalInt64("videoEndNanoseconds")};
}

JSONValue DesktopAppearance::json() const {
    return RecordWriter()
        .set("application", application)
        .set("processID", processID)
        .set("handling", handling)
        .set("startNanoseconds", startNanoseconds)
        .setIfPresent("endNanoseconds", endNanoseconds)
        .setIfPresent("videoStartNanoseconds", videoStartNanoseconds)
        .setIfPresent("videoEndNanoseconds", videoEndNanoseconds);
}

DesktopTakeReport DesktopTakeReport::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {.showDock = reader.requiredBool("showDock"),
            .displayMode = reader.optionalRecord<DisplayModeInfo>("displayMode"),
            .changes = reader.requiredStrings("changes"),
            .appearances = reader.requiredRecords<DesktopAppearance>("appearances"),
            .menuBarTinted = reader.optionalBool("menuBarTinted"),
            .restored = reader.optionalStrings("restored"),
            .restoreProblems = reader.optionalStrings("restoreProblems"),
            .kept = reader.optionalBool("kept")};
}

JSONValue DesktopTakeReport::json() const {
    return RecordWriter()
        .set("showDock", showDock)
        .setIfPresent("displayMode", displayMode)
        .set("changes", DodedaZid::makeJSON(changes))
        .set("appearances", DodedaZid::makeJSON(appearances))
        .setIfPresent("menuBarTinted", menuBarTinted)
        .setIfPresent("restored", restored)
        .setIfPresent("restoreProblems", restoreProblems)
        .setIfPresent("kept", kept);
}

} // namespace RecordingCore
