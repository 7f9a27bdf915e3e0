#pragma once
// When the controls that a take's clicks worked on were on screen, measured from the take's
// movie and kept in "target-presence.json" in the take's folder. The compile only reads the
// file; take import and the publication side make it current through a reader that
// measures the movie.
#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Take.h"
#include "DodedaZid/Project/ProjectFiles.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace DodedaZid {

struct Project;

namespace TargetPresenceFile {

inline constexpr std::string_view name = "target-presence.json";
inline constexpr std::int64_t version = 1;

inline const std::set<std::string, std::less<>> textFieldRoles = {
    "input", "textarea", "AXTextField", "AXTextArea", "AXComboBox", "AXSearchField", "textbox", "searchbox", "combobox"};
inline const std::set<std::string, std::less<>> toggleRoles = {
    "AXRadioButton", "AXCheckBox", "AXTab", "AXSwitch", "AXDisclosureTriangle", "tab", "radio", "checkbox", "switch"};
// Controls that stay on screen after a click: their targets are never measured.
const std::set<std::string, std::less<>>& staysRoles();
inline const std::set<std::string, std::less<>> keyboardTools = {"type", "press", "edit_field", "paste"};
inline const std::set<std::string, std::less<>> passiveTools = {"recording_hold", "wait", "move", "hover", "point"};

// One clicked control to measure.
struct Target {
    std::string eventId;
    FrameRect rect;
    double eventSeconds = 0;
    bool operator==(const Target&) const = default;
};

// The measurement of one target.
struct Reading {
    // "judged", "empty", "small" or "unread"; only "judged" readings are used.
    std::string status;
    std::optional<double> appearsSeconds;
    std::optional<double> goneSeconds;
    bool operator==(const Reading&) const = default;
};

// What making the file current did.
struct Outcome {
    enum class Kind { written, failed, nothing, current };
    Kind kind = Kind::nothing;
    // The targets measured, for written.
    std::int64_t targets = 0;
    // The sentence, for failed.
    std::string message;

    static Outcome written(std::int64_t count) { return {Kind::written, count, {}}; }
    static Outcome failed(std::string message) { return {Kind::failed, 0, std::move(message)}; }
    static Outcome nothing() { return {}; }
    static Outcome current() { return {Kind::current, 0, {}}; }

    JSONValue json() const;
    bool operator==(const Outcome&) const = default;
};

// A clicked control as the activity document or the framing facts give it.
struct Candidate {
    std::string eventId;
    std::string tool;
    std::optional<FrameRect> target;
    std::optional<std::string> role;
};

// The take's folder with a final "/", or "" when the movie path has no folder.
std::string prefix(const Take& take);
std::string path(const Take& take);
// The take's movie: "tutorial.mov", then "tutorial-with-cursor.mov" in its folder, then
// its own movie path; none when none is a project file.
std::optional<ProjectFiles::FileInfo> movie(const ProjectFiles& files, const Take& take);

std::vector<Target> targets(const JSONValue& activity, const std::vector<CaptureEvent>& events);
std::vector<Target> targets(const std::vector<TakeFraming::Action>& actions, const std::vector<CaptureEvent>& events);
std::vector<Target> targets(const std::vector<Candidate>& candidates, const std::vector<CaptureEvent>& events);

// The still-valid readings of the take's file by event id; none when the file is missing,
// unreadable or of another movie.
std::optional<std::map<std::string, Reading>> readings(const ProjectFiles& files, const Take& take,
                                                       const std::vector<Target>& targets);
// The event ids of clicks whose control is expected to stay on screen.
std::set<std::string> staying(const std::vector<TakeFraming::Action>& actions);
// The presence of each judged click by event id.
std::map<std::string, TargetPresence> load(const ProjectFiles& files, const Take& take,
                                           const std::vector<TakeFraming::Action>& actions);

} // namespace TargetPresenceFile

// Measures when targets are on screen in a movie. The render side gives the real one.
class TakePresenceReader {
public:
    virtual ~TakePresenceReader() = default;
    // Describes the measuring method; copied into the file unchanged.
    virtual JSONObject generator() const = 0;
    // One reading per target in target order, or none when the movie cannot be read.
    virtual std::optional<std::vector<TargetPresenceFile::Reading>>
    read(const std::string& movie, const std::vector<TargetPresenceFile::Target>& targets) = 0;
};

namespace TargetPresenceFile {

// Makes the take's file current, measuring the movie only when the file lacks a target.
// Never throws.
Outcome ensure(const ProjectFiles& files, const Take& take, TakePresenceReader& reader);
// The same for the takes one scene depends on, and for those the annotations of all
// scenes depend on.
void ensureForScene(const Project& project, const std::string& sceneId, TakePresenceReader& reader);
void ensureForAnnotations(const Project& project, TakePresenceReader& reader);

} // namespace TargetPresenceFile

} // namespace DodedaZid
