// The listening check: a take made by the system voice and stored in a tutorial folder,
// heard by this computer's recognizer; the sha checks; and the verdicts, second opinions,
// glossary evidence and excused passages with a scripted listener.
#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/JSON/Fingerprint.h"
#include "VudodUro/Listening/ListenerSetting.h"
#include "VudodUro/Listening/ListeningCheck.h"
#include "VudodUro/Listening/SpeechRecognition.h"
#include "VudodUro/Storage/VoiceStore.h"
#include "VudodUro/Synthesis/SystemVoiceProvider.h"
#include "VudodUro/Synthesis/VoiceGenerator.h"
#include "VudodUro/VudodUroError.h"

#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/AudioTestSupport.h"
#include "tests/VudodUro/ModelFileServer.h"

#include <gtest/gtest.h>

#include <deque>

namespace VudodUro {
namespace {

namespace fs = std::filesystem;
using VudodUroTests::errorText;
using VudodUroTests::fileText;
using VudodUroTests::filesBelow;
using VudodUroTests::writeText;

const auto now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'735'787'045'678));

// Answers from a script, one a listen; records what each listen was told.
struct Scripted : SpeechTranscriber {
    std::deque<std::string> answers;
    std::optional<std::string> second;
    bool pays = false, firstWithGlossary = true, glossary = true, otherLanguages = false, ownSpelling = false;
    std::vector<std::string> glossaries;
    int secondListens = 0;

    std::string model() const override { return "scripted"; }
    std::string transcribe(std::span<const float>, const std::string&, const std::string& given, std::stop_token) override {
        glossaries.push_back(given);
        if (answers.empty())
            throw VudodUroError::listening("The scripted listener has nothing more to say.");
        std::string next = answers.front();
        answers.pop_front();
        return next;
    }
    using SpeechTranscriber::transcribe;
    bool spellsItsOwnWay() const override { return ownSpelling; }
    bool hearsOtherLanguages() const override { return otherLanguages; }
    bool takesGlossary() const override { return glossary; }
    std::optional<std::string> secondListen(std::span<const float>, const TranscriptionHints&, std::stop_token) override {
        ++secondListens;
        return second;
    }
    bool firstListenTakesGlossary() const override { return firstWithGlossary; }
    bool paysPerListen() const override { return pays; }
};

Bytes silentWav() {
    Bytes bytes = CanonicalAudio::wavHeader(4800, 48000);
    const Bytes body = CanonicalAudio::pcm16(std::vector<float>(4800, 0.0f));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST(ListeningCheck, TakeChecksComeBeforeAnyListen) {
    auto listener = std::make_shared<Scripted>();
    const ListeningCheck check{listener, ListeningProfile::fernhale(), "en"};
    const Bytes wav = silentWav();
    const std::string sha = Fingerprint::sha256Hex(wav);
    Bytes changed = wav;
    changed[100] ^= 1;
    std::string upper = sha;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::vector<std::tuple<Bytes, std::string, std::string, std::string>> cases = {
        {wav, sha, "1bad", "Invalid scene or narration ID."},
        {wav, "", "n1", "The current voice has no recorded sha; regenerate or re-import it."},
        {wav, upper, "n1", "The voice file changed on disk; refresh the project in Studio."},
        {changed, sha, "n1", "The voice file changed on disk; refresh the project in Studio."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorText([&] { check.listen(std::get<0>(c), std::get<1>(c), "intro", std::get<2>(c), "Hello", now); }),
                  std::get<3>(c));
    EXPECT_TRUE(listener->glossaries.empty());
    // The listener's own failure passes through.
    EXPECT_EQ(errorText([&] { check.listen(wav, sha, "intro", "n1", "Hello", now); }),
              "The scripted listener has nothing more to say.");
}

TEST(ListeningCheck, VerdictsOpinionsAndGlossaryEvidence) {
    const Bytes wav = silentWav();
    const std::string sha = Fingerprint::sha256Hex(wav);
    const std::string text = "Open Fernhale and pick Tailwind.";
    struct Case {
        const char* name;
        std::function<void(Scripted&)> script;
        int listens;
        ListenRecord::Status status;
        std::string heard;
        std::vector<std::string> onlyWithGlossary;
        std::optional<std::string> withoutGlossary;
    };
    const std::vector<Case> cases = {
        {"free listener hears both names without the glossary",
         [](Scripted& s) { s.answers = {" Open Fernhale and pick Tailwind. ", "open fernhale and pick tail wind"}; }, 2,
         ListenRecord::Status::match, "Open Fernhale and pick Tailwind.", {}, std::nullopt},
        {"free listener misses one name without the glossary",
         [](Scripted& s) { s.answers = {"Open Fernhale and pick Tailwind.", "open fern hail and pick tailwind"}; }, 2,
         ListenRecord::Status::match, "Open Fernhale and pick Tailwind.", {"Fernhale"}, "open fern hail and pick tailwind"},
        {"paid listener listens once", [](Scripted& s) {
             s.pays = true;
             s.answers = {"Open Fernhale and pick Tailwind."};
         }, 1, ListenRecord::Status::match, "Open Fernhale and pick Tailwind.", {}, std::nullopt},
        {"first listen without glossary, second opinion matches", [](Scripted& s) {
             s.firstWithGlossary = false;
             s.answers = {"Open fern hail and pick Tailwind."};
             s.second = "Open Fernhale and pick Tailwind.";
         }, 1, ListenRecord::Status::match, "Open Fernhale and pick Tailwind.", {"Fernhale"}, "Open fern hail and pick Tailwind."},
        {"second opinion also mismatches", [](Scripted& s) {
             s.answers = {"Open Fernhale and pick Bootstrap."};
             s.second = "Open a window.";
         }, 1, ListenRecord::Status::mismatch, "Open Fernhale and pick Bootstrap.", {}, std::nullopt},
        {"listener without glossary", [](Scripted& s) {
             s.glossary = false;
             s.answers = {"Open Fernhale and pick Tailwind."};
         }, 1, ListenRecord::Status::match, "Open Fernhale and pick Tailwind.", {}, std::nullopt},
        {"failed listen without glossary leaves no evidence",
         [](Scripted& s) { s.answers = {"Open Fernhale and pick Tailwind."}; }, 2, ListenRecord::Status::match,
         "Open Fernhale and pick Tailwind.", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto listener = std::make_shared<Scripted>();
        c.script(*listener);
        const ListeningCheck check{listener, ListeningProfile::fernhale(), "en"};
        const auto outcome = check.listen(wav, sha, "intro", "n1", text, now);
        EXPECT_EQ(static_cast<int>(listener->glossaries.size()), c.listens) << c.name;
        EXPECT_EQ(outcome.record.status, c.status) << c.name;
        EXPECT_EQ(outcome.record.heard, c.heard) << c.name;
        EXPECT_EQ(outcome.record.heardOnlyWithGlossary, c.onlyWithGlossary) << c.name;
        EXPECT_EQ(outcome.record.heardWithoutGlossary, c.withoutGlossary) << c.name;
        EXPECT_EQ(outcome.record.glossary, listener->glossary ? ListeningProfile::fernhale().glossary : "") << c.name;
        EXPECT_EQ(outcome.record.createdAt, "2025-01-02T03:04:05.678Z");
        EXPECT_EQ(outcome.record.sha, sha);
        EXPECT_EQ(outcome.record.model, "scripted");
        if (c.listens == 2) {
            EXPECT_EQ(listener->glossaries, (std::vector<std::string>{ListeningProfile::fernhale().glossary, ""})) << c.name;
        }
    }
}

TEST(ListeningCheck, OtherLanguagePassagesAndSpelling) {
    const Bytes wav = silentWav();
    const std::string sha = Fingerprint::sha256Hex(wav);
    const std::string text = "Say <voice lang='de'>guten Tag</voice> to the colour picker.";
    for (const bool hears : {false, true}) {
        auto listener = std::make_shared<Scripted>();
        listener->otherLanguages = hears;
        listener->ownSpelling = true;
        listener->answers = {"Say gluten tack to the color picker."};
        const auto outcome = ListeningCheck{listener, ListeningProfile::fernhale(), "en"}.listen(wav, sha, "intro", "n1", text, now);
        EXPECT_EQ(outcome.record.text, "Say guten Tag to the colour picker.");
        if (hears) {
            EXPECT_EQ(outcome.record.status, ListenRecord::Status::mismatch);
            EXPECT_EQ(outcome.record.notCompared, std::vector<ListenRecord::OtherLanguageWords>{});
            EXPECT_EQ(outcome.comparison.differences.size(), 2u);
        } else {
            EXPECT_EQ(outcome.record.status, ListenRecord::Status::match);
            EXPECT_EQ(outcome.record.notCompared, (std::vector<ListenRecord::OtherLanguageWords>{{"guten Tag", "de"}}));
            EXPECT_EQ(outcome.record.wordErrorRate, 0);
        }
    }
}

// A take spoken by the system voice, saved in a tutorial folder, heard by PocketSphinx.
TEST(ListeningCheck, SystemVoiceTakeHeardOnThisComputer) {
    if (!SpeechRecognition::isAvailable("en-US"))
        GTEST_SKIP() << "the pocketsphinx-en-us package is not installed";
    WendlorinTests::TemporaryFolder project;
    const auto provider = VoiceProviders::make(VoiceProviderID::system, nullptr, nullptr);
    // A short plain sentence, spoken slowly: the recognizer's US English model hears
    // eSpeak's voice poorly at its usual pace. eSpeak's output differs a little from one
    // synthesis to the next, and the recognizer now and then mishears one of them, so a
    // few takes are allowed.
    SynthesisRequest request;
    request.text = "Stop the music.";
    request.voiceId = "gmw/en-US";
    request.settings = VoiceSettings{SystemVoiceSettings{"en-US", 0.25f, 1.0f, 1.0f}};
    request.language = "en-US";
    const VoiceStore store{project.path()};
    const ListeningCheck check{std::make_shared<PocketSphinxTranscriber>("en-US"), ListeningProfile::fernhale(), "en"};
    VoiceEntry entry;
    ListeningOutcome checked;
    for (int take = 0; take < 4; ++take) {
        const GeneratedVoice voice = VoiceGenerator{}.generate(request, *provider);
        entry = store.save(voice, "intro", "n1", request.text, std::nullopt, std::nullopt, std::nullopt, now,
                           VoiceStore::token("audio"));
        checked = check.check(project.path(), entry, "intro", "n1", request.text, now);
        if (checked.record.status == ListenRecord::Status::match)
            break;
    }
    EXPECT_EQ(checked.record.status, ListenRecord::Status::match) << checked.record.heard;
    EXPECT_EQ(checked.comparison.wordErrorRate, 0);
    EXPECT_EQ(checked.record.sha, *entry.sha);
    EXPECT_EQ(checked.record.model, "pocketsphinx-en-US");
    EXPECT_FALSE(fs::exists(project / "analysis"));

    // listen replaces the part's record.
    writeText(project / "analysis/listen/intro/n1.json", "{}");
    const auto listened = check.listen(project.path(), entry, "intro", "n1", request.text, now);
    EXPECT_EQ(ListenRecords::read(project.path(), "intro", "n1"), ListenRecord::fromJSON(listened.record.jsonValue()));
    EXPECT_EQ(filesBelow(project / "analysis"), std::vector<std::string>{"listen/intro/n1.json"});

    // A take changed on disk is refused before listening; an entry without sha too.
    auto bytes = fileText(project / entry.path);
    bytes[bytes.size() - 1] ^= 1;
    writeText(project / entry.path, bytes);
    EXPECT_EQ(errorText([&] { check.check(project.path(), entry, "intro", "n1", request.text, now); }),
              "The voice file changed on disk; refresh the project in Studio.");
    VoiceEntry unsigned_ = entry;
    unsigned_.sha.reset();
    EXPECT_EQ(errorText([&] { check.check(project.path(), unsigned_, "intro", "n1", request.text, now); }),
              "The current voice has no recorded sha; regenerate or re-import it.");
}

TEST(SpeechRecognition, StatusAndListenerAnswers) {
    PocketSphinxTranscriber listener("en-US");
    EXPECT_EQ(listener.model(), "pocketsphinx-en-US");
    EXPECT_TRUE(listener.spellsItsOwnWay());
    EXPECT_FALSE(listener.firstListenTakesGlossary());
    EXPECT_EQ(listener.secondListen(std::vector<float>(16), TranscriptionHints{"Fernhale", {"en"}, {}}), std::nullopt);
    EXPECT_EQ(SpeechRecognition::status("de"), SpeechRecognition::Status::unsupported);
    EXPECT_EQ(errorText([] { SpeechRecognition::install("de"); }),
              "This computer's speech recognition is not available here (it needs the pocketsphinx-en-us package).");
    EXPECT_EQ(errorText([] { PocketSphinxTranscriber("de").transcribe(std::vector<float>(16), "", std::string()); }),
              "This computer's speech recognition does not support de.");
    EXPECT_EQ(SpeechRecognition::locale("en-GB"), "en-US");
}

TEST(ListenerSetting, StoredChoiceAndItsAnswers) {
    WendlorinTests::TemporaryFolder config;
    WendlorinTests::ScopedEnvironment home{"XDG_CONFIG_HOME", config.path().string()};
    const ListenerSetting setting(*PlatformKit::Defaults::named("listener-test"));
    EXPECT_EQ(setting.choice(), ListenerSetting::Choice::mac);
    PlatformKit::Defaults::named("listener-test")->set("listener", DodedaZid::JSONValue("Whisper"));
    EXPECT_EQ(setting.choice(), ListenerSetting::Choice::mac);
    PlatformKit::Defaults::named("listener-test")->set("listener", DodedaZid::JSONValue("whisper"));
    EXPECT_EQ(setting.choice(), ListenerSetting::Choice::whisper);
    setting.write(ListenerSetting::Choice::soniox);
    EXPECT_EQ(*PlatformKit::Defaults::named("listener-test")->value("listener"), DodedaZid::JSONValue("soniox"));
    EXPECT_EQ(setting.choice(), ListenerSetting::Choice::soniox);

    std::vector<std::string> names;
    for (const auto choice : ListenerSetting::allCases) {
        names.emplace_back(ListenerSetting::rawValue(choice));
        EXPECT_EQ(ListenerSetting::choiceNamed(ListenerSetting::rawValue(choice)), choice);
        const bool paid = choice != ListenerSetting::Choice::mac && choice != ListenerSetting::Choice::whisper;
        EXPECT_EQ(ListenerSetting::isPaid(choice), paid);
        EXPECT_EQ(ListenerSetting::keyProvider(choice).has_value(), paid);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"mac", "whisper", "elevenlabs", "openai", "soniox"}));
    EXPECT_EQ(ListenerSetting::displayName(ListenerSetting::Choice::mac), "this computer's speech recognition");
    EXPECT_EQ(ListenerSetting::keyProvider(ListenerSetting::Choice::openai), KeyProvider::openAI);
}

} // namespace
} // namespace VudodUro
