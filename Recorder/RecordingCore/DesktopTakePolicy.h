#pragma once
// The pure policies and records of a desktop take, which films a whole display (or an
// area of it) with the apps it chose:
// - how each window of the window list is sorted (left out, chosen, intruder, ...);
// - the record of what the desktop tidy changed (tidy.json) and the take's desktop
//   report in the manifest;
// - the sharp display modes a desktop take may use, and whether the top-edge bar draws a
//   backdrop of its own.
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

// MARK: - Window classification

// One entry of the window list, in global display points.
struct DesktopWindowRow {
    std::uint32_t windowID = 0;
    std::int32_t processID = 0;
    // "Window Server" for windows that no client owns; empty when unknown.
    std::string ownerName;
    std::string name;
    // Negative below the ordinary windows (the desktop).
    std::int64_t layer = 0;
    CoordinateRect bounds;
    // 0 for fully transparent.
    double alpha = 1;
    bool onScreen = true;

    bool operator==(const DesktopWindowRow&) const = default;
};

// What is known of the process that owns a window.
struct DesktopProcess {
    // The application's identity.
    std::optional<std::string> bundleID;
    std::optional<std::string> name;
    // A regular application: it has windows of its own in the task list.
    bool regular = false;
    // A service process, which draws for another application.
    bool service = false;

    bool operator==(const DesktopProcess&) const = default;
};

struct DesktopWindowKind {
    enum class Case { leftOut, chosen, intruder, other, service, background };
    Case kind = Case::other;
    // Only for leftOut: the short text that names the window for the person.
    std::string reason;

    static DesktopWindowKind leftOut(std::string reason) { return {Case::leftOut, std::move(reason)}; }
    static DesktopWindowKind of(Case kind) { return {kind, {}}; }

    bool operator==(const DesktopWindowKind&) const = default;
};

// The policy of one desktop take.
class DesktopLeftOutPolicy {
public:
    // Identities the window list gives the desktop's own furniture.
    static constexpr std::string_view dock = "com.apple.dock";
    static constexpr std::string_view notificationCenter = "com.apple.notificationcenterui";
    static constexpr std::string_view finder = "com.apple.finder";
    static constexpr std::string_view windowServer = "Window Server";
    // The reason of the program's own windows, which the desktop state treats apart.
    static constexpr std::string_view programName = "Wendlorin";

    DesktopLeftOutPolicy(std::set<std::int32_t> chosen, bool showDock, std::set<std::int32_t> bramel);

    const std::set<std::int32_t>& chosen() const { return chosen_; }
    bool showDock() const { return showDock_; }
    const std::set<std::int32_t>& bramel() const { return bramel_; }

    // Pure: reads no system state. `process` is the owner of the row's process, absent
    // when no running application has that process ID.
    DesktopWindowKind classify(const DesktopWindowRow& row, const std::optional<DesktopProcess>& process) const;

private:
    std::set<std::int32_t> chosen_;
    bool showDock_;
    std::set<std::int32_t> bramel_;
};

// MARK: - Display modes

// One mode of a display: its size in points and pixels.
struct DisplayModeInfo {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    double refreshRate = 0;
    std::int32_t modeID = 0;
    bool usable = false;

    // Exactly two pixels per point each way.
    bool sharp() const;

    static DisplayModeInfo fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const DisplayModeInfo&) const = default;
};

struct SharpDisplayModes {
    // The sharp modes offered for a take, one per point size, largest area first; only
    // the current mode when none is sharp.
    static std::vector<DisplayModeInfo> list(const std::vector<DisplayModeInfo>& modes,
                                             const std::optional<DisplayModeInfo>& current);
    // The offered mode of that point size; throws RecordingError invalid naming the
    // offered sizes otherwise.
    static DisplayModeInfo choose(std::int64_t width, std::int64_t height, const std::vector<DisplayModeInfo>& modes,
                                  const std::optional<DisplayModeInfo>& current);
};

struct MenuBarTint {
    // Whether the top-edge bar draws a backdrop of its own: fewer than a quarter of the
    // pixel columns match between the strip with the bar and without it. Both pictures
    // are 8-bit RGBA rows without padding; alpha is not compared.
    static bool isTinted(std::span<const std::uint8_t> withBar, std::span<const std::uint8_t> withoutBar,
                         std::int64_t width, std::int64_t height, std::int64_t tolerance);
};

// MARK: - Tidy record and report

// The content of tidy.json: what the desktop tidy changed, written before it changes it
// so that a later start can put back what a dead owner left behind.
struct DesktopTidyRecord {
    struct Owner {
        std::int32_t processID = 0;
        // Seconds since 1970; 0 when unknown.
        double started = 0;

        bool operator==(const Owner&) const = default;
    };
    struct Wallpaper {
        std::optional<std::string> url;
        // "scaling" and "clipping", each when the system gave it.
        std::optional<std::map<std::string, double>> options;
        // The tidy put its own picture in place.
        bool set = false;

        bool operator==(const Wallpaper&) const = default;
    };
    struct HiddenApp {
        std::int32_t processID = 0;
        double started = 0;
        std::optional<std::string> bundleID;
        std::string name;

        bool operator==(const HiddenApp&) const = default;
    };
    struct WindowFrame {
        std::int32_t processID = 0;
        double started = 0;
        std::uint32_t windowID = 0;
        CoordinateRect frame;

        bool operator==(const WindowFrame&) const = default;
    };

    std::int64_t version = 1;
    Owner owner;
    std::uint32_t displayID = 0;
    std::optional<Wallpaper> wallpaper;
    std::vector<HiddenApp> hiddenApps;
    std::vector<WindowFrame> windowFrames;
    std::optional<DisplayModeInfo> displayMode;

    static DesktopTidyRecord make(Owner owner, std::uint32_t displayID) {
        DesktopTidyRecord record;
        record.owner = owner;
        record.displayID = displayID;
        return record;
    }

    // What the tidy changed, as labels: "display mode", "window frames",
    // "hidden apps (<names>)", "desktop picture".
    std::vector<std::string> changes() const;

    // Every required key with a value of its type at every level; unknown keys and the
    // version's value are not looked at.
    static DesktopTidyRecord fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const DesktopTidyRecord&) const = default;
};

// One app whose windows showed on the desktop during a take, and what the take did
// about it ("hidden", "left out" or "noted").
struct DesktopAppearance {
    std::string application;
    std::int32_t processID = 0;
    std::string handling;
    std::int64_t startNanoseconds = 0;
    std::optional<std::int64_t> endNanoseconds;
    std::optional<std::int64_t> videoStartNanoseconds;
    std::optional<std::int64_t> videoEndNanoseconds;

    static DesktopAppearance fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const DesktopAppearance&) const = default;
};

// The report of one desktop take, kept in the take manifest under "desktop".
struct DesktopTakeReport {
    bool showDock = false;
    std::optional<DisplayModeInfo> displayMode;
    std::vector<std::string> changes;
    std::vector<DesktopAppearance> appearances;
    std::optional<bool> menuBarTinted;
    std::optional<std::vector<std::string>> restored;
    std::optional<std::vector<std::string>> restoreProblems;
    std::optional<bool> kept;

    static DesktopTakeReport fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const DesktopTakeReport&) const = default;
};

} // namespace RecordingCore
