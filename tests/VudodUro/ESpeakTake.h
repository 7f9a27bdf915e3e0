#pragma once
// Real speech for the voice-processing tests: a sentence spoken by eSpeak NG, made
// canonical (48 kHz mono), with a character alignment built from eSpeak's word events the
// way a provider reports one (each word's characters spread over the word, a space between
// words).
#include "VudodUro/Audio/AudioDecoder.h"
#include "VudodUro/Timing/WordTimings.h"

#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace VudodUroTests {

struct SpokenTake {
    std::vector<float> samples;
    VudodUro::CharacterAlignment alignment;
    // Where the last word's sound ends, in samples.
    std::int64_t speechEnd = 0;
};

namespace espeak {

struct Capture {
    std::vector<short> samples;
    // (character offset, length, milliseconds)
    std::vector<std::tuple<int, int, int>> words;
};

inline int collect(short* wav, int count, espeak_EVENT* events) {
    auto* capture = static_cast<Capture*>(events->user_data);
    if (wav && count > 0)
        capture->samples.insert(capture->samples.end(), wav, wav + count);
    for (auto* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e)
        if (e->type == espeakEVENT_WORD)
            capture->words.emplace_back(e->text_position - 1, e->length, e->audio_position);
    return 0;
}

} // namespace espeak

// The sentence (ASCII, no punctuation) spoken in English.
inline SpokenTake speak(const std::string& text) {
    static const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    EXPECT_GT(rate, 0);
    espeak_SetSynthCallback(espeak::collect);
    espeak_SetVoiceByName("en");
    espeak::Capture capture;
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &capture);
    espeak_Synchronize();
    SpokenTake take;
    std::vector<std::uint8_t> bytes(capture.samples.size() * 2);
    for (std::size_t i = 0; i < capture.samples.size(); ++i) {
        const auto v = static_cast<std::uint16_t>(capture.samples[i]);
        bytes[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    take.samples = VudodUro::AudioDecoder::decodeToCanonical(VudodUro::EncodedAudio::pcm16(bytes, rate, 1));
    take.speechEnd = static_cast<std::int64_t>(take.samples.size());
    while (take.speechEnd > 0 && std::abs(take.samples[take.speechEnd - 1]) < 0.01f)
        --take.speechEnd;
    const double end = static_cast<double>(take.speechEnd) / 48000.0;
    take.alignment = {std::vector<std::string>{}, std::vector<double>{}, std::vector<double>{}};
    for (std::size_t w = 0; w < capture.words.size(); ++w) {
        const auto [at, length, ms] = capture.words[w];
        const double start = ms / 1000.0;
        const double stop = w + 1 < capture.words.size() ? std::get<2>(capture.words[w + 1]) / 1000.0 : end;
        if (w > 0) {
            take.alignment.characters->push_back(" ");
            take.alignment.startTimes->push_back(start);
            take.alignment.endTimes->push_back(start);
        }
        for (int k = 0; k < length; ++k) {
            take.alignment.characters->push_back(text.substr(static_cast<std::size_t>(at + k), 1));
            take.alignment.startTimes->push_back(start + (stop - start) * k / length);
            take.alignment.endTimes->push_back(start + (stop - start) * (k + 1) / length);
        }
    }
    return take;
}

} // namespace VudodUroTests
