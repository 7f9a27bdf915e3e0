#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/System/SystemError.h"
#include "StudioMedia/Picture/MovieIdentity.h"
#include "StudioMedia/Picture/PictureAnalyzer.h"
#include "StudioMedia/Support/AtomicFile.h"
#include "tests/Support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using StudioMedia::MovieIdentity;
constexpr std::int64_t MiB = 1'048'576;

std::string randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The sampled digest: size and ":", then the blocks at 0, the middle and the tail, each up to 1 MiB.
TEST(MovieIdentity, SampledDigestReadsThreeBlocks) {
    struct Case {
        std::int64_t size;
        std::int64_t middle;
        std::int64_t tail;
    };
    const std::vector<Case> cases = {
        {0, 0, 0}, {10, 0, 0}, {MiB, 0, 0}, {MiB + MiB / 2, MiB * 3 / 4 - MiB / 2, MiB / 2}, {3 * MiB, MiB, 2 * MiB},
    };
    WendlorinTests::TemporaryFolder folder;
    for (const auto& c : cases) {
        const std::string bytes = randomBytes(static_cast<std::size_t>(c.size), static_cast<unsigned>(c.size));
        const auto file = folder.path() / ("movie-" + std::to_string(c.size) + ".mov");
        writeFile(file, bytes);
        const auto block = [&](std::int64_t at) { return bytes.substr(static_cast<std::size_t>(at), MiB); };
        const std::string sampled = std::to_string(c.size) + ":" + block(0) + block(c.middle) + block(c.tail);
        const MovieIdentity identity = MovieIdentity::of(file, "takes/t1/movie.mov");
        EXPECT_EQ(identity.path, "takes/t1/movie.mov");
        EXPECT_EQ(identity.size, c.size);
        EXPECT_EQ(identity.sampledSha256, PlatformKit::sha256Hex(sampled)) << c.size;
        EXPECT_EQ(identity.sha256, PlatformKit::sha256Hex(bytes)) << c.size;
    }
    // The empty file: the digest of "0:" alone, and of nothing.
    const MovieIdentity empty = MovieIdentity::of(folder.path() / "movie-0.mov", "m.mov");
    EXPECT_EQ(empty.sampledSha256, PlatformKit::sha256Hex("0:"));
    EXPECT_EQ(empty.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(StudioMedia::PythonJSON::dumps(empty.json(), 2),
              "{\n  \"path\": \"m.mov\",\n  \"size\": 0,\n  \"sampledSha256\": \"" + empty.sampledSha256 +
                  "\",\n  \"sha256\": \"" + empty.sha256 + "\"\n}");
}

// A FIFO, a folder or a missing file is refused at once (never read, never waited on).
TEST(MovieIdentity, RefusesWhatIsNoRegularFile) {
    WendlorinTests::TemporaryFolder folder;
    const auto fifo = folder.path() / "fifo.mov";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(MovieIdentity::of(fifo, "fifo.mov"), std::exception);
    EXPECT_THROW(MovieIdentity::of(folder.path(), "."), std::exception);
    EXPECT_THROW(MovieIdentity::of(folder.path() / "missing.mov", "missing.mov"), std::exception);
}

TEST(AtomicFile, WritesThroughAFreshFolderAndLeavesNoTemporaryFile) {
    WendlorinTests::TemporaryFolder folder;
    const auto destination = folder.path() / "a" / "b" / "movie.mov.picture-analysis.json";
    StudioMedia::AtomicFile::write("first\n", destination);
    StudioMedia::AtomicFile::write("second\n", destination);
    std::ifstream in(destination);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second\n");
    EXPECT_EQ(folderEntries(destination.parent_path()), std::vector<std::string>{"movie.mov.picture-analysis.json"});
}

TEST(AtomicFile, FailedRenameKeepsTheDestinationAndCleansUp) {
    WendlorinTests::TemporaryFolder folder;
    const auto destination = folder.path() / "taken";
    std::filesystem::create_directories(destination / "inside");
    try {
        StudioMedia::AtomicFile::write("bytes", destination);
        FAIL() << "a rename over a non-empty folder succeeded";
    } catch (const PlatformKit::SystemError& error) {
        EXPECT_NE(std::string(error.what()).find("Could not write " + destination.string()), std::string::npos);
        EXPECT_NE(error.error(), 0);
    }
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"taken"});
    EXPECT_TRUE(std::filesystem::is_directory(destination / "inside"));
}

// Writers of one destination never see each other's temporary files; the last rename wins
// and the file is always one writer's whole bytes.
TEST(AtomicFile, ConcurrentWritersLeaveOneWholeFile) {
    WendlorinTests::TemporaryFolder folder;
    const auto destination = folder.path() / "sidecar.json";
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < 25; ++i)
                StudioMedia::AtomicFile::write(std::string(100'000, static_cast<char>('a' + w)), destination);
        });
    for (auto& writer : writers)
        writer.join();
    std::ifstream in(destination, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(bytes.size(), 100'000u);
    EXPECT_EQ(bytes, std::string(100'000, bytes[0]));
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"sidecar.json"});
}

TEST(PictureAnalyzer, IsoformatAsPythonWritesIt) {
    using StudioMedia::PictureAnalyzer::isoformat;
    EXPECT_EQ(isoformat(1'700'000'000.0), "2023-11-14T22:13:20+00:00");
    EXPECT_EQ(isoformat(1'700'000'000.25), "2023-11-14T22:13:20.250000+00:00");
    EXPECT_EQ(isoformat(1'700'000'000.0000001), "2023-11-14T22:13:20+00:00");
    EXPECT_EQ(isoformat(1'699'999'999.9999996), "2023-11-14T22:13:20+00:00"); // rounds up to the next second
    EXPECT_EQ(isoformat(0.000001), "1970-01-01T00:00:00.000001+00:00");
    EXPECT_EQ(isoformat(std::chrono::system_clock::time_point(std::chrono::seconds(951'782'400))),
              "2000-02-29T00:00:00+00:00");
}

} // namespace
