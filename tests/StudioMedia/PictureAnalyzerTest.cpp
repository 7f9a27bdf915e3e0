#include "StudioMedia/Picture/PictureAnalyzer.h"
#include "tests/StudioMedia/MovieTestSupport.h"

#include <gtest/gtest.h>
#include <thread>
#include <sys/stat.h>

namespace {

using namespace StudioMedia;
using WendlorinTests::makeMovie;
using WendlorinTests::readAll;
using WendlorinTests::writeAll;
using Kind = PictureAnalyzer::EnsureResult::Kind;

const PictureAnalysisParameters defaults;

// A take of 3 s: still, then a box that moves from 0.8 s to 2.6 s, then still again; a click
// at 0.5 s whose action lasts until 2.5 s, and a held reading from 2.6 s to 2.95 s.
const std::string activity = R"({"schemaVersion": 1, "timebase": "exported_video", "video": "tutorial.mov",
  "durationNanoseconds": 3000000000, "entries": [{"actionID": "a1", "segmentStartNanoseconds": 400000000,
  "segmentEndNanoseconds": 2500000000, "inputMoments": [{"timeNanoseconds": 500000000, "kind": "pointer.down"}],
  "tool": "click", "activity": {"description": "Click Save", "purpose": "Store the file"}},
  {"actionID": "a2", "segmentStartNanoseconds": 2600000000, "segmentEndNanoseconds": 2950000000, "inputMoments": [],
  "tool": "recording_hold", "activity": {"description": "Hold", "purpose": "Read the result — «done»"}}]})";

std::string pythonDumps(const std::filesystem::path& file) {
    const auto result = WendlorinTests::ChildProcess::run(
        {WENDLORIN_PYTHON, "-c",
         "import json,sys\nsys.stdout.buffer.write((json.dumps(json.load(open(sys.argv[1], encoding='utf-8')), "
         "indent=2, ensure_ascii=False) + '\\n').encode('utf-8'))",
         file.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

class PictureAnalyzerTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root / "takes/t1");
        makeMovie(movie(), "color=c=white:s=720x406:r=30[bg];color=c=black:s=40x30:r=30[box];"
                           "[bg][box]overlay=x='if(between(t,0.8,2.6),100+n*4,100)':y=100",
                  "3");
    }
    std::filesystem::path movie() const { return root / "takes/t1/m.mp4"; }
    std::filesystem::path sidecar() const { return root / "takes/t1/m.mp4.picture-analysis.json"; }
    PictureAnalyzer::EnsureResult ensure(bool force = false, bool acceptAdapter = true,
                                         const FFmpegProfile& profile = FFmpegProfile::ffmpeg9) const {
        return PictureAnalyzer::ensure(root.path(), "takes/t1/m.mp4", timeline, force, profile, std::nullopt, defaults,
                                       acceptAdapter);
    }

    WendlorinTests::TemporaryFolder root;
    ActivityTimeline timeline = ActivityTimeline::read(activity);
};

TEST_F(PictureAnalyzerTest, WritesThePythonSidecarThenKeepsIt) {
    const auto first = ensure();
    ASSERT_EQ(first.kind, Kind::written) << first.message;
    const auto& document = *first.document;
    EXPECT_EQ(readAll(sidecar()), document.encoded());
    EXPECT_EQ(readAll(sidecar()), pythonDumps(sidecar()));
    EXPECT_EQ(document.durationSeconds, 3.0);
    EXPECT_NE(readAll(sidecar()).find("\"durationSeconds\": 3.0,"), std::string::npos);
    EXPECT_NE(readAll(sidecar()).find("\"ffmpegParity\": \"ffmpeg-9\""), std::string::npos);
    EXPECT_NE(readAll(sidecar()).find("Read the result — «done»"), std::string::npos);
    ASSERT_FALSE(document.staticSpans.empty());
    EXPECT_EQ(document.staticSpans.front().start, 0.0);
    EXPECT_EQ(document.staticSpans.back().end, 3.0);
    ASSERT_EQ(document.readingSpans.size(), 1u);
    EXPECT_EQ(document.readingSpans[0].actionId, ActivityTimeline::actionEventId("a2"));
    ASSERT_FALSE(document.waitSpans.empty());
    EXPECT_EQ(document.waitSpans[0].reason, "post-input-activity");

    struct stat before {}, after {};
    ASSERT_EQ(::stat(sidecar().c_str(), &before), 0);
    EXPECT_EQ(ensure().kind, Kind::current);
    ASSERT_EQ(::stat(sidecar().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);

    // Another profile is another generator: the sidecar is made again.
    const auto six = ensure(false, true, FFmpegProfile::ffmpeg6);
    ASSERT_EQ(six.kind, Kind::written);
    EXPECT_NE(readAll(sidecar()).find("\"ffmpegParity\": \"ffmpeg-6\""), std::string::npos);

    // Forced, the analysis is repeated: only the creation time may differ.
    const auto again = ensure(true, true, FFmpegProfile::ffmpeg6);
    ASSERT_EQ(again.kind, Kind::written);
    auto a = *six.document, b = *again.document;
    a.createdAt = b.createdAt = "";
    EXPECT_EQ(a, b);
}

TEST_F(PictureAnalyzerTest, DecidesWhatIsCurrent) {
    ASSERT_EQ(ensure().kind, Kind::written);
    const std::string written = readAll(sidecar());
    const auto rewrite = [&](const std::string& from, const std::string& to) {
        std::string text = written;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        writeAll(sidecar(), text);
    };
    const MovieIdentity identity = MovieIdentity::of(movie(), "takes/t1/m.mp4");
    const JSONValue generator = PictureAnalysisGenerator::native(FFmpegProfile::ffmpeg9).json(defaults);
    const auto current = [&] { return PictureAnalyzer::isCurrent(sidecar(), identity, 3.0, generator); };

    const std::vector<std::pair<std::pair<std::string, std::string>, bool>> cases = {
        {{"\"durationSeconds\": 3.0", "\"durationSeconds\": 3"}, true},
        {{"\"scaleWidth\": 720", "\"scaleWidth\": 720.0"}, true},
        {{"\"tool\": \"studio-media\",", "\"zzz\": 1, \"tool\": \"studio-media\","}, false},
        {{"\"version\": 1,\n  \"kind\"", "\"version\": 1.0,\n  \"kind\""}, false},
        {{"\"durationSeconds\": 3.0", "\"durationSeconds\": 3.5"}, false},
        {{"\"minVal\": 24", "\"minVal\": 25"}, false},
        {{"\"clock\": \"take-events\"", "\"clock\": \"movie\""}, false},
        {{"{", "["}, false},
    };
    for (const auto& [change, expected] : cases) {
        rewrite(change.first, change.second);
        EXPECT_EQ(current(), expected) << change.second;
    }
    // Generator members in another order.
    JSONValue reordered = PythonJSON::parse(written);
    JSONObject generatorObject = JSONObject::keepingInsertionOrder();
    const JSONObject& original = *(*reordered.objectValue()->get("generator")).objectValue();
    for (auto key = original.keys().rbegin(); key != original.keys().rend(); ++key)
        generatorObject.set(*key, *original.get(*key));
    reordered.objectValue()->set("generator", JSONValue(std::move(generatorObject)));
    writeAll(sidecar(), PythonJSON::dumps(reordered, 2));
    EXPECT_TRUE(current());

    // Not JSON: analysed and replaced.
    writeAll(sidecar(), "not json");
    EXPECT_EQ(ensure().kind, Kind::written);
    EXPECT_TRUE(current());
}

TEST_F(PictureAnalyzerTest, AdapterSidecarsOnlyWhenAccepted) {
    const auto identity = MovieIdentity::of(movie(), "takes/t1/m.mp4");
    PictureAnalysisDocument adapter;
    adapter.movie = identity;
    adapter.durationSeconds = 3.0;
    adapter.generator = PictureAnalysisGenerator::adapter().json(defaults);
    adapter.createdAt = "2024-01-01T00:00:00+00:00";
    writeAll(sidecar(), adapter.encoded());
    EXPECT_EQ(ensure(false, true).kind, Kind::current);
    EXPECT_EQ(readAll(sidecar()), adapter.encoded());
    EXPECT_EQ(ensure(false, false).kind, Kind::written);
    EXPECT_NE(readAll(sidecar()).find("\"tool\": \"studio-media\""), std::string::npos);
}

TEST_F(PictureAnalyzerTest, FailuresWriteNothing) {
    const auto outside = PictureAnalyzer::ensure(root.path(), "../m.mp4", timeline, false, FFmpegProfile::ffmpeg9,
                                                 std::nullopt, defaults, true);
    EXPECT_EQ(outside.kind, Kind::failed);
    EXPECT_EQ(outside.message, "Expected a project-relative path inside the project: ../m.mp4");

    makeMovie(root / "takes/t1/one.mp4", "testsrc=s=320x180:r=30", "0.1", {"-frames:v", "1"});
    const auto single = PictureAnalyzer::ensure(root.path(), "takes/t1/one.mp4", timeline, false,
                                                FFmpegProfile::ffmpeg9, std::nullopt, defaults, true);
    EXPECT_EQ(single.kind, Kind::failed);
    EXPECT_EQ(single.message, "ffmpeg bbox produced no frames");
    EXPECT_FALSE(std::filesystem::exists(root / "takes/t1/one.mp4.picture-analysis.json"));

    writeAll(root / "takes/t1/broken.mp4", "broken");
    const auto broken = PictureAnalyzer::ensure(root.path(), "takes/t1/broken.mp4", timeline, false,
                                                FFmpegProfile::ffmpeg9, std::nullopt, defaults, true);
    EXPECT_EQ(broken.kind, Kind::failed);
    EXPECT_EQ(broken.message.rfind("The movie cannot be decoded: ", 0), 0u) << broken.message;
}

// Two analyses of one take at once: each writes its own temporary file, the last rename
// wins, and the sidecar is always one whole document.
TEST_F(PictureAnalyzerTest, ConcurrentAnalysesLeaveOneWholeSidecar) {
    std::vector<PictureAnalyzer::EnsureResult> results(2);
    {
        std::vector<std::jthread> threads;
        for (auto& result : results)
            threads.emplace_back([&] { result = ensure(true); });
    }
    ASSERT_EQ(results[0].kind, Kind::written) << results[0].message;
    ASSERT_EQ(results[1].kind, Kind::written) << results[1].message;
    const std::string text = readAll(sidecar());
    EXPECT_TRUE(text == results[0].document->encoded() || text == results[1].document->encoded());
    EXPECT_EQ(ensure().kind, Kind::current);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root / "takes/t1"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"m.mp4", "m.mp4.picture-analysis.json"}));
}

TEST(PictureAnalysisDocument, EmptyListsAndNullActions) {
    PictureAnalysisDocument document;
    document.movie = {"m.mov", 12, std::string(64, 'a'), std::string(64, 'b')};
    document.durationSeconds = 12;
    document.generator = PictureAnalysisGenerator::native(FFmpegProfile::ffmpeg9).json(defaults);
    document.createdAt = PictureAnalyzer::isoformat(1700000000.25);
    const std::string empty = document.encoded();
    EXPECT_NE(empty.find("\"static\": [],\n  \"wait\": [],\n  \"reading\": [],"), std::string::npos);
    EXPECT_NE(empty.find("\"durationSeconds\": 12.0,"), std::string::npos);
    EXPECT_EQ(empty.back(), '\n');
    document.waitSpans = {{1, 2.5, std::nullopt, "app-event"}};
    document.readingSpans = {{0.25, 1, "action-1", "Read"}};
    const std::string text = document.encoded();
    EXPECT_NE(text.find("\"actionId\": null,\n      \"reason\": \"app-event\""), std::string::npos);
    EXPECT_NE(text.find("\"actionId\": \"action-1\",\n      \"purpose\": \"Read\""), std::string::npos);
    try {
        PictureAnalyzer::document({}, ActivityTimeline {}, document.movie, defaults, document.generator,
                                  std::chrono::system_clock::now());
        ADD_FAILURE() << "a document without frames";
    } catch (const PictureSpanError& error) {
        EXPECT_EQ(error.message(), "ffmpeg bbox produced no frames");
    }
}

TEST(PictureAnalyzer, PythonEquality) {
    const auto parse = [](const char* text) { return PythonJSON::parse(text); };
    EXPECT_TRUE(PictureAnalyzer::pythonEqual(parse("720"), parse("720.0")));
    EXPECT_TRUE(PictureAnalyzer::pythonEqual(parse(R"({"a": 1, "b": [1, 2.5]})"), parse(R"({"b": [1.0, 2.5], "a": 1})")));
    EXPECT_FALSE(PictureAnalyzer::pythonEqual(parse(R"({"a": 1})"), parse(R"({"a": 1, "b": 2})")));
    EXPECT_FALSE(PictureAnalyzer::pythonEqual(parse("[1, 2]"), parse("[2, 1]")));
    EXPECT_FALSE(PictureAnalyzer::pythonEqual(parse("true"), parse("1")));
    EXPECT_FALSE(PictureAnalyzer::pythonEqual(parse("null"), parse("0")));
    EXPECT_TRUE(PictureAnalyzer::pythonEqual(parse(R"("é")"), parse(R"("\u00e9")")));
}

} // namespace
