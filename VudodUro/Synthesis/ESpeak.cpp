#include "VudodUro/Synthesis/ESpeak.h"

#include "VudodUro/Cancellation.h"
#include "VudodUro/VudodUroError.h"

#include <espeak-ng/speak_lib.h>

#include <cmath>
#include <string_view>

namespace VudodUro::ESpeak {

namespace {

// Every call into eSpeak holds this lock: the engine is one per process.
std::mutex& engineLock() {
    static std::mutex lock;
    return lock;
}

// The engine's output rate; 0 when it could not start. Called under the engine lock.
int startedRate() {
    static const int rate = [] {
        const int started = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        return started > 0 ? started : 0;
    }();
    return rate;
}

std::string tagOf(const char* languages) {
    // Pairs of a priority byte and a NUL-terminated language; the first is the voice's own.
    if (!languages || !languages[0] || !languages[1])
        return "";
    std::string raw(languages + 1);
    std::string tag;
    std::size_t index = 0, start = 0;
    bool privateUse = false;
    while (start <= raw.size()) {
        std::size_t end = raw.find('-', start);
        if (end == std::string::npos)
            end = raw.size();
        std::string piece = raw.substr(start, end - start);
        if (index > 0 && !privateUse) {
            if (piece == "x")
                privateUse = true;
            else if (piece.size() == 2)
                for (char& c : piece)
                    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            else if (piece.size() == 4 && piece[0] >= 'a' && piece[0] <= 'z')
                piece[0] = static_cast<char>(piece[0] - 'a' + 'A');
        }
        tag += (index > 0 ? "-" : "") + piece;
        ++index;
        start = end + 1;
    }
    return tag;
}

struct Capture {
    std::vector<float> samples;
    std::vector<Word> words;
    std::chrono::steady_clock::time_point deadline;
    std::stop_token stop;
    bool timedOut = false;
    bool stopped = false;
};

int collect(short* wav, int count, espeak_EVENT* events) {
    Capture* capture = nullptr;
    for (auto* event = events; event; ++event) {
        if (event->user_data)
            capture = static_cast<Capture*>(event->user_data);
        if (event->type == espeakEVENT_WORD && capture)
            capture->words.push_back({event->audio_position, std::max(0, event->text_position - 1), event->length});
        if (event->type == espeakEVENT_LIST_TERMINATED)
            break;
    }
    if (!capture)
        return 0;
    if (wav && count > 0)
        for (int i = 0; i < count; ++i)
            capture->samples.push_back(static_cast<float>(wav[i]) / 32768.0f);
    if (capture->stop.stop_requested()) {
        capture->stopped = true;
        return 1;
    }
    if (std::chrono::steady_clock::now() > capture->deadline) {
        capture->timedOut = true;
        return 1;
    }
    return 0;
}

} // namespace

std::vector<Voice> voices() {
    const std::lock_guard guard(engineLock());
    if (startedRate() == 0)
        return {};
    std::vector<Voice> found;
    const espeak_VOICE** listed = espeak_ListVoices(nullptr);
    for (; listed && *listed; ++listed) {
        const espeak_VOICE& voice = **listed;
        // MBROLA voices need the separate mbrola program and its voice databases.
        if (!voice.identifier || !voice.name || std::string_view(voice.identifier).starts_with("mb/"))
            continue;
        found.push_back({voice.identifier, voice.name, tagOf(voice.languages)});
    }
    return found;
}

Speech speak(const std::string& text, const std::string& voice, const Prosody& prosody, bool phonemes,
             double timeoutSeconds, std::stop_token stop) {
    if (stop.stop_requested())
        throw CancellationError();
    const std::lock_guard guard(engineLock());
    const int rate = startedRate();
    if (rate == 0)
        throw VudodUroError::audio("The system voice produced no audio.");
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK)
        throw VudodUroError::invalidRequest("The system voice " + voice + " is not installed.");
    espeak_SetParameter(espeakRATE, prosody.rate, 0);
    espeak_SetParameter(espeakPITCH, prosody.pitch, 0);
    espeak_SetParameter(espeakVOLUME, prosody.volume, 0);
    espeak_SetSynthCallback(collect);

    Capture capture;
    const double seconds = std::isfinite(timeoutSeconds) && timeoutSeconds > 0 ? std::min(timeoutSeconds, 86400.0) : 86400.0;
    capture.deadline = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    capture.stop = stop;
    const unsigned flags = espeakCHARS_UTF8 | (phonemes ? espeakPHONEMES : 0u);
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, &capture);
    espeak_Synchronize();
    if (capture.stopped)
        throw CancellationError();
    if (capture.timedOut)
        throw VudodUroError::audio("The system voice did not finish within " +
                                   std::to_string(static_cast<std::int64_t>(seconds)) + " seconds.");
    return {std::move(capture.samples), rate, std::move(capture.words)};
}

Gate& Gate::shared() {
    static Gate gate;
    return gate;
}

void Gate::acquire() {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    turn_.wait(lock, [&] { return serving_ == ticket; });
}

void Gate::release() {
    {
        const std::lock_guard lock(mutex_);
        ++serving_;
    }
    turn_.notify_all();
}

} // namespace VudodUro::ESpeak
