#include "DodedaZid/Documents/ProjectInit.h"

#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::DocumentsTests {
namespace {

namespace fs = std::filesystem;

// A draft folder and a staged project beside it, as the creation has them just before it
// publishes.
class Adoption {
public:
    Adoption() {
        writeText(draft() / "clips.json", "{}");
        writeText(draft() / "clips/clip-1.mov", "movie");
        writeText(staging() / "tutorial.json", "{}");
        fs::create_directories(staging() / "analysis");
    }
    fs::path draft() const { return folder_.path() / "draft"; }
    fs::path staging() const { return folder_.path() / ".studio-init-abcdef"; }
    void adopt() const { ProjectInit::adopt(draft().string(), staging().string()); }

private:
    WendlorinTests::TemporaryFolder folder_;
};

TEST(ClipDraftAdoption, TheClipsMoveAndTheFoldersAreExchanged) {
    Adoption adoption;
    adoption.adopt();
    // Without an analysis folder two entries move; the project's analysis stays empty.
    EXPECT_EQ(tree(adoption.draft()), (std::vector<std::string>{"analysis", "clips", "clips.json",
                                                                "clips/clip-1.mov", "tutorial.json"}));
    EXPECT_EQ(tree(adoption.staging()), std::vector<std::string>{});

    Adoption indexed;
    writeText(indexed.draft() / "analysis/clips/clip-1/index.json", "{}");
    writeText(indexed.draft() / "analysis/.DS_Store", "view");
    indexed.adopt();
    EXPECT_EQ(readText(indexed.draft() / "analysis/clips/clip-1/index.json"), "{}");
    EXPECT_FALSE(fs::exists(indexed.draft() / "analysis/.DS_Store"));
    // The old folder, left for the clean-up, holds only the view settings.
    EXPECT_EQ(tree(indexed.staging()), (std::vector<std::string>{"analysis", "analysis/.DS_Store"}));
}

TEST(ClipDraftAdoption, AFailedMovePutsTheClipsBack) {
    Adoption adoption;
    // Something already at the staged project's "clips" stops the second move.
    writeText(adoption.staging() / "clips", "in the way");
    const std::string message = failure([&] { adoption.adopt(); });
    EXPECT_EQ(message.rfind("Cannot move the draft's clips into the new project: Could not move ", 0), 0u)
        << message;
    EXPECT_EQ(tree(adoption.draft()), (std::vector<std::string>{"clips", "clips.json", "clips/clip-1.mov"}));
    EXPECT_FALSE(fs::exists(adoption.staging() / "clips.json"));
}

TEST(ClipDraftAdoption, AFileThatAppearedInTheDraftStopsTheExchange) {
    Adoption adoption;
    writeText(adoption.draft() / "notes.txt", "mine");
    EXPECT_EQ(
        failure([&] { adoption.adopt(); }),
        "This draft folder holds files besides its clips (only clips.json, clips/ and analysis/clips/ may be "
        "there); move them out first");
    EXPECT_EQ(tree(adoption.draft()),
              (std::vector<std::string>{"clips", "clips.json", "clips/clip-1.mov", "notes.txt"}));
    EXPECT_EQ(tree(adoption.staging()), (std::vector<std::string>{"analysis", "tutorial.json"}));
}

TEST(ClipDraftAdoption, AFailedExchangePutsTheClipsBack) {
    Adoption adoption;
    // A folder cannot be exchanged with one inside itself (here inside a folder that the
    // draft may keep, named like the file manager's view settings).
    const fs::path inside = adoption.draft() / ".DS_Store/nested";
    fs::create_directories(inside);
    const std::string message =
        failure([&] { ProjectInit::adopt(adoption.draft().string(), inside.string()); });
    EXPECT_EQ(message, "Cannot create " + adoption.draft().string() + ": Invalid argument");
    EXPECT_EQ(tree(adoption.draft()), (std::vector<std::string>{".DS_Store", ".DS_Store/nested", "clips",
                                                                "clips.json", "clips/clip-1.mov"}));
}

} // namespace
} // namespace DodedaZid::DocumentsTests
