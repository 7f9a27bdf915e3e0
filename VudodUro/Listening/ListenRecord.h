#pragma once
// Listening records of a tutorial: the stored verdict of one narration part
// ("analysis/listen/<scene>/<item>.json", second opinions in "<item>.checks/"), reading and
// writing them, accepting a mismatch with a reason, moving them to a new take, and the
// summary of one part's state.
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Listening/ListeningComparison.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace VudodUro {

struct ListenRecord {
    enum class Status { match, mismatch, accepted };

    struct OtherLanguageWords {
        std::string text;
        std::string language;
        bool operator==(const OtherLanguageWords&) const = default;
    };

    std::int64_t version = 1;
    std::string sceneId;
    std::string itemId;
    std::string sha;
    std::string text;
    std::string heard;
    double wordErrorRate = 0;
    std::vector<ListeningDifference> differences;
    Status status = Status::match;
    std::optional<std::string> acceptedReason;
    std::string model;
    std::string glossary;
    std::string createdAt;
    std::optional<std::string> acceptedAt;
    std::vector<OtherLanguageWords> notCompared;
    std::vector<std::string> heardOnlyWithGlossary;
    // Present only when heardOnlyWithGlossary is not empty.
    std::optional<std::string> heardWithoutGlossary;
    // The object the record was read from; its unknown keys and their places are kept.
    DodedaZid::JSONObject source;

    static std::string_view rawValue(Status status);
    static std::optional<Status> statusNamed(std::string_view rawValue);

    // Throws the listening error "Invalid listening record." unless the value is an object
    // with version 1, string sceneId, itemId and sha, and a known status.
    static ListenRecord fromJSON(const JSValue& json);
    JSValue jsonValue() const;

    bool operator==(const ListenRecord&) const = default;
};

struct ListenStatus {
    enum class State { missing, invalid, match, mismatch, accepted };

    State state = State::missing;
    std::string path;
    // A record exists but belongs to another take or another text.
    bool stale = false;
    std::optional<std::string> note;
    std::optional<double> wordErrorRate;
    std::int64_t differenceCount = 0;
    std::string heard;
    std::optional<std::string> acceptedReason;
    std::optional<std::string> createdAt;
    std::optional<std::string> model;
    std::optional<std::string> glossary;
    std::vector<std::string> heardOnlyWithGlossary;

    static std::string_view rawValue(State state);
    static std::optional<State> stateNamed(std::string_view rawValue);
    bool operator==(const ListenStatus&) const = default;
};

namespace ListenRecords {

// The largest record file read.
inline constexpr std::int64_t maxRecordBytes = 1'048'576;

// "analysis/listen/<scene>/<item>.json"; throws "Invalid scene or narration ID.".
std::string path(const std::string& sceneId, const std::string& itemId);
// "analysis/listen/<scene>/<item>.checks/<model as a file name>[-no-glossary].json".
std::string secondOpinionPath(const std::string& sceneId, const std::string& itemId, const std::string& model,
                              bool withoutGlossary);
// None when there is no record file.
std::optional<ListenRecord> read(const std::filesystem::path& projectRoot, const std::string& sceneId,
                                 const std::string& itemId);
void write(const ListenRecord& record, const std::filesystem::path& projectRoot);
std::string writeSecondOpinion(const ListenRecord& record, const std::filesystem::path& projectRoot,
                               bool withoutGlossary);
// Marks the record of the current take accepted with the trimmed reason and the time.
ListenRecord accept(const std::filesystem::path& projectRoot, const std::string& sceneId, const std::string& itemId,
                    const std::optional<std::string>& currentVoiceSha, const std::string& reason,
                    std::chrono::system_clock::time_point now);
// Moves the record and its second opinions from one take's sha to another's; the number
// of files rewritten.
int rebind(const std::filesystem::path& projectRoot, const std::string& sceneId, const std::string& itemId,
           const std::string& from, const std::string& to);
// The state of one part against its current take and text; throws only for invalid ids.
ListenStatus status(const std::filesystem::path& projectRoot, const std::string& sceneId, const std::string& itemId,
                    const std::optional<std::string>& voiceSha, const std::optional<std::string>& text);
// The same for the record file at path; every problem becomes a state.
ListenStatus status(const std::filesystem::path& projectRoot, const std::string& path, const std::string& sceneId,
                    const std::string& itemId, const std::optional<std::string>& voiceSha,
                    const std::optional<std::string>& text);

} // namespace ListenRecords

} // namespace VudodUro
