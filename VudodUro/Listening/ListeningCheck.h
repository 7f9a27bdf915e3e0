#pragma once
// The listening check of one narration part: the take on disk verified against the
// project's recorded SHA-256, heard by one listener, judged against the script under the
// tutorial's listening profile (with a second opinion, glossary evidence and excused
// other-language passages) and, for `listen`, stored as the part's listening record.
#include "VudodUro/Listening/ListenRecord.h"
#include "VudodUro/Listening/ListeningComparison.h"
#include "VudodUro/Listening/SpeechTranscriber.h"
#include "VudodUro/Storage/VoiceEntry.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stop_token>
#include <string>

namespace VudodUro {

struct ListeningOutcome {
    ListenRecord record;
    ListeningComparisonResult comparison;
    bool operator==(const ListeningOutcome&) const = default;
};

struct ListeningCheck {
    std::shared_ptr<SpeechTranscriber> transcriber;
    ListeningProfile profile;
    // The narration's language, the first one told to the listener.
    std::string language;

    // The glossary a check sends and records: the profile's, when the listener takes one.
    std::string glossarySent() const { return transcriber->takesGlossary() ? profile.glossary : std::string(); }

    // Hears the take's WAV bytes, which must have the expected SHA-256. Writes nothing.
    ListeningOutcome listen(std::span<const std::uint8_t> wav, const std::string& expectedSha, const std::string& sceneId,
                            const std::string& itemId, const std::string& text,
                            std::chrono::system_clock::time_point now, std::stop_token stop = {}) const;
    // Hears the part's current take in the project. Writes nothing.
    ListeningOutcome check(const std::filesystem::path& projectRoot, const VoiceEntry& entry, const std::string& sceneId,
                           const std::string& itemId, const std::string& text,
                           std::chrono::system_clock::time_point now, std::stop_token stop = {}) const;
    // As check, then stores the record, replacing the part's earlier one.
    ListeningOutcome listen(const std::filesystem::path& projectRoot, const VoiceEntry& entry,
                            const std::string& sceneId, const std::string& itemId, const std::string& text,
                            std::chrono::system_clock::time_point now, std::stop_token stop = {}) const;
};

} // namespace VudodUro
