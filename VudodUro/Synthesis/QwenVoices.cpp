#include "VudodUro/Synthesis/QwenVoices.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/ISO8601.h"
#include "PlatformKit/System/UUID.h"
#include "PlatformKit/Text/UTF16.h"
#include "VudodUro/Audio/AudioDecoder.h"
#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Synthesis/LocalVoiceModelStore.h"
#include "VudodUro/Synthesis/NarrationLanguage.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"
#include "VudodUro/VudodUroError.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace VudodUro {

namespace QwenLanguage {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> names = {{
    {"zh", "Chinese"}, {"en", "English"}, {"ja", "Japanese"}, {"ko", "Korean"}, {"de", "German"},
    {"fr", "French"}, {"ru", "Russian"}, {"pt", "Portuguese"}, {"es", "Spanish"}, {"it", "Italian"},
}};

} // namespace

std::optional<std::string> modelName(std::string_view tag) {
    const std::string base = NarrationMarkup::baseLanguage(tag);
    for (const auto& entry : names)
        if (entry.first == base)
            return std::string(entry.second);
    return std::nullopt;
}

std::string requireModelName(std::string_view tag) {
    if (auto name = modelName(tag))
        return *name;
    throw VudodUroError::invalidRequest("Qwen voices do not speak " + NarrationLanguage::name(tag) +
                                        ". Choose a language Qwen speaks, or another voice provider.");
}

} // namespace QwenLanguage

std::string QwenOwnVoice::detail() const {
    if (kind == Kind::recorded)
        return "From a recording";
    return description ? "Described: " + *description : "Designed from a description";
}

namespace {

// A voice record is small; anything larger is not one.
constexpr std::uint64_t maxRecordBytes = 1 << 20;

const char* kindText(QwenOwnVoice::Kind kind) { return kind == QwenOwnVoice::Kind::described ? "described" : "recorded"; }

std::string recordText(const QwenOwnVoice& voice) {
    JSObject record;
    record.set("created", JSValue(voice.created));
    if (voice.description)
        record.set("description", JSValue(*voice.description));
    record.set("id", JSValue(voice.id));
    record.set("kind", JSValue(std::string(kindText(voice.kind))));
    record.set("name", JSValue(voice.name));
    record.set("sampleText", JSValue(voice.sampleText));
    return jsonString(JSValue(std::move(record)), 2);
}

std::optional<QwenOwnVoice> readRecord(const fs::path& file) {
    try {
        const JSValue json = JSONParser::parse(PlatformKit::readRegularFile(file, maxRecordBytes));
        QwenOwnVoice voice;
        const auto text = [&](const char* key) -> const std::string* {
            const JSValue* member = json.isObject() ? json[key] : nullptr;
            return member && member->isString() ? member->stringValue() : nullptr;
        };
        const std::string* id = text("id");
        const std::string* name = text("name");
        const std::string* kind = text("kind");
        const std::string* sampleText = text("sampleText");
        const std::string* created = text("created");
        if (!id || !name || !kind || !sampleText || !created || (*kind != "described" && *kind != "recorded"))
            return std::nullopt;
        const JSValue* description = json["description"];
        if (description && !description->isString() && !description->isNull())
            return std::nullopt;
        voice.id = *id;
        voice.name = *name;
        voice.kind = *kind == "described" ? QwenOwnVoice::Kind::described : QwenOwnVoice::Kind::recorded;
        if (description && description->isString())
            voice.description = *description->stringValue();
        voice.sampleText = *sampleText;
        voice.created = *created;
        return voice;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error));
}

std::string formatted(const char* format, double a, double b) {
    std::array<char, 256> text{};
    std::snprintf(text.data(), text.size(), format, a, b);
    return text.data();
}

} // namespace

QwenVoiceLibrary QwenVoiceLibrary::app(const PlatformKit::EnvironmentLookup& environment) {
    return QwenVoiceLibrary(LocalVoiceModelStore::appVoicesFolder(environment) / "qwen" / "voices");
}

bool QwenVoiceLibrary::isValidID(std::string_view id) {
    if (!id.starts_with(ownPrefix) || PlatformKit::utf16Length(id) > 40)
        return false;
    for (std::size_t at = 0; at < id.size();) {
        bool wellFormed = true;
        const char32_t scalar = PlatformKit::decodeUTF8(id, at, wellFormed);
        if (!wellFormed || (scalar != U'-' && !JSText::isLetterOrNumber(scalar)))
            return false;
    }
    return true;
}

std::optional<QwenOwnVoice> QwenVoiceLibrary::voice(const std::string& id) const {
    if (!isValidID(id) || !isRegularFile(sampleURL(id)))
        return std::nullopt;
    return readRecord(voiceFolder(id) / "voice.json");
}

std::vector<QwenOwnVoice> QwenVoiceLibrary::voices() const {
    std::vector<QwenOwnVoice> found;
    std::error_code error;
    fs::directory_iterator entries(folder_, error);
    if (error)
        return found;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error)
            break;
        if (auto voice = this->voice(entries->path().filename().string()))
            found.push_back(std::move(*voice));
    }
    std::stable_sort(found.begin(), found.end(), [](const QwenOwnVoice& a, const QwenOwnVoice& b) {
        return std::tie(a.created, a.id) < std::tie(b.created, b.id);
    });
    return found;
}

QwenOwnVoice QwenVoiceLibrary::add(const std::string& name, QwenOwnVoice::Kind kind,
                                   const std::optional<std::string>& description, const std::string& sampleText,
                                   const fs::path& sample) const {
    QwenOwnVoice voice;
    voice.name = JSText::trim(name);
    voice.sampleText = JSText::trim(sampleText);
    if (voice.name.empty())
        throw VudodUroError::invalidRequest("Give the voice a name.");
    if (voice.sampleText.empty())
        throw VudodUroError::invalidRequest("Type what is said in the recording: Qwen needs the words to copy the voice.");
    const std::string bytes = PlatformKit::readRegularFile(sample, static_cast<std::uint64_t>(AudioDecoder::maxEncodedBytes));
    const std::string extension = sample.extension().empty() ? "wav" : sample.extension().string().substr(1);
    const std::vector<float> samples =
        AudioDecoder::decodeToCanonical(EncodedAudio::file(Bytes(bytes.begin(), bytes.end()), extension));
    const double seconds = static_cast<double>(samples.size()) / 48000.0;
    if (seconds < shortestSample)
        throw VudodUroError::invalidRequest(
            formatted("The recording is %.1f seconds long. Choose one of at least %.0f seconds.", seconds, shortestSample));
    if (seconds > longestSample + 0.5)
        throw VudodUroError::invalidRequest(formatted(
            "The recording is %.0f seconds long. Choose one of at most %.0f seconds: a few clear sentences are enough.",
            seconds, longestSample));
    voice.id = std::string(ownPrefix) + PlatformKit::UUID::random().lowercaseText().substr(0, 8);
    voice.kind = kind;
    if (description)
        voice.description = JSText::trim(*description);
    voice.created = PlatformKit::iso8601Text(std::chrono::system_clock::now());

    const fs::path folder = voiceFolder(voice.id);
    fs::create_directories(folder);
    try {
        const Bytes wav = CanonicalAudio::wavBytes(samples, CanonicalAudio::sampleRate);
        PlatformKit::writeFileAtomically(folder / "sample.wav",
                                         std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()));
        PlatformKit::writeFileAtomically(folder / "voice.json", recordText(voice));
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        throw;
    }
    return voice;
}

void QwenVoiceLibrary::rename(const std::string& id, const std::string& name) const {
    const std::string trimmed = JSText::trim(name);
    if (trimmed.empty())
        throw VudodUroError::invalidRequest("Give the voice a name.");
    auto voice = this->voice(id);
    if (!voice)
        throw VudodUroError::file("That Qwen voice is no longer on this computer.");
    voice->name = trimmed;
    PlatformKit::writeFileAtomically(voiceFolder(id) / "voice.json", recordText(*voice));
}

void QwenVoiceLibrary::remove(const std::string& id) const {
    if (!isValidID(id))
        return;
    std::error_code error;
    const auto status = fs::symlink_status(voiceFolder(id), error);
    if (error || !fs::exists(status))
        return;
    fs::remove_all(voiceFolder(id));
}

} // namespace VudodUro
