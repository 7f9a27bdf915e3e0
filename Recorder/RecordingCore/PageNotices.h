#pragma once
// Short messages a web page shows in status, alert, toast or notification regions: the
// scanner script the page runs, the notices of one scan as a journal event's details,
// and notices.json, each notice with its text, its place and when it appeared and went
// on the exported movie's clock.
#include "Recorder/RecordingCore/CursorExportMap.h"
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/JournalEvent.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace RecordingCore {

struct PageNotice {
    std::string text;
    CoordinateRect rect;

    static PageNotice fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const PageNotice&) const = default;
};

struct PageNoticeDocument {
    struct Notice {
        std::string text;
        CoordinateRect rect;
        double appearsSeconds = 0;
        std::optional<double> goneSeconds;

        static Notice fromJSON(const JSONValue& json, const std::string& path);
        // Writes goneSeconds as null when the notice was still shown at the end.
        JSONValue json() const;
        bool operator==(const Notice&) const = default;
    };

    std::int64_t version = 1;
    std::string kind = "page-notices";
    std::string timebase = "exported_video";
    std::vector<Notice> notices;

    static PageNoticeDocument fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const PageNoticeDocument&) const = default;
};

namespace PageNotices {

inline constexpr std::string_view journalKind = "page.notices";
inline constexpr std::string_view fileName = "notices.json";
inline constexpr std::size_t maximumNotices = 8;
inline constexpr std::size_t maximumText = 160;
inline constexpr std::size_t maximumDetailsBytes = 16384;

// The scanner: one self-invoking script that returns the page's visible, outermost notice
// regions as [{text, x, y, width, height}] in viewport coordinates, at most 8.
extern const std::string_view expression;

// The usable notices among the first eight elements of the scanner's value; none when
// the value is not an array.
std::optional<std::vector<std::pair<std::string, CoordinateRect>>> parse(const JSONValue& value);
// A scan's notices as compact JSON with sorted keys.
std::optional<std::string> details(const std::vector<PageNotice>& notices);
// The notices of one journal event; none for missing, oversized or unreadable details.
std::optional<std::vector<PageNotice>> notices(const std::optional<std::string>& details);
// Every appearance of every notice on the exported movie's clock.
PageNoticeDocument document(const std::vector<JournalEvent>& events, const CursorExportMap& map);
// Writes notices.json (mode 0600) and returns its name; nothing, with any earlier file
// left as it was, when the take had no notice.
std::optional<std::string> exportNotices(const std::filesystem::path& directory);

} // namespace PageNotices

} // namespace RecordingCore
