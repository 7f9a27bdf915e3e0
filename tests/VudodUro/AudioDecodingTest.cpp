#include "VudodUro/Audio/AudioDecoder.h"
#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/Audio/MovieAudio.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/VudodUroError.h"

#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/AudioTestSupport.h"

#include <gtest/gtest.h>

namespace VudodUro {
namespace {

using namespace VudodUroTests;

std::string audioError(const std::function<void()>& run) {
    try {
        run();
    } catch (const VudodUroError& error) {
        EXPECT_EQ(error.kind(), VudodUroError::Kind::audio) << error.what();
        return error.what();
    }
    return "(no error)";
}

class AudioDecoding : public ::testing::Test {
protected:
    WendlorinTests::TemporaryFolder media;
    WendlorinTests::TemporaryFolder temporary;
    // The decoder's temporary files go here, so the test sees every one of them.
    WendlorinTests::ScopedEnvironment tmpdir{"TMPDIR", temporary.path().string()};

    bool temporaryIsEmpty() const { return std::filesystem::is_empty(temporary.path()); }
};

TEST_F(AudioDecoding, FilesOfEveryKindBecomeMono48kHz) {
    // One second: a 440 Hz sine at half scale (the source gives 1/8) on the left, silence on the right, at 44.1 kHz.
    const auto source = media / "source.wav";
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-af",
            "volume=4,pan=stereo|c0=c0|c1=0*c0", "-c:a", "pcm_s16le", source.string()});
    struct Case {
        std::string name, extension;
        std::vector<std::string> codec;
        // The level may move this much in a lossy codec.
        double levelTolerance;
    };
    const std::vector<Case> cases = {
        {"mp3", "mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}, 0.03},
        {"m4a", "m4a", {"-c:a", "aac", "-b:a", "192k"}, 0.03},
        {"opus", "opus", {"-c:a", "libopus", "-b:a", "128k"}, 0.03},
        {"flac", "flac", {"-c:a", "flac"}, 0.002},
        {"wav8", "wav", {"-c:a", "pcm_u8"}, 0.01},
        {"wavfloat", "WAV", {"-c:a", "pcm_f32le"}, 0.002},
        {"wav16", "wav", {"-c:a", "pcm_s16le"}, 0.002},
    };
    // Averaging the channels halves the sine: RMS 0.25 / sqrt(2).
    const double expectedRMS = 0.25 / std::sqrt(2.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = media / (c.name + "." + (c.extension == "WAV" ? "wav" : c.extension));
        std::vector<std::string> arguments = {"-i", source.string()};
        arguments.insert(arguments.end(), c.codec.begin(), c.codec.end());
        arguments.push_back(file.string());
        ffmpeg(arguments);
        const auto samples = AudioDecoder::decodeToCanonical(EncodedAudio::file(readBytes(file), c.extension));
        EXPECT_NEAR(static_cast<double>(samples.size()), 48000.0, 1200.0);
        EXPECT_NEAR(rms(samples, 4800, 43200), expectedRMS, c.levelTolerance);
        EXPECT_GT(strength(samples, 440, 48000), 10 * strength(samples, 880, 48000));
        EXPECT_TRUE(temporaryIsEmpty());
    }
}

TEST_F(AudioDecoding, SizeAndLengthLimits) {
    EXPECT_EQ(audioError([] { AudioDecoder::decodeToCanonical(EncodedAudio::file(Bytes(83'886'081, 0), "mp3")); }),
              "One voice file may be at most 80 MiB.");
    EXPECT_TRUE(temporaryIsEmpty());
    EXPECT_EQ(audioError([] {
                  AudioDecoder::decodeToCanonical(EncodedAudio::float32(std::vector<float>(20'971'521), 48000, 1));
              }),
              "One voice file may be at most 80 MiB.");
    // Exactly 80 MiB: stereo 16-bit, 20,971,520 frames.
    EXPECT_EQ(AudioDecoder::decodeToCanonical(EncodedAudio::pcm16(Bytes(83'886'080, 0), 48000, 2)).size(), 20'971'520u);

    const std::string tenMinutes = "Voice must decode to at most ten minutes of 48 kHz audio.";
    EXPECT_EQ(AudioDecoder::decodeToCanonical(EncodedAudio::pcm16(Bytes(57'600'000, 0), 48000, 1)).size(), 28'800'000u);
    EXPECT_EQ(audioError([] { AudioDecoder::decodeToCanonical(EncodedAudio::pcm16(Bytes(57'600'002, 0), 48000, 1)); }),
              tenMinutes);
    EXPECT_EQ(audioError([] { AudioDecoder::decodeToCanonical(EncodedAudio::pcm16(Bytes(1, 0), 48000, 1)); }), tenMinutes);

    // A small FLAC file of eleven minutes of silence is refused without decoding all of it.
    const auto longFile = media / "long.flac";
    ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "660", "-c:a", "flac", longFile.string()});
    EXPECT_EQ(audioError([&] { AudioDecoder::decodeToCanonical(EncodedAudio::file(readBytes(longFile), "flac")); }),
              tenMinutes);
    EXPECT_TRUE(temporaryIsEmpty());
}

TEST_F(AudioDecoding, RawSamplesAndMixing) {
    const auto samples = AudioDecoder::decodeToCanonical(EncodedAudio::pcm16(Bytes{0x00, 0x80, 0xFF, 0x7F}, 48000, 1));
    EXPECT_EQ(samples, (std::vector<float>{-1.0f, 1.0f}));
    const std::vector<float> three{1, 3, 5};
    EXPECT_EQ(AudioDecoder::mixDown(three, 2), std::vector<float>{2});
    EXPECT_EQ(AudioDecoder::mixDown(three, 1), three);
    EXPECT_EQ(AudioDecoder::mixDown(three, 0), three);
    EXPECT_TRUE(AudioDecoder::mixDown(std::vector<float>{1}, 2).empty());
}

TEST_F(AudioDecoding, ExtensionIsCleanedForTheFileAndQuotedAsGiven) {
    const auto file = media / "voice.m4a";
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.5", "-c:a", "aac", file.string()});
    EXPECT_NEAR(static_cast<double>(AudioDecoder::decodeFile(readBytes(file), "m4a?").first.size()), 24000.0, 1200.0);
    EXPECT_TRUE(temporaryIsEmpty());
    const std::string message =
        audioError([] { AudioDecoder::decodeToCanonical(EncodedAudio::file(Bytes(4000, 0x55), "m4a?")); });
    EXPECT_EQ(message.rfind("Could not decode the provider audio (m4a?): ", 0), 0u) << message;
    EXPECT_TRUE(temporaryIsEmpty());
    // No letters or numbers at all: the file is still named, and decoding still fails cleanly.
    EXPECT_EQ(audioError([] { AudioDecoder::decodeFile(Bytes(100, 1), "?."); }).rfind("Could not decode the provider audio (?.): ", 0), 0u);
    EXPECT_TRUE(temporaryIsEmpty());
}

TEST_F(AudioDecoding, WavFilesTheReaderRefusesGoToTheDecoder) {
    // 8-bit PCM is refused by the WAV reader and decoded by FFmpeg.
    const auto file = media / "eight.wav";
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.25", "-c:a", "pcm_u8", file.string()});
    EXPECT_EQ(AudioDecoder::decodeToCanonical(EncodedAudio::file(readBytes(file), "Wav")).size(), 12000u);
    // A float WAV the reader accepts never reaches a temporary file.
    const std::vector<float> floats = sine(440, 48000, 4800);
    Bytes wav = CanonicalAudio::wavHeader(4800, 48000);
    wav[20] = 3;
    wav[34] = 32;
    wav[40] = 0;
    const std::uint32_t size = 4800 * 4;
    for (int i = 0; i < 4; ++i)
        wav[40 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    const auto* raw = reinterpret_cast<const std::uint8_t*>(floats.data());
    wav.insert(wav.end(), raw, raw + size);
    EXPECT_EQ(AudioDecoder::decodeToCanonical(EncodedAudio::file(wav, "WAV")), floats);
}

TEST(AudioResampling, ExactLengthsAndTheSignalKept) {
    EXPECT_EQ(AudioDecoder::resample(std::vector<float>{0.5f}, 24000, 48000).size(), 2u);
    EXPECT_EQ(AudioDecoder::resample(std::vector<float>(44100, 0.1f), 44100, 48000).size(), 48000u);
    const std::vector<float> same{0.25f, -0.5f};
    EXPECT_EQ(AudioDecoder::resample(same, 0, 0), same);
    EXPECT_TRUE(AudioDecoder::resample({}, 44100, 48000).empty());
    for (const double bad : {0.0, -1.0, 44100.5, 1e12})
        EXPECT_EQ(audioError([&] { AudioDecoder::resample(same, bad, 48000); }),
                  "Could not set up audio sample-rate conversion.");

    // One second of a 1 kHz sine: the strongest frequency stays 1 kHz and the level stays
    // within 0.1 dB (away from the edges).
    const auto input = sine(1000, 44100, 44100);
    const auto output = AudioDecoder::resample(input, 44100, 48000);
    ASSERT_EQ(output.size(), 48000u);
    double best = 0, bestFrequency = 0;
    for (double f = 900; f <= 1100; f += 1) {
        const double s = strength(output, f, 48000);
        if (s > best) {
            best = s;
            bestFrequency = f;
        }
    }
    EXPECT_EQ(bestFrequency, 1000);
    const double dB = 20 * std::log10(rms(output, 2400, 45600) / rms(input, 2205, 41895));
    EXPECT_LT(std::abs(dB), 0.1);
    // The sine is not shifted in time: the samples follow the 48 kHz sine closely.
    const auto reference = sine(1000, 48000, 48000);
    double error = 0;
    for (std::size_t i = 2400; i < 45600; ++i)
        error = std::max(error, std::abs(static_cast<double>(output[i]) - reference[i]));
    EXPECT_LT(error, 0.01);
}

class MovieSound : public ::testing::Test {
protected:
    WendlorinTests::TemporaryFolder folder;
};

TEST_F(MovieSound, EveryStreamIsMixedOverTheRange) {
    const auto movie = folder / "two-tracks.mp4";
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=2", "-f", "lavfi", "-i",
            "sine=frequency=1250:sample_rate=44100:duration=2", "-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v",
            "libx264", "-c:a", "aac", "-shortest", movie.string()});
    const auto all = MovieAudio::pcm16k(movie);
    EXPECT_NEAR(static_cast<double>(all.size()), 32000.0, 1600.0);
    const double a = strength(all, 440, 16000), b = strength(all, 1250, 16000);
    EXPECT_GT(a, 0.02);
    EXPECT_GT(b, 0.02);
    EXPECT_NEAR(a / b, 1.0, 0.3);

    const auto part = MovieAudio::samples(movie, 16000, std::pair{-1.0, 1.0});
    EXPECT_EQ(part.size(), 16000u);
    // The range starts at 0 seconds: its samples are the first second of the whole sound.
    for (std::size_t i = 0; i < 16000; i += 997)
        EXPECT_FLOAT_EQ(part[i], all[i]);

    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(MovieAudio::samples(movie, 16000, std::nullopt, stop.get_token()), CancellationError);
}

TEST_F(MovieSound, MovieWithoutSoundAndUnreadableMovie) {
    const auto movie = folder / "silent.mp4";
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "libx264", movie.string()});
    EXPECT_TRUE(MovieAudio::pcm16k(movie).empty());
    std::ofstream(folder / "junk.mp4") << "not a movie";
    EXPECT_EQ(audioError([&] { MovieAudio::pcm16k(folder / "junk.mp4"); }).rfind("The movie's sound could not be read: ", 0), 0u);
}

} // namespace
} // namespace VudodUro
