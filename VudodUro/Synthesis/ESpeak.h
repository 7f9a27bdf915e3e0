#pragma once
// The system's speech engine, eSpeak NG, as the system voices use it: its installed
// voices, one synchronous synthesis with word events, and the gate that lets one render
// at a time through (eSpeak keeps one engine per process).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace VudodUro::ESpeak {

struct Voice {
    // The voice's file inside eSpeak's data ("gmw/en-US").
    std::string identifier;
    std::string name;
    // The first language the voice speaks, as a tag ("en-US", "de").
    std::string language;
};

// Every installed voice that eSpeak speaks itself (not the MBROLA ones), read afresh;
// empty when eSpeak cannot start.
std::vector<Voice> voices();

struct Prosody {
    // Words per minute, 80 to 450.
    int rate = 175;
    // 0 to 100, 50 being the voice's own.
    int pitch = 50;
    // 0 to 200, 100 being the voice's own.
    int volume = 100;
};

struct Word {
    // Milliseconds into the speech.
    std::int64_t milliseconds = 0;
    // Where the word starts in the text, in Unicode scalars from 0, and its length.
    std::int64_t position = 0;
    std::int64_t length = 0;
};

struct Speech {
    std::vector<float> samples;
    int sampleRate = 0;
    std::vector<Word> words;
};

// Speaks UTF-8 text with the voice. With phonemes, "[[…]]" holds eSpeak phoneme
// mnemonics. Throws audio "The system voice did not finish within <seconds> seconds."
// when the deadline passes (the synthesis is stopped), CancellationError on a stop
// request, and invalidRequest "The system voice <voice> is not installed." when eSpeak
// cannot load the voice.
Speech speak(const std::string& text, const std::string& voice, const Prosody& prosody, bool phonemes,
             double timeoutSeconds, std::stop_token stop = {});

// First come, first served: renders from every thread pass one at a time.
class Gate {
public:
    static Gate& shared();
    void acquire();
    void release();

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
};

// Holds the shared gate for a scope.
class GateTurn {
public:
    GateTurn() { Gate::shared().acquire(); }
    ~GateTurn() { Gate::shared().release(); }
    GateTurn(const GateTurn&) = delete;
    GateTurn& operator=(const GateTurn&) = delete;
};

} // namespace VudodUro::ESpeak
