#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Storage/ProjectFiles.h"

#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/VoiceStorageTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace VudodUro {
namespace {

using namespace VudodUroTests;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(VoiceProjectFiles, PathAndIdentifierRules) {
    for (const std::string& path : std::vector<std::string>{"voices/a.wav", ".hidden", "a/.../b", std::string(1000, 'a'), "a\x7F", "\xC3\xA9/x"})
        EXPECT_NO_THROW(ProjectFiles::validateRelativePath(path)) << path;
    for (const std::string& path : std::vector<std::string>{"", "/voices/a.wav", "voices//a.wav", "voices/", "./a", "a/../b", "..", "C:x", "a\\b",
                                   "a\tb", std::string(1001, 'a'), std::string("a\0b", 3)})
        EXPECT_EQ(failure([&] { ProjectFiles::validateRelativePath(path); }), "Invalid project-relative path.") << path;
    // UTF-16 units, not bytes: 500 two-unit scalars pass, 501 do not.
    std::string wide;
    for (int i = 0; i < 500; ++i)
        wide += "\xF0\x9F\x98\x80";
    EXPECT_NO_THROW(ProjectFiles::validateRelativePath(wide));
    EXPECT_THROW(ProjectFiles::validateRelativePath(wide + "\xF0\x9F\x98\x80"), VudodUroError);

    for (const std::string& id : std::vector<std::string>{"A", "intro", "scene_2-b", std::string(80, 'x')})
        EXPECT_TRUE(ProjectFiles::isValidID(id)) << id;
    for (const std::string& id : std::vector<std::string>{"2intro", "_a", "-a", "a b", "\xC3\xA9", "a\n", std::string(81, 'x'), ""})
        EXPECT_FALSE(ProjectFiles::isValidID(id)) << id;
}

class VoiceProjectFolder : public ::testing::Test {
protected:
    WendlorinTests::TemporaryFolder folder;
    std::filesystem::path project = folder / "project";
    std::filesystem::path outside = folder / "outside";
    void SetUp() override {
        std::filesystem::create_directories(project / "other");
        std::filesystem::create_directories(outside);
        std::ofstream(outside / "x.wav") << "outside";
        std::ofstream(project / "other" / "y.wav") << "inside";
    }
};

TEST_F(VoiceProjectFolder, LinksThatLeaveTheProjectAreRefused) {
    const ProjectFiles files(project);
    // "voices" a link to a folder outside: refused whether or not the file exists there.
    std::filesystem::create_directory_symlink(outside, project / "voices");
    EXPECT_EQ(failure([&] { files.url("voices/x.wav"); }), "Symlink escapes project.");
    EXPECT_EQ(failure([&] { files.url("voices/new.wav"); }), "Symlink escapes project.");
    EXPECT_EQ(failure([&] { files.write(bytesOf("x"), "voices/new.wav"); }), "Symlink escapes project.");
    EXPECT_FALSE(std::filesystem::exists(outside / "new.wav"));
    std::filesystem::remove(project / "voices");

    // A file link out: "Path escapes project."; a link inside is followed.
    std::filesystem::create_directories(project / "voices");
    std::filesystem::create_symlink(outside / "x.wav", project / "voices" / "out.wav");
    std::filesystem::create_symlink(project / "other" / "y.wav", project / "voices" / "in.wav");
    EXPECT_EQ(failure([&] { files.url("voices/out.wav"); }), "Path escapes project.");
    EXPECT_EQ(failure([&] { files.size("voices/out.wav"); }), "Path escapes project.");
    EXPECT_EQ(failure([&] { files.read("voices/out.wav"); }), "Path escapes project.");
    EXPECT_EQ(files.url("voices/in.wav"), std::filesystem::canonical(project / "other" / "y.wav"));
    EXPECT_EQ(files.read("voices/in.wav"), bytesOf("inside"));

    // A folder beside the project whose name starts with the project's is outside.
    std::filesystem::create_directories(folder / "project-old");
    std::filesystem::create_directory_symlink(folder / "project-old", project / "old");
    EXPECT_EQ(failure([&] { files.url("old/a.wav"); }), "Symlink escapes project.");
}

TEST_F(VoiceProjectFolder, RootThroughALinkAndMissingFiles) {
    std::filesystem::create_directory_symlink(project, folder / "alias");
    const ProjectFiles files(folder / "alias");
    const auto real = std::filesystem::canonical(project);
    EXPECT_EQ(files.url("voices/new/a.wav"), real / "voices/new/a.wav");
    EXPECT_FALSE(std::filesystem::exists(project / "voices"));
    EXPECT_EQ(files.size("voices/a.wav"), std::nullopt);
    EXPECT_EQ(files.readIfPresent("voices/a.wav"), std::nullopt);
    EXPECT_EQ(failure([&] { files.read("voices/a.wav"); }).rfind("Could not read voices/a.wav: ", 0), 0u);
    EXPECT_EQ(failure([&] { ProjectFiles(folder / "missing").url("a"); }),
              "Project folder not found: " + (folder / "missing").string());
    // A FIFO in place of a file is refused without waiting.
    ASSERT_EQ(::mkfifo((project / "fifo.json").c_str(), 0600), 0);
    EXPECT_EQ(failure([&] { files.readJSON("fifo.json"); }).rfind("Could not read fifo.json: ", 0), 0u);
}

TEST_F(VoiceProjectFolder, WritesAreWholeAndJSONIsChecked) {
    const ProjectFiles files(project);
    files.write(bytesOf("first"), "voices/new/a.wav");
    EXPECT_EQ(files.read("voices/new/a.wav"), bytesOf("first"));
    files.write(bytesOf("second"), "voices/new/a.wav");
    EXPECT_EQ(files.size("voices/new/a.wav"), 6);
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(project / "voices/new"))
        names.push_back(item.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"a.wav"});

    files.writeJSON(JSValue::object({{"b", 1}, {"a", JSValue::array({})}}), "data.json");
    EXPECT_EQ(files.read("data.json"), bytesOf("{\n  \"b\": 1,\n  \"a\": []\n}\n"));
    EXPECT_EQ(jsonString(files.readJSON("data.json")), R"({"b":1,"a":[]})");
    std::ofstream(project / "bad.json") << "{} x";
    EXPECT_EQ(failure([&] { files.readJSON("bad.json"); }), "bad.json is not valid JSON.");

    // A rename that fails (a folder is in the way) leaves no temporary file behind.
    std::filesystem::create_directories(project / "taken" / "a.wav" / "inside");
    EXPECT_EQ(failure([&] { files.write(bytesOf("x"), "taken/a.wav"); }).rfind("Could not save taken/a.wav (error ", 0), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(project / "taken"), {}), 1);
}

TEST_F(VoiceProjectFolder, ReadersSeeOldOrNewWhileAnotherProcessWrites) {
    const ProjectFiles files(project);
    const Bytes small(1000, 'a'), large(300000, 'b');
    files.write(small, "voices/take.wav");
    const pid_t writer = ::fork();
    if (writer == 0) {
        for (int i = 0; i < 60; ++i)
            files.write(i % 2 ? small : large, "voices/take.wav");
        ::_exit(0);
    }
    int seen = 0;
    for (int i = 0; i < 200; ++i) {
        const Bytes read = files.read("voices/take.wav");
        EXPECT_TRUE(read == small || read == large);
        ++seen;
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen, 200);
}

} // namespace
} // namespace VudodUro
