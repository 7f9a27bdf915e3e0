// The on-device voice model catalogue, the store that downloads and checks its files
// (against a local file server holding small files with their real SHA-256), and the one
// model download underneath.
#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/System/SystemError.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Listening/ModelDownload.h"
#include "VudodUro/Storage/ModelsFolder.h"
#include "VudodUro/Synthesis/LocalVoiceModelStore.h"
#include "VudodUro/Synthesis/VoiceProvider.h"
#include "VudodUro/VudodUroError.h"

#include "tests/Support/LocalServer.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/AudioTestSupport.h"
#include "tests/VudodUro/ModelFileServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

namespace VudodUro {
namespace {

namespace fs = std::filesystem;
using WendlorinTests::LocalServer;
using WendlorinTests::TemporaryFolder;
using VudodUroTests::errorText;
using VudodUroTests::fileText;
using VudodUroTests::filesBelow;
using VudodUroTests::FileServer;
using VudodUroTests::randomBytes;
using VudodUroTests::writeText;

// A model of two parts whose files the server holds: "owner/alpha" with config.json and a
// file in a subfolder, "beta" (no owner, no config.json) with two files.
struct SmallModel {
    FileServer server;
    LocalVoiceModel model;
    std::map<std::string, std::string> bodies;

    SmallModel() {
        model.id = "small";
        model.name = "Small";
        const auto file = [&](const std::string& repo, const std::string& path, std::size_t size, unsigned seed) {
            const std::string url = "/" + repo + "/" + path;
            bodies[url] = randomBytes(size, seed);
            server.put(url, {bodies[url]});
            return LocalVoiceModel::Part::File{path, static_cast<std::int64_t>(size), PlatformKit::sha256Hex(bodies[url]),
                                               server.url(url)};
        };
        model.parts = {
            {"owner/alpha", std::string(40, 'a'), {file("owner/alpha", "config.json", 300, 1), file("owner/alpha", "voices/a.bin", 70'000, 2)}},
            {"beta", std::string(40, 'b'), {file("beta", "one.bin", 90'000, 3), file("beta", "two.bin", 120'000, 4)}}};
    }
};

LocalVoiceModelStore storeIn(const TemporaryFolder& folder) { return {folder.path() / "Voices", nullptr}; }

TEST(LocalVoiceModelCatalogue, EntriesSizesAndFolders) {
    const auto& kokoro = LocalVoiceModel::kokoro();
    EXPECT_EQ(kokoro.size(), 357'364'410);
    EXPECT_EQ(LocalVoiceModel::qwenBase().size(), 4'544'210'194);
    EXPECT_EQ(LocalVoiceModel::qwenDesign().size(), 4'520'192'405);
    EXPECT_EQ(LocalVoiceModel::kokoroModel().size(), 341'742'463);
    EXPECT_EQ(LocalVoiceModel::kokoroPhonemizer().size(), 15'621'947);
    EXPECT_EQ(kokoro.sizeText(), "357.4 MB");
    EXPECT_EQ(LocalVoiceModel::qwenBase().sizeText(), "4.54 GB");
    EXPECT_EQ(LocalVoiceModel::kokoroModel().folder(), "mlx-audio/mlx-community_Kokoro-82M-bf16");
    EXPECT_EQ((LocalVoiceModel::Part{"solo", "r", {}}).folder(), "mlx-audio/solo");
    EXPECT_EQ((LocalVoiceModel::Part{"solo", "r", {}}).size(), 0);

    const auto& files = LocalVoiceModel::kokoroModel().files;
    ASSERT_EQ(files.size(), 30u);
    EXPECT_EQ(files[0].path, "config.json");
    EXPECT_EQ(files[2].path, "voices/af_alloy.safetensors");
    EXPECT_EQ(files[29].path, "voices/bm_lewis.safetensors");
    EXPECT_EQ(files[0].url, "https://huggingface.co/mlx-community/Kokoro-82M-bf16/resolve/"
                            "a71e4d38b236d968966a2002c4c895dbd12b1c3c/config.json");
    const auto& phonemizer = LocalVoiceModel::kokoroPhonemizer().files;
    ASSERT_EQ(phonemizer.size(), 6u);
    EXPECT_EQ(phonemizer[5].path, "gb_silver.json");
    EXPECT_TRUE(phonemizer[5].url.ends_with("/misaki/fba1236595f2d2bf21d414ba6e57d25256afada3/misaki/data/gb_silver.json"));
    EXPECT_EQ(LocalVoiceModel::qwenDesignModel().files[6].path, "speech_tokenizer/config.json");
    // No digest is known until the sources name them.
    EXPECT_TRUE(files[0].sha256.empty());

    for (const std::string id : {"kokoro", "qwen-base", "qwen-design"})
        EXPECT_EQ(LocalVoiceModel::named(id)->id, id);
    EXPECT_EQ(LocalVoiceModel::named("Kokoro"), std::nullopt);
    EXPECT_EQ(LocalVoiceModel::named(""), std::nullopt);

    LocalVoiceModel copy = kokoro;
    EXPECT_EQ(copy, kokoro);
    copy.parts[1].files[3].sha256 = std::string(64, 'f');
    EXPECT_NE(copy, kokoro);

    EXPECT_EQ(localModel(VoiceProviderID::kokoro), &LocalVoiceModel::kokoro());
    EXPECT_EQ(localModel(VoiceProviderID::qwen), &LocalVoiceModel::qwenBase());
    EXPECT_EQ(localModel(VoiceProviderID::system), nullptr);
    EXPECT_EQ(keyProvider(VoiceProviderID::soniox), KeyProvider::soniox);
    EXPECT_EQ(keyProvider(VoiceProviderID::kokoro), std::nullopt);
}

TEST(LocalVoiceModelCatalogue, SourcesFromTheSettingsStore) {
    TemporaryFolder config;
    WendlorinTests::ScopedEnvironment xdg{"XDG_CONFIG_HOME", config.path().string()};
    auto store = *PlatformKit::Defaults::named("voice-model-sources");
    const std::string digest(64, 'c');
    store.set("voiceModelSources", JSONParser::parse(R"({"hub":"http://127.0.0.1:9/hub/","rawFiles":"ftp://elsewhere",
        "phonemizerOwner":"someone","misakiOwner":"../up","sha256":{"someone/kitten-tts-g2p/us_gold.json":")" + digest +
                                                                    R"(","mlx-community/Kokoro-82M-bf16/config.json":"NOTHEX"}})"));
    const auto sources = LocalVoiceModelSources::read(store);
    EXPECT_EQ(sources.hub, "http://127.0.0.1:9/hub");
    EXPECT_EQ(sources.rawFiles, "https://raw.githubusercontent.com");
    EXPECT_EQ(sources.misakiOwner, "");

    const auto catalogue = LocalVoiceModel::catalogue(sources);
    const auto& phonemizer = catalogue[0].parts[1];
    EXPECT_EQ(phonemizer.repo, "someone/kitten-tts-g2p");
    EXPECT_EQ(phonemizer.folder(), "mlx-audio/someone_kitten-tts-g2p");
    EXPECT_EQ(phonemizer.files[2].sha256, digest);
    EXPECT_EQ(phonemizer.files[0].url, "http://127.0.0.1:9/hub/someone/kitten-tts-g2p/resolve/"
                                       "9c692b92682d959d9013a9cfe6a49541997add18/us_bart.safetensors");
    EXPECT_TRUE(catalogue[0].parts[0].files[0].sha256.empty());
}

TEST(LocalVoiceModelStore, DownloadsChecksAndMarksReady) {
    TemporaryFolder folder;
    SmallModel small;
    const auto store = storeIn(folder);
    EXPECT_EQ(store.state(small.model), LocalVoiceModelStore::State::missing());

    std::vector<std::pair<LocalVoiceModelStore::Phase, double>> reports;
    store.download(small.model, [&](LocalVoiceModelStore::Phase phase, double fraction) { reports.emplace_back(phase, fraction); });

    const fs::path models = folder.path() / "Voices" / "models";
    EXPECT_EQ(filesBelow(models), (std::vector<std::string>{"mlx-audio/beta/config.json", "mlx-audio/beta/one.bin",
                                                            "mlx-audio/beta/two.bin", "mlx-audio/owner_alpha/config.json",
                                                            "mlx-audio/owner_alpha/voices/a.bin", "small.ready.json"}));
    EXPECT_EQ(fileText(models / "mlx-audio/beta/two.bin"), small.bodies["/beta/two.bin"]);
    EXPECT_EQ(fileText(models / "mlx-audio/beta/config.json"),
              "{\"wendlorin\": \"Checked by Wendlorin against beta at " + std::string(40, 'b') + ".\"}\n");
    const JSValue marker = JSONParser::parse(fileText(store.readyFile(small.model)));
    EXPECT_EQ(marker.objectValue()->keys(), (std::vector<std::string>{"checkedAt", "model", "parts"}));
    EXPECT_EQ(*marker["model"], JSValue("small"));
    EXPECT_EQ(jsonString(*marker["parts"]),
              R"([{"repo":"owner/alpha","revision":")" + std::string(40, 'a') + R"("},{"repo":"beta","revision":")" +
                  std::string(40, 'b') + R"("}])");
    EXPECT_TRUE(fileText(store.readyFile(small.model)).find("owner\\/alpha") != std::string::npos);
    EXPECT_EQ(store.state(small.model), LocalVoiceModelStore::State::ready());

    // Progress grows to the whole, with a check after each file.
    ASSERT_FALSE(reports.empty());
    int checks = 0;
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_GE(reports[i].second, reports[i - 1].second);
    for (const auto& report : reports)
        checks += report.first == LocalVoiceModelStore::Phase::checking;
    EXPECT_EQ(checks, 4);
    EXPECT_EQ(reports.back(), std::make_pair(LocalVoiceModelStore::Phase::downloading, 1.0));

    // A second download fetches nothing and keeps the placeholder as it stands.
    writeText(models / "mlx-audio/beta/config.json", "{}\n");
    const int fetched = small.server.allRequests();
    reports.clear();
    store.download(small.model, [&](LocalVoiceModelStore::Phase phase, double fraction) { reports.emplace_back(phase, fraction); });
    EXPECT_EQ(small.server.allRequests(), fetched);
    EXPECT_EQ(reports.size(), 4u);
    for (const auto& report : reports)
        EXPECT_EQ(report.first, LocalVoiceModelStore::Phase::downloading);
    EXPECT_EQ(fileText(models / "mlx-audio/beta/config.json"), "{}\n");

    // A file of the right size with other bytes is fetched again.
    writeText(models / "mlx-audio/beta/one.bin", randomBytes(90'000, 99));
    store.download(small.model);
    EXPECT_EQ(small.server.requests("/beta/one.bin"), 2);
    EXPECT_EQ(fileText(models / "mlx-audio/beta/one.bin"), small.bodies["/beta/one.bin"]);

    // Sizes tell a damaged model; the first bad file in catalogue order names it.
    ::truncate((models / "mlx-audio/beta/two.bin").c_str(), 5);
    EXPECT_EQ(store.state(small.model), LocalVoiceModelStore::State::damaged(
                                            "Small's file two.bin has changed. Download the model again in Settings > Voices."));
    fs::remove(models / "mlx-audio/owner_alpha/voices/a.bin");
    EXPECT_EQ(store.state(small.model),
              LocalVoiceModelStore::State::damaged(
                  "Small's file voices/a.bin is missing. Download the model again in Settings > Voices."));

    // Removal takes the marker and the part folders, and only this model's.
    LocalVoiceModel other{"other", "Other", "", "", {{"owner/other", "r", {}}}};
    fs::create_directories(store.partFolder(other.parts[0]));
    writeText(store.readyFile(other), "{}");
    store.remove(small.model);
    EXPECT_EQ(filesBelow(models), (std::vector<std::string>{"other.ready.json"}));
    EXPECT_TRUE(fs::is_directory(store.partFolder(other.parts[0])));
    EXPECT_EQ(store.state(small.model), LocalVoiceModelStore::State::missing());
    EXPECT_NO_THROW(store.remove(small.model));
}

TEST(LocalVoiceModelStore, Refusals) {
    TemporaryFolder folder;
    SmallModel small;
    const auto store = storeIn(folder);
    const fs::path models = folder.path() / "Voices" / "models";

    // A wrong byte in the served file: refused, nothing of it left, no marker.
    auto bad = small.bodies["/beta/one.bin"];
    bad[100] = static_cast<char>(bad[100] ^ 1);
    small.server.put("/beta/one.bin", {bad});
    EXPECT_EQ(errorText([&] { store.download(small.model); }),
              "Small's file one.bin did not download correctly (its size or SHA-256 is not the expected one). Try again.");
    EXPECT_EQ(filesBelow(models), (std::vector<std::string>{"mlx-audio/owner_alpha/config.json", "mlx-audio/owner_alpha/voices/a.bin"}));
    EXPECT_EQ(store.state(small.model), LocalVoiceModelStore::State::missing());

    // The server's refusal is the download's own message.
    small.server.put("/beta/one.bin", {"gone", 404});
    EXPECT_EQ(errorText([&] { store.download(small.model); }), "The model could not be downloaded (HTTP 404).");

    // Too little space is told before anything changes.
    writeText(store.readyFile(small.model), "{}");
    LocalVoiceModel huge = small.model;
    huge.parts[1].files[1].size = std::int64_t(1) << 60;
    const int before = small.server.allRequests();
    EXPECT_EQ(errorText([&] { store.download(huge); }), "There is not enough free space for Small (" + huge.sizeText() + ").");
    EXPECT_TRUE(fs::exists(store.readyFile(small.model)));
    EXPECT_EQ(small.server.allRequests(), before);

    // Without configured digests nothing is fetched.
    LocalVoiceModel unchecked = small.model;
    unchecked.parts[0].files[1].sha256.clear();
    EXPECT_EQ(errorText([&] { store.download(unchecked); }),
              "Small cannot be checked after its download: the SHA-256 of its file voices/a.bin is not configured.");
    EXPECT_EQ(small.server.allRequests(), before);
}

TEST(LocalVoiceModelStore, CancellingDuringTheThirdFileKeepsTheFirstTwo) {
    TemporaryFolder folder;
    SmallModel small;
    small.server.put("/beta/one.bin", {small.bodies["/beta/one.bin"], 200, true});
    const auto store = storeIn(folder);
    const fs::path models = folder.path() / "Voices" / "models";
    const double firstTwo = 70'300.0 / static_cast<double>(small.model.size());

    std::stop_source stop;
    EXPECT_THROW(store.download(
                     small.model,
                     [&](LocalVoiceModelStore::Phase phase, double fraction) {
                         if (phase == LocalVoiceModelStore::Phase::downloading && fraction > firstTwo + 1e-9)
                             stop.request_stop();
                     },
                     stop.get_token()),
                 CancellationError);
    EXPECT_EQ(filesBelow(models), (std::vector<std::string>{"mlx-audio/owner_alpha/config.json", "mlx-audio/owner_alpha/voices/a.bin"}));
    EXPECT_FALSE(fs::exists(store.readyFile(small.model)));
}

TEST(LocalVoiceModelStore, ApplicationFolders) {
    TemporaryFolder folder;
    WendlorinTests::ScopedEnvironment xdg{"XDG_CONFIG_HOME", (folder / "config").string()};
    WendlorinTests::ScopedEnvironment suite{"WENDLORIN_SETTINGS_SUITE", "local-models-test"};
    const auto environment = [&](const std::string& demo) {
        return [demo](std::string_view name) -> std::optional<std::string> {
            if (name == "WENDLORIN_DEMO_FOLDER")
                return demo;
            if (name == "XDG_DATA_HOME")
                return std::string("/data");
            return std::nullopt;
        };
    };
    EXPECT_EQ(LocalVoiceModelStore::appVoicesFolder(environment("/tmp/demo")), fs::path("/tmp/demo/Support/Voices"));
    EXPECT_EQ(LocalVoiceModelStore::appVoicesFolder(environment("tmp/demo")), fs::path("/data/wendlorin/Voices"));

    const auto store = LocalVoiceModelStore::app(environment("tmp/demo"));
    EXPECT_EQ(store.readyFile(LocalVoiceModel::kokoro()), fs::path("/data/wendlorin/Voices/models/kokoro.ready.json"));
    ModelsFolderSetting::app().setCustomFolder(fs::path("/Volumes/Models"));
    EXPECT_EQ(store.readyFile(LocalVoiceModel::kokoro()), fs::path("/Volumes/Models/Voices/kokoro.ready.json"));
    PlatformKit::Defaults::application().set("modelsFolder", DodedaZid::JSONValue("relative/Models"));
    EXPECT_EQ(store.modelsFolder(), fs::path("/data/wendlorin/Voices/models"));
}

TEST(ModelDownload, StatusesProgressAndDestinations) {
    TemporaryFolder folder;
    FileServer server;
    server.put("/ok", {randomBytes(50'000, 5)});
    server.put("/unsized", {randomBytes(20'000, 6), 200, false, true});
    server.put("/299", {"fine", 299});
    server.put("/300", {"moved", 300});

    std::vector<double> reports;
    ModelDownload::run(server.url("/ok"), folder / "ok", 50'000, [&](double f) { reports.push_back(f); });
    EXPECT_EQ(fileText(folder / "ok").size(), 50'000u);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 1.0);

    // Without a length the expected size is the whole; more than expected stays at 1.
    reports.clear();
    ModelDownload::run(server.url("/unsized"), folder / "unsized", 10'000, [&](double f) { reports.push_back(f); });
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 1.0);
    for (const double f : reports)
        EXPECT_LE(f, 1.0);
    reports.clear();
    ModelDownload::run(server.url("/unsized"), folder / "unsized-zero", 0, [&](double f) { reports.push_back(f); });
    EXPECT_EQ(reports, std::vector<double>{1.0});

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/missing", "The model could not be downloaded (HTTP 404)."},
        {"/300", "The model could not be downloaded (HTTP 300)."},
    };
    for (const auto& [path, message] : cases) {
        EXPECT_EQ(errorText([&] { ModelDownload::run(server.url(path), folder / "refused", 10); }), message);
        EXPECT_FALSE(fs::exists(folder / "refused"));
    }
    ModelDownload::run(server.url("/299"), folder / "299", 4);
    EXPECT_EQ(fileText(folder / "299"), "fine");

    // An existing destination is never overwritten.
    try {
        ModelDownload::run(server.url("/ok"), folder / "299", 50'000);
        ADD_FAILURE() << "an existing destination was accepted";
    } catch (const PlatformKit::SystemError& error) {
        EXPECT_EQ(error.error(), EEXIST);
    }
    EXPECT_EQ(fileText(folder / "299"), "fine");

    // Nothing listening, and an address that is not HTTP.
    const std::string closed = "http://127.0.0.1:1/x";
    EXPECT_TRUE(errorText([&] { ModelDownload::run(closed, folder / "closed", 10); })
                    .starts_with("The model could not be downloaded: "));
    EXPECT_TRUE(errorText([&] { ModelDownload::run("file:///etc/hostname", folder / "file", 10); })
                    .starts_with("The model could not be downloaded: "));
    EXPECT_FALSE(fs::exists(folder / "file"));
    // Only the finished files: no body of a refusal or a failure is left beside them.
    EXPECT_EQ(filesBelow(folder.path()), (std::vector<std::string>{"299", "ok", "unsized", "unsized-zero"}));
}

} // namespace
} // namespace VudodUro
