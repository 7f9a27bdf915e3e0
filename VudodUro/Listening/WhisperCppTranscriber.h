#pragma once
// Whisper on this computer through a whisper.cpp command-line tool run as a child process:
// the samples go to the tool as a WAV file in a folder of the call's own, and its text file
// (or, without one, its standard output) is the transcript.
#include "VudodUro/Listening/SpeechTranscriber.h"

#include <filesystem>
#include <string>
#include <vector>

namespace VudodUro {

class WhisperCppTranscriber : public SpeechTranscriber {
public:
    WhisperCppTranscriber(std::filesystem::path executable, std::filesystem::path modelFile, std::string language,
                          double timeout)
        : executable(std::move(executable)), modelFile(std::move(modelFile)), language(std::move(language)),
          timeout(timeout) {}

    std::filesystem::path executable;
    std::filesystem::path modelFile;
    // Passed to the tool unchanged.
    std::string language;
    // The longest run of the tool, in seconds.
    double timeout;

    // -m model -f wav -l language -nt -np -otxt -of outputBase [--prompt glossary]
    std::vector<std::string> arguments(const std::filesystem::path& wav, const std::filesystem::path& outputBase,
                                       const std::string& glossary) const;

    std::string model() const override { return modelFile.filename().string(); }
    // Throws listening errors when the tool or the model is missing, "whisper.cpp failed
    // (exit <status>): <standard error>" when the tool ends badly (also after its time-out).
    std::string transcribe(std::span<const float> samples, const std::string& expectedText, const std::string& glossary,
                           std::stop_token stop = {}) override;
    // Hears in the base language of the hints' first language ("en" without one).
    std::string transcribe(std::span<const float> samples, const std::string& expectedText,
                           const TranscriptionHints& hints, std::stop_token stop = {}) override;
};

} // namespace VudodUro
