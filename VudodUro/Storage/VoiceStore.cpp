#include "VudodUro/Storage/VoiceStore.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/ISO8601.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "PlatformKit/Text/Graphemes.h"
#include "VudodUro/JSON/Fingerprint.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/PostProcessing/SilenceTrim.h"
#include "VudodUro/PostProcessing/TailCleanup.h"
#include "VudodUro/VudodUroError.h"

#include <cerrno>

namespace VudodUro {

namespace {

constexpr std::int64_t itemKeyVersion = 1;
const char* const tailOrigin = "elevenlabs";

// The size of a canonical WAV of the count, or none for a count no file can have.
std::optional<std::uint64_t> wavSize(std::int64_t samples) {
    if (samples < 0 || samples > (static_cast<std::int64_t>(ProjectFiles::maxReadBytes) - 44) / 2)
        return std::nullopt;
    return static_cast<std::uint64_t>(44 + 2 * samples);
}

Bytes canonicalWAV(const std::vector<float>& samples) {
    return CanonicalAudio::wavBytes(samples, CanonicalAudio::sampleRate);
}

std::vector<float> samplesAt48k(const Bytes& bytes) {
    auto [samples, rate] = CanonicalAudio::readWav(bytes);
    if (rate != CanonicalAudio::sampleRate)
        throw VudodUroError::audio("Narration must use 48 kHz audio.");
    return std::move(samples);
}

Bytes compact(const JSValue& value) {
    const std::string text = jsonString(value);
    return Bytes(text.begin(), text.end());
}

} // namespace

std::string VoiceStore::token(const std::string& text) {
    return text + "-" + PlatformKit::UUID::random().lowercaseText().substr(0, 12);
}

VoiceStore::Paths VoiceStore::paths(const std::string& sceneId, const std::string& itemId, const std::string& token) {
    if (!ProjectFiles::isValidID(sceneId) || !ProjectFiles::isValidID(itemId))
        throw VudodUroError::file("Invalid scene or narration ID.");
    const std::string base = "voices/" + sceneId + "/" + itemId + "-" + token;
    return Paths{base + ".wav", base + ".json", base + "-raw.wav"};
}

std::string VoiceStore::isoTimestamp(std::chrono::system_clock::time_point time) {
    return PlatformKit::iso8601MillisecondsText(time);
}

VoiceEntry VoiceStore::save(const GeneratedVoice& voice, const std::string& sceneId, const std::string& itemId,
                            const std::string& text, const std::optional<std::string>& key,
                            const std::optional<std::string>& inputPath, const std::optional<JSValue>& inputIdentity,
                            std::chrono::system_clock::time_point now, const std::string& token) const {
    const Paths where = paths(sceneId, itemId, token);
    const Bytes take = canonicalWAV(voice.samples);
    if (voice.rawSamples)
        files_.write(canonicalWAV(*voice.rawSamples), where.raw);
    files_.write(take, where.wav);
    const auto requestId = voice.diagnostics ? voice.diagnostics->requestId : std::nullopt;
    const auto characters =
        inputPath ? std::nullopt : std::optional<std::int64_t>(static_cast<std::int64_t>(PlatformKit::graphemeCount(text)));
    files_.writeJSON(VoiceMetadata::make(text, voice.words, voice.alignment, static_cast<std::int64_t>(voice.samples.size()),
                                         voice.originalSampleCount, voice.origin, voice.cleanup, requestId, characters),
                     where.metadata);
    VoiceEntry entry;
    entry.path = where.wav;
    entry.metadataPath = where.metadata;
    if (voice.rawSamples)
        entry.rawPath = where.raw;
    entry.key = key;
    entry.itemKeyVersion = itemKeyVersion;
    entry.text = text;
    entry.samples = static_cast<std::int64_t>(voice.samples.size());
    entry.sampleRate = CanonicalAudio::sampleRate;
    entry.sha = Fingerprint::sha256Hex(std::span<const std::uint8_t>(take));
    entry.words = voice.words;
    entry.origin = voice.origin;
    entry.createdAt = isoTimestamp(now);
    entry.tailCleanupVersion = voice.tailCleanupVersion;
    entry.trimVersion = voice.trimVersion;
    entry.deliveryKey = voice.deliveryKey;
    entry.voiceId = voice.voiceId;
    entry.settingsKey = voice.settingsKey;
    entry.inputPath = inputPath;
    entry.inputIdentity = inputIdentity;
    return entry;
}

Bytes VoiceStore::readTake(const std::string& path, std::uint64_t maxBytes) const {
    const auto resolved = files_.url(path);
    try {
        const std::string bytes = PlatformKit::readRegularFile(resolved, maxBytes);
        return Bytes(bytes.begin(), bytes.end());
    } catch (const PlatformKit::SystemError& error) {
        if (error.error() == EFBIG)
            throw VudodUroError::file(path + " does not match its recorded length.");
        throw VudodUroError::file("Could not read " + path + ": " + PlatformKit::errnoText(error.error()));
    }
}

std::vector<float> VoiceStore::loadSamples(const VoiceEntry& entry, bool verifySha) const {
    const auto expected = wavSize(entry.samples);
    // A file longer than its recorded length is refused without reading all of it.
    const Bytes bytes = readTake(entry.path, expected ? *expected + 1 : 44);
    if (!expected || bytes.size() != *expected)
        throw VudodUroError::file(entry.path + " does not match its recorded length.");
    if (verifySha && entry.sha && Fingerprint::sha256Hex(std::span<const std::uint8_t>(bytes)) != *entry.sha)
        throw VudodUroError::file("The voice file changed on disk; refresh the project.");
    return samplesAt48k(bytes);
}

std::optional<VoiceMetadata> VoiceStore::metadata(const VoiceEntry& entry) const {
    const auto object = existingMetadataValue(entry);
    if (!object)
        return std::nullopt;
    return VoiceMetadata::fromJSON(*object);
}

std::vector<WordTiming> VoiceStore::words(const VoiceEntry& entry) const {
    if (!entry.words.empty())
        return entry.words;
    const auto found = metadata(entry);
    return found ? found->words : std::vector<WordTiming>{};
}

std::optional<JSValue> VoiceStore::existingMetadataValue(const VoiceEntry& entry) const {
    if (!entry.metadataPath)
        return std::nullopt;
    std::error_code ignored;
    if (!std::filesystem::exists(files_.url(*entry.metadataPath), ignored))
        return std::nullopt;
    return files_.readJSON(*entry.metadataPath);
}

std::optional<JSObject> VoiceStore::existingMetadata(const VoiceEntry& entry) const {
    const auto value = existingMetadataValue(entry);
    if (!value || !value->isObject())
        return std::nullopt;
    return *value->objectValue();
}

std::optional<std::vector<float>> VoiceStore::verifiedSamples(const VoiceEntry& entry, const std::string& changedMessage) const {
    std::optional<std::int64_t> size;
    try {
        size = files_.size(entry.path);
    } catch (const VudodUroError&) {
        return std::nullopt;
    }
    const auto expected = wavSize(entry.samples);
    if (!size || !expected || static_cast<std::uint64_t>(*size) != *expected)
        return std::nullopt;
    const Bytes bytes = readTake(entry.path, *expected);
    if (entry.sha && Fingerprint::sha256Hex(std::span<const std::uint8_t>(bytes)) != *entry.sha)
        throw VudodUroError::file(changedMessage);
    return samplesAt48k(bytes);
}

std::optional<std::vector<WordTiming>> VoiceStore::wordsForAlignment(const VoiceEntry& entry) {
    JSValue json;
    if (const JSValue* words = entry.source.get("words"); words && words->isArray())
        json = *words;
    else if (!entry.source.isEmpty())
        return std::nullopt;
    else
        json = wordsJSON(entry.words);
    std::vector<WordTiming> out;
    for (const auto& element : *json.arrayValue()) {
        auto word = WordTiming::fromJSON(element);
        if (!word)
            return std::nullopt;
        out.push_back(std::move(*word));
    }
    return out;
}

std::optional<VoiceStore::TailRepair> VoiceStore::repairTail(const VoiceEntry& entry, const std::string& sceneId,
                                                             const std::string& itemId, const std::string& text,
                                                             const std::string& token) const {
    if (entry.origin != tailOrigin || (entry.tailCleanupVersion && *entry.tailCleanupVersion > 4))
        return std::nullopt;
    const auto samples = verifiedSamples(entry, "Narration changed on disk; reload before cleaning its ending.");
    if (!samples)
        return std::nullopt;
    const auto existing = existingMetadata(entry);
    std::optional<JSValue> alignmentJSON;
    if (const JSValue* stored = existing ? existing->get("alignment") : nullptr; stored && stored->isTruthy())
        alignmentJSON = *stored;
    else if (const auto words = wordsForAlignment(entry))
        if (const auto coarse = WordTimings::alignment(*words))
            alignmentJSON = coarse->jsonValue();
    const auto alignment = alignmentJSON ? CharacterAlignment::fromJSON(&*alignmentJSON) : std::nullopt;
    const auto result = TailCleanup::clean(*samples, alignment, TailCleanupOptions(true, true));

    TailRepair repair{entry, false, std::nullopt};
    repair.entry.tailCleanupVersion = TailCleanup::version;
    if (!result.applied) {
        repair.entry.source.set("tailCleanupVersion", JSValue(TailCleanup::version));
        return repair;
    }
    const Paths where = paths(sceneId, itemId, token);
    const Bytes take = canonicalWAV(result.samples);
    files_.write(take, where.wav);
    JSObject metadata = existing.value_or(JSObject{});
    metadata.set("text", JSValue(text));
    if (const JSValue* words = entry.source.get("words"))
        metadata.set("words", *words);
    else
        metadata.set("words", wordsJSON(entry.words));
    metadata.set("alignment", alignmentJSON.value_or(JSValue(nullptr)));
    metadata.set("samples", JSValue(entry.samples));
    metadata.set("originalSamples", JSValue(entry.samples));
    metadata.set("sampleRate", JSValue(CanonicalAudio::sampleRate));
    metadata.set("origin", JSValue(tailOrigin));
    metadata.set("sourcePath", JSValue(entry.path));
    metadata.set("cleanup", result.metadata());
    files_.writeJSON(JSValue(std::move(metadata)), where.metadata);

    VoiceEntry& repaired = repair.entry;
    repaired.path = where.wav;
    repaired.metadataPath = where.metadata;
    repaired.sha = Fingerprint::sha256Hex(std::span<const std::uint8_t>(take));
    repaired.rawPath = entry.rawPath.value_or(entry.path);
    repaired.source.set("path", JSValue(repaired.path));
    repaired.source.set("metadataPath", JSValue(*repaired.metadataPath));
    repaired.source.set("sha", JSValue(*repaired.sha));
    repaired.source.set("rawPath", JSValue(*repaired.rawPath));
    repaired.source.set("tailCleanupVersion", JSValue(TailCleanup::version));
    repair.changed = true;
    repair.silencedSamples = result.silencedSamples;
    return repair;
}

std::optional<VoiceStore::SilenceTrimRepair> VoiceStore::trimSilence(const VoiceEntry& entry, const std::string& sceneId,
                                                                     const std::string& itemId, const std::string& text,
                                                                     const std::string& token) const {
    if (entry.trimVersion && *entry.trimVersion >= SilenceTrim::version)
        return std::nullopt;
    const auto samples = verifiedSamples(entry, "Narration changed on disk; reload before trimming it.");
    if (!samples)
        return std::nullopt;
    const auto result = SilenceTrim::trim(*samples);
    SilenceTrimRepair repair{entry, false, 0, 0};
    repair.entry.trimVersion = SilenceTrim::version;
    if (!result.trimmed()) {
        repair.entry.source.set("trimVersion", JSValue(SilenceTrim::version));
        return repair;
    }
    const auto existing = existingMetadata(entry);
    const Paths where = paths(sceneId, itemId, token);
    const Bytes take = canonicalWAV(result.samples);
    files_.write(take, where.wav);
    const JSValue* entryWords = entry.source.get("words");
    const auto shiftedEntryWords = result.words(entryWords ? std::optional<JSValue>(*entryWords) : std::nullopt);
    const auto shiftedWords = result.words(entry.words);

    JSObject metadata = existing.value_or(JSObject{});
    const auto memberOf = [&](const char* key) -> std::optional<JSValue> {
        const JSValue* value = metadata.get(key);
        return value ? std::optional<JSValue>(*value) : std::nullopt;
    };
    metadata.set("text", JSValue(text));
    if (const auto words = memberOf("words"))
        metadata.set("words", *result.words(words));
    else if (shiftedEntryWords)
        metadata.set("words", *shiftedEntryWords);
    else
        metadata.set("words", wordsJSON(shiftedWords));
    if (const auto alignment = memberOf("alignment"))
        metadata.set("alignment", *result.alignment(alignment));
    metadata.set("samples", JSValue(static_cast<std::int64_t>(result.samples.size())));
    if (!metadata.has("originalSamples"))
        metadata.set("originalSamples", JSValue(entry.samples));
    metadata.set("sampleRate", JSValue(CanonicalAudio::sampleRate));
    if (!metadata.has("origin") && entry.origin)
        metadata.set("origin", JSValue(*entry.origin));
    metadata.set("sourcePath", JSValue(entry.path));
    metadata.set("cleanup", result.recorded(memberOf("cleanup")));
    files_.writeJSON(JSValue(std::move(metadata)), where.metadata);

    VoiceEntry& trimmed = repair.entry;
    trimmed.path = where.wav;
    trimmed.metadataPath = where.metadata;
    trimmed.sha = Fingerprint::sha256Hex(std::span<const std::uint8_t>(take));
    trimmed.samples = static_cast<std::int64_t>(result.samples.size());
    trimmed.words = shiftedWords;
    trimmed.rawPath = entry.rawPath.value_or(entry.path);
    if (shiftedEntryWords)
        trimmed.source.set("words", *shiftedEntryWords);
    trimmed.source.set("path", JSValue(trimmed.path));
    trimmed.source.set("metadataPath", JSValue(*trimmed.metadataPath));
    trimmed.source.set("samples", JSValue(trimmed.samples));
    trimmed.source.set("sha", JSValue(*trimmed.sha));
    trimmed.source.set("rawPath", JSValue(*trimmed.rawPath));
    trimmed.source.set("trimVersion", JSValue(SilenceTrim::version));
    repair.changed = true;
    repair.leadTrimmedSamples = result.leadTrimmedSamples;
    repair.tailTrimmedSamples = result.tailTrimmedSamples;
    return repair;
}

std::optional<Bytes> VoiceStore::repairTail(std::span<const std::uint8_t> entryJSON, const std::string& sceneId,
                                            const std::string& itemId, const std::string& text) const {
    const auto entry = VoiceEntry::fromJSON(JSONParser::parse(entryJSON));
    const auto repair = repairTail(entry, sceneId, itemId, text, token("cleanup"));
    return repair ? std::optional<Bytes>(compact(repair->entry.jsonValue())) : std::nullopt;
}

std::optional<Bytes> VoiceStore::trimSilence(std::span<const std::uint8_t> entryJSON, const std::string& sceneId,
                                             const std::string& itemId, const std::string& text) const {
    const auto entry = VoiceEntry::fromJSON(JSONParser::parse(entryJSON));
    const auto repair = trimSilence(entry, sceneId, itemId, text, token("trim"));
    return repair ? std::optional<Bytes>(compact(repair->entry.jsonValue())) : std::nullopt;
}

} // namespace VudodUro
