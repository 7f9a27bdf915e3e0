// The PlatformKit helpers the recorder's session store brought with it.
#include "PlatformKit/Files/ByteCountText.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/Files/VolumeSpace.h"
#include "PlatformKit/System/ISO8601.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "tests/Support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace PlatformKit;
using WendlorinTests::TemporaryFolder;
using Clock = std::chrono::system_clock;

TEST(ByteCountText, DecimalUnitsAsAFileListingShowsThem) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "Zero KB"},          {1, "1 byte"},           {999, "999 bytes"},      {1'000, "1 KB"},
        {1'499, "1 KB"},         {999'499, "999 KB"},     {1'500'000, "1.5 MB"},   {750'000'000, "750 MB"},
        {500'000'000, "500 MB"}, {999'999'999, "1 GB"},   {1'000'000'000, "1 GB"}, {1'234'567'890, "1.23 GB"},
        {2'000'000'000'000, "2 TB"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(byteCountText(bytes), text) << bytes;
}

TEST(ISO8601, WholeSecondsInUTCAndOffsetsRead) {
    const auto time = Clock::time_point(std::chrono::seconds(1'735'787'045)) + std::chrono::milliseconds(999);
    EXPECT_EQ(iso8601Text(time), "2025-01-02T03:04:05Z");
    EXPECT_EQ(iso8601Text(Clock::time_point(std::chrono::seconds(-1))), "1969-12-31T23:59:59Z");
    const auto whole = Clock::time_point(std::chrono::seconds(1'735'787'045));
    EXPECT_EQ(parseISO8601("2025-01-02T03:04:05Z"), whole);
    EXPECT_EQ(parseISO8601("2025-01-02T04:04:05+01:00"), whole);
    EXPECT_EQ(parseISO8601("2025-01-01T22:34:05-0430"), whole);
    for (const char* text : {"2025-02-30T00:00:00Z", "2025-01-02 03:04:05Z", "2025-01-02T03:04:05.5Z", "2025-01-02T03:04:05",
                             "2025-01-02T24:00:00Z", "2025-01-02T03:04:05+1:00", ""})
        EXPECT_EQ(parseISO8601(text), std::nullopt) << text;
}

TEST(ISO8601, TimesTheClockCannotHoldAreRefused) {
    // The clock counts nanoseconds in 64 bits: 1677-09-21T00:12:44Z to 2262-04-11T23:47:16Z.
    EXPECT_EQ(parseISO8601("2262-04-11T23:47:16Z"), Clock::time_point(std::chrono::seconds(9'223'372'036)));
    EXPECT_EQ(parseISO8601("1677-09-21T00:12:44Z"), Clock::time_point(std::chrono::seconds(-9'223'372'036)));
    for (const char* text : {"5026-12-17T23:49:44Z", "9999-12-31T23:59:59Z", "0000-01-01T00:00:00Z",
                             "2262-04-11T23:47:17Z", "2262-04-11T22:47:17-01:00", "1677-09-21T00:12:43Z"})
        EXPECT_EQ(parseISO8601(text), std::nullopt) << text;
}

TEST(UUID, CanonicalTextInBothCases) {
    const UUID uuid = UUID::random();
    EXPECT_EQ(uuid.bytes[6] >> 4, 4);
    EXPECT_EQ(uuid.bytes[8] >> 6, 2);
    EXPECT_EQ(uuid.text().size(), 36u);
    EXPECT_EQ(UUID::parse(uuid.text()), uuid);
    EXPECT_EQ(UUID::parse(uuid.lowercaseText()), uuid);
    EXPECT_NE(UUID::random(), uuid);
    const auto parsed = UUID::parse("0123ABCD-4567-89ab-CDEF-0123456789AB");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->lowercaseText(), "0123abcd-4567-89ab-cdef-0123456789ab");
    for (const char* text : {"0123ABCD456789abCDEF0123456789AB", "{0123ABCD-4567-89ab-CDEF-0123456789AB}",
                             "0123ABCD-4567-89ab-CDEF-0123456789AG", "0123ABC-D4567-89ab-CDEF-0123456789AB"})
        EXPECT_EQ(UUID::parse(text), std::nullopt) << text;
}

TEST(Folders, MissingFoldersGetTheModeAndExistingOnesKeepTheirs) {
    TemporaryFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    createFolders(folder / "a" / "b" / "c", 0700);
    struct stat info {};
    for (const auto& path : {folder / "a", folder / "a" / "b" / "c"}) {
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
    ASSERT_EQ(::stat(folder.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    std::ofstream(folder / "file") << "x";
    try {
        createFolders(folder / "file" / "below", 0700);
        FAIL() << "expected a failure";
    } catch (const SystemError& error) {
        EXPECT_EQ(error.message(), "Could not create folder " + (folder / "file").string() + ": Not a directory");
    }
    EXPECT_TRUE(availableBytes(folder.path()).has_value());
    EXPECT_EQ(availableBytes(folder / "missing"), std::nullopt);
}
