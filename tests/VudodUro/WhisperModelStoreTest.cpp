// The Whisper model catalogue and its sources, and the store of the chosen model: download
// from a local server of small GGUF-headed files, the state of the record, the re-check,
// removal and copies of the Fernhale application.
#include "PlatformKit/Defaults/Defaults.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "VudodUro/Cancellation.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "VudodUro/Listening/WhisperModelStore.h"
#include "VudodUro/VudodUroError.h"

#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/AudioTestSupport.h"
#include "tests/VudodUro/ModelFileServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace VudodUro {
namespace {

namespace fs = std::filesystem;
using WendlorinTests::TemporaryFolder;
using VudodUroTests::errorText;
using VudodUroTests::fileText;
using VudodUroTests::filesBelow;
using VudodUroTests::FileServer;
using VudodUroTests::randomBytes;
using VudodUroTests::writeText;
using Phase = WhisperModelStore::Phase;
using Kind = WhisperModelStore::State::Kind;

// Two small models whose GGUF-headed files a local server holds, with their real digests.
struct SmallCatalogue {
    FileServer server;
    std::map<std::string, std::string> bodies;
    std::vector<WhisperModel> models;

    SmallCatalogue() {
        add("tiny", 30'000, 1);
        add("little", 70'000, 2);
    }

    void add(const std::string& id, std::size_t size, unsigned seed) {
        const std::string body = "GGUF" + randomBytes(size - 4, seed);
        bodies[id] = body;
        server.put("/" + id + ".gguf", {body});
        models.push_back({id, "Model " + id, id + ".gguf", static_cast<std::int64_t>(size),
                          PlatformKit::sha256Hex(body), server.url("/" + id + ".gguf"), "MIT"});
    }
};

void shiftModificationTime(const fs::path& file, double seconds) {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    const double now = static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9 + seconds;
    struct timespec times[2] = {info.st_atim, {}};
    times[1].tv_sec = static_cast<time_t>(now);
    times[1].tv_nsec = static_cast<long>((now - static_cast<double>(times[1].tv_sec)) * 1e9);
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST(WhisperModelCatalogue, RowsAndConfiguredSources) {
    const auto& rows = WhisperModel::catalogue(WhisperModelSources{});
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::pair<std::string, std::int64_t>> expected = {{"whisper-large-v3-turbo-Q8_0", 886'381'824},
                                                                         {"whisper-large-v3-Q6_K", 1'297'130'208},
                                                                         {"whisper-small-Q8_0", 269'751'136},
                                                                         {"whisper-base-Q8_0", 84'962'880}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, expected[i].first);
        EXPECT_EQ(rows[i].fileName, expected[i].first + ".gguf");
        EXPECT_EQ(rows[i].size, expected[i].second);
        // Nothing is invented: without configured sources there is no address and no digest.
        EXPECT_EQ(rows[i].url, "");
        EXPECT_EQ(rows[i].sha256, "");
    }
    EXPECT_EQ(WhisperModel::defaultModel().name, "Whisper Large v3 Turbo");
    EXPECT_EQ(WhisperModel::named("whisper-small-Q8_0")->name, "Whisper Small");
    EXPECT_EQ(WhisperModel::named("whisper-small"), std::nullopt);
    EXPECT_EQ(rows[3].sizeText(), "85 MB");

    TemporaryFolder config;
    WendlorinTests::ScopedEnvironment home{"XDG_CONFIG_HOME", config.path().string()};
    auto defaults = *PlatformKit::Defaults::named("whisper-sources");
    const std::string revision(40, 'c'), digest(64, 'd');
    defaults.set("whisperModelSources",
                 DodedaZid::JSONParser::parse(R"({"hub": "http://127.0.0.1:9/", "owner": "models-owner",
                     "revision": {"whisper-base-Q8_0": ")" + revision + R"(", "whisper-small-Q8_0": "HEAD"},
                     "sha256": {"whisper-base-Q8_0": ")" + digest + R"(", "whisper-small-Q8_0": ")" + std::string(64, 'D') + R"("}})"));
    auto sources = WhisperModel::catalogue(WhisperModelSources::read(defaults));
    EXPECT_EQ(sources[3].url, "http://127.0.0.1:9/models-owner/whisper-base-gguf/resolve/" + revision +
                                  "/whisper-base-Q8_0.gguf?download=true");
    EXPECT_EQ(sources[3].sha256, digest);
    // A revision or digest that is not lower-case hexadecimal of its length is not taken.
    EXPECT_EQ(sources[2].url, "");
    EXPECT_EQ(sources[2].sha256, "");

    // Unusable hosts and owners keep the defaults.
    defaults.set("whisperModelSources", DodedaZid::JSONParser::parse(R"({"hub": "file:///etc", "owner": "../up",
                     "revision": {"whisper-base-Q8_0": ")" + revision + R"("}})"));
    const auto refused = WhisperModelSources::read(defaults);
    EXPECT_EQ(refused.hub, "https://huggingface.co");
    EXPECT_EQ(refused.owner, "");
    EXPECT_EQ(WhisperModel::catalogue(refused)[3].url, "");
}

TEST(WhisperModelStore, DownloadStateRecheckAndRemoval) {
    TemporaryFolder folder;
    SmallCatalogue small;
    const WhisperModelStore store{folder.path() / "Listening", nullptr, small.models};
    const fs::path models = folder.path() / "Listening" / "models";
    EXPECT_EQ(store.state(), WhisperModelStore::State{});
    EXPECT_EQ(store.readyModel(), std::nullopt);

    std::vector<std::pair<Phase, double>> reports;
    const auto choice = store.download(small.models[1], [&](Phase phase, double f) { reports.emplace_back(phase, f); });
    EXPECT_EQ(filesBelow(models), std::vector<std::string>{"little.gguf"});
    EXPECT_EQ(fileText(models / "little.gguf"), small.bodies["little"]);
    EXPECT_EQ(choice.model, "little");
    EXPECT_EQ(choice.path, (models / "little.gguf").string());
    EXPECT_EQ(choice.size, 70'000);
    EXPECT_EQ(choice.sha256, small.models[1].sha256);
    EXPECT_TRUE(choice.downloaded);
    EXPECT_EQ(choice.checkedAt.size(), 20u);
    EXPECT_EQ(choice.checkedAt.back(), 'Z');

    // Downloading reports rise to 1, then the check from 0 to 1.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front().first, Phase::downloading);
    const auto firstCheck = std::find_if(reports.begin(), reports.end(), [](const auto& r) { return r.first == Phase::checking; });
    ASSERT_NE(firstCheck, reports.end());
    EXPECT_EQ(std::prev(firstCheck)->second, 1.0);
    EXPECT_EQ(firstCheck->second, 0.0);
    EXPECT_EQ(reports.back(), std::make_pair(Phase::checking, 1.0));
    for (auto it = reports.begin(); it != reports.end(); ++it)
        EXPECT_EQ(it->first, it < firstCheck ? Phase::downloading : Phase::checking);

    // The record: seven keys, sorted, pretty, slashes as they are.
    const std::string text = fileText(store.choiceFile());
    const auto record = DodedaZid::JSONParser::parse(text);
    EXPECT_EQ(record.objectValue()->keys(),
              (std::vector<std::string>{"checkedAt", "downloaded", "model", "modified", "path", "sha256", "size"}));
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find("\"" + (models / "little.gguf").string() + "\""), std::string::npos) << text;
    EXPECT_EQ(store.state(), (WhisperModelStore::State{Kind::ready, choice, ""}));
    EXPECT_EQ(store.readyModel(), choice);

    // A time within a millisecond is still ready; a later one asks for a re-check.
    const fs::path file = models / "little.gguf";
    shiftModificationTime(file, 0.0004);
    EXPECT_EQ(store.state().kind, Kind::ready);
    shiftModificationTime(file, 2);
    EXPECT_EQ(store.state().reason, "The Whisper model at " + file.string() + " was changed after it was checked.");
    const auto rechecked = store.readyModel();
    ASSERT_TRUE(rechecked);
    EXPECT_TRUE(rechecked->downloaded);
    EXPECT_EQ(store.state().kind, Kind::ready);

    // A changed size, then a damaged file that the re-check refuses.
    ::truncate(file.c_str(), 100);
    EXPECT_EQ(store.state().reason,
              "The Whisper model at " + file.string() + " has changed (100 bytes, expected 70000).");
    EXPECT_EQ(errorText([&] { store.readyModel(); }),
              "little.gguf is not one of the Whisper models Wendlorin can check. Choose "
              "whisper-large-v3-turbo-Q8_0.gguf (886.4 MB), or download it here.");

    // Gone: the reason is the error.
    fs::remove(file);
    const auto gone = store.state();
    EXPECT_EQ(gone.kind, Kind::unusable);
    EXPECT_EQ(gone.reason, "The Whisper model is no longer at " + file.string() + ".");
    EXPECT_EQ(errorText([&] { store.readyModel(); }), gone.reason);

    // Downloaded again, then removed: the file and the record go.
    store.download(small.models[1]);
    store.remove();
    EXPECT_EQ(filesBelow(folder.path() / "Listening"), std::vector<std::string>{});
    EXPECT_EQ(store.state(), WhisperModelStore::State{});
    EXPECT_NO_THROW(store.remove());

    // A chosen file is recorded as not downloaded, and removal never deletes it.
    const fs::path chosen = folder.path() / "mine" / "tiny.gguf";
    writeText(chosen, small.bodies["tiny"]);
    const auto used = store.use(folder.path() / "mine" / ".." / "mine" / "tiny.gguf", false);
    EXPECT_EQ(used.path, chosen.string());
    EXPECT_FALSE(used.downloaded);
    EXPECT_EQ(store.state().kind, Kind::ready);
    store.remove();
    EXPECT_EQ(fileText(chosen), small.bodies["tiny"]);
    EXPECT_FALSE(fs::exists(store.choiceFile()));

    // An unreadable record is no record.
    writeText(store.choiceFile(), R"({"model": "tiny"})");
    EXPECT_EQ(store.state(), WhisperModelStore::State{});
}

TEST(WhisperModelStore, DownloadFailuresLeaveNothing) {
    TemporaryFolder folder;
    SmallCatalogue small;
    std::filesystem::path modelsFolder = folder.path() / "Elsewhere";
    const WhisperModelStore store{folder.path() / "Listening", [&] { return modelsFolder; }, small.models};
    const auto choice = store.use([&] {
        writeText(folder.path() / "kept.gguf", small.bodies["tiny"]);
        return folder.path() / "kept.gguf";
    }(), false);
    const std::string record = fileText(store.choiceFile());

    auto missing = small.models[0];
    missing.url = small.server.url("/nothing.gguf");
    EXPECT_EQ(errorText([&] { store.download(missing); }), "The model could not be downloaded (HTTP 404).");

    // The hub's file differs in size from the row: the check names the partial file.
    small.server.put("/tiny.gguf", {small.bodies["tiny"] + "extra"});
    EXPECT_EQ(errorText([&] { store.download(small.models[0]); }),
              ".download-tiny.gguf is not one of the Whisper models Wendlorin can check. Choose "
              "whisper-large-v3-turbo-Q8_0.gguf (886.4 MB), or download it here.");

    // A row without a pinned digest or address is refused before any transfer.
    const int requests = small.server.allRequests();
    auto unpinned = small.models[1];
    unpinned.sha256.clear();
    EXPECT_EQ(errorText([&] { store.download(unpinned); }),
              "Model little cannot be downloaded: its pinned address and SHA-256 are not configured.");
    unpinned = small.models[1];
    unpinned.url.clear();
    EXPECT_NE(errorText([&] { store.download(unpinned); }), "(no error)");
    EXPECT_EQ(small.server.allRequests(), requests);

    auto huge = small.models[1];
    huge.size = std::int64_t{1} << 60;
    EXPECT_EQ(errorText([&] { store.download(huge); }),
              "There is not enough free space for Model little (" + huge.sizeText() + ").");

    // Cancelled during the transfer: the cancellation error, no partial file.
    small.server.put("/little.gguf", {small.bodies["little"], 200, true});
    std::stop_source stop;
    EXPECT_THROW(store.download(
                     small.models[1],
                     [&](Phase, double fraction) {
                         if (fraction > 0)
                             stop.request_stop();
                     },
                     stop.get_token()),
                 CancellationError);

    EXPECT_EQ(filesBelow(modelsFolder), std::vector<std::string>{});
    EXPECT_EQ(fileText(store.choiceFile()), record);
    EXPECT_EQ(store.state(), (WhisperModelStore::State{Kind::ready, choice, ""}));
}

TEST(WhisperModelStore, FernhaleCopiesBySize) {
    TemporaryFolder folder;
    SmallCatalogue small;
    const WhisperModelStore store{folder.path() / "Listening", nullptr, small.models};
    EXPECT_EQ(store.fernhaleCopies(std::nullopt), std::vector<fs::path>{});
    const fs::path search = folder.path() / "Fernhale Data/tarn-wisp/transcription/models";
    const fs::path little = search / "little" / small.models[1].sha256 / "little.gguf";
    const fs::path tiny = search / "tiny" / small.models[0].sha256 / "tiny.gguf";
    writeText(little, std::string(70'000, 'x'));
    writeText(tiny, "short");
    EXPECT_EQ(store.fernhaleCopies(folder.path()), std::vector<fs::path>{little});
    writeText(tiny, small.bodies["tiny"]);
    EXPECT_EQ(store.fernhaleCopies(folder.path()), (std::vector<fs::path>{tiny, little}));
}

} // namespace
} // namespace VudodUro
