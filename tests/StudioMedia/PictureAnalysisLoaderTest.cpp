#include "StudioMedia/Picture/PictureAnalysisLoader.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "tests/StudioMedia/AudioTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace StudioMedia;
using Status = PictureAnalysisLoad::Status;
using Kind = AnalysisSpan::Kind;
using WendlorinTests::writeAll;

const std::string sampled(64, 'a');

std::string sidecar(const std::string& spans = R"("static": [{"start": 0.0, "end": 1.0}], "wait": [], "reading": [])",
                    const std::string& duration = "10.0", const std::string& movie = "") {
    const std::string identity =
        movie.empty() ? R"({"path": "takes/t1/m.mov", "size": 1000, "sampledSha256": ")" + sampled +
                            R"(", "sha256": ")" + std::string(64, 'b') + R"("})"
                      : movie;
    return R"({"version": 1, "kind": "picture-analysis", "clock": "take-events", "movie": )" + identity +
           R"(, "durationSeconds": )" + duration + ", " + spans + R"(, "createdAt": "x"})";
}

class PictureAnalysisLoaderTest : public testing::Test {
protected:
    PictureAnalysisLoad load(const std::string& text, std::optional<double> sourceDuration = std::nullopt,
                             std::optional<std::int64_t> size = 1000) {
        writeAll(root / "takes/t1/m.mov.picture-analysis.json", text);
        return PictureAnalysisLoader::load(root.path(), "takes/t1/m.mov", size, sampled, sourceDuration);
    }
    std::string message(const std::string& text) {
        const auto result = load(text);
        return result.message.value_or("(none)");
    }
    WendlorinTests::TemporaryFolder root;
};

TEST(StudioPath, SafePaths) {
    for (const char* safe : {"a/b", ".hidden/x", " a/b", "takes/t1/m.mov.picture-analysis.json"})
        EXPECT_TRUE(StudioPath::isSafe(safe)) << safe;
    for (const char* unsafe : {"", "/abs", "\\x", "a//b", "a/./b", "a/b./c", "a/b /c", "a:b", "a?b", "a#b", "../m",
                               "a/..", "a/\x01", "a/"})
        EXPECT_FALSE(StudioPath::isSafe(unsafe)) << unsafe;
    EXPECT_TRUE(StudioPath::isSafe(std::string(1000, 'a')));
    EXPECT_FALSE(StudioPath::isSafe(std::string(1001, 'a')));
}

TEST_F(PictureAnalysisLoaderTest, LoadsACurrentSidecar) {
    const auto result = load("\xEF\xBB\xBF" + sidecar(R"("static": [{"start": 0, "end": 10}], "wait": [{"start": 1,
        "end": 5, "reason": "app-event", "actionId": null}], "reading": [{"start": 2, "end": 4, "actionId": null,
        "purpose": "Read"}])"));
    ASSERT_EQ(result.status, Status::current) << result.message.value_or("");
    EXPECT_EQ(result.path, "takes/t1/m.mov.picture-analysis.json");
    EXPECT_EQ(result.sha256, PlatformKit::sha256Hex(sidecar(R"("static": [{"start": 0, "end": 10}], "wait": [{"start": 1,
        "end": 5, "reason": "app-event", "actionId": null}], "reading": [{"start": 2, "end": 4, "actionId": null,
        "purpose": "Read"}])")));
    EXPECT_EQ(result.durationSeconds, 10.0);
    EXPECT_EQ(result.counts, (SpanCounts {1, 1, 1}));
    EXPECT_EQ(result.spans, (std::vector<AnalysisSpan> {{0, 1, Kind::staticSpan}, {1, 2, Kind::wait},
                                                        {2, 4, Kind::reading}, {4, 5, Kind::wait},
                                                        {5, 10, Kind::staticSpan}}));
    EXPECT_FALSE(result.message);

    EXPECT_EQ(load(sidecar(), std::nullopt, std::nullopt).status, Status::mismatch);
    EXPECT_EQ(load(sidecar(), std::nullopt, 999).message,
              "Picture analysis belongs to different recording bytes. Run analyze-picture again.");
}

TEST_F(PictureAnalysisLoaderTest, SizeLimitAndMissing) {
    const auto missing = PictureAnalysisLoader::load(root.path(), "takes/t1/m.mov", 1, sampled, std::nullopt);
    EXPECT_EQ(missing.status, Status::missing);
    EXPECT_EQ(missing.message, "No picture-analysis sidecar for this take.");
    for (const char* unsafe : {"../m.mov", "/abs/m.mov"}) {
        const auto refused = PictureAnalysisLoader::load(root.path(), unsafe, 1, sampled, std::nullopt);
        EXPECT_EQ(refused.status, Status::invalid);
        EXPECT_FALSE(refused.path);
    }
    // Exactly 8 MiB is read (padding after the document); one byte more is refused unread.
    std::string text = sidecar();
    text.append(PictureAnalysisLoader::largestSidecar - text.size(), ' ');
    EXPECT_EQ(load(text).status, Status::current);
    const auto large = load(text + " ");
    EXPECT_EQ(large.status, Status::invalid);
    EXPECT_EQ(large.message, "Picture analysis exceeds 8 MiB.");
    EXPECT_FALSE(large.sha256);

    const auto notJSON = load("{\"version\": ");
    EXPECT_EQ(notJSON.message, "Picture analysis is not valid JSON.");
    EXPECT_TRUE(notJSON.sha256);

    // Nesting beyond the reader's depth is not JSON for it, never a crash.
    EXPECT_EQ(load(std::string(100000, '[') + std::string(100000, ']')).message, "Picture analysis is not valid JSON.");

    // A FIFO or a folder in the sidecar's place is refused without waiting.
    std::filesystem::remove(root / "takes/t1/m.mov.picture-analysis.json");
    ASSERT_EQ(::mkfifo((root / "takes/t1/m.mov.picture-analysis.json").c_str(), 0600), 0);
    EXPECT_EQ(PictureAnalysisLoader::load(root.path(), "takes/t1/m.mov", 1000, sampled, std::nullopt).message,
              "Picture analysis cannot be read.");
    std::filesystem::remove(root / "takes/t1/m.mov.picture-analysis.json");
    std::filesystem::create_directory(root / "takes/t1/m.mov.picture-analysis.json");
    const auto folder = PictureAnalysisLoader::load(root.path(), "takes/t1/m.mov", 1000, sampled, std::nullopt);
    EXPECT_EQ(folder.message, "Picture analysis cannot be read.");
}

TEST_F(PictureAnalysisLoaderTest, FieldChecks) {
    const std::string identity = "Picture analysis: movie identity is missing or refers to another recording.";
    const auto movie = [](const std::string& size, const std::string& digest) {
        return R"({"path": "takes/t1/m.mov", "size": )" + size + R"(, "sampledSha256": ")" + digest +
               R"(", "sha256": ")" + std::string(64, 'b') + R"("})";
    };
    const std::string base = R"("static": [], "wait": [], "reading": [])";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"version": "1", "kind": "picture-analysis", "clock": "take-events"})",
         "Picture analysis: unsupported version, kind or clock."},
        {sidecar(base, "10.0", movie("1.5", sampled)), identity},
        {sidecar(base, "10.0", movie("-1", sampled)), identity},
        {sidecar(base, "10.0", movie("9007199254740992", sampled)), identity},
        {sidecar(base, "10.0", movie("1000", std::string(64, 'A'))), identity},
        {sidecar(base, "10.0", R"({"path": "takes/t1/m.mov", "size": 1000, "sampledSha256": ")" + sampled + "\"}"),
         identity},
        {sidecar(base, "10.0", movie("1000", sampled).replace(10, 5, "other")), identity},
        {sidecar(base, "0"), "Picture analysis: invalid duration."},
        {sidecar(base, "-2"), "Picture analysis: invalid duration."},
        {sidecar(R"("wait": [], "reading": [])"), "Picture analysis: static must be an array."},
        {sidecar(R"("static": [{"start": 1, "end": 10.0011}], "wait": [], "reading": [])"),
         "Picture analysis: static contains an invalid span."},
        {sidecar(R"("static": [{"start": 2, "end": 2}], "wait": [], "reading": [])"),
         "Picture analysis: static contains an invalid span."},
        {sidecar(R"("static": [{"start": 1, "end": 2}, {"start": 1.99999999, "end": 3}], "wait": [], "reading": [])"),
         "Picture analysis: static must be sorted and non-overlapping."},
        {sidecar(R"("static": [], "wait": [{"start": 1, "end": 2, "reason": "app-events"}], "reading": [])"),
         "Picture analysis: wait contains an invalid field."},
        {sidecar(R"("static": [], "wait": [{"start": 1, "end": 2, "reason": null}], "reading": [])"),
         "Picture analysis: wait contains an invalid field."},
        {sidecar(R"("static": [], "wait": [], "reading": [{"start": 1, "end": 2, "purpose": null}])"),
         "Picture analysis: reading contains an invalid field."},
        {sidecar(R"("static": [], "wait": [], "reading": [{"start": 1, "end": 2, "actionId": ")" +
                 std::string(201, 'x') + R"("}])"),
         "Picture analysis: reading contains an invalid field."},
        {sidecar(R"("static": [], "wait": {}, "reading": [])"), "Picture analysis: wait must be an array."},
    };
    for (const auto& [text, expected] : cases) {
        const auto result = load(text);
        EXPECT_EQ(result.status, Status::invalid) << text;
        EXPECT_EQ(result.message, expected) << text;
    }
    // What passes: version 1.0, a span ending at duration + 0.001 (clipped), touching spans
    // within 1e-9, app-event waits and reading spans without an action.
    const auto passing = load(sidecar(
        R"("static": [{"start": 1, "end": 2}, {"start": 1.9999999999, "end": 10.001}], "wait": [{"start": 1,
           "end": 2, "reason": "app-event"}], "reading": [{"start": 3, "end": 4, "actionId": null}])")
                                  .replace(12, 1, "1.0"));
    ASSERT_EQ(passing.status, Status::current) << passing.message.value_or("");
    EXPECT_EQ(passing.spans.back().end, 10.0);
}

// The rule as written: each merged span loses every claimed span in turn.
std::vector<AnalysisSpan> normalizedOneByOne(const std::vector<std::vector<TimeSpan>>& lists, double minSeconds) {
    const double minimum = std::max(minSeconds - 1e-9, 1e-9);
    std::vector<TimeSpan> claimed;
    std::vector<AnalysisSpan> output;
    for (int k = 0; k < 3; ++k) {
        std::vector<TimeSpan> kept;
        for (const auto& span : lists[k])
            if (span.end - span.start >= minimum)
                kept.push_back(span);
        std::stable_sort(kept.begin(), kept.end(), [](const TimeSpan& a, const TimeSpan& b) { return a.start < b.start; });
        std::vector<TimeSpan> merged;
        for (const auto& span : kept)
            if (!merged.empty() && span.start <= merged.back().end + 1e-9)
                merged.back().end = std::max(merged.back().end, span.end);
            else
                merged.push_back(span);
        for (const auto& span : merged) {
            std::vector<TimeSpan> pieces = {span};
            for (const auto& taken : claimed) {
                std::vector<TimeSpan> next;
                for (const auto& piece : pieces) {
                    if (!(taken.end > piece.start && piece.end > taken.start)) {
                        next.push_back(piece);
                        continue;
                    }
                    if (piece.start < taken.start)
                        next.push_back({piece.start, taken.start});
                    if (taken.end < piece.end)
                        next.push_back({taken.end, piece.end});
                }
                pieces = next;
            }
            for (const auto& piece : pieces)
                if (piece.end - piece.start >= minimum)
                    output.push_back({piece.start, piece.end, static_cast<Kind>(k)});
        }
        claimed.insert(claimed.end(), merged.begin(), merged.end());
    }
    std::stable_sort(output.begin(), output.end(), [](const AnalysisSpan& a, const AnalysisSpan& b) { return a.start < b.start; });
    return output;
}

TEST(PictureAnalysisLoader, NormalisationEqualsTheRuleAsWritten) {
    std::uint32_t seed = 7;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<std::vector<TimeSpan>> lists(3);
        for (auto& list : lists)
            for (std::uint32_t n = next() % 8; n > 0; --n) {
                const double start = (next() % 400) / 20.0, length = (next() % 60) / 20.0;
                list.push_back({start, start + length});
            }
        const double minSeconds = (next() % 3) * 0.25;
        EXPECT_EQ(PictureAnalysisLoader::normalizeSpans(lists[0], lists[1], lists[2], minSeconds),
                  normalizedOneByOne(lists, minSeconds))
            << "trial " << trial;
    }
    // Many spans of each kind are normalised in one pass, not one pass per pair.
    std::vector<TimeSpan> reading, statics;
    for (int k = 0; k < 100'000; ++k) {
        reading.push_back({2.0 * k, 2.0 * k + 1});
        statics.push_back({2.0 * k + 0.5, 2.0 * k + 1.5});
    }
    const auto spans = PictureAnalysisLoader::normalizeSpans(reading, {}, statics, 0);
    ASSERT_EQ(spans.size(), 200'000u);
    EXPECT_EQ(spans[1], (AnalysisSpan {1, 1.5, Kind::staticSpan}));
    EXPECT_EQ(spans.back(), (AnalysisSpan {199'999, 199'999.5, Kind::staticSpan}));
}

TEST(PictureAnalysisLoader, NormalisesAndExtends) {
    using Loader = std::vector<TimeSpan>;
    EXPECT_EQ(PictureAnalysisLoader::normalizeSpans({}, {}, Loader {{1, 2}, {2.0000000005, 3}}, 0),
              (std::vector<AnalysisSpan> {{1, 3, Kind::staticSpan}}));
    EXPECT_EQ(PictureAnalysisLoader::normalizeSpans({{2, 4}}, {{1, 5}}, {{0, 10}}, 0),
              (std::vector<AnalysisSpan> {{0, 1, Kind::staticSpan}, {1, 2, Kind::wait}, {2, 4, Kind::reading},
                                          {4, 5, Kind::wait}, {5, 10, Kind::staticSpan}}));
    EXPECT_EQ(PictureAnalysisLoader::normalizeSpans({}, {}, {{0, 0.5}, {1, 3}}, 1), (std::vector<AnalysisSpan> {{1, 3, Kind::staticSpan}}));

    WendlorinTests::TemporaryFolder root;
    writeAll(root / "m.mov.picture-analysis.json",
             sidecar(R"("static": [{"start": 0, "end": 9.9995}], "wait": [], "reading": [])")
                 .replace(sidecar().find("takes/t1/m.mov"), 14, "m.mov"));
    const auto endOf = [&](std::optional<double> duration) {
        const auto result = PictureAnalysisLoader::load(root.path(), "m.mov", 1000, sampled, duration);
        EXPECT_EQ(result.status, Status::current) << result.message.value_or("");
        return result.spans.empty() ? -1.0 : result.spans.back().end;
    };
    EXPECT_EQ(endOf(10.4), 10.4);
    EXPECT_EQ(endOf(9.8), 9.9995);
    EXPECT_EQ(endOf(std::nullopt), 10.0);
    EXPECT_EQ(parseAnalysisSpanKind("static"), Kind::staticSpan);
    EXPECT_EQ(parsePictureAnalysisLoadStatus("current"), Status::current);
    EXPECT_FALSE(parsePictureAnalysisLoadStatus("Current"));
}

} // namespace
