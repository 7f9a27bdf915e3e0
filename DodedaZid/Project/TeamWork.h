#pragma once
// The team folder of a shared tutorials folder (".bramel-team", marked shared by its
// "settings.json") and the presence notes in its "working" folder, one per team member,
// that tell the other members' applications who is working on or recording which
// tutorial. The files are the only shared state: each member writes only its own note,
// always by atomic replacement, and readers skip whatever cannot be read at the moment.
#include "DodedaZid/JSON/JSONValue.h"
#include "PlatformKit/Defaults/Defaults.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

namespace TeamFolder {

inline constexpr std::string_view folderName = ".bramel-team";
inline constexpr std::string_view settingsFileName = "settings.json";
inline constexpr std::string_view workingFolderName = "working";
inline constexpr std::string_view memberIDKey = "teamMemberID";
inline constexpr std::string_view tutorialsFolderKey = "tutorialsFolder";

std::filesystem::path folder(const std::filesystem::path& root);
std::filesystem::path settingsFile(const std::filesystem::path& root);
std::filesystem::path workingFolder(const std::filesystem::path& root);
// Anything at the settings file's path (a folder counts too).
bool isShared(const std::filesystem::path& root);

// The stored "tutorialsFolder" when it begins with "/", else "Wendlorin" in the demo
// folder named by WENDLORIN_DEMO_FOLDER, else ~/Documents/Wendlorin.
std::filesystem::path tutorialsFolder(const PlatformKit::Defaults& settings);
// The stored "teamMemberID". The id names the member's note file, so an id that is empty,
// holds "/" or NUL, or begins with "." counts as missing.
std::optional<std::string> memberID(const PlatformKit::Defaults& settings);
// memberID(), or a new lower-case UUID stored under "teamMemberID" first.
std::string ensureMemberID(PlatformKit::Defaults& settings);
// Whether a member id can name a note file (see memberID()).
bool isUsableMemberID(std::string_view member);

// The folder's path below the root ("/" between components), links and dot segments
// resolved; none for the root itself, a folder outside it, or one under a hidden folder.
std::optional<std::string> relativeFolder(const std::string& path, const std::filesystem::path& root);

} // namespace TeamFolder

namespace TeamWork {

inline constexpr std::int64_t formatVersion = 1;
inline constexpr std::int64_t staleSeconds = 600;
inline constexpr std::int64_t holdSeconds = 900;
inline constexpr std::int64_t refreshSeconds = 120;

enum class Activity { working, recording };
std::string_view toString(Activity activity);
std::optional<Activity> parseActivity(std::string_view word);

using Time = std::chrono::system_clock::time_point;

struct Tutorial {
    std::string folder;
    Activity activity = Activity::working;
    Time lastActive;
    bool operator==(const Tutorial&) const = default;
};

struct Note {
    std::int64_t version = formatVersion;
    std::string member;
    std::string person;
    std::string computer;
    Time updated;
    std::vector<Tutorial> tutorials;

    // Keys ascending, indented, "/" unescaped, dates to the whole second in UTC.
    std::string encoded() const;
    // None for a text that is not a note: not JSON, a key missing, a value of the wrong
    // type, an unknown activity or a date that does not parse.
    static std::optional<Note> decode(std::string_view text);

    bool operator==(const Note&) const = default;
};

// One teammate on one tutorial.
struct Other {
    std::string person;
    std::string computer;
    Activity activity = Activity::working;
    Time lastActive;
    // The first word of person, or "A teammate".
    std::string firstName() const;
    bool operator==(const Other&) const = default;
};

std::filesystem::path file(std::string_view member, const std::filesystem::path& root);
// Every readable note of version 1, in the order the folder lists them.
std::vector<Note> notes(const std::filesystem::path& root);
// Replaces the note of note.member atomically. Throws PlatformKit::SystemError when the
// folder or the file cannot be written, or when the member id cannot name a file.
void write(const Note& note, const std::filesystem::path& root);
// Deletes the member's note; never fails.
void remove(std::string_view member, const std::filesystem::path& root);
// Relative tutorial folder to the teammates active on it, most recent first.
std::map<std::string, std::vector<Other>> others(const std::filesystem::path& root,
                                                 const std::optional<std::string>& excluding, Time now);
std::vector<Other> others(const std::string& project, const std::filesystem::path& root,
                          const std::optional<std::string>& excluding, Time now);
// {"othersWorking": [...]} for the tutorial, or none when the root is not shared or the
// tutorial lies outside it.
std::optional<JSONValue> statusJSON(const std::string& project, const std::filesystem::path& root,
                                    const std::optional<std::string>& member, Time now);

} // namespace TeamWork

} // namespace DodedaZid
