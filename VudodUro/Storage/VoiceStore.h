#pragma once
// The narration takes of one tutorial folder: each take is a canonical WAV under
// "voices/<scene>/<item>-<token>.wav" with its metadata file beside it (and the provider's
// unprocessed audio for generated speech). Saving writes new files under a fresh token and
// returns the entry the caller keeps; reading checks that the file is still the one the
// entry recorded. The repairs rewrite an old take's ending or silence as a new take.
#include "VudodUro/Storage/ProjectFiles.h"
#include "VudodUro/Storage/VoiceEntry.h"
#include "VudodUro/Synthesis/GeneratedVoice.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace VudodUro {

class VoiceStore {
public:
    struct Paths {
        std::string wav;
        std::string metadata;
        std::string raw;
        bool operator==(const Paths&) const = default;
    };
    struct TailRepair {
        VoiceEntry entry;
        bool changed = false;
        std::optional<std::int64_t> silencedSamples;
        bool operator==(const TailRepair&) const = default;
    };
    struct SilenceTrimRepair {
        VoiceEntry entry;
        bool changed = false;
        std::int64_t leadTrimmedSamples = 0;
        std::int64_t tailTrimmedSamples = 0;
        bool operator==(const SilenceTrimRepair&) const = default;
    };

    explicit VoiceStore(const std::filesystem::path& projectRoot) : files_(projectRoot) {}
    const ProjectFiles& files() const { return files_; }

    // The text, "-" and 12 characters of a new random UUID in lower case.
    static std::string token(const std::string& text);
    // Throws the file error "Invalid scene or narration ID." for ids that break the rule.
    static Paths paths(const std::string& sceneId, const std::string& itemId, const std::string& token);
    // ISO 8601 in UTC with milliseconds.
    static std::string isoTimestamp(std::chrono::system_clock::time_point time);

    // Writes the raw audio (when the voice has it), the take and its metadata, and returns
    // the new entry.
    VoiceEntry save(const GeneratedVoice& voice, const std::string& sceneId, const std::string& itemId,
                    const std::string& text, const std::optional<std::string>& key,
                    const std::optional<std::string>& inputPath, const std::optional<JSValue>& inputIdentity,
                    std::chrono::system_clock::time_point now, const std::string& token) const;
    // The take's samples, after checking its length against the entry (and its digest when
    // asked). Throws "<path> does not match its recorded length.", "The voice file changed
    // on disk; refresh the project." and the audio error "Narration must use 48 kHz audio.".
    std::vector<float> loadSamples(const VoiceEntry& entry, bool verifySha) const;
    std::optional<VoiceMetadata> metadata(const VoiceEntry& entry) const;
    std::vector<WordTiming> words(const VoiceEntry& entry) const;

    // The ending cleanup run again on an ElevenLabs take made before the current cleanup;
    // none when the take is not one, or its file is missing or of the wrong size.
    std::optional<TailRepair> repairTail(const VoiceEntry& entry, const std::string& sceneId, const std::string& itemId,
                                         const std::string& text, const std::string& token) const;
    // The same with the entry as JSON bytes, and the repaired entry as compact JSON.
    std::optional<Bytes> repairTail(std::span<const std::uint8_t> entryJSON, const std::string& sceneId,
                                    const std::string& itemId, const std::string& text) const;
    // The silence trim run on a take that was never trimmed.
    std::optional<SilenceTrimRepair> trimSilence(const VoiceEntry& entry, const std::string& sceneId,
                                                 const std::string& itemId, const std::string& text,
                                                 const std::string& token) const;
    std::optional<Bytes> trimSilence(std::span<const std::uint8_t> entryJSON, const std::string& sceneId,
                                     const std::string& itemId, const std::string& text) const;
    // The entry's words when every element of its JSON "words" is a word timing.
    static std::optional<std::vector<WordTiming>> wordsForAlignment(const VoiceEntry& entry);

private:
    // The take's bytes read, checked against the entry's length and digest.
    std::optional<std::vector<float>> verifiedSamples(const VoiceEntry& entry, const std::string& changedMessage) const;
    // The parsed metadata file, none without one.
    std::optional<JSValue> existingMetadataValue(const VoiceEntry& entry) const;
    std::optional<JSObject> existingMetadata(const VoiceEntry& entry) const;
    // Reads the whole take (or fails with "Could not read"), refusing more than maxBytes.
    Bytes readTake(const std::string& path, std::uint64_t maxBytes) const;

    ProjectFiles files_;
};

} // namespace VudodUro
