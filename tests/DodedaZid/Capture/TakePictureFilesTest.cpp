#include "DodedaZid/Capture/TakePictureFiles.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Pictures/ImageDecoding.h"
#include "PlatformKit/Pictures/PNG.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace DodedaZid;
namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 6 × 4 opaque picture, red on the left and blue on the right.
PlatformKit::PixelPicture picture() {
    PlatformKit::PixelPicture made(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            std::uint8_t* pixel = made.row(y) + 4 * x;
            pixel[0] = x < 3 ? 0 : 255;
            pixel[1] = 0;
            pixel[2] = x < 3 ? 255 : 0;
            pixel[3] = 255;
        }
    return made;
}

// The picture as PNG at png and, through the system's AVIF encoder, as AVIF at avif.
void writePictures(const fs::path& png, const std::optional<fs::path>& avif) {
    writeBytes(png, PlatformKit::encodePNG(picture()));
    if (avif) {
        const std::string command = "avifenc -s 8 '" + png.string() + "' '" + avif->string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
}

} // namespace

TEST(TakePictureFiles, ConversionRuleAndTwinNames) {
    const std::vector<std::pair<std::string, bool>> rule = {
        {"checkpoint-3.png", true},          {"pointer-evidence/click-2.PNG", true}, {"scene-1-final-frame.png", true},
        {"checkpoint-3.PNG", true},          {"a/b/checkpoint-1.png", true},         {"Checkpoint-3.png", false},
        {"a/pointer-evidence/x.png", false}, {"final-frame.jpg", false},             {"checkpoint-3.jpg", false},
        {"before.png", false},
    };
    for (const auto& [name, converted] : rule)
        EXPECT_EQ(TakePictureFiles::isConverted(name), converted) << name;
    EXPECT_EQ(TakePictureFiles::avifName("a.b.png"), "a.b.avif");
    EXPECT_EQ(TakePictureFiles::avifName("noext"), "noext.avif");
    EXPECT_EQ(TakePictureFiles::avifName("dir.d/checkpoint"), "dir.d/checkpoint.avif");
}

TEST(TakePictureFiles, FindsReadsAndConvertsPictures) {
    WendlorinTests::TemporaryFolder folder;
    const fs::path root = folder.path();
    writePictures(root / "source.png", root / "checkpoint-1.avif");
    fs::copy_file(root / "checkpoint-1.avif", root / "before.avif");
    writeBytes(root / "before.png", readBytes(root / "source.png"));
    const std::string checkpoint = (root / "checkpoint-1.png").string();
    EXPECT_EQ(TakePictureFiles::path(checkpoint), (root / "checkpoint-1.avif").string());
    EXPECT_EQ(TakePictureFiles::path((root / "before.png").string()), (root / "before.png").string());
    EXPECT_EQ(TakePictureFiles::path((root / "missing.png").string()), (root / "missing.png").string());
    fs::copy_file(root / "source.png", checkpoint);
    EXPECT_EQ(TakePictureFiles::path(checkpoint), checkpoint);

    const std::string avif = (root / "checkpoint-1.avif").string();
    EXPECT_EQ(TakePictureFiles::size(avif), std::make_optional(std::make_pair(6, 4)));
    EXPECT_EQ(TakePictureFiles::size(checkpoint), std::make_optional(std::make_pair(6, 4)));
    // PNG bytes come back as they are; AVIF is encoded afresh; text is no picture.
    EXPECT_EQ(TakePictureFiles::pngData(checkpoint), readBytes(checkpoint));
    const std::string fromAvif = TakePictureFiles::pngData(avif);
    ASSERT_TRUE(fromAvif.starts_with("\x89PNG\r\n\x1a\n"));
    const auto decoded = PlatformKit::decodePNG(fromAvif);
    EXPECT_EQ(decoded.width, 6);
    EXPECT_GT(decoded.row(1)[2], 200); // still red on the left
    writeBytes(root / "notes.txt", "hello");
    try {
        TakePictureFiles::pngData((root / "notes.txt").string());
        ADD_FAILURE() << "a text file was read as a picture";
    } catch (const StudioError& error) {
        EXPECT_EQ(error.message(), (root / "notes.txt").string() + " is not a picture.");
    }
    EXPECT_FALSE(TakePictureFiles::size((root / "notes.txt").string()));
    // A PNG cut inside its header has no size.
    writeBytes(root / "cut.png", readBytes(checkpoint).substr(0, 20));
    EXPECT_FALSE(TakePictureFiles::size((root / "cut.png").string()));
    EXPECT_FALSE(TakePictureFiles::image((root / "absent.png").string()));
    // A FIFO or a link to one is no picture and is never waited on.
    ASSERT_EQ(::mkfifo((root / "checkpoint-9.png").c_str(), 0600), 0);
    fs::create_symlink(root / "checkpoint-9.png", root / "linked.png");
    EXPECT_FALSE(TakePictureFiles::size((root / "checkpoint-9.png").string()));
    EXPECT_FALSE(TakePictureFiles::size((root / "linked.png").string()));
    EXPECT_THROW(TakePictureFiles::pngData((root / "linked.png").string()), std::exception);
}

TEST(TakePictureFiles, ReadableCopiesOfAvifPictures) {
    WendlorinTests::TemporaryFolder folder;
    const fs::path root = folder.path();
    writePictures(root / "step.png", root / "step.avif");
    const fs::path copies = root / "copies/deeper";
    EXPECT_EQ(TakePictureFiles::readableCopy((root / "step.png").string(), copies.string()), (root / "step.png").string());
    EXPECT_FALSE(fs::exists(copies));
    const std::string copy = TakePictureFiles::readableCopy((root / "step.avif").string(), copies.string());
    EXPECT_EQ(copy, (copies / "step.jpg").string());
    const auto jpeg = PlatformKit::decodeImage(readBytes(copy));
    EXPECT_EQ(jpeg.width, 6);
    EXPECT_EQ(jpeg.height, 4);
    EXPECT_GT(jpeg.row(2)[4 * 5], 200); // blue on the right
    // A copy that exists is answered as it is, even when the AVIF changed since.
    const std::string before = readBytes(copy);
    writeBytes(root / "step.avif", "changed");
    EXPECT_EQ(TakePictureFiles::readableCopy((root / "step.avif").string(), copies.string()), copy);
    EXPECT_EQ(readBytes(copy), before);
    // An AVIF that cannot be read gives its own path.
    writeBytes(root / "broken.avif", "not a picture");
    EXPECT_EQ(TakePictureFiles::readableCopy((root / "broken.avif").string(), copies.string()), (root / "broken.avif").string());
}

TEST(TakePictureFiles, ReceiptLookup) {
    const JSONValue receipt = JSONParser::parse(R"({"pictures":{"checkpoint-1.png":{"file":"checkpoint-1.avif","sha256":"aa"},
        "checkpoint-2.png":{"file":7,"sha256":"bb"},"checkpoint-3.png":{"file":"checkpoint-3.avif"}},
        "packageHashes":{"checkpoint-2.png":"cc","final.png":"dd"}})");
    const JSONValue null;
    const std::vector<std::tuple<std::string, const JSONValue*, std::string, JSONValue>> cases = {
        {"checkpoint-1.png", &receipt, "checkpoint-1.avif", JSONValue("aa")},
        {"checkpoint-2.png", &receipt, "checkpoint-2.png", JSONValue("cc")},
        {"checkpoint-3.png", &receipt, "checkpoint-3.avif", JSONValue(nullptr)},
        {"final.png", &receipt, "final.png", JSONValue("dd")},
        {"other.png", &receipt, "other.png", JSONValue(nullptr)},
        {"final.png", &null, "final.png", JSONValue(nullptr)},
        {"final.png", nullptr, "final.png", JSONValue(nullptr)},
    };
    for (const auto& [name, given, file, digest] : cases) {
        const auto found = TakePictureFiles::stored(name, given);
        EXPECT_EQ(found.first, file) << name;
        EXPECT_EQ(found.second, digest) << name;
    }
}
