#include "VudodUro/Storage/ModelsFolder.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/VoiceStorageTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace VudodUro {
namespace {

namespace fs = std::filesystem;
using namespace VudodUroTests;

void put(const fs::path& path, std::size_t bytes, char fill = 'm') {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, fill);
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A private folder on /dev/shm (another volume than the temporary folder).
struct SharedMemoryFolder {
    fs::path path;
    SharedMemoryFolder() {
        std::string pattern = "/dev/shm/wendlorin-test-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~SharedMemoryFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

class ModelsMoving : public ::testing::Test {
protected:
    WendlorinTests::TemporaryFolder disk;
    SharedMemoryFolder memory;
    WendlorinTests::ScopedEnvironment config{"XDG_CONFIG_HOME", (disk / "config").string()};
    ModelFolders old = ModelFolders::standard(disk / "Listening", disk / "Voices");
    WhisperModelStore whisper{disk / "Listening"};
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    int commits = 0;

    void SetUp() override {
        put(old.whisper / "whisper-base-Q8_0.gguf", 4000);
        put(old.whisper / "notes.txt", 3);
        put(old.voices / "kokoro" / "model.onnx", 3000);
        put(old.voices / "kokoro" / "voices" / "af.bin", 500);
        put(old.voices / "mlx-audio" / "qwen" / "weights", 2000);
        put(old.voices / ".DS_Store", 10);
        put(old.voices / ".download-big", 10);
    }
    void move(const ModelFolders& to, bool copying = false) {
        ModelsMove::run(old, to, whisper, copying, [&](std::int64_t done, std::int64_t all) { reports.emplace_back(done, all); },
                        [&] { ++commits; });
    }
    void chooseWhisper(const fs::path& file) {
        fs::create_directories(whisper.folder);
        std::ofstream(whisper.choiceFile()) << R"({"checkedAt":"2025-01-31T09:05:00Z","downloaded":true,"model":"whisper-base-Q8_0",)"
                                            << R"("modified":1,"path":")" << file.string() << R"(","sha256":"ab","size":84962880})";
    }
    void expectMovedTo(const ModelFolders& to) {
        EXPECT_EQ(commits, 1);
        EXPECT_EQ(read(to.whisper / "whisper-base-Q8_0.gguf").size(), 4000u);
        EXPECT_EQ(read(to.voices / "kokoro" / "voices" / "af.bin").size(), 500u);
        EXPECT_EQ(read(to.voices / "mlx-audio" / "qwen" / "weights").size(), 2000u);
        EXPECT_FALSE(fs::exists(to.voices / ".DS_Store"));
        EXPECT_FALSE(fs::exists(to.voices / ".download-big"));
        // The old voices folder held only models and leftovers: it is gone. The Whisper
        // folder keeps the file that is not a catalogue model.
        EXPECT_FALSE(fs::exists(old.voices));
        EXPECT_TRUE(fs::exists(old.whisper / "notes.txt"));
        EXPECT_FALSE(fs::exists(old.whisper / "whisper-base-Q8_0.gguf"));
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.front(), (std::pair<std::int64_t, std::int64_t>{0, 9500}));
        EXPECT_EQ(reports.back(), (std::pair<std::int64_t, std::int64_t>{9500, 9500}));
    }
};

TEST_F(ModelsMoving, WithinOneVolumeByRenameAndTheWhisperChoiceFollows) {
    chooseWhisper(old.whisper / "whisper-base-Q8_0.gguf");
    const auto to = ModelFolders::inside(disk / "chosen");
    const auto items = ModelsMove::plan(old, to);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].isWhisper);
    EXPECT_EQ(items[2].destination, to.voices / "mlx-audio" / "qwen");
    EXPECT_TRUE(std::all_of(items.begin(), items.end(), [](const auto& item) { return item.sameDisk && !item.alreadyThere; }));
    struct stat before {};
    ::stat((old.voices / "kokoro" / "model.onnx").c_str(), &before);
    move(to);
    expectMovedTo(to);
    struct stat after {};
    ::stat((to.voices / "kokoro" / "model.onnx").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    const auto record = DodedaZid::JSONParser::parse(read(whisper.choiceFile()));
    EXPECT_EQ(*record["path"]->stringValue(), (to.whisper / "whisper-base-Q8_0.gguf").string());
    EXPECT_EQ(*record["sha256"]->stringValue(), "ab");
}

TEST_F(ModelsMoving, AcrossVolumesByCopyWithProgress) {
    chooseWhisper(disk / "elsewhere.gguf");
    const auto to = ModelFolders::inside(memory.path / "models");
    EXPECT_FALSE(ModelsMove::plan(old, to)[0].sameDisk);
    move(to);
    expectMovedTo(to);
    EXPECT_GT(reports.size(), 5u);
    EXPECT_FALSE(fs::exists(to.voices / ".moving-kokoro"));
    // A choice of another file is left alone.
    EXPECT_NE(read(whisper.choiceFile()).find("elsewhere.gguf"), std::string::npos);
}

TEST_F(ModelsMoving, CopyingOnOneVolume) {
    const auto to = ModelFolders::inside(disk / "chosen");
    struct stat before {};
    ::stat((old.voices / "kokoro" / "model.onnx").c_str(), &before);
    move(to, true);
    expectMovedTo(to);
    struct stat after {};
    ::stat((to.voices / "kokoro" / "model.onnx").c_str(), &after);
    EXPECT_NE(before.st_ino, after.st_ino);
}

TEST_F(ModelsMoving, RefusalsTouchNothing) {
    move(old);
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(fs::exists(old.voices / ".download-big"));

    const std::string overlap = "Choose a folder that is not inside Wendlorin's own model folders, and does not contain them.";
    for (const auto& chosen : {old.whisper, old.voices / "m", disk / "X"}) {
        const ModelFolders current = chosen == disk / "X" ? ModelFolders::inside(disk / "X" / "Voices" / "m") : old;
        EXPECT_EQ(failure([&] { ModelsMove::run(current, ModelFolders::inside(chosen), whisper, false, nullptr, [&] { ++commits; }); },
                          VudodUroError::Kind::model),
                  overlap)
            << chosen;
    }
    EXPECT_EQ(commits, 1);
    // A parent of the current choice, and a folder that only shares a prefix, are allowed.
    const auto nested = ModelFolders::inside(disk / "a" / "models");
    fs::create_directories(nested.voices);
    EXPECT_NO_THROW(ModelsMove::run(nested, ModelFolders::inside(disk / "a"), whisper, false, nullptr, [] {}));
    EXPECT_NO_THROW(ModelsMove::run(ModelFolders::inside(disk / "b" / "models"), ModelFolders::inside(disk / "b" / "models2"),
                                    whisper, false, nullptr, [] {}));

    // A destination holding another entry of the name, or a Whisper file that is not the model.
    const auto to = ModelFolders::inside(memory.path / "models");
    put(to.voices / "kokoro" / "model.onnx", 10);
    EXPECT_EQ(failure([&] { move(to); }, VudodUroError::Kind::model),
              to.voices.string() + " already has a different kokoro. Choose another folder, or remove it there first.");
    fs::remove_all(to.voices);
    put(to.whisper / "whisper-base-Q8_0.gguf", 4000);
    EXPECT_EQ(failure([&] { move(to); }, VudodUroError::Kind::model),
              to.whisper.string() + " already has a different whisper-base-Q8_0.gguf. Choose another folder, or remove it there first.");
    fs::remove_all(to.whisper);

    // Not enough room on the other volume: a sparse file larger than /dev/shm.
    fs::resize_file(old.voices / "kokoro" / "model.onnx", std::uintmax_t{1} << 36);
    const std::string message = failure([&] { move(to); }, VudodUroError::Kind::model);
    EXPECT_EQ(message.rfind("There is not enough free space there for the models (", 0), 0u) << message;
    EXPECT_NE(message.find(" GB)."), std::string::npos) << message;
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(fs::exists(to.voices / "kokoro"));
}

TEST_F(ModelsMoving, AnEntryAlreadyThereIsNotCopied) {
    const auto to = ModelFolders::inside(memory.path / "models");
    put(to.voices / "kokoro" / "model.onnx", 3000, 'x');
    put(to.voices / "kokoro" / "voices" / "af.bin", 500, 'x');
    const auto items = ModelsMove::plan(old, to);
    EXPECT_TRUE(items[1].alreadyThere);
    move(to);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(read(to.voices / "kokoro" / "model.onnx"), std::string(3000, 'x'));
    EXPECT_FALSE(fs::exists(old.voices));
    EXPECT_EQ(reports.front().second, 6000);
}

TEST_F(ModelsMoving, AFailureOnTheThirdOfFiveRollsBack) {
    put(old.voices / "y-model", 100);
    put(old.voices / "z-model", 100);
    fs::remove_all(old.whisper);
    // Five items: kokoro, mlx-audio/qwen, q-broken, y-model, z-model; the third cannot be copied.
    fs::create_directories(old.voices / "q-broken");
    ASSERT_EQ(::mkfifo((old.voices / "q-broken" / "pipe").c_str(), 0600), 0);
    const auto across = ModelFolders::inside(memory.path / "models");
    ASSERT_EQ(ModelsMove::plan(old, across).size(), 5u);
    EXPECT_THROW(move(across), std::exception);
    EXPECT_EQ(commits, 0);
    EXPECT_FALSE(fs::exists(across.voices / "kokoro"));
    EXPECT_FALSE(fs::exists(across.voices / "mlx-audio" / "qwen"));
    EXPECT_FALSE(fs::exists(across.voices / ".moving-q-broken"));
    EXPECT_TRUE(fs::exists(old.voices / "kokoro" / "model.onnx"));
    EXPECT_TRUE(fs::exists(old.voices / "mlx-audio" / "qwen" / "weights"));

    // Within one volume: the third item's folder cannot be made; the first two go back.
    fs::remove_all(old.voices / "q-broken");
    put(old.voices / "mlx-audio" / "r", 5);
    const auto near = ModelFolders::inside(disk / "chosen");
    put(near.voices / "mlx-audio", 1); // a file where the folder would go
    fs::remove(old.voices / "mlx-audio" / "r");
    put(old.voices / "a-model", 100);
    EXPECT_THROW(move(near), std::exception);
    EXPECT_EQ(commits, 0);
    for (const char* name : {"a-model", "kokoro/model.onnx", "mlx-audio/qwen/weights", "y-model", "z-model"})
        EXPECT_TRUE(fs::exists(old.voices / name)) << name;
    EXPECT_FALSE(fs::exists(near.voices / "a-model"));
    EXPECT_FALSE(fs::exists(near.voices / "kokoro"));
}

TEST(WhisperModelCheck, MessagesAndDigest) {
    WendlorinTests::TemporaryFolder folder;
    const auto file = folder / "tiny.GGUF";
    put(file, 0);
    std::ofstream(file, std::ios::binary) << "GGUF" << std::string(96, 'w');
    const std::string digest = PlatformKit::sha256Hex(read(file));
    WhisperModel row{"tiny", "Tiny", "tiny.gguf", 100, digest, "", "MIT"};
    std::vector<double> reports;
    const auto [model, sha] = WhisperModelStore::check(file, {row}, [&](double f) { reports.push_back(f); });
    EXPECT_EQ(model, row);
    EXPECT_EQ(sha, digest);
    EXPECT_EQ(reports, std::vector<double>{1.0});

    const auto listening = [](const std::function<void()>& run) { return failure(run, VudodUroError::Kind::listening); };
    row.sha256 = std::string(64, 'a');
    EXPECT_EQ(listening([&] { WhisperModelStore::check(file, {row}); }),
              "tiny.GGUF has the size of tiny.gguf but not its contents (SHA-256 " + digest.substr(0, 12) +
                  "\u2026, expected aaaaaaaaaaaa\u2026): it is damaged or a different build. Download the model instead.");
    EXPECT_EQ(listening([&] { WhisperModelStore::check(file, {}); }),
              "tiny.GGUF is not one of the Whisper models Wendlorin can check. Choose whisper-large-v3-turbo-Q8_0.gguf (886.4 MB), "
              "or download it here.");
    put(folder / "other.bin", 10);
    EXPECT_EQ(listening([&] { WhisperModelStore::check(folder / "other.bin", {row}); }),
              "other.bin is not a Whisper model for transcribe.cpp: choose a .gguf file, such as whisper-large-v3-turbo-Q8_0.gguf.");
    put(folder / "empty.gguf", 0);
    EXPECT_EQ(listening([&] { WhisperModelStore::check(folder / "empty.gguf", {row}); }), "empty.gguf is not a GGUF model file.");
    fs::create_symlink(file, folder / "link.gguf");
    EXPECT_EQ(listening([&] { WhisperModelStore::check(folder / "link.gguf", {row}); }), "link.gguf is not a file that can be read.");
}

TEST(ModelsFolderSettingStore, ChoiceAndFolders) {
    WendlorinTests::TemporaryFolder folder;
    WendlorinTests::ScopedEnvironment config{"XDG_CONFIG_HOME", (folder / "config").string()};
    ModelsFolderSetting setting(*PlatformKit::Defaults::named("models-test"));
    const auto standard = ModelFolders::standard("/s/Listening", "/s/Voices");
    EXPECT_EQ(setting.customFolder(), std::nullopt);
    EXPECT_EQ(setting.folders(standard), standard);
    setting.setCustomFolder(fs::path("/m/x/../models/"));
    EXPECT_EQ(setting.customFolder(), fs::path("/m/models"));
    EXPECT_EQ(setting.folders(standard), (ModelFolders{"/m/models/Whisper", "/m/models/Voices"}));
    PlatformKit::Defaults::named("models-test")->set("modelsFolder", DodedaZid::JSONValue("relative/path"));
    EXPECT_EQ(setting.customFolder(), std::nullopt);
    setting.setCustomFolder(std::nullopt);
    EXPECT_FALSE(PlatformKit::Defaults::named("models-test")->value("modelsFolder"));
}

} // namespace
} // namespace VudodUro
