// The Qwen voices: the languages the model speaks and the person's own voices on disk.
#include "PlatformKit/Files/FileIO.h"
#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/Synthesis/QwenVoices.h"
#include "VudodUro/VudodUroError.h"

#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace VudodUro {
namespace {

namespace fs = std::filesystem;

class QwenLibrary : public testing::Test {
protected:
    WendlorinTests::TemporaryFolder temporary;
    QwenVoiceLibrary library{temporary.path() / "qwen" / "voices"};

    // A recording of a tone that lasts the given seconds, at 24 kHz.
    fs::path recording(double seconds, const std::string& name = "sample.wav") const {
        const auto samples = VudodUroTests::sine(220, 24000, static_cast<std::size_t>(seconds * 24000), 0.3);
        const Bytes wav = CanonicalAudio::wavBytes(samples, 24000);
        const fs::path path = temporary.path() / name;
        PlatformKit::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()));
        return path;
    }
};

TEST(QwenLanguage, TheTenLanguagesItSpeaks) {
    EXPECT_EQ(QwenLanguage::modelName("EN-gb"), "English");
    EXPECT_EQ(QwenLanguage::modelName("pt-BR"), "Portuguese");
    EXPECT_EQ(QwenLanguage::modelName("zh_Hant"), "Chinese");
    EXPECT_EQ(QwenLanguage::modelName("nl-NL"), std::nullopt);
    EXPECT_EQ(VudodUroTests::errorText([] { QwenLanguage::requireModelName("nl-NL"); }),
              "Qwen voices do not speak Dutch (Netherlands). Choose a language Qwen speaks, or another voice provider.");
}

TEST_F(QwenLibrary, AddRenameListAndDelete) {
    const auto voice =
        library.add("  Studio voice \n", QwenOwnVoice::Kind::recorded, std::nullopt, " Hello there. ", recording(4.0));
    EXPECT_EQ(voice.name, "Studio voice");
    EXPECT_EQ(voice.sampleText, "Hello there.");
    EXPECT_TRUE(QwenVoiceLibrary::isValidID(voice.id));
    EXPECT_EQ(voice.id.size(), 12u);
    EXPECT_EQ(voice.detail(), "From a recording");

    // The sample is canonical: 48 kHz mono, the recording's length.
    const auto stored = PlatformKit::readFile(library.sampleURL(voice.id));
    const auto [samples, rate] = CanonicalAudio::readWav(std::span(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()));
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(samples.size(), 4u * 48000u);
    const auto record = JSONParser::parse(PlatformKit::readFile(library.voiceFolder(voice.id) / "voice.json"));
    EXPECT_EQ(record.objectValue()->keys(), (std::vector<std::string>{"created", "id", "kind", "name", "sampleText"}));
    EXPECT_EQ(*record["kind"], JSValue("recorded"));

    const auto described = library.add("Calm", QwenOwnVoice::Kind::described, " a calm voice ", "Words.", recording(30.4, "long"));
    EXPECT_EQ(described.detail(), "Described: a calm voice");
    EXPECT_EQ(library.voices().size(), 2u);

    library.rename(voice.id, " Renamed ");
    EXPECT_EQ(library.voice(voice.id)->name, "Renamed");
    EXPECT_EQ(VudodUroTests::errorText([&] { library.rename(voice.id, "  "); }), "Give the voice a name.");

    library.remove(voice.id);
    EXPECT_FALSE(fs::exists(library.voiceFolder(voice.id)));
    EXPECT_EQ(library.voices(), std::vector<QwenOwnVoice>{described});
    EXPECT_EQ(VudodUroTests::errorText([&] { library.rename(voice.id, "Again"); }), "That Qwen voice is no longer on this computer.");
    for (const char* id : {"own-../qwen", "own-x/y", "..", "own-missing"})
        EXPECT_NO_THROW(library.remove(id)) << id;
    EXPECT_TRUE(fs::exists(library.folder()));
}

TEST_F(QwenLibrary, RecordingsOutsideThreeToThirtySecondsAreRefused) {
    EXPECT_EQ(VudodUroTests::errorText([&] { library.add(" ", QwenOwnVoice::Kind::recorded, std::nullopt, "", recording(4)); }),
              "Give the voice a name.");
    EXPECT_EQ(VudodUroTests::errorText([&] { library.add("A", QwenOwnVoice::Kind::described, std::nullopt, " ", recording(4)); }),
              "Type what is said in the recording: Qwen needs the words to copy the voice.");
    EXPECT_EQ(VudodUroTests::errorText([&] { library.add("A", QwenOwnVoice::Kind::recorded, std::nullopt, "x", recording(2)); }),
              "The recording is 2.0 seconds long. Choose one of at least 3 seconds.");
    EXPECT_EQ(VudodUroTests::errorText([&] { library.add("A", QwenOwnVoice::Kind::recorded, std::nullopt, "x", recording(2.95)); }),
              "The recording is 3.0 seconds long. Choose one of at least 3 seconds.");
    EXPECT_EQ(VudodUroTests::errorText([&] { library.add("A", QwenOwnVoice::Kind::recorded, std::nullopt, "x", recording(31)); }),
              "The recording is 31 seconds long. Choose one of at most 30 seconds: a few clear sentences are enough.");
    EXPECT_TRUE(library.voices().empty());
    EXPECT_FALSE(fs::exists(library.folder()));
}

TEST_F(QwenLibrary, OnlyValidFoldersWithSampleAndRecordAreListed) {
    const auto write = [&](const std::string& id, const std::string& created, bool sample = true) {
        fs::create_directories(library.voiceFolder(id));
        if (sample)
            PlatformKit::writeFileAtomically(library.sampleURL(id), "RIFF");
        PlatformKit::writeFileAtomically(library.voiceFolder(id) / "voice.json",
                                         R"({"created":")" + created + R"(","id":")" + id +
                                             R"(","kind":"recorded","name":"N","sampleText":"T"})");
    };
    write("own-b", "2026-01-01T00:00:00Z");
    write("own-a", "2026-01-01T00:00:00Z");
    write("own-x", "2025-01-01T00:00:00Z");
    write("own-no-sample", "2025-01-01T00:00:00Z", false);
    write("own_under", "2025-01-01T00:00:00Z");
    write("own-" + std::string(37, 'z'), "2025-01-01T00:00:00Z");
    write("voice-1", "2025-01-01T00:00:00Z");
    fs::create_directories(library.voiceFolder("own-bad"));
    PlatformKit::writeFileAtomically(library.sampleURL("own-bad"), "RIFF");
    PlatformKit::writeFileAtomically(library.voiceFolder("own-bad") / "voice.json", R"({"id":"own-bad","kind":"sung"})");

    std::vector<std::string> ids;
    for (const auto& voice : library.voices())
        ids.push_back(voice.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"own-x", "own-a", "own-b"}));
    EXPECT_EQ(library.voice("own-bad"), std::nullopt);
    EXPECT_TRUE(QwenVoiceLibrary::isValidID("own-" + std::string(36, 'z')));
    EXPECT_FALSE(QwenVoiceLibrary::isValidID("own-" + std::string(37, 'z')));
    // A damaged record still goes with its folder.
    library.remove("own-bad");
    EXPECT_FALSE(fs::exists(library.voiceFolder("own-bad")));
}

} // namespace
} // namespace VudodUro
