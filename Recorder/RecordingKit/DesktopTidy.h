#pragma once
// Tidying a display for a desktop take and putting it back. Before a take that films a
// whole display the tidy hides the other applications (iconified), puts a plain colour or
// a chosen picture on the desktop (the root window's background pixmap), may switch the
// display to another mode (RandR), noting first where the filmed windows stood. Every
// change is written to tidy.json before it is made, so that the same tidy puts the desktop
// back after the take, or a later process does when the recording process died meanwhile.
//
// All operations run on the recorder's executor; the waits are sleeps on it.
#include "PlatformKit/X11/RunningApplications.h"
#include "Recorder/RecordingCore/DesktopTakePolicy.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingKit/RecordingOptions.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace RecordingKit {

// One active display as a desktop take may choose it, with its sharp modes.
struct RecordingDisplayChoice {
    struct Mode {
        std::int64_t width = 0;
        std::int64_t height = 0;
        bool current = false;

        static Mode fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
        RecordingCore::JSONValue json() const;
        bool operator==(const Mode&) const = default;
    };

    std::uint32_t displayID = 0;
    double x = 0, y = 0, width = 0, height = 0;
    // The current mode's pixels per point; 1 when the mode cannot be read.
    double pixelsPerPoint = 1;
    bool main = false;
    std::vector<Mode> sharpModes;

    static RecordingDisplayChoice fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;
    bool operator==(const RecordingDisplayChoice&) const = default;
};

// The modes of the displays, read through RandR. A display is named by its id in the
// display list; one pixel is one point.
namespace DisplayModes {
std::optional<RecordingCore::DisplayModeInfo> current(std::uint32_t displayID);
// In the server's order; empty when they cannot be listed.
std::vector<RecordingCore::DisplayModeInfo> all(std::uint32_t displayID);
std::vector<RecordingCore::DisplayModeInfo> sharp(std::uint32_t displayID);
std::optional<RecordingCore::DisplayModeInfo> mode(std::uint32_t displayID, std::int32_t modeID);
// One per active display, the main one first; empty when the desktop cannot be read.
std::vector<RecordingDisplayChoice> displays();
} // namespace DisplayModes

class DesktopTidy {
public:
    // What an undo put back and what it could not, as short phrases for the person.
    struct Undone {
        std::vector<std::string> restored;
        std::vector<std::string> problems;
        bool operator==(const Undone&) const = default;
    };

    // A new tidy whose record is on disk, made the active one. Busy when a living process
    // owns the record on disk; a record left by an ended process is restored first.
    static RecordingCore::Task<std::shared_ptr<DesktopTidy>> begin(std::uint32_t displayID);
    // The tidy of this process in progress, if any.
    static std::shared_ptr<DesktopTidy> active();

    const RecordingCore::DesktopTidyRecord& record() const { return record_; }
    std::uint32_t displayID() const { return displayID_; }
    const std::set<std::int32_t>& chosen() const { return chosen_; }
    const std::optional<ScreenBackground>& background() const { return background_; }
    bool showDock() const { return false; }

    // Records an application that the caller is about to hide during the take; never fails.
    void noteHidden(const PlatformKit::RunningApplication& application);
    // Hides the regular applications that the take does not film; their names, in order.
    RecordingCore::Task<std::vector<std::string>> hideOtherApps(std::set<std::int32_t> chosen);
    // Puts the background on the desktop; nothing for none.
    RecordingCore::Task<void> setBackground(std::optional<ScreenBackground> background);
    // Switches the tidy's display to the mode (its id, width and height are used).
    RecordingCore::Task<void> switchDisplayMode(RecordingCore::DisplayModeInfo target);
    // Puts everything back and removes the record; empty lists when already undone.
    RecordingCore::Task<Undone> undo();

    // Puts back what a tidy of an ended process left: none when there was nothing to do,
    // else one sentence that says what was put back.
    static RecordingCore::Task<std::optional<std::string>> restoreLeftovers();
    // A demo copy of the product serves agents on this machine.
    static bool macIsShared();
    // The processes of the program itself: this one, its parent and its own applications.
    static std::set<std::int32_t> bramelProcesses();
    // $XDG_DATA_HOME/wendlorin/desktop-take: tidy.json, the earlier desktop picture and the
    // tidy's pictures.
    static std::filesystem::path directory();
    // The picture file to show for a background on a display of this size in points and
    // pixels per point, made in folder.
    static std::filesystem::path picture(const ScreenBackground& background, double width, double height, double scale,
                                         const std::filesystem::path& folder);

    DesktopTidy(RecordingCore::DesktopTidyRecord record, std::uint32_t displayID);

private:
    void save() const;
    static RecordingCore::Task<Undone> undo(RecordingCore::DesktopTidyRecord record);

    RecordingCore::DesktopTidyRecord record_;
    std::uint32_t displayID_ = 0;
    std::set<std::int32_t> chosen_;
    std::optional<ScreenBackground> background_;
    bool undone_ = false;
};

} // namespace RecordingKit
