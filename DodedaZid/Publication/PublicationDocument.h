#pragma once
// The editable text of a tutorial's publication, "publication/publication.json" in the
// tutorial folder: the words the person and their agent write for readers, the parts and
// steps with their beats and picture choices, the switches and the state of the online
// publication. Every save writes the next revision; a writer that passes the revision it
// read fails instead of overwriting a save that came in between. Saves hold an exclusive
// lock on ".production/publication.lock" from reading the current file to the rename, so
// two writers of the same revision can never both pass the check.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Publication/Publication.h"
#include "DodedaZid/Publication/RawJSON.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct PublicationDocument {
    static constexpr std::string_view path = "publication/publication.json";
    static constexpr std::string_view lockPath = ".production/publication.lock";
    // The largest revision that can still be advanced and stay an exact JSON number.
    static constexpr std::int64_t lastRevision = 9007199254740991 - 1;

    struct Part {
        std::string id;
        std::string title;
        std::optional<std::string> intro{};
        static Part fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Part&) const = default;
    };

    struct PictureChoice {
        std::optional<bool> hidden{};
        std::optional<std::string> image{};
        std::optional<Publication::Rect> crop{};
        std::optional<RawJSON> annotations{};
        std::optional<std::string> alt{};
        std::optional<std::string> caption{};
        std::optional<bool> result{};
        std::optional<std::string> show{};
        static PictureChoice fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const PictureChoice&) const = default;
    };

    struct BeatText {
        std::optional<std::string> source{};
        std::optional<std::string> kind{};
        std::string text;
        std::optional<Publication::Beat::Input> input{};
        std::optional<bool> wait{};
        std::optional<std::string> picture{};
        std::optional<Publication::Rect> targetBounds{};
        static BeatText fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const BeatText&) const = default;
    };

    struct StepText {
        std::string id;
        std::optional<std::string> source{};
        std::optional<std::string> chapter{};
        std::string title;
        std::optional<std::string> text{};
        std::optional<std::string> expect{};
        std::optional<std::string> note{};
        std::optional<std::string> label{};
        std::optional<PictureChoice> picture{};
        std::optional<std::vector<BeatText>> beats{};
        static StepText fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const StepText&) const = default;
    };

    // The state of the tutorial's online publication.
    struct Online {
        std::string publicationId;
        std::string linkId;
        std::string url;
        std::string status;
        std::optional<std::int64_t> version{};
        std::optional<std::string> publishedAt{};
        std::optional<std::string> package{};
        std::optional<std::string> packageKey{};
        std::optional<std::string> server{};
        std::optional<std::string> visibility{};

        // Only the people on the sharing list may open it.
        bool isPrivate() const { return visibility == "restricted"; }
        static Online fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Online&) const = default;
    };

    std::int64_t version = 1;
    std::optional<std::int64_t> revision{};
    std::optional<std::string> title{};
    std::optional<std::string> summary{};
    std::optional<std::string> language{};
    std::optional<Publication::App> app{};
    std::optional<std::string> before{};
    std::optional<std::vector<std::string>> prerequisites{};
    std::optional<Publication::StartLink> start{};
    std::optional<std::vector<Part>> parts{};
    std::optional<std::vector<StepText>> steps{};
    std::optional<std::vector<std::string>> automatic{};
    std::optional<std::vector<std::string>> notCovered{};
    std::optional<std::string> agentNotes{};
    std::optional<std::vector<Publication::Link>> related{};
    std::optional<Publication::Options> options{};
    std::optional<bool> exampleContent{};
    std::optional<Online> online{};
    std::optional<std::string> updatedAt{};

    // The document in the tutorial folder, none when there is no file. Throws StudioError
    // "publication/publication.json could not be read: <reason>" for anything else that
    // keeps it from being read.
    static std::optional<PublicationDocument> load(const std::string& project);

    // Writes this document as the revision after the stored one, with "updatedAt" now, and
    // returns it as written. With an expected revision that differs from the stored one it
    // fails with "publication/publication.json changed since revision <expected> (it is at
    // revision <current> now). Read it again and redo the change." and writes nothing; a
    // stored revision that cannot be advanced is refused too. Without one it always writes.
    PublicationDocument save(const std::string& project, std::optional<std::int64_t> expectedRevision) const;

    // The document's JSON text as stored.
    std::string encoded() const;

    static PublicationDocument fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const PublicationDocument&) const = default;
};

} // namespace DodedaZid
