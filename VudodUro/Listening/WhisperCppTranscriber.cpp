#include "VudodUro/Listening/WhisperCppTranscriber.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/UUID.h"
#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Listening/ChildProcess.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"
#include "VudodUro/VudodUroError.h"

#include <sys/stat.h>
#include <unistd.h>

namespace VudodUro {

std::vector<std::string> WhisperCppTranscriber::arguments(const std::filesystem::path& wav,
                                                          const std::filesystem::path& outputBase,
                                                          const std::string& glossary) const {
    std::vector<std::string> out = {"-m", modelFile.string(), "-f", wav.string(), "-l", language,
                                    "-nt", "-np", "-otxt", "-of", outputBase.string()};
    if (!glossary.empty()) {
        out.push_back("--prompt");
        out.push_back(glossary);
    }
    return out;
}

std::string WhisperCppTranscriber::transcribe(std::span<const float> samples, const std::string&,
                                              const std::string& glossary, std::stop_token stop) {
    struct stat info {};
    if (::stat(executable.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(executable.c_str(), X_OK) != 0)
        throw VudodUroError::listening("The whisper.cpp tool was not found at " + executable.string() + ".");
    if (::stat(modelFile.c_str(), &info) != 0)
        throw VudodUroError::listening("The Whisper model was not found at " + modelFile.string() +
                                       ". Download it first (see VudodUro README).");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vudoduro-listen-" + PlatformKit::UUID::random().text());
    std::filesystem::create_directories(folder);
    struct Cleanup {
        const std::filesystem::path& folder;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{folder};

    Bytes wav = CanonicalAudio::wavHeader(static_cast<std::int64_t>(samples.size()), 16000);
    const Bytes body = CanonicalAudio::pcm16(samples);
    wav.insert(wav.end(), body.begin(), body.end());
    const std::filesystem::path wavFile = folder / "voice.wav";
    PlatformKit::writeFileExclusively(wavFile, std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()));
    const std::filesystem::path outputBase = folder / "transcript";

    const ChildProcess::Result result = ChildProcess::run(executable, arguments(wavFile, outputBase, glossary), timeout, stop);
    if (result.status != 0)
        throw VudodUroError::listening("whisper.cpp failed (exit " + std::to_string(result.status) +
                                       "): " + JSText::prefix(result.standardError, 1000));
    std::string text;
    try {
        text = PlatformKit::readRegularFile(folder / "transcript.txt", ChildProcess::maxOutputBytes);
        // Read as UTF-8: invalid bytes replaced, as the tool's outputs are.
        text = ChildProcess::validUTF8(text);
    } catch (const std::exception&) {
        text = result.standardOutput;
    }
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return JSText::trim(text);
}

std::string WhisperCppTranscriber::transcribe(std::span<const float> samples, const std::string& expectedText,
                                              const TranscriptionHints& hints, std::stop_token stop) {
    WhisperCppTranscriber copy = *this;
    copy.language = NarrationMarkup::baseLanguage(hints.languages.empty() ? "en" : hints.languages.front());
    return copy.transcribe(samples, expectedText, hints.glossary, stop);
}

} // namespace VudodUro
