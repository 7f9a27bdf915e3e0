#pragma once
// The record of a stored take (its files, the key it was made for, its text, sample count
// and how it was made) and the contents of the take's metadata file. Both keep the JSON
// object they were read from, so members they do not know survive a read and a write.
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Storage/ProjectFiles.h"
#include "VudodUro/Timing/WordTimings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VudodUro {

struct VoiceEntry {
    enum class Readiness { ready, stale, missing };

    std::string path;
    std::optional<std::string> metadataPath;
    std::optional<std::string> key;
    std::optional<std::int64_t> itemKeyVersion;
    std::optional<std::string> text;
    std::int64_t samples = 0;
    std::int64_t sampleRate = 48000;
    std::optional<std::string> sha;
    std::vector<WordTiming> words;
    std::optional<std::string> origin;
    std::optional<std::string> createdAt;
    std::optional<std::int64_t> tailCleanupVersion;
    std::optional<std::int64_t> trimVersion;
    std::optional<std::string> deliveryKey;
    std::optional<std::string> voiceId;
    std::optional<std::string> settingsKey;
    std::optional<std::string> rawPath;
    std::optional<std::string> inputPath;
    std::optional<JSValue> inputIdentity;
    // The object the entry was read from; empty for an entry made in memory.
    JSObject source;
    // The "words" array held elements that are not word timings; it is then written back
    // exactly as read.
    bool wordsAreLossy = false;

    // Throws the file error "A voice entry needs a path and a sample count." unless the
    // value is an object with a string "path" and an integer "samples".
    static VoiceEntry fromJSON(const JSValue& json);
    // The source object with the known members set in their order.
    JSValue jsonValue() const;
    // The file has the size of a canonical WAV of `samples` samples.
    bool fileLooksComplete(const ProjectFiles& files) const;
    // missing (no file of the right size), stale (another key or none) or ready.
    Readiness readiness(const std::string& expectedKey, const ProjectFiles& files) const;
    double durationSeconds() const { return static_cast<double>(samples) / static_cast<double>(sampleRate); }

    bool operator==(const VoiceEntry& other) const;
};

std::string toString(VoiceEntry::Readiness readiness);

struct VoiceMetadata {
    std::optional<std::string> text;
    std::vector<WordTiming> words;
    std::optional<JSValue> alignment;
    std::optional<std::int64_t> samples;
    std::optional<std::int64_t> originalSamples;
    std::optional<std::int64_t> sampleRate;
    std::optional<std::string> origin;
    std::optional<JSValue> cleanup;
    std::optional<std::string> sourcePath;
    std::optional<std::string> requestId;
    std::optional<std::int64_t> characters;
    JSObject source;

    // Throws the file error "Voice metadata must be a JSON object.".
    static VoiceMetadata fromJSON(const JSValue& json);
    // The alignment member read as a character alignment.
    std::optional<CharacterAlignment> characterAlignment() const;
    // The metadata file's object; "sampleRate" is always 48000.
    static JSValue make(const std::string& text, const std::vector<WordTiming>& words, const std::optional<JSValue>& alignment,
                        std::int64_t samples, std::int64_t originalSamples, const std::string& origin, const JSValue& cleanup,
                        const std::optional<std::string>& requestId, std::optional<std::int64_t> characters);

    bool operator==(const VoiceMetadata& other) const;
};

} // namespace VudodUro
