// A writer killed outright in the middle of a write: the document holds the old bytes or
// the new bytes, whole, never a torn mixture.
#include "DodedaZid/Project/ProjectWriter.h"
#include "DodedaZid/Project/StudioVoices.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace DodedaZid;
using WendlorinTests::readText;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

using Writer = std::function<void(const ProjectFiles&, const std::string& path, const std::string& bytes)>;

struct NamedWriter {
    std::string name;
    Writer write;
    // The prefix of the temporary names that an interrupted write leaves.
    std::string leftover;
};

std::vector<NamedWriter> writers() {
    return {
        {"ProjectWriter::write",
         [](const ProjectFiles& files, const std::string& path, const std::string& bytes) {
             ProjectWriter::write(files, path, bytes, false);
         },
         ".studio-write-"},
        {"StudioVoices::writeText",
         [](const ProjectFiles& files, const std::string& path, const std::string& bytes) {
             StudioVoices::writeText(bytes, path, files);
         },
         "scene.json.tmp-"},
    };
}

// Starts a process that writes the two versions in turn for ever, and reports each
// finished write with one byte on the pipe.
pid_t startWriter(const NamedWriter& writer, const std::filesystem::path& root, const std::string& first,
                  const std::string& second, int reportFD) {
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    try {
        const ProjectFiles files(root.string());
        for (std::uint64_t round = 0;; ++round) {
            writer.write(files, "scenes/intro/scene.json", round % 2 ? second : first);
            const char done = 1;
            if (::write(reportFD, &done, 1) != 1)
                ::_exit(3);
        }
    } catch (...) {
        ::_exit(2);
    }
}

TEST(KilledWriter, LeavesTheOldOrTheNewDocumentWhole) {
    // Large enough that most of a writer's time goes into writing and flushing the bytes.
    const std::string first = "{\"v\": \"" + std::string(6'000'000, 'a') + "\"}\n";
    const std::string second = "{\"v\": \"" + std::string(5'000'000, 'b') + "\"}\n";
    std::mt19937 random(20240611);
    for (const auto& writer : writers()) {
        SCOPED_TRACE(writer.name);
        TemporaryFolder temporary;
        const auto root = temporary / "tutorial";
        writeText(root / "scenes/intro/scene.json", first);
        int interrupted = 0;
        for (int run = 0; run < 12; ++run) {
            int pipeFDs[2];
            ASSERT_EQ(::pipe(pipeFDs), 0);
            const pid_t child = startWriter(writer, root, first, second, pipeFDs[1]);
            ASSERT_GT(child, 0);
            ::close(pipeFDs[1]);
            // Let one or two writes finish, then strike somewhere inside a later one.
            char done = 0;
            for (int writes = 1 + run % 2; writes > 0; --writes)
                ASSERT_EQ(::read(pipeFDs[0], &done, 1), 1);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
            ASSERT_EQ(::kill(child, SIGKILL), 0);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ::close(pipeFDs[0]);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << status;

            const std::string now = readText(root / "scenes/intro/scene.json");
            EXPECT_TRUE(now == first || now == second) << "torn document of " << now.size() << " bytes";
            for (const auto& name : WendlorinTests::namesIn(root / "scenes/intro")) {
                if (name == "scene.json")
                    continue;
                EXPECT_EQ(name.rfind(writer.leftover, 0), 0u) << name;
                std::filesystem::remove(root / "scenes/intro" / name);
                ++interrupted;
            }
        }
        // The kills did land inside writes: their temporary files were left behind.
        EXPECT_GT(interrupted, 0);
    }
}

} // namespace
