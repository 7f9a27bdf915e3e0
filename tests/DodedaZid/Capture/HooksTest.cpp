#include "DodedaZid/Capture/Hooks.h"

#include "DodedaZid/JSON/JSONWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace DodedaZid;

namespace {

// An analyser that answers what it is told and remembers what it was given.
class Analyzer : public TakePictureAnalyzer {
public:
    explicit Analyzer(PictureAnalysisOutcome outcome, bool throws = false) : outcome_(std::move(outcome)), throws_(throws) {}
    PictureAnalysisOutcome ensureAnalysis(const std::string& root, const std::string& takePath,
                                          std::span<const std::uint8_t> activity) override {
        seen = root + "|" + takePath + "|" + std::string(activity.begin(), activity.end());
        ++calls;
        if (throws_)
            throw std::runtime_error("decoder gave up");
        return outcome_;
    }
    std::string seen;
    int calls = 0;

private:
    PictureAnalysisOutcome outcome_;
    bool throws_;
};

} // namespace

TEST(PictureAnalysisStep, ReportsEachOutcome) {
    const std::string activity = R"({"entries":[]})";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(activity.data()), activity.size());
    const std::string root = "/p";
    const std::string take = "source/intro/take-1/tutorial.mov";
    const std::string sidecar = R"("sidecar":"/p/source/intro/take-1/tutorial.mov.picture-analysis.json")";

    EXPECT_EQ(JSONWriter::stringify(PictureAnalysisStep::ensure(root, take, bytes, nullptr)),
              R"({"status":"pending",)" + sidecar +
                  R"(,"next":"This build has no picture analyser, so the take was imported without picture analysis and )"
                  R"(the compiler treats it as unanalysed (static time is not trimmed). Run studio_analyze_picture for it."})");

    const std::string failedNext = R"("next":"The compiler treats the take as unanalysed (static time is not trimmed); run )"
                                   R"(studio_analyze_picture again after fixing the cause.")";
    const std::vector<std::pair<Analyzer*, std::string>> cases = {
        {new Analyzer(PictureAnalysisOutcome::written(3, 1, 0)),
         R"({"status":"written",)" + sidecar + R"(,"static":3,"wait":1,"reading":0})"},
        {new Analyzer(PictureAnalysisOutcome::failed("no frames \"here\"")),
         R"({"status":"failed",)" + sidecar + R"(,"error":"no frames \"here\"",)" + failedNext + "}"},
        {new Analyzer(PictureAnalysisOutcome::current()), R"({"status":"current",)" + sidecar + "}"},
        {new Analyzer(PictureAnalysisOutcome::current(), true),
         R"({"status":"failed",)" + sidecar + R"(,"error":"decoder gave up",)" + failedNext + "}"},
    };
    for (const auto& [analyzer, expected] : cases) {
        std::unique_ptr<Analyzer> owned(analyzer);
        EXPECT_EQ(JSONWriter::stringify(PictureAnalysisStep::ensure(root, take, bytes, analyzer)), expected);
        EXPECT_EQ(analyzer->calls, 1);
        EXPECT_EQ(analyzer->seen, root + "|" + take + "|" + activity);
        EXPECT_EQ(analyzer->presenceReader(), nullptr);
    }
}
