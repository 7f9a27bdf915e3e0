#include "VudodUro/Synthesis/OpenAIProvider.h"

#include "PlatformKit/Text/Base64.h"
#include "PlatformKit/Text/Graphemes.h"
#include "VudodUro/Audio/AudioDecoder.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Keys/Redactor.h"
#include "VudodUro/Synthesis/NarrationLanguage.h"
#include "VudodUro/Synthesis/NarrationVoice.h"
#include "VudodUro/Synthesis/ProviderRefusal.h"

namespace VudodUro {

namespace {

const JSValue* member(const JSValue* object, const char* key) {
    return object && object->isObject() ? (*object)[key] : nullptr;
}

std::optional<std::string> textMember(const JSValue* object, const char* key) {
    const JSValue* found = member(object, key);
    return found && found->isString() ? std::optional<std::string>(*found->stringValue()) : std::nullopt;
}

// The next event object; an "error" event becomes its provider error.
JSValue nextEvent(WebSocketConnection& connection, const APIKey& key, std::stop_token stop) {
    const WebSocketMessage message = connection.receive(stop);
    JSValue event;
    try {
        event = JSONParser::parse(message.payload());
    } catch (const JSONParseError&) {
        throw VudodUroError::invalidResponse("OpenAI sent an unreadable Realtime event.");
    }
    const auto type = textMember(&event, "type");
    if (!type)
        throw VudodUroError::invalidResponse("OpenAI sent an unreadable Realtime event.");
    if (*type == "error")
        throw OpenAIProvider::providerError(event["error"], key);
    return event;
}

} // namespace

JSValue OpenAIProvider::sessionUpdate(const std::string& voice, const OpenAIVoiceSettings& settings) {
    JSObject output{{"voice", JSValue(voice)},
                    {"format", JSValue(JSObject{{"type", JSValue("audio/pcm")}, {"rate", JSValue(24000)}})}};
    if (settings.speed)
        output.set("speed", JSValue(*settings.speed));
    JSObject session{{"type", JSValue("realtime")},
                     {"output_modalities", JSValue(JSValue::Array{JSValue("audio")})},
                     {"audio", JSValue(JSObject{{"output", JSValue(std::move(output))}})}};
    return JSValue(JSObject{{"type", JSValue("session.update")}, {"session", JSValue(std::move(session))}});
}

JSValue OpenAIProvider::responseCreate(const std::string& spoken, const std::optional<std::string>& direction) {
    std::string instructions(readingInstruction);
    if (direction && !direction->empty())
        instructions += " " + *direction;
    JSObject content{{"type", JSValue("input_text")}, {"text", JSValue(spoken)}};
    JSObject message{{"type", JSValue("message")},
                     {"role", JSValue("user")},
                     {"content", JSValue(JSValue::Array{JSValue(std::move(content))})}};
    JSObject response{{"instructions", JSValue(instructions)}, {"input", JSValue(JSValue::Array{JSValue(std::move(message))})}};
    return JSValue(JSObject{{"type", JSValue("response.create")}, {"response", JSValue(std::move(response))}});
}

JSValue OpenAIProvider::deliverySettings(const std::string& voice, const OpenAIVoiceSettings& settings,
                                         const std::vector<PronunciationRule>& aliases) {
    JSObject own{{"instructions", settings.instructions ? JSValue(*settings.instructions) : JSValue()},
                 {"speed", settings.speed ? JSValue(*settings.speed) : JSValue()}};
    return JSValue(JSObject{{"provider", JSValue("openai")},
                            {"voiceId", JSValue(voice)},
                            {"model", JSValue(settings.model)},
                            {"settings", JSValue(std::move(own))},
                            {"aliases", aliasRecords(aliases)}});
}

OpenAIVoiceSettings OpenAIProvider::withLanguages(const OpenAIVoiceSettings& settings, const NarrationMarkup::Parsed& parsed,
                                                  std::string_view language) {
    OpenAIVoiceSettings out = settings;
    out.instructions = NarrationLanguage::withLanguageSentences(settings.instructions, parsed, language);
    return out;
}

VudodUroError OpenAIProvider::providerError(const JSValue* error, const APIKey& key) {
    const std::string code = textMember(error, "code").value_or(textMember(error, "type").value_or("error"));
    std::int64_t status = 400;
    if (code == "invalid_api_key" || code == "authentication_error")
        status = 401;
    else if (code == "insufficient_quota" || code == "billing_hard_limit_reached")
        status = 402;
    else if (code == "permission_denied" || code == "insufficient_permissions")
        status = 403;
    else if (code == "rate_limit_exceeded")
        status = 429;
    else if (code == "server_error")
        status = 500;
    const std::string body = jsonString(JSValue(JSObject{{"error", error ? *error : JSValue()}}));
    std::string message = ProviderRefusal::explanation("OpenAI", status, body)
                              .value_or(textMember(error, "message").value_or(code));
    return VudodUroError::provider("OpenAI", status, Redactor::sanitize(message, {key}));
}

SynthesizedSpeech OpenAIProvider::synthesize(const SynthesisRequest& request, std::stop_token stop) const {
    OpenAIVoiceSettings voiceSettings = settings<OpenAIVoiceSettings>(request);
    voiceSettings.validate();
    if (const auto problem = OpenAIVoices::voiceProblem(request.voiceId))
        throw VudodUroError::invalidRequest(*problem);
    const NarrationMarkup::Parsed parsed = NarrationMarkup::parse(request.text);
    const RewrittenText rewritten = PronunciationRewriter::apply(request.pronunciation.aliases, parsed.plain);
    if (JSText::trim(rewritten.spoken).empty())
        throw VudodUroError::invalidRequest("Choose an included narration item with text.");
    if (PlatformKit::graphemeCount(rewritten.spoken) > maxInputCharacters)
        throw VudodUroError::invalidRequest("Split OpenAI narration longer than " + std::to_string(maxInputCharacters) +
                                            " characters into shorter parts.");
    voiceSettings = withLanguages(voiceSettings, parsed, request.language);
    const APIKey key = keys->requireKey(KeyProvider::openAI);

    HTTPRequest opening;
    opening.method = "GET";
    opening.url = addressWithQuery(url, {{"model", voiceSettings.model}});
    key.withSecret([&](std::string_view secret) { opening.headers["Authorization"] = "Bearer " + std::string(secret); });
    opening.timeout = timeout;

    std::shared_ptr<WebSocketConnection> connection;
    std::vector<std::uint8_t> audio;
    JSValue response;
    try {
        connection = webSockets->connect(opening);
        connection->send(WebSocketMessage::ofText(jsonString(sessionUpdate(request.voiceId, voiceSettings))), stop);
        for (;;) {
            const JSValue event = nextEvent(*connection, key, stop);
            if (textMember(&event, "type") == std::optional<std::string>("session.updated"))
                break;
        }
        connection->send(WebSocketMessage::ofText(jsonString(responseCreate(rewritten.spoken, voiceSettings.instructions))), stop);
        for (;;) {
            JSValue event = nextEvent(*connection, key, stop);
            const std::string type = *textMember(&event, "type");
            if (type == "response.output_audio.delta") {
                const auto delta = textMember(&event, "delta");
                if (!delta)
                    throw VudodUroError::invalidResponse("OpenAI sent an unreadable audio chunk.");
                if (delta->empty())
                    continue;
                auto bytes = PlatformKit::base64Decoded(*delta);
                if (!bytes)
                    throw VudodUroError::invalidResponse("OpenAI sent an unreadable audio chunk.");
                AudioDecoder::requireAcceptedSize(static_cast<std::int64_t>(audio.size() + bytes->size()));
                audio.insert(audio.end(), bytes->begin(), bytes->end());
            } else if (type == "response.done") {
                response = event["response"] ? *event["response"] : JSValue();
                break;
            }
        }
        if (textMember(&response, "status") == std::optional<std::string>("complete")) {
            if (audio.empty() || audio.size() % 2 != 0)
                throw VudodUroError::invalidResponse("OpenAI returned empty or incomplete audio.");
        } else {
            const JSValue* details = member(&response, "status_details");
            if (const JSValue* error = member(details, "error"))
                throw providerError(error, key);
            const std::string reason = textMember(details, "reason").value_or(textMember(&response, "status").value_or("unknown"));
            throw VudodUroError::invalidResponse(Redactor::sanitize("OpenAI stopped reading the sentence (" + reason + ").", {key}));
        }
        connection->close();
    } catch (...) {
        if (connection)
            connection->close();
        try {
            throw;
        } catch (const WebSocketRefusal& refusal) {
            throw VudodUroError::provider("OpenAI", refusal.status(), "OpenAI refused the Realtime connection");
        } catch (const CancellationError&) {
            throw CancellationError();
        } catch (const VudodUroError&) {
            throw;
        } catch (const std::exception& failure) {
            throw VudodUroError::invalidResponse(
                Redactor::sanitize(std::string("The OpenAI Realtime connection failed: ") + failure.what(), {key}));
        }
    }

    SynthesizedSpeech speech;
    speech.provider = VoiceProviderID::openAI;
    speech.audio = EncodedAudio::pcm16(std::move(audio), pcmSampleRate, 1);
    speech.deliverySettings = deliverySettings(request.voiceId, voiceSettings, request.pronunciation.aliases);
    speech.diagnostics.requestId = textMember(&response, "id");
    speech.diagnostics.characters = static_cast<std::int64_t>(JSText::scalarCount(parsed.plain));
    speech.diagnostics.model = voiceSettings.model;
    return speech;
}

} // namespace VudodUro
