#include "VudodUro/Synthesis/SonioxProvider.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/System/UUID.h"
#include "PlatformKit/Text/Base64.h"
#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/UTF16.h"
#include "VudodUro/Audio/AudioDecoder.h"
#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/JSON/JSMath.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Keys/Redactor.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"
#include "VudodUro/Synthesis/ProviderRefusal.h"
#include "VudodUro/Synthesis/SystemVoiceTiming.h"

#include <cmath>
#include <limits>

namespace VudodUro {

namespace {

// Far more characters than a part of at most 5000 may be heard as.
constexpr std::size_t maximumTimestamps = 1'000'000;

std::vector<double> times(const JSValue* list) {
    std::vector<double> out;
    if (list && list->isArray())
        for (const auto& element : *list->arrayValue())
            out.push_back(element.isNumber() ? *element.numberValue() : std::numeric_limits<double>::quiet_NaN());
    return out;
}

std::string joinedWords(const std::string& text) {
    std::string out;
    for (const auto& word : JSText::splitOnWhitespace(text))
        out += (out.empty() ? "" : " ") + word;
    return out;
}

} // namespace

const std::vector<ListedVoice>& SonioxProvider::voices() {
    static const std::vector<ListedVoice> list = [] {
        static constexpr std::pair<const char*, const char*> entries[] = {
            {"Adrian", "Male · deep, composed, professional"},     {"Maya", "Female · steady, clear, warm"},
            {"Daniel", "Male · rich, steady, reassuring"},         {"Claire", "Female · polished, articulate, bright"},
            {"Owen", "Male · grounded, even, dry"},                {"Emma", "Female · smooth, relaxed, natural"},
            {"Kenji", "Male · calm, precise, balanced"},           {"Grace", "Female · gentle, soothing, unhurried"},
            {"Jack", "Male · friendly, confident, clear"},         {"Mina", "Female · soft, thoughtful, warm"},
            {"Noah", "Male · lively, youthful, upbeat"},           {"Nina", "Female · bright, expressive, youthful"},
            {"Oliver", "Male · British · refined, calm"},          {"Victoria", "Female · British · poised, elegant"},
            {"Arthur", "Male · British · deep, mature"},           {"Isla", "Female · British · lively, bright"},
            {"Mason", "Male · Australian · relaxed, friendly"},    {"Elise", "Female · Australian · warm, polished"},
            {"Cooper", "Male · Australian · bold, casual"},        {"Ruby", "Female · Australian · confident, lively"},
            {"Rafael", "Male · Spanish accent · clear, composed"}, {"Lucia", "Female · Spanish accent · clear, mature"},
            {"Mateo", "Male · Spanish accent · warm, youthful"},   {"Sofia", "Female · Spanish accent · bright, friendly"},
            {"Arjun", "Male · Indian accent · deep, warm"},        {"Priya", "Female · Indian accent · clear, composed"},
            {"Rohan", "Male · Indian accent · lively, expressive"}, {"Meera", "Female · Indian accent · polished, steady"},
        };
        std::vector<ListedVoice> made;
        for (const auto& entry : entries)
            made.emplace_back(entry.first, entry.first, entry.second);
        return made;
    }();
    return list;
}

JSValue SonioxProvider::config(const std::string& voice, const SonioxVoiceSettings& settings, const std::string& language,
                               const std::string& streamId, bool timestamps) {
    return JSValue(JSObject{{"stream_id", JSValue(streamId)},
                            {"model", JSValue(settings.model)},
                            {"language", JSValue(language)},
                            {"voice", JSValue(voice)},
                            {"audio_format", JSValue("pcm_s16le")},
                            {"sample_rate", JSValue(48000)},
                            {"speed", JSValue(settings.speed)},
                            {"return_timestamps", JSValue(timestamps)}});
}

JSValue SonioxProvider::textMessage(const std::string& text, const std::string& streamId) {
    return JSValue(JSObject{{"text", JSValue(text)}, {"text_end", JSValue(true)}, {"stream_id", JSValue(streamId)}});
}

JSValue SonioxProvider::deliverySettings(const std::string& voice, const SonioxVoiceSettings& settings,
                                         const std::string& language, const std::vector<PronunciationRule>& aliases) {
    return JSValue(JSObject{{"provider", JSValue("soniox")},
                            {"voiceId", JSValue(voice)},
                            {"model", JSValue(settings.model)},
                            {"language", JSValue(language)},
                            {"settings", JSValue(JSObject{{"speed", JSValue(settings.speed)}})},
                            {"aliases", aliasRecords(aliases)}});
}

SonioxProvider::Stream SonioxProvider::read(WebSocketConnection& connection, const std::string& streamId, std::stop_token stop) {
    Stream stream;
    bool audioEnded = false;
    for (;;) {
        const WebSocketMessage received = connection.receive(stop);
        JSValue message;
        try {
            message = JSONParser::parse(received.payload());
        } catch (const JSONParseError&) {
        }
        if (!message.isObject())
            throw VudodUroError::invalidResponse("Soniox sent a message that is not JSON.");
        if (const JSValue* id = message["stream_id"]; id && id->isString() && *id->stringValue() != streamId)
            continue;
        const JSValue* errorType = message["error_type"];
        const JSValue* errorCode = message["error_code"];
        if (errorType || errorCode) {
            std::int64_t status = 400;
            if (errorCode && errorCode->isNumber()) {
                const double code = std::trunc(*errorCode->numberValue());
                status = std::isfinite(code) && std::abs(code) < 9.2e18 ? static_cast<std::int64_t>(code) : 400;
            }
            const JSValue* text = message["error_message"];
            if (!text || !text->isString())
                text = message["message"];
            throw StreamError(status, errorType && errorType->isString() ? *errorType->stringValue() : "error",
                              text && text->isString() ? *text->stringValue() : "");
        }
        const std::size_t audioBefore = stream.audio.size();
        if (const JSValue* audio = message["audio"]; audio && audio->isString() && !audio->stringValue()->empty()) {
            auto bytes = PlatformKit::base64Decoded(*audio->stringValue());
            if (!bytes)
                throw VudodUroError::invalidResponse("Soniox sent audio that is not base64.");
            AudioDecoder::requireAcceptedSize(static_cast<std::int64_t>(stream.audio.size() + bytes->size()));
            stream.audio.insert(stream.audio.end(), bytes->begin(), bytes->end());
        }
        if (const JSValue* stamps = message["timestamps"]; stamps && stamps->isObject()) {
            if (const JSValue* characters = (*stamps)["characters"]; characters && characters->isArray())
                for (const auto& character : *characters->arrayValue())
                    stream.characters.push_back(DodedaZid::jsString(character));
            std::vector<double> starts = times((*stamps)["character_start_times_seconds"]);
            std::vector<double> ends = times((*stamps)["character_end_times_seconds"]);
            if (!starts.empty() && !stream.endTimes.empty() && stream.endTimes.back() > starts.front() + 0.05) {
                const double shift = static_cast<double>(audioBefore / 2) / 48000.0;
                for (double& t : starts)
                    t += shift;
                for (double& t : ends)
                    t += shift;
            }
            if (stream.characters.size() > maximumTimestamps || stream.startTimes.size() + starts.size() > maximumTimestamps ||
                stream.endTimes.size() + ends.size() > maximumTimestamps)
                throw VudodUroError::invalidResponse("Soniox sent more timestamps than one narration part can have.");
            stream.startTimes.insert(stream.startTimes.end(), starts.begin(), starts.end());
            stream.endTimes.insert(stream.endTimes.end(), ends.begin(), ends.end());
        }
        if (const JSValue* ended = message["audio_end"]; ended && ended->isBool())
            audioEnded = audioEnded || *ended->boolValue();
        if (const JSValue* terminated = message["terminated"]; terminated && terminated->isBool() && *terminated->boolValue()) {
            if (audioEnded || !stream.audio.empty())
                return stream;
            throw VudodUroError::invalidResponse("Soniox ended the stream without audio.");
        }
    }
}

void SonioxProvider::describeCurrent(const APIKey& key) {
    try {
        throw;
    } catch (const VudodUroError&) {
        throw;
    } catch (const CancellationError&) {
        throw CancellationError();
    } catch (const WebSocketRefusal& refusal) {
        throw VudodUroError::provider("Soniox", refusal.status(),
                                      refusal.status() == 401 ? "Soniox does not accept this key (unauthenticated). Check the "
                                                                "key in the app's Settings, under Voices."
                                                              : "Soniox refused the connection.");
    } catch (const std::exception& failure) {
        throw VudodUroError::invalidResponse(Redactor::sanitize(std::string("The Soniox connection failed: ") + failure.what(), {key}));
    }
}

VudodUroError SonioxProvider::providerError(const StreamError& error, const APIKey& key) {
    const std::string body = jsonString(JSValue(JSObject{{"error_type", JSValue(error.type)}, {"message", JSValue(error.message)}}));
    const std::string message = ProviderRefusal::explanation("Soniox", error.status, body)
                                    .value_or(error.message.empty() ? error.type : error.message + " (" + error.type + ")");
    return VudodUroError::provider("Soniox", error.status, Redactor::sanitize(message, {key}));
}

SonioxProvider::Stream SonioxProvider::speak(const std::string& spoken, const std::string& voice,
                                             const SonioxVoiceSettings& settings, const std::string& language,
                                             const APIKey& key, bool timestamps, std::stop_token stop) const {
    HTTPRequest opening;
    opening.method = "GET";
    opening.url = url;
    key.withSecret([&](std::string_view secret) { opening.headers["Authorization"] = "Bearer " + std::string(secret); });
    opening.timeout = timeout;
    std::shared_ptr<WebSocketConnection> connection;
    try {
        connection = webSockets->connect(opening);
        const std::string streamId = "part-" + PlatformKit::UUID::random().lowercaseText().substr(0, 8);
        connection->send(WebSocketMessage::ofText(jsonString(config(voice, settings, language, streamId, timestamps))), stop);
        connection->send(WebSocketMessage::ofText(jsonString(textMessage(spoken, streamId))), stop);
        Stream stream = read(*connection, streamId, stop);
        connection->close();
        return stream;
    } catch (const StreamError&) {
        if (connection)
            connection->close();
        throw;
    } catch (...) {
        if (connection)
            connection->close();
        describeCurrent(key);
    }
}

std::optional<std::vector<WordTiming>> SonioxProvider::words(const Stream& stream, const std::string& original,
                                                             const RewrittenText& rewritten) {
    const std::size_t count = stream.characters.size();
    if (count == 0 || stream.startTimes.size() != count || stream.endTimes.size() != count)
        return std::nullopt;
    std::string heard;
    for (const auto& character : stream.characters)
        heard += character;
    if (joinedWords(heard) != joinedWords(rewritten.spoken))
        return std::nullopt;
    const bool aliased = std::any_of(rewritten.segments.begin(), rewritten.segments.end(),
                                     [](const RewrittenText::Segment& segment) { return segment.replaced; });
    std::vector<WordTiming> timed;
    if (aliased && heard == rewritten.spoken) {
        std::vector<SpeechMarker> markers;
        std::int64_t offset = 0;
        bool previousFree = false;
        for (std::size_t i = 0; i < count; ++i) {
            const bool free = !JSText::containsWhitespace(stream.characters[i]);
            if (free && (i == 0 || !previousFree)) {
                const double start = stream.startTimes[i];
                if (!std::isfinite(start) || start < 0)
                    return std::nullopt;
                const double frame = std::round(start * 48000.0);
                markers.push_back({frame < 9.2e18 ? static_cast<std::int64_t>(frame) : std::numeric_limits<std::int64_t>::max(),
                                   offset, 0});
            }
            previousFree = free;
            offset += static_cast<std::int64_t>(JSText::length(stream.characters[i]));
        }
        const std::vector<float> samples = PCMWave::int16Samples(stream.audio);
        timed = SystemVoiceTiming::words(original, rewritten, markers, samples, 48000.0);
    } else {
        timed = WordTimings::fromAlignment(CharacterAlignment{stream.characters, stream.startTimes, stream.endTimes});
    }
    if (timed.empty())
        return std::nullopt;
    return timed;
}

SynthesizedSpeech SonioxProvider::synthesize(const SynthesisRequest& request, std::stop_token stop) const {
    const SonioxVoiceSettings& voiceSettings = settings<SonioxVoiceSettings>(request);
    if (request.voiceId.empty())
        throw VudodUroError::invalidRequest("Choose a Soniox voice (for example Adrian or Maya).");
    voiceSettings.validate();
    const NarrationMarkup::Parsed parsed = NarrationMarkup::parse(request.text);
    const RewrittenText rewritten = PronunciationRewriter::apply(request.pronunciation.aliases, parsed.plain);
    if (JSText::trim(rewritten.spoken).empty())
        throw VudodUroError::invalidRequest("Choose an included narration item with text.");
    if (PlatformKit::graphemeCount(rewritten.spoken) > maxInputCharacters)
        throw VudodUroError::invalidRequest("Soniox speech accepts at most " + std::to_string(maxInputCharacters) +
                                            " characters per part; split this narration part.");
    const APIKey key = keys->requireKey(KeyProvider::soniox);
    const std::string language = NarrationMarkup::baseLanguage(request.language);

    Stream stream;
    try {
        try {
            stream = speak(rewritten.spoken, request.voiceId, voiceSettings, language, key, true, stop);
        } catch (const StreamError& refused) {
            if (lowercasedASCII(refused.message).find("does not support timestamps") == std::string::npos)
                throw;
            stream = speak(rewritten.spoken, request.voiceId, voiceSettings, language, key, false, stop);
        }
    } catch (const StreamError& error) {
        throw providerError(error, key);
    }
    if (stream.audio.size() < 2)
        throw VudodUroError::invalidResponse("Soniox returned no audio.");
    if (stream.audio.size() % 2 != 0)
        stream.audio.pop_back();

    SynthesizedSpeech speech;
    speech.provider = VoiceProviderID::soniox;
    speech.words = words(stream, parsed.plain, rewritten);
    speech.audio = EncodedAudio::pcm16(std::move(stream.audio), sampleRate, 1);
    speech.deliverySettings = deliverySettings(request.voiceId, voiceSettings, language, request.pronunciation.aliases);
    speech.diagnostics.characters = static_cast<std::int64_t>(JSText::scalarCount(parsed.plain));
    speech.diagnostics.model = voiceSettings.model;
    return speech;
}

} // namespace VudodUro
