// The editable publication text: loading, revisions and their conflicts, the stored form,
// and saves from two real processes at once under the publication lock.
#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Publication/PublicationDocument.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace DodedaZid;
using testing::StrEq;
using testing::ThrowsMessage;
using WendlorinTests::readText;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

std::string readMessage(const std::string& reason) { return "publication/publication.json could not be read: " + reason; }

std::string conflictMessage(std::int64_t expected, std::int64_t current) {
    return "publication/publication.json changed since revision " + std::to_string(expected) + " (it is at revision " +
           std::to_string(current) + " now). Read it again and redo the change.";
}

} // namespace

TEST(PublicationDocument, FirstSaveWritesRevisionOneAndMakesTheFolder) {
    const TemporaryFolder project;
    EXPECT_FALSE(PublicationDocument::load(project.path().string()));
    EXPECT_FALSE(PublicationDocument::load((project / "missing").string()));

    PublicationDocument document;
    document.title = "Export a report";
    document.revision = 99;
    document.related = std::vector<Publication::Link>{{"Docs", "https://example.com/docs/a"}};
    const PublicationDocument written = document.save(project.path().string(), std::nullopt);
    EXPECT_EQ(written.revision, 1);
    EXPECT_EQ(written.version, 1);
    ASSERT_TRUE(written.updatedAt);
    // Whole seconds in UTC: "2026-03-01T09:30:00Z".
    const std::string& at = *written.updatedAt;
    ASSERT_EQ(at.size(), 20u) << at;
    for (std::size_t i = 0; i < at.size(); ++i) {
        const char expected = std::string_view("0000-00-00T00:00:00Z")[i];
        EXPECT_TRUE(expected == '0' ? std::isdigit(static_cast<unsigned char>(at[i])) != 0 : at[i] == expected) << at;
    }

    const std::string stored = readText(project / "publication/publication.json");
    EXPECT_EQ(stored, written.encoded());
    EXPECT_EQ(stored, R"({
  "related" : [
    {
      "title" : "Docs",
      "url" : "https://example.com/docs/a"
    }
  ],
  "revision" : 1,
  "title" : "Export a report",
  "updatedAt" : ")" + *written.updatedAt + R"(",
  "version" : 1
})");
    EXPECT_EQ(PublicationDocument::load(project.path().string()), written);
}

TEST(PublicationDocument, ExpectedRevisionsAreCheckedAgainstTheStoredOne) {
    struct Case {
        std::string name;
        std::optional<std::string> stored;
        std::optional<std::int64_t> expected;
        // The revision written, or the conflict's current revision.
        std::int64_t revision;
        bool conflict;
    };
    const std::vector<Case> cases = {
        {"no file, expected 0", std::nullopt, 0, 1, false},
        {"no file, expected 2", std::nullopt, 2, 0, true},
        {"file at 5, expected 3", R"({"version": 1, "revision": 5})", 3, 5, true},
        {"file at 4, expected 4", R"({"version": 1, "revision": 4})", 4, 5, false},
        {"file without revision, expected 0", R"({"version": 1})", 0, 1, false},
        {"file at 4, no expectation", R"({"version": 1, "revision": 4})", std::nullopt, 5, false},
        {"last exact revision but one", R"({"version": 1, "revision": 9007199254740990})", std::nullopt,
         9007199254740991, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryFolder project;
        const auto file = project / "publication/publication.json";
        if (c.stored)
            writeText(file, *c.stored);
        PublicationDocument document;
        document.revision = 99;
        if (c.conflict) {
            EXPECT_THAT([&] { document.save(project.path().string(), c.expected); },
                        ThrowsMessage<StudioError>(StrEq(conflictMessage(*c.expected, c.revision))));
            EXPECT_EQ(readText(file), c.stored.value_or(""));
        } else {
            EXPECT_EQ(document.save(project.path().string(), c.expected).revision, c.revision);
            EXPECT_EQ(PublicationDocument::load(project.path().string())->revision, c.revision);
        }
    }
}

TEST(PublicationDocument, RevisionThatCannotBeAdvancedIsRefusedAndNothingWritten) {
    const TemporaryFolder project;
    const auto file = project / "publication/publication.json";
    const std::string stored = R"({"version": 1, "revision": 9007199254740991, "title": "Kept"})";
    writeText(file, stored);
    PublicationDocument document;
    document.title = "Lost";
    for (const std::optional<std::int64_t> expected : {std::optional<std::int64_t>(), std::optional<std::int64_t>(9007199254740991)}) {
        EXPECT_THAT([&] { document.save(project.path().string(), expected); },
                    ThrowsMessage<StudioError>(StrEq("publication/publication.json is at revision 9007199254740991, "
                                                     "the last one it can hold; no further revision can be saved.")));
        EXPECT_EQ(readText(file), stored);
    }
}

TEST(PublicationDocument, UnreadableFilesFailToLoadAndToSaveOver) {
    struct Case {
        std::string name;
        std::string text;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"no version", R"({"revision": 1})", "$.version: must be an integer."},
        {"null version", R"({"version": null})", "$.version: must be an integer."},
        {"revision beyond exact integers", R"({"version": 1, "revision": 1e300})", "$.revision: must be an integer."},
        {"revision with a fraction", R"({"version": 1, "revision": 2.5})", "$.revision: must be an integer."},
        {"step without title", R"({"version": 1, "steps": [{"id": "a"}]})", "$.steps[0].title: must be string."},
        {"online without status",
         R"({"version": 1, "online": {"publicationId": "p", "linkId": "l", "url": "https://example.com/p"}})",
         "$.online.status: must be string."},
        {"online version with a fraction",
         R"({"version": 1, "online": {"publicationId": "p", "linkId": "l", "url": "u", "status": "live", "version": 1.5}})",
         "$.online.version: must be an integer."},
        {"crop of the wrong type", R"({"version": 1, "steps": [{"id": "a", "title": "A", "picture": {"crop": [1]}}]})",
         "$.steps[0].picture.crop: must be an object."},
        {"not JSON", "{", "Invalid JSON at byte 1: expected a key"},
        {"empty", "", "Invalid JSON at byte 0: unexpected end"},
        {"not an object", "[]", "$: must be an object."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryFolder project;
        const auto file = project / "publication/publication.json";
        writeText(file, c.text);
        EXPECT_THAT([&] { PublicationDocument::load(project.path().string()); },
                    ThrowsMessage<StudioError>(StrEq(readMessage(c.reason))));
        EXPECT_THAT([&] { PublicationDocument().save(project.path().string(), std::nullopt); },
                    ThrowsMessage<StudioError>(StrEq(readMessage(c.reason))));
        EXPECT_EQ(readText(file), c.text);
    }
}

TEST(PublicationDocument, OnlyARegularFileInsideTheFolderIsRead) {
    const TemporaryFolder project;
    const TemporaryFolder outside;
    std::filesystem::create_directories(project / "publication");
    const auto file = project / "publication/publication.json";

    // A FIFO is refused at once instead of blocking the reader.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_THAT([&] { PublicationDocument::load(project.path().string()); },
                ThrowsMessage<StudioError>(StrEq(readMessage("Expected a project file."))));
    std::filesystem::remove(file);

    std::filesystem::create_directory(file);
    EXPECT_THAT([&] { PublicationDocument::load(project.path().string()); },
                ThrowsMessage<StudioError>(StrEq(readMessage("Expected a project file."))));
    std::filesystem::remove(file);

    writeText(outside / "publication.json", R"({"version": 1})");
    std::filesystem::create_symlink(outside / "publication.json", file);
    EXPECT_THAT([&] { PublicationDocument::load(project.path().string()); },
                ThrowsMessage<StudioError>(StrEq(readMessage("Path escapes project."))));
    std::filesystem::remove(file);

    // A publication folder that links elsewhere is never written through.
    std::filesystem::remove(project / "publication");
    std::filesystem::create_directory_symlink(outside.path(), project / "publication");
    std::filesystem::remove(outside / "publication.json");
    EXPECT_THROW(PublicationDocument().save(project.path().string(), std::nullopt), StudioError);
    EXPECT_FALSE(std::filesystem::exists(outside / "publication.json"));
}

TEST(PublicationDocument, FailuresToEncodeOrReadLeaveTheStoredFileAlone) {
    const TemporaryFolder project;
    const auto file = project / "publication/publication.json";
    const std::string stored = R"({"version": 1, "revision": 3})";
    writeText(file, stored);

    // A number that is not finite fails with the writer's own error.
    PublicationDocument document;
    PublicationDocument::StepText step{.id = "s", .title = "S"};
    step.beats = std::vector<PublicationDocument::BeatText>{
        {.text = "t", .targetBounds = Publication::Rect{std::nan(""), 0, 1, 1}}};
    document.steps = std::vector{step};
    EXPECT_THAT([&] { document.save(project.path().string(), 3); },
                ThrowsMessage<StudioError>(StrEq("The number NaN cannot be encoded as JSON.")));
    EXPECT_EQ(readText(file), stored);

    // A file beyond the document limit is not read at all.
    writeText(file, R"({"version": 1, "title": ")" + std::string(8 * 1024 * 1024, 'x') + R"("})");
    EXPECT_THAT([&] { PublicationDocument::load(project.path().string()); },
                ThrowsMessage<StudioError>(StrEq(readMessage("Project text exceeds 8 MiB."))));
}

TEST(PublicationDocument, SavingKeepsTheTablesAndDropsUnknownKeys) {
    const TemporaryFolder project;
    const auto file = project / "publication/publication.json";
    writeText(file, R"({"version": 7, "revision": 2, "title": null, "parts": [], "misspelt": true,
        "options": {"article": true, "extra": 1},
        "online": {"publicationId": "p", "linkId": "l", "url": "https://example.com/p/1", "status": "live",
                   "visibility": "restricted", "version": 3},
        "steps": [{"id": "s", "title": "S", "source": "image:a", "extra": 2,
                   "picture": {"annotations": {"b": 1, "A": [{"z": 1, "y": 2}], "a": null}, "hidden": false},
                   "beats": [{"text": "Wait here", "wait": true, "input": {"withheld": true},
                              "targetBounds": {"x": 1, "y": 2, "width": 3, "height": 4}}]}]})");
    const auto loaded = PublicationDocument::load(project.path().string());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->version, 7);
    EXPECT_FALSE(loaded->title);
    EXPECT_TRUE(loaded->online->isPrivate());
    const PublicationDocument written = loaded->save(project.path().string(), 2);
    EXPECT_EQ(written.revision, 3);
    EXPECT_EQ(readText(file), R"({
  "online" : {
    "linkId" : "l",
    "publicationId" : "p",
    "status" : "live",
    "url" : "https://example.com/p/1",
    "version" : 3,
    "visibility" : "restricted"
  },
  "options" : {
    "article" : true
  },
  "parts" : [

  ],
  "revision" : 3,
  "steps" : [
    {
      "beats" : [
        {
          "input" : {
            "withheld" : true
          },
          "targetBounds" : {
            "height" : 4,
            "width" : 3,
            "x" : 1,
            "y" : 2
          },
          "text" : "Wait here",
          "wait" : true
        }
      ],
      "id" : "s",
      "picture" : {
        "annotations" : {
          "A" : [
            {
              "y" : 2,
              "z" : 1
            }
          ],
          "a" : null,
          "b" : 1
        },
        "hidden" : false
      },
      "source" : "image:a",
      "title" : "S"
    }
  ],
  "updatedAt" : ")" + *written.updatedAt + R"(",
  "version" : 7
})");
}

TEST(PublicationDocument, SavesHoldTheirOwnLockNotTheProjectLock) {
    const TemporaryFolder project;
    // A caller inside a project-locked change can still save.
    const ProjectDisk::Lock projectLock = ProjectDisk::lock(project.path().string(), 1);
    EXPECT_EQ(PublicationDocument().save(project.path().string(), 0).revision, 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(project / ".production/publication.lock"));
}

TEST(PublicationDocument, TwoProcessesSavingTheSameRevisionNeverBothWin) {
    // Each round, two processes that both read revision 4 are released at once and save
    // with expected revision 4: exactly one writes revision 5, the other gets the conflict.
    const TemporaryFolder project;
    const auto file = project / "publication/publication.json";
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        writeText(file, R"({"version": 1, "revision": 4})");
        int start[2];
        int report[2];
        ASSERT_EQ(::pipe(start), 0);
        ASSERT_EQ(::pipe(report), 0);
        pid_t children[2];
        for (int writer = 0; writer < 2; ++writer) {
            children[writer] = ::fork();
            ASSERT_GE(children[writer], 0);
            if (children[writer] == 0) {
                ::close(start[1]);
                ::close(report[0]);
                char go = 0;
                if (::read(start[0], &go, 1) != 1)
                    ::_exit(3);
                char outcome = 'w';
                try {
                    PublicationDocument document;
                    document.title = "writer " + std::to_string(writer);
                    document.save(project.path().string(), 4);
                } catch (const StudioError& error) {
                    outcome = error.message() == conflictMessage(4, 5) ? 'c' : 'e';
                } catch (...) {
                    outcome = 'e';
                }
                ::_exit(::write(report[1], &outcome, 1) == 1 ? 0 : 4);
            }
        }
        ::close(start[0]);
        ::close(report[1]);
        const char go[2] = {1, 1};
        ASSERT_EQ(::write(start[1], go, 2), 2);
        ::close(start[1]);
        std::string outcomes;
        char outcome = 0;
        while (::read(report[0], &outcome, 1) == 1)
            outcomes += outcome;
        ::close(report[0]);
        for (const pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::sort(outcomes.begin(), outcomes.end());
        EXPECT_EQ(outcomes, "cw");
        EXPECT_EQ(PublicationDocument::load(project.path().string())->revision, 5);
    }
}
