#pragma once
// The root document of a tutorial folder (tutorial.json): what the tutorial is about, the
// order of its scenes, its narration voice, output, publishing texts, quality contract,
// music, audio, brand and narration language.
//
// The record holds the studio's own keys only: a tutorial read and written back loses
// "madeFrom" and every key it does not know, so writers of an existing tutorial.json
// patch the document rather than write this record over it.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DodedaZid/Model/Fixture.h"
#include "DodedaZid/Model/Music.h"
#include "DodedaZid/Model/OutputSettings.h"
#include "DodedaZid/Model/Publish.h"
#include "DodedaZid/Model/QualityContract.h"
#include "DodedaZid/Model/TutorialAudio.h"
#include "DodedaZid/Model/VoiceSettings.h"

namespace DodedaZid {

class UUIDSource;

struct Tutorial {
    std::string format = "quillory-scenes";
    std::int64_t version = 2;
    std::string id;
    std::string title;
    std::string description;
    std::string goal;
    Fixture fixture;
    std::vector<std::string> sceneOrder;
    VoiceSettings voice;
    OutputSettings output{"30", "auto"};
    Publish publish;
    std::optional<QualityContract> quality;
    // "documentation" marks a screenshot documentation project; absent or "tutorial" a
    // video tutorial.
    std::optional<std::string> projectPurpose;
    std::optional<std::vector<std::string>> featureIds;
    std::optional<Music> music;
    std::optional<TutorialAudio> audio;
    // Absent: the brand chosen in the application's settings.
    std::optional<std::string> brand;
    // A BCP 47 tag such as "de" or "pt-BR"; absent: English.
    std::optional<std::string> language;

    // The language of a tutorial made before tutorials had a language.
    static constexpr std::string_view languageBefore0186 = "en";

    Tutorial() = default;
    Tutorial(std::string id, std::string title) : id(std::move(id)), title(std::move(title)) {}
    // A new tutorial with a fresh "tutorial-" id and the default quality contract.
    static Tutorial newTutorial(std::string title, UUIDSource& ids);

    static Tutorial fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    // The language the tutorial is narrated in: `language` when present, even empty.
    std::string narrationLanguage() const { return language ? *language : std::string(languageBefore0186); }

    bool operator==(const Tutorial&) const = default;
};

} // namespace DodedaZid
