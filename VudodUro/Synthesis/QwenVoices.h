#pragma once
// The Qwen voices: the narration languages the model speaks, and the person's own voices,
// each a folder holding a reference recording (sample.wav, canonical audio) and its
// record (voice.json).
#include "PlatformKit/System/UserFolders.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

namespace QwenLanguage {

// The model's name for the tag's base language ("en-US" gives "English"); none for a
// language Qwen does not speak.
std::optional<std::string> modelName(std::string_view tag);
// Throws invalidRequest "Qwen voices do not speak <language>. Choose a language Qwen
// speaks, or another voice provider." when there is none.
std::string requireModelName(std::string_view tag);

} // namespace QwenLanguage

struct QwenOwnVoice {
    enum class Kind { described, recorded };

    // "own-" and eight hexadecimal digits.
    std::string id;
    std::string name;
    Kind kind = Kind::recorded;
    // What a designed voice was described as.
    std::optional<std::string> description;
    // The words spoken in the reference recording.
    std::string sampleText;
    // UTC, whole seconds ("2026-03-01T10:20:30Z").
    std::string created;

    // The line shown under the voice's name.
    std::string detail() const;
    bool operator==(const QwenOwnVoice&) const = default;
};

class QwenVoiceLibrary {
public:
    static constexpr std::string_view ownPrefix = "own-";
    static constexpr double shortestSample = 3.0;
    static constexpr double longestSample = 30.0;

    explicit QwenVoiceLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The application's library: "qwen/voices" in its voice folder.
    static QwenVoiceLibrary app(const PlatformKit::EnvironmentLookup& environment);

    // "own-" and at most 40 characters in all, each a letter, number or "-".
    static bool isValidID(std::string_view id);
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path voiceFolder(const std::string& id) const { return folder_ / id; }
    std::filesystem::path sampleURL(const std::string& id) const { return folder_ / id / "sample.wav"; }

    // Every voice with a sample and a readable record, oldest first (then by id).
    std::vector<QwenOwnVoice> voices() const;
    std::optional<QwenOwnVoice> voice(const std::string& id) const;
    // A new voice from a recording of 3 to 30 seconds. Throws invalidRequest "Give the
    // voice a name.", "Type what is said in the recording: Qwen needs the words to copy
    // the voice." and the length refusals; decoding and file failures as they come. A
    // failed write leaves no folder behind.
    QwenOwnVoice add(const std::string& name, QwenOwnVoice::Kind kind, const std::optional<std::string>& description,
                     const std::string& sampleText, const std::filesystem::path& sample) const;
    // Throws invalidRequest "Give the voice a name." or file "That Qwen voice is no longer
    // on this computer.".
    void rename(const std::string& id, const std::string& name) const;
    // Removes the voice's folder; an invalid id or a missing folder is ignored.
    void remove(const std::string& id) const;

private:
    std::filesystem::path folder_;
};

} // namespace VudodUro
