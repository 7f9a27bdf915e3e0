#include "VudodUro/Listening/SpeechRecognition.h"

#include "VudodUro/Cancellation.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"
#include "VudodUro/VudodUroError.h"

#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>

#ifndef VUDODURO_POCKETSPHINX_MODELS
#define VUDODURO_POCKETSPHINX_MODELS "/usr/share/pocketsphinx/model"
#endif

namespace VudodUro {

namespace {

const std::filesystem::path modelFolder = std::filesystem::path(VUDODURO_POCKETSPHINX_MODELS) / "en-us";

// PocketSphinx keeps process-wide state (its log); one recognition at a time.
std::mutex& recognizerLock() {
    static std::mutex lock;
    return lock;
}

// "word(2)" is the second pronunciation of "word".
std::string plainWord(std::string word) {
    if (const auto open = word.find('('); open != std::string::npos && word.ends_with(')'))
        word.erase(open);
    return word;
}

} // namespace

namespace SpeechRecognition {

std::string locale(std::string_view narrationLanguage) {
    const std::string base = NarrationMarkup::baseLanguage(narrationLanguage);
    return base == "en" ? "en-US" : base;
}

bool isAvailable(std::string_view locale) {
    std::error_code ignored;
    return locale == "en-US" && std::filesystem::is_regular_file(modelFolder / "en-us.lm.bin", ignored) &&
           std::filesystem::is_regular_file(modelFolder / "cmudict-en-us.dict", ignored) &&
           std::filesystem::is_directory(modelFolder / "en-us", ignored);
}

Status status(std::string_view locale) { return isAvailable(locale) ? Status::ready : Status::unsupported; }

void install(std::string_view locale) {
    if (!isAvailable(locale))
        throw VudodUroError::listening(
            "This computer's speech recognition is not available here (it needs the pocketsphinx-en-us package).");
}

} // namespace SpeechRecognition

std::string PocketSphinxTranscriber::transcribe(std::span<const float> samples, const std::string&, const std::string&,
                                                std::stop_token stop) {
    std::string text;
    for (const auto& segment : transcribeTimed(samples, stop).segments)
        text += (text.empty() || segment.text.empty() ? "" : " ") + segment.text;
    return text;
}

TimedTranscript PocketSphinxTranscriber::transcribeTimed(std::span<const float> samples, std::stop_token stop) const {
    if (locale_ != SpeechRecognition::defaultLocale)
        throw VudodUroError::listening("This computer's speech recognition does not support " + locale_ + ".");
    SpeechRecognition::install(locale_);
    const std::lock_guard guard(recognizerLock());
    const std::string hmm = (modelFolder / "en-us").string(), lm = (modelFolder / "en-us.lm.bin").string(),
                      dict = (modelFolder / "cmudict-en-us.dict").string();
    std::unique_ptr<cmd_ln_t, decltype(&cmd_ln_free_r)> config(
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict", dict.c_str(), "-logfn",
                    "/dev/null", nullptr),
        cmd_ln_free_r);
    if (!config)
        throw VudodUroError::listening("This computer's speech recognition could not load its model.");
    std::unique_ptr<ps_decoder_t, decltype(&ps_free)> decoder(ps_init(config.get()), ps_free);
    if (!decoder)
        throw VudodUroError::listening("This computer's speech recognition could not load its model.");

    std::vector<std::int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float sample) {
        return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    });
    if (ps_start_utt(decoder.get()) < 0)
        throw VudodUroError::listening("This computer's speech recognition could not start.");
    // A second of audio at a time, so that a stop request is seen.
    for (std::size_t at = 0; at < pcm.size(); at += 16000) {
        if (stop.stop_requested())
            throw CancellationError();
        const std::size_t count = std::min<std::size_t>(16000, pcm.size() - at);
        if (ps_process_raw(decoder.get(), pcm.data() + at, count, FALSE, FALSE) < 0)
            throw VudodUroError::listening("This computer's speech recognition could not read the audio.");
    }
    ps_end_utt(decoder.get());

    TimedTranscript transcript{locale_, {}};
    TimedTranscript::Segment segment;
    const double frameRate = cmd_ln_int32_r(config.get(), "-frate");
    for (ps_seg_t* piece = ps_seg_iter(decoder.get()); piece; piece = ps_seg_next(piece)) {
        const char* word = ps_seg_word(piece);
        if (!word || !*word || word[0] == '<' || word[0] == '[')
            continue;
        int first = 0, last = 0;
        ps_seg_frames(piece, &first, &last);
        const double rate = frameRate > 0 ? frameRate : 100.0;
        segment.words.push_back({plainWord(word), first / rate, (last + 1) / rate});
    }
    if (!segment.words.empty()) {
        segment.start = segment.words.front().start;
        segment.end = segment.words.back().end;
        for (const auto& word : segment.words)
            segment.text += (segment.text.empty() ? "" : " ") + word.text;
        transcript.segments.push_back(std::move(segment));
    }
    return transcript;
}

} // namespace VudodUro
