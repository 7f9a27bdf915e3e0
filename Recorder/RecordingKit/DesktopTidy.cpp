#include "Recorder/RecordingKit/DesktopTidy.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/Pictures/PNG.h"
#include "PlatformKit/System/ProcessInfo.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "PlatformKit/System/UserFolders.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/X11/DesktopPicture.h"
#include "PlatformKit/X11/MonitorModes.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/BramelProcesses.h"
#include "Recorder/RecordingCore/RecorderFolders.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"
#include "Recorder/RecordingKit/ProcessStart.h"
#include "Recorder/RecordingKit/ScreenBackdrop.h"

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace RecordingKit {

using namespace RecordingCore;
using PlatformKit::SystemWindow;

namespace {

using namespace std::chrono_literals;

constexpr const char* recordName = "tidy.json";
// The earlier desktop picture, kept as a PNG before the first change.
constexpr const char* storeName = "wallpaper-store.png";
// A record is far smaller; a larger file is no record of ours.
constexpr std::uint64_t maximumRecordBytes = 4 * 1024 * 1024;

std::weak_ptr<DesktopTidy>& activeTidy() {
    static std::weak_ptr<DesktopTidy> tidy;
    return tidy;
}

// A wait that a cancelled task cuts short without failing.
Task<void> pause(Duration duration) {
    try {
        co_await sleepFor(duration);
    } catch (const TaskCancelled&) {
    }
}

std::string sizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " × " + std::to_string(height);
}

// A process's start in seconds since 1970; 0 when unknown.
double startOf(std::int32_t processID) {
    const auto ticks = ProcessStart::date(processID);
    const auto seconds = ticks ? ProcessStart::seconds(*ticks) : std::nullopt;
    return seconds.value_or(0);
}

// The recorded process is still the one that runs under its id.
bool sameProcess(std::int32_t processID, double started) {
    const auto ticks = ProcessStart::date(processID);
    const auto seconds = ticks ? ProcessStart::seconds(*ticks) : std::nullopt;
    return seconds && std::abs(*seconds - started) < 1;
}

bool alive(const DesktopTidyRecord::Owner& owner) {
    return owner.processID > 0 && PlatformKit::processExists(owner.processID) &&
           sameProcess(owner.processID, owner.started);
}

// The desktop of this process's display; none when it cannot be reached.
std::unique_ptr<PlatformKit::X11WindowSystem> desktop() {
    try {
        return std::make_unique<PlatformKit::X11WindowSystem>();
    } catch (const PlatformKit::X11Error&) {
        return nullptr;
    }
}

std::vector<SystemWindow> windowsOf(PlatformKit::WindowSystem* system) {
    if (!system)
        return {};
    try {
        return system->windows();
    } catch (const PlatformKit::X11Error&) {
        return {};
    }
}

// The managed windows of a process.
std::vector<SystemWindow> clientsOf(const std::vector<SystemWindow>& windows, std::int32_t processID) {
    std::vector<SystemWindow> clients;
    for (const auto& window : windows)
        if (!window.overrideRedirect && window.processID == processID)
            clients.push_back(window);
    return clients;
}

// An application is hidden when every window of it is iconified.
bool isHidden(const std::vector<SystemWindow>& windows, std::int32_t processID) {
    const auto clients = clientsOf(windows, processID);
    return !clients.empty() && std::all_of(clients.begin(), clients.end(), [](const SystemWindow& w) {
        return w.hasState("_NET_WM_STATE_HIDDEN");
    });
}

std::string nameOf(const PlatformKit::RunningApplication& application) {
    if (!application.name.empty())
        return application.name;
    if (!application.bundleID.empty())
        return application.bundleID;
    return "an app";
}

DesktopTidyRecord::HiddenApp hiddenEntry(const PlatformKit::RunningApplication& application) {
    return {application.processID, startOf(application.processID),
            application.bundleID.empty() ? std::nullopt : std::optional<std::string>(application.bundleID),
            nameOf(application)};
}

void showApplication(PlatformKit::WindowSystem& system, const std::vector<SystemWindow>& windows,
                     std::int32_t processID) {
    for (const auto& window : clientsOf(windows, processID))
        if (window.hasState("_NET_WM_STATE_HIDDEN"))
            try {
                system.show(window.number);
            } catch (const PlatformKit::X11Error&) {
            }
}

std::optional<DesktopTidyRecord> readRecord() {
    try {
        const std::string text = PlatformKit::readRegularFile(DesktopTidy::directory() / recordName, maximumRecordBytes);
        return DesktopTidyRecord::fromJSON(parseRecordText(text, recordName), recordName);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void removeRecord() {
    std::error_code ignored;
    std::filesystem::remove(DesktopTidy::directory() / recordName, ignored);
}

void removePictures(const std::filesystem::path& folder, std::initializer_list<std::string_view> prefixes) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        for (const auto prefix : prefixes)
            if (name.rfind(prefix, 0) == 0) {
                std::error_code ignored;
                std::filesystem::remove(entry.path(), ignored);
            }
    }
}

std::optional<PlatformKit::SystemDisplay> displayWithID(std::uint32_t displayID) {
    const auto system = desktop();
    if (!system)
        return std::nullopt;
    try {
        for (const auto& display : system->displays())
            if (display.id == displayID)
                return display;
    } catch (const PlatformKit::X11Error&) {
    }
    return std::nullopt;
}

// Waits until the display shows a mode of this size, then lets it settle.
Task<void> waitForMode(std::uint32_t displayID, std::int64_t width, std::int64_t height) {
    for (int check = 0; check < 80; ++check) {
        const auto current = DisplayModes::current(displayID);
        if (current && current->width == width && current->height == height) {
            co_await pause(800ms);
            co_return;
        }
        co_await pause(100ms);
    }
    co_await pause(100ms);
    throw RecordingError::interrupted("The display did not switch to " + sizeText(width, height) + " within 8 seconds.");
}

// The frames of the windows of these processes, to put back after a mode switch.
std::vector<DesktopTidyRecord::WindowFrame> windowFrames(const std::set<std::int32_t>& processIDs) {
    const auto system = desktop();
    const auto windows = windowsOf(system.get());
    std::vector<DesktopTidyRecord::WindowFrame> frames;
    for (const std::int32_t processID : processIDs) {
        const double started = startOf(processID);
        for (const auto& window : clientsOf(windows, processID))
            if (window.number != 0)
                frames.push_back({processID, started, window.number, rectOf(window.frame)});
    }
    return frames;
}

bool within(const CoordinateRect& a, const CoordinateRect& b, double tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

// Moves every saved window that still exists back to its frame; how many stand there now.
Task<std::size_t> restoreFrames(std::vector<DesktopTidyRecord::WindowFrame> frames) {
    const auto system = desktop();
    if (!system)
        co_return 0;
    std::vector<std::int32_t> order;
    std::map<std::int32_t, std::vector<DesktopTidyRecord::WindowFrame>> groups;
    for (const auto& frame : frames) {
        if (!groups.count(frame.processID))
            order.push_back(frame.processID);
        groups[frame.processID].push_back(frame);
    }
    std::vector<DesktopTidyRecord::WindowFrame> moved;
    std::size_t count = 0;
    const auto windows = windowsOf(system.get());
    for (const std::int32_t processID : order) {
        const auto& group = groups[processID];
        if (!sameProcess(processID, group.front().started))
            continue;
        const auto clients = clientsOf(windows, processID);
        for (const auto& frame : group) {
            const auto window = std::find_if(clients.begin(), clients.end(), [&](const SystemWindow& w) {
                return w.number != 0 && w.number == frame.windowID;
            });
            if (window == clients.end())
                continue;
            if (rectOf(window->frame) == frame.frame) {
                ++count;
                continue;
            }
            try {
                system->moveResize(frame.windowID, {frame.frame.x, frame.frame.y, frame.frame.width, frame.frame.height});
                moved.push_back(frame);
            } catch (const PlatformKit::X11Error&) {
            }
        }
    }
    // The window manager moves the windows on its own time.
    std::vector<bool> arrived(moved.size(), false);
    for (int check = 0; check < 25 && std::count(arrived.begin(), arrived.end(), false) > 0; ++check) {
        co_await pause(20ms);
        const auto now = windowsOf(system.get());
        for (std::size_t i = 0; i < moved.size(); ++i)
            for (const auto& window : now)
                if (window.number == moved[i].windowID && !window.overrideRedirect)
                    arrived[i] = within(rectOf(window.frame), moved[i].frame, 1);
    }
    co_return count + std::size_t(std::count(arrived.begin(), arrived.end(), true));
}

// The picture that a background file shows on a display of this size.
PlatformKit::PixelPicture desktopPicture(const std::filesystem::path& file, int width, int height) {
    const auto picture = ScreenBackdrop::backdrop(ScreenBackground(file.string()));
    if (!picture)
        throw RecordingError::io("Cannot write the background picture.");
    return ScreenBackdrop::atSize(*picture, width, height);
}

// The picture a GNOME desktop draws itself, from its settings; none where the settings
// schema is not installed.
struct GnomeBackground {
    std::string uri;
    int options = 0;
};

GSettings* gnomeBackgroundSettings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.background", TRUE)
                                     : nullptr;
    if (!schema)
        return nullptr;
    const bool complete = g_settings_schema_has_key(schema, "picture-uri") &&
                          g_settings_schema_has_key(schema, "picture-options");
    GSettings* settings = complete ? g_settings_new_full(schema, nullptr, nullptr) : nullptr;
    g_settings_schema_unref(schema);
    return settings;
}

std::optional<GnomeBackground> readGnomeBackground() {
    GSettings* settings = gnomeBackgroundSettings();
    if (!settings)
        return std::nullopt;
    gchar* uri = g_settings_get_string(settings, "picture-uri");
    GnomeBackground background{uri ? uri : "", g_settings_get_enum(settings, "picture-options")};
    g_free(uri);
    g_object_unref(settings);
    return background;
}

// Writes the picture and its option (a value of the setting's enumeration); false when
// the settings refuse either or are not installed.
bool writeGnomeBackground(const std::string& uri, int options) {
    GSettings* settings = gnomeBackgroundSettings();
    if (!settings)
        return false;
    const bool written = g_settings_set_string(settings, "picture-uri", uri.c_str()) &&
                         g_settings_set_enum(settings, "picture-options", options);
    g_settings_sync();
    g_object_unref(settings);
    return written;
}

// GNOME's "zoom": scaled proportionally to cover the screen, cut where it overflows.
constexpr int gnomeZoom = 5;

// Puts the recorded desktop picture back: the root's picture from the kept copy, or the
// plain desktop that had none; and the picture a GNOME desktop draws, when one was recorded.
Task<bool> restoreWallpaper(DesktopTidyRecord::Wallpaper wallpaper) {
    const auto store = DesktopTidy::directory() / storeName;
    bool restored = true;
    try {
        if (const auto bytes = PlatformKit::readFileIfPresent(store)) {
            PlatformKit::DesktopPicture::set(PlatformKit::decodePNG(*bytes));
            co_await pause(300ms);
            std::error_code ignored;
            std::filesystem::remove(store, ignored);
        } else {
            PlatformKit::DesktopPicture::clear();
        }
    } catch (const std::exception&) {
        restored = false;
    }
    if (wallpaper.url) {
        int options = gnomeZoom;
        if (wallpaper.options)
            if (const auto scaling = wallpaper.options->find("scaling"); scaling != wallpaper.options->end() &&
                                                                         std::isfinite(scaling->second) &&
                                                                         std::abs(scaling->second) < 1e9)
                options = int(scaling->second);
        restored = writeGnomeBackground(*wallpaper.url, options) && restored;
    }
    co_return restored;
}

} // namespace

// MARK: - Display modes

namespace {

DisplayModeInfo infoOf(const PlatformKit::MonitorMode& mode) {
    return {.width = mode.width,
            .height = mode.height,
            .pixelWidth = mode.width,
            .pixelHeight = mode.height,
            .refreshRate = mode.refreshRate,
            .modeID = std::int32_t(mode.id),
            .usable = true};
}

std::optional<PlatformKit::MonitorModeList> modeList(std::uint32_t displayID) {
    try {
        return PlatformKit::monitorModes(displayID);
    } catch (const PlatformKit::X11Error&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<DisplayModeInfo> DisplayModes::current(std::uint32_t displayID) {
    const auto list = modeList(displayID);
    if (!list || !list->current)
        return std::nullopt;
    return infoOf(*list->current);
}

std::vector<DisplayModeInfo> DisplayModes::all(std::uint32_t displayID) {
    std::vector<DisplayModeInfo> modes;
    if (const auto list = modeList(displayID))
        for (const auto& mode : list->modes)
            modes.push_back(infoOf(mode));
    return modes;
}

std::vector<DisplayModeInfo> DisplayModes::sharp(std::uint32_t displayID) {
    return SharpDisplayModes::list(all(displayID), current(displayID));
}

std::optional<DisplayModeInfo> DisplayModes::mode(std::uint32_t displayID, std::int32_t modeID) {
    for (const auto& mode : all(displayID))
        if (mode.modeID == modeID)
            return mode;
    return std::nullopt;
}

std::vector<RecordingDisplayChoice> DisplayModes::displays() {
    const auto system = desktop();
    if (!system)
        return {};
    std::vector<PlatformKit::SystemDisplay> displays;
    try {
        displays = system->displays();
    } catch (const PlatformKit::X11Error&) {
        return {};
    }
    std::vector<RecordingDisplayChoice> choices;
    // At most 16 displays are offered.
    if (displays.size() > 16)
        displays.resize(16);
    for (const auto& display : displays) {
        RecordingDisplayChoice choice;
        choice.displayID = display.id;
        choice.x = display.frame.x;
        choice.y = display.frame.y;
        choice.width = display.frame.width;
        choice.height = display.frame.height;
        choice.main = display.primary;
        const auto current = DisplayModes::current(display.id);
        if (current)
            choice.pixelsPerPoint = double(current->pixelWidth) / double(current->width < 2 ? 1 : current->width);
        for (const auto& mode : sharp(display.id))
            choice.sharpModes.push_back({mode.width, mode.height, current && current->modeID == mode.modeID});
        choices.push_back(std::move(choice));
    }
    return choices;
}

RecordingDisplayChoice::Mode RecordingDisplayChoice::Mode::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredInt64("width"), reader.requiredInt64("height"), reader.requiredBool("current")};
}

JSONValue RecordingDisplayChoice::Mode::json() const {
    RecordWriter writer;
    writer.set("width", jsonInteger(width)).set("height", jsonInteger(height)).set("current", current);
    return writer;
}

RecordingDisplayChoice RecordingDisplayChoice::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    RecordingDisplayChoice choice;
    choice.displayID = reader.requiredUInt32("displayID");
    choice.x = reader.requiredNumber("x");
    choice.y = reader.requiredNumber("y");
    choice.width = reader.requiredNumber("width");
    choice.height = reader.requiredNumber("height");
    choice.pixelsPerPoint = reader.requiredNumber("pixelsPerPoint");
    choice.main = reader.requiredBool("main");
    choice.sharpModes = reader.requiredRecords<Mode>("sharpModes");
    return choice;
}

JSONValue RecordingDisplayChoice::json() const {
    JSONValue::Array modes;
    for (const auto& mode : sharpModes)
        modes.push_back(mode.json());
    RecordWriter writer;
    writer.set("displayID", jsonInteger(std::int64_t(displayID)))
        .set("x", x)
        .set("y", y)
        .set("width", width)
        .set("height", height)
        .set("pixelsPerPoint", pixelsPerPoint)
        .set("main", main)
        .set("sharpModes", JSONValue(std::move(modes)));
    return writer;
}

// MARK: - The tidy

DesktopTidy::DesktopTidy(DesktopTidyRecord record, std::uint32_t displayID)
    : record_(std::move(record)), displayID_(displayID) {}

std::filesystem::path DesktopTidy::directory() {
    return PlatformKit::dataHomeFolder() / "wendlorin" / "desktop-take";
}

std::shared_ptr<DesktopTidy> DesktopTidy::active() { return activeTidy().lock(); }

void DesktopTidy::save() const {
    try {
        PlatformKit::createFolders(directory(), 0755);
        PlatformKit::writeFileAtomically(directory() / recordName, encodePretty(record_.json()), 0644);
    } catch (const PlatformKit::SystemError& error) {
        throw RecordingError::io(error.what());
    }
}

Task<std::shared_ptr<DesktopTidy>> DesktopTidy::begin(std::uint32_t displayID) {
    if (const auto existing = readRecord()) {
        if (alive(existing->owner))
            throw RecordingError::busy();
        co_await restoreLeftovers();
    }
    const std::int32_t self = std::int32_t(::getpid());
    auto tidy = std::make_shared<DesktopTidy>(DesktopTidyRecord::make({self, startOf(self)}, displayID), displayID);
    tidy->save();
    activeTidy() = tidy;
    co_return tidy;
}

bool DesktopTidy::macIsShared() {
    return DemoCopyNote::serving(DemoCopyNote::defaultURL(), BramelProcesses::isDemoCopy).has_value();
}

std::set<std::int32_t> DesktopTidy::bramelProcesses() {
    const std::int32_t self = std::int32_t(::getpid());
    std::set<std::int32_t> processes{self};
    if (const auto parent = PlatformKit::parentProcessID(self))
        processes.insert(*parent);
    const auto system = desktop();
    for (const auto& application : PlatformKit::runningApplications(windowsOf(system.get()))) {
        const std::string& bundle = application.bundleID;
        if (bundle.empty())
            continue;
        if (bundle == "com.fernhale.corvimble" ||
            (bundle.rfind(BramelProcesses::bundlePrefix, 0) == 0 &&
             BramelProcesses::isOwn(application.processID, bundle)))
            processes.insert(application.processID);
    }
    return processes;
}

void DesktopTidy::noteHidden(const PlatformKit::RunningApplication& application) {
    if (undone_ || application.processID <= 0)
        return;
    for (const auto& hidden : record_.hiddenApps)
        if (hidden.processID == application.processID)
            return;
    record_.hiddenApps.push_back(hiddenEntry(application));
    try {
        save();
    } catch (const RecordingError&) {
        // The caller hides the application all the same.
    }
}

Task<std::vector<std::string>> DesktopTidy::hideOtherApps(std::set<std::int32_t> chosen) {
    chosen_ = std::move(chosen);
    const auto system = desktop();
    const auto windows = windowsOf(system.get());

    // An application that becomes part of the take is visible and no longer ours to restore.
    auto& hidden = record_.hiddenApps;
    for (const auto& entry : hidden)
        if (chosen_.count(entry.processID) && system)
            showApplication(*system, windows, entry.processID);
    hidden.erase(std::remove_if(hidden.begin(), hidden.end(),
                                [&](const DesktopTidyRecord::HiddenApp& entry) { return chosen_.count(entry.processID) > 0; }),
                 hidden.end());

    if (macIsShared()) {
        save();
        co_return std::vector<std::string>{};
    }
    const std::int32_t self = std::int32_t(::getpid());
    std::vector<PlatformKit::RunningApplication> toHide;
    for (const auto& application : PlatformKit::runningApplications(windows)) {
        const std::int32_t processID = application.processID;
        if (processID >= 1 && processID != self && !chosen_.count(processID) &&
            isRegularApplication(windows, processID) && !isTerminated(processID) && !isHidden(windows, processID))
            toHide.push_back(application);
    }
    if (toHide.empty()) {
        save();
        co_return std::vector<std::string>{};
    }
    std::vector<std::string> names;
    for (const auto& application : toHide) {
        record_.hiddenApps.push_back(hiddenEntry(application));
        names.push_back(nameOf(application));
    }
    save();

    for (const auto& application : toHide)
        for (const auto& window : clientsOf(windows, application.processID))
            if (!window.hasState("_NET_WM_STATE_HIDDEN"))
                try {
                    system->iconify(window.number);
                } catch (const PlatformKit::X11Error&) {
                }
    for (int round = 0; round < 25; ++round) {
        const auto now = windowsOf(system.get());
        const bool settled = std::all_of(toHide.begin(), toHide.end(), [&](const PlatformKit::RunningApplication& a) {
            return isHidden(now, a.processID) || isTerminated(a.processID) || clientsOf(now, a.processID).empty();
        });
        if (settled)
            break;
        co_await pause(40ms);
    }
    co_return names;
}

std::filesystem::path DesktopTidy::picture(const ScreenBackground& background, double width, double height,
                                           double scale, const std::filesystem::path& folder) {
    try {
        PlatformKit::createFolders(folder, 0755);
    } catch (const PlatformKit::SystemError& error) {
        throw RecordingError::io(error.what());
    }
    if (const auto* image = std::get_if<ScreenBackground::Image>(&background.value)) {
        ScreenBackdrop::backdrop(background);
        const std::filesystem::path source(image->path);
        std::string extension = PlatformKit::lowercased(source.extension().string());
        extension = extension.empty() ? "png" : extension.substr(1);
        removePictures(folder, {"picture-"});
        const auto target = folder / ("picture-" + PlatformKit::UUID::random().text().substr(0, 8) + "." + extension);
        try {
            PlatformKit::writeFileAtomically(
                target, PlatformKit::readRegularFile(source, ScreenBackdrop::maximumFileBytes), 0644);
        } catch (const PlatformKit::SystemError& error) {
            throw RecordingError::io(error.what());
        }
        return target;
    }
    const auto& colour = std::get<ScreenBackground::Color>(background.value);
    const auto pixels = [&](double points) {
        const double value = std::trunc(points * scale);
        return value < 2 || !std::isfinite(value) ? 1 : int(std::min(value, 16384.0));
    };
    const int pixelWidth = pixels(width);
    const int pixelHeight = pixels(height);
    const auto byte = [](double component) {
        return int(std::lround(std::clamp(std::isfinite(component) ? component : 0.0, 0.0, 1.0) * 255));
    };
    const int red = byte(colour.red), green = byte(colour.green), blue = byte(colour.blue);
    char name[64];
    std::snprintf(name, sizeof name, "colour-%02X%02X%02X-%dx%d.png", red, green, blue, pixelWidth, pixelHeight);
    const auto target = folder / name;
    std::error_code error;
    if (std::filesystem::exists(target, error))
        return target;
    PlatformKit::PixelPicture filled(pixelWidth, pixelHeight);
    if (filled.bytes.empty())
        throw RecordingError::io("Cannot draw the background colour.");
    for (int y = 0; y < pixelHeight; ++y) {
        std::uint8_t* row = filled.row(y);
        for (int x = 0; x < pixelWidth; ++x) {
            row[x * 4] = std::uint8_t(blue);
            row[x * 4 + 1] = std::uint8_t(green);
            row[x * 4 + 2] = std::uint8_t(red);
            row[x * 4 + 3] = 0xFF;
        }
    }
    try {
        PlatformKit::writeFileAtomically(target, PlatformKit::encodePNG(filled), 0644);
    } catch (const std::exception&) {
        throw RecordingError::io("Cannot write the background picture.");
    }
    return target;
}

Task<void> DesktopTidy::setBackground(std::optional<ScreenBackground> background) {
    if (!background)
        co_return;
    if (background == background_ && record_.wallpaper && record_.wallpaper->set)
        co_return;
    const auto display = displayWithID(displayID_);
    if (!display)
        throw RecordingError::invalid("The take's display is not available.");
    const auto file = picture(*background, display->frame.width, display->frame.height, 1, directory());
    if (!record_.wallpaper) {
        // The earlier picture, as it is now, before the first change.
        const auto store = directory() / storeName;
        std::error_code ignored;
        std::filesystem::remove(store, ignored);
        try {
            if (const auto earlier = PlatformKit::DesktopPicture::current())
                PlatformKit::writeFileAtomically(store, PlatformKit::encodePNG(*earlier), 0644);
        } catch (const PlatformKit::X11Error& error) {
            throw RecordingError::io(error.what());
        } catch (const PlatformKit::SystemError& error) {
            throw RecordingError::io(error.what());
        }
        DesktopTidyRecord::Wallpaper earlier{std::nullopt, std::map<std::string, double>{}, false};
        if (const auto gnome = readGnomeBackground(); gnome && !gnome->uri.empty()) {
            earlier.url = gnome->uri;
            earlier.options = std::map<std::string, double>{{"scaling", double(gnome->options)}};
        }
        record_.wallpaper = std::move(earlier);
    }
    record_.wallpaper->set = true;
    save();
    try {
        PlatformKit::DesktopPicture::set(desktopPicture(file, int(display->pixelWidth), int(display->pixelHeight)));
    } catch (const PlatformKit::X11Error& error) {
        throw RecordingError::io(error.what());
    }
    if (record_.wallpaper->url)
        writeGnomeBackground("file://" + file.string(), gnomeZoom);
    background_ = std::move(background);
    co_await pause(450ms);
}

Task<void> DesktopTidy::switchDisplayMode(DisplayModeInfo target) {
    const auto current = DisplayModes::current(displayID_);
    if (!current)
        throw RecordingError::invalid("The display's mode cannot be read.");
    if (current->modeID == target.modeID && current->width == target.width && current->height == target.height)
        co_return;
    const auto mode = DisplayModes::mode(displayID_, target.modeID);
    if (!mode)
        throw RecordingError::invalid("The display no longer offers " + sizeText(target.width, target.height) + ".");
    if (!record_.displayMode) {
        record_.windowFrames = windowFrames(chosen_);
        record_.displayMode = current;
    }
    save();
    try {
        PlatformKit::setMonitorMode(displayID_, std::uint32_t(mode->modeID));
    } catch (const PlatformKit::X11Error&) {
        throw RecordingError::interrupted("The X server refused to switch the display to " +
                                          sizeText(target.width, target.height) + ".");
    }
    co_await waitForMode(displayID_, target.width, target.height);
}

Task<DesktopTidy::Undone> DesktopTidy::undo() {
    if (undone_)
        co_return Undone{};
    undone_ = true;
    if (activeTidy().lock().get() == this)
        activeTidy().reset();
    auto undone = co_await undo(record_);
    removeRecord();
    co_return undone;
}

// The steps in a fixed order: the display mode, then the window frames, then the hidden
// applications, and the desktop picture last. A mode switched through RandR outlives its
// process, so it is put back also when the tidy's owner has ended.
Task<DesktopTidy::Undone> DesktopTidy::undo(DesktopTidyRecord record) {
    Undone undone;
    if (const auto recorded = record.displayMode) {
        if (const auto mode = DisplayModes::mode(record.displayID, recorded->modeID))
            try {
                PlatformKit::setMonitorMode(record.displayID, std::uint32_t(mode->modeID));
            } catch (const PlatformKit::X11Error&) {
            }
        try {
            co_await waitForMode(record.displayID, recorded->width, recorded->height);
        } catch (const RecordingError&) {
        }
        const auto now = DisplayModes::current(record.displayID);
        if (now && now->width == recorded->width && now->height == recorded->height)
            undone.restored.push_back("display mode " + sizeText(recorded->width, recorded->height));
        else
            undone.problems.push_back("the display mode (set it in the display settings)");
    }

    if (!record.windowFrames.empty()) {
        const std::size_t count = co_await restoreFrames(record.windowFrames);
        if (count == 1)
            undone.restored.push_back("1 window frame");
        else if (count > 1)
            undone.restored.push_back(std::to_string(count) + " window frames");
        if (count < record.windowFrames.size())
            undone.problems.push_back(std::to_string(record.windowFrames.size() - count) +
                                      " window frame(s) the app kept elsewhere");
    }

    if (!record.hiddenApps.empty()) {
        const auto system = desktop();
        const auto windows = windowsOf(system.get());
        std::vector<std::string> shown;
        for (const auto& entry : record.hiddenApps) {
            if (isTerminated(entry.processID) || !sameProcess(entry.processID, entry.started) ||
                !isHidden(windows, entry.processID))
                continue;
            showApplication(*system, windows, entry.processID);
            shown.push_back(entry.name);
        }
        if (!shown.empty()) {
            std::string names;
            for (const auto& name : shown)
                names += (names.empty() ? "" : ", ") + name;
            undone.restored.push_back("apps shown again (" + names + ")");
        }
    }

    if (record.wallpaper && record.wallpaper->set) {
        if (co_await restoreWallpaper(*record.wallpaper)) {
            undone.restored.push_back("desktop picture");
            removePictures(directory(), {"colour-", "picture-"});
        } else {
            undone.problems.push_back("the desktop picture (choose it again in the desktop settings)");
        }
    }
    co_return undone;
}

Task<std::optional<std::string>> DesktopTidy::restoreLeftovers() {
    const auto record = readRecord();
    if (!record || alive(record->owner))
        co_return std::nullopt;
    const auto undone = co_await undo(*record);
    removeRecord();
    if (undone.restored.empty() && undone.problems.empty())
        co_return std::nullopt;
    std::string message = "Put back after an earlier desktop take: ";
    if (undone.restored.empty())
        message += "nothing";
    for (std::size_t i = 0; i < undone.restored.size(); ++i)
        message += (i ? ", " : "") + undone.restored[i];
    if (!undone.problems.empty()) {
        message += "; not possible: ";
        for (std::size_t i = 0; i < undone.problems.size(); ++i)
            message += (i ? "; " : "") + undone.problems[i];
    }
    co_return message + ".";
}

} // namespace RecordingKit
