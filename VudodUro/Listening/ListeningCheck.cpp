#include "VudodUro/Listening/ListeningCheck.h"

#include "PlatformKit/System/ISO8601.h"
#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/JSON/Fingerprint.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Storage/ProjectFiles.h"
#include "VudodUro/VudodUroError.h"

namespace VudodUro {

namespace {

const char* const noSha = "The current voice has no recorded sha; regenerate or re-import it.";

} // namespace

ListeningOutcome ListeningCheck::listen(std::span<const std::uint8_t> wav, const std::string& expectedSha,
                                        const std::string& sceneId, const std::string& itemId, const std::string& text,
                                        std::chrono::system_clock::time_point now, std::stop_token stop) const {
    ListenRecords::path(sceneId, itemId);
    if (expectedSha.empty())
        throw VudodUroError::listening(noSha);
    if (Fingerprint::sha256Hex(wav) != expectedSha)
        throw VudodUroError::listening("The voice file changed on disk; refresh the project in Studio.");
    const auto [samples, sampleRate] = CanonicalAudio::readWav(wav);
    const std::vector<float> pcm = Resample16k::convert(samples, sampleRate);
    const NarrationMarkup::Parsed narration = NarrationMarkup::parse(text);
    const TranscriptionHints hints = TranscriptionHints::make(profile.glossary, narration, language);

    SpeechTranscriber& listener = *transcriber;
    const std::string first = JSText::trim(listener.transcribe(pcm, narration.plain, hints, stop));
    std::string heard = first;

    ListeningNormalization normalization = profile.normalization;
    if (listener.spellsItsOwnWay())
        normalization.spellingOnlyIsMatch = true;
    for (const auto& word : normalization.strictWordsFromGlossary(profile.glossary))
        normalization.strictWords.insert(word);

    ListeningComparisonResult comparison = ListeningComparison::compare(narration.plain, heard, normalization);
    using Status = ListeningComparisonResult::Status;
    if (comparison.status == Status::mismatch) {
        std::optional<std::string> second;
        try {
            second = listener.secondListen(pcm, hints, stop);
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
            // The first listen stands.
        }
        if (second) {
            const std::string answer = JSText::trim(*second);
            const auto secondComparison = ListeningComparison::compare(narration.plain, answer, normalization);
            if (secondComparison.status == Status::match) {
                heard = answer;
                comparison = secondComparison;
            }
        }
    }

    std::vector<std::string> heardOnlyWithGlossary;
    std::optional<std::string> heardWithoutGlossary;
    if (comparison.status == Status::match && listener.takesGlossary()) {
        const auto names = ListeningGlossaryNames::names(narration.plain, profile.glossary, normalization);
        std::optional<std::string> withoutGlossary;
        if (!names.empty()) {
            if (!listener.firstListenTakesGlossary()) {
                withoutGlossary = first;
            } else if (!listener.paysPerListen()) {
                try {
                    withoutGlossary =
                        JSText::trim(listener.transcribe(pcm, narration.plain, hints.withoutGlossary(), stop));
                } catch (const CancellationError&) {
                    throw;
                } catch (const std::exception&) {
                    // No evidence.
                }
            }
        }
        if (withoutGlossary) {
            for (const auto& name : names)
                if (!ListeningGlossaryNames::contains(*withoutGlossary, name, normalization))
                    heardOnlyWithGlossary.push_back(name);
            if (!heardOnlyWithGlossary.empty())
                heardWithoutGlossary = withoutGlossary;
        }
    }

    std::vector<ListenRecord::OtherLanguageWords> notCompared;
    if (!narration.spans.empty() && !listener.hearsOtherLanguages()) {
        comparison = ListeningComparison::excusingMarkedWords(comparison, narration, normalization);
        for (const auto& span : narration.spans)
            notCompared.push_back({span.text, span.language});
    }

    ListenRecord record;
    record.sceneId = sceneId;
    record.itemId = itemId;
    record.sha = expectedSha;
    record.text = narration.plain;
    record.heard = heard;
    record.wordErrorRate = comparison.wordErrorRate;
    record.differences = comparison.differences;
    record.status = comparison.status == Status::match ? ListenRecord::Status::match : ListenRecord::Status::mismatch;
    record.model = listener.model();
    record.glossary = glossarySent();
    record.createdAt = PlatformKit::iso8601MillisecondsText(now);
    record.notCompared = std::move(notCompared);
    record.heardOnlyWithGlossary = std::move(heardOnlyWithGlossary);
    record.heardWithoutGlossary = std::move(heardWithoutGlossary);
    return {std::move(record), std::move(comparison)};
}

ListeningOutcome ListeningCheck::check(const std::filesystem::path& projectRoot, const VoiceEntry& entry,
                                       const std::string& sceneId, const std::string& itemId, const std::string& text,
                                       std::chrono::system_clock::time_point now, std::stop_token stop) const {
    if (!entry.sha)
        throw VudodUroError::listening(noSha);
    const ProjectFiles files(projectRoot);
    const Bytes bytes = files.read(entry.path);
    return listen(bytes, *entry.sha, sceneId, itemId, text, now, stop);
}

ListeningOutcome ListeningCheck::listen(const std::filesystem::path& projectRoot, const VoiceEntry& entry,
                                        const std::string& sceneId, const std::string& itemId, const std::string& text,
                                        std::chrono::system_clock::time_point now, std::stop_token stop) const {
    ListeningOutcome outcome = check(projectRoot, entry, sceneId, itemId, text, now, stop);
    ListenRecords::write(outcome.record, projectRoot);
    return outcome;
}

} // namespace VudodUro
