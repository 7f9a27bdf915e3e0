// The library as the application binds it: exactly four exported names, the interface
// number and the version text.
#include "tests/libwendlorin-avif/AvifStills.h"

#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <latch>
#include <set>
#include <sstream>
#include <string>
#include <thread>

using namespace WendlorinTests;

namespace {

std::string commandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("popen failed: " + command);
    std::string output;
    char chunk[4096];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, n);
    int status = pclose(pipe);
    if (status != 0)
        throw std::runtime_error(command + " exited with " + std::to_string(status));
    return output;
}

std::string expectedVersionText() {
    char codecs[256] = "";
    avifCodecVersions(codecs);
    return std::string("libavif ") + avifVersion() + " (" + codecs + ")";
}

} // namespace

TEST(AvifLibrary, ExportsOnlyTheFourFunctions) {
    std::istringstream lines(commandOutput(WENDLORIN_NM " -D --defined-only '" WENDLORIN_AVIF_LIBRARY "'"));
    std::set<std::string> names;
    std::string line;
    while (std::getline(lines, line)) {
        // "<address> <type> <name>"
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) {
            EXPECT_EQ(type, "T") << name;
            names.insert(name);
        }
    }
    EXPECT_THAT(names, testing::UnorderedElementsAre("wendlorin_avif_abi", "wendlorin_avif_versions",
                                                     "wendlorin_avif_encode", "wendlorin_avif_free"));
}

TEST(AvifLibrary, AnswersInterfaceNumberAndOneVersionText) {
    const AvifLibrary& library = avifLibrary();
    EXPECT_EQ(library.abi(), 1);

    const char* first = library.versions();
    const char* second = library.versions();
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::string(first), expectedVersionText());
    std::string release = "libavif " + std::to_string(AVIF_VERSION_MAJOR) + "." +
                          std::to_string(AVIF_VERSION_MINOR) + "." + std::to_string(AVIF_VERSION_PATCH) +
                          " (";
    EXPECT_THAT(std::string(first), testing::StartsWith(release));
    EXPECT_THAT(std::string(first), testing::HasSubstr("aom [enc"));
    EXPECT_THAT(std::string(first), testing::EndsWith(")"));

    library.free(nullptr); // allowed, and does nothing
}

// The first calls of a process race here (each test runs in a process of its own):
// every thread must see the same, whole text.
TEST(AvifLibrary, VersionTextIsWholeWhenFirstCallsRace) {
    const AvifLibrary& library = avifLibrary();
    constexpr int threadCount = 8;
    std::latch start(threadCount);
    std::vector<const char*> pointers(threadCount);
    std::vector<std::string> texts(threadCount);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                pointers[i] = library.versions();
                texts[i] = pointers[i];
            });
        }
    }
    for (int i = 0; i < threadCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pointers[i], pointers[0]);
        EXPECT_EQ(texts[i], expectedVersionText());
    }
}
