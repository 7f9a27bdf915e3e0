#include "DodedaZid/Project/RecordedIdentity.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Project/FreeSpace.h"
#include "PlatformKit/Files/VolumeSpace.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DodedaZid;
using testing::StrEq;
using testing::ThrowsMessage;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

struct IdentityCase {
    std::string name;
    JSONValue record;
    std::int64_t size;
    std::int64_t lastModified;
    bool requireSample;
    std::optional<std::string> currentSample;
    bool matches;
    int samplesAsked;
};

TEST(RecordedIdentity, DecidesBySizeTimeAndSample) {
    const auto record = [](JSONValue size, JSONValue time, std::optional<std::string> sample) {
        JSONObject object{{"name", "a.wav"}, {"size", size}, {"lastModified", time}};
        if (sample)
            object.set("sampledSha256", JSONValue(*sample));
        return JSONValue(object);
    };
    const std::vector<IdentityCase> cases = {
        {"no record", JSONValue(nullptr), 10, 1000, false, {}, false, 0},
        {"empty record", JSONValue(JSONObject()), 10, 1000, false, {}, false, 0},
        {"size missing", JSONValue::object({{"lastModified", 1000}}), 10, 1000, false, {}, false, 0},
        {"size as text", record("10", 1000, {}), 10, 1000, false, {}, false, 0},
        {"other size", record(11, 1000, {}), 10, 1000, false, {}, false, 0},
        {"same time, sample required but none recorded", record(10, 1000, {}), 10, 1000, true, "x", true, 0},
        {"same time, no sample needed", record(10, 1000, "s"), 10, 1000, false, "x", true, 0},
        {"same time, sample required and equal", record(10, 1000, "s"), 10, 1000, true, "s", true, 1},
        {"same time, sample required and different", record(10, 1000, "s"), 10, 1000, true, "t", false, 1},
        {"same second, no sample",
         record(10, 1'700'000'000'123.0, {}),
         10,
         1'700'000'000'000,
         false,
         {},
         true,
         0},
        {"previous second", record(10, 1'700'000'000'123.0, {}), 10, 1'699'999'999'999, false, {}, false, 0},
        {"other time, equal sample", record(10, 5000, "s"), 10, 9000, false, "s", true, 1},
        {"other time, sample cannot be made", record(10, 5000, "s"), 10, 9000, false, {}, false, 1},
        {"empty recorded sample counts as none", record(10, 5500, ""), 10, 5000, false, "", true, 0},
        {"time far out of range", record(10, 1e300, {}), 10, 1000, false, {}, false, 0},
        {"time missing", JSONValue::object({{"size", 10}}), 10, 1000, false, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        const bool result =
            RecordedIdentity::matches(&c.record, c.size, c.lastModified, c.requireSample, [&] {
                ++asked;
                return c.currentSample;
            });
        EXPECT_EQ(result, c.matches);
        EXPECT_EQ(asked, c.samplesAsked);
    }
    EXPECT_TRUE(RecordedIdentity::sameSecond(1000, 1999));
    EXPECT_FALSE(RecordedIdentity::sameSecond(999, 1000));
    EXPECT_TRUE(RecordedIdentity::sameSecond(-1, -1000));
    EXPECT_FALSE(RecordedIdentity::sameSecond(-1, 0));
}

TEST(RecordedIdentity, SampledDigestReadsThreeWindows) {
    TemporaryFolder temporary;
    // A small file: the three windows are the whole file each time.
    writeText(temporary / "small", "abc");
    EXPECT_EQ(sampledSHA256((temporary / "small").string(), 3), PlatformKit::sha256Hex("3:abcabcabc"));
    // A large file: start, middle and end windows.
    const std::int64_t mebibyte = 1'048'576;
    std::string big;
    for (std::int64_t i = 0; i < 3 * mebibyte; ++i)
        big += static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    writeText(temporary / "big", big);
    const std::int64_t size = static_cast<std::int64_t>(big.size());
    const std::string expected = std::to_string(size) + ":" + big.substr(0, mebibyte) +
                                 big.substr(size / 2 - mebibyte / 2, mebibyte) + big.substr(size - mebibyte);
    EXPECT_EQ(sampledSHA256((temporary / "big").string(), size), PlatformKit::sha256Hex(expected));
    const std::string missing = (temporary / "missing").string();
    EXPECT_THAT([&] { sampledSHA256(missing, 1); },
                ThrowsMessage<StudioError>(StrEq("Cannot read " + missing + ".")));

    // The file form takes its size, time and sample from the file.
    std::filesystem::create_directories(temporary / "tutorial");
    writeText(temporary / "tutorial/a.wav", "abc");
    const ProjectFiles files((temporary / "tutorial").string());
    const auto info = files.file("a.wav");
    const JSONValue matching = JSONValue::object(
        {{"size", 3}, {"lastModified", 1}, {"sampledSha256", PlatformKit::sha256Hex("3:abcabcabc")}});
    EXPECT_TRUE(RecordedIdentity::matches(&matching, info, true));
    const JSONValue other = JSONValue::object({{"size", 3}, {"lastModified", 1}, {"sampledSha256", "0"}});
    EXPECT_FALSE(RecordedIdentity::matches(&other, info, false));
}

TEST(FreeSpace, RefusesAndWarnsByTheFreeBytes) {
    EXPECT_EQ(FreeSpace::refusal("a take", std::optional<std::int64_t>(2'000'000'000), 10), std::nullopt);
    EXPECT_EQ(FreeSpace::refusal("a take", std::optional<std::int64_t>(), 10), std::nullopt);
    EXPECT_EQ(
        FreeSpace::refusal("a take", std::optional<std::int64_t>(900'000'000), 10),
        "The disk that holds this tutorial has only 900 MB free, too little for a take (it needs at least 1 "
        "GB). Free some space first: superseded renders in output/ and takes no scene uses can go "
        "(studio_status names what is current), or empty the Trash. Nothing was started.");
    EXPECT_EQ(
        FreeSpace::refusal("the final render", std::optional<std::int64_t>(2'500'000'000), 3'000'000'000),
        "The disk that holds this tutorial has only 2.5 GB free, too little for the final render (it needs "
        "at "
        "least 3 GB). Free some space first: superseded renders in output/ and takes no scene uses can go "
        "(studio_status names what is current), or empty the Trash. Nothing was started.");
    EXPECT_EQ(FreeSpace::warning(std::optional<std::int64_t>(5'000'000'000)), std::nullopt);
    EXPECT_EQ(
        FreeSpace::warning(std::optional<std::int64_t>(4'999'999'999)),
        "Only 5 GB is free on the disk that holds this tutorial. A take writes about 1 MB a second and a "
        "final "
        "render about 0.5 MB a second of video, and both are refused below 1 GB. Free some space before "
        "recording or rendering more.");
    EXPECT_EQ(FreeSpace::describe(1'000'000'000), "1 GB");
}

TEST(FreeSpace, MeasuresTheNearestExistingFolder) {
    TemporaryFolder temporary;
    const auto deep = FreeSpace::available((temporary / "a/b/c/new.mov").string());
    const auto here = PlatformKit::availableBytes(temporary.path());
    ASSERT_TRUE(deep && here);
    // Both ask the same volume; others may write to it meanwhile.
    EXPECT_NEAR(static_cast<double>(*deep), static_cast<double>(*here), 1e9);
}

} // namespace
