#include "DodedaZid/Capture/Hooks.h"

#include <exception>

namespace DodedaZid::PictureAnalysisStep {

namespace {

constexpr std::string_view pendingAdvice =
    "This build has no picture analyser, so the take was imported without picture analysis and the compiler "
    "treats it as unanalysed (static time is not trimmed). Run studio_analyze_picture for it.";
constexpr std::string_view failedAdvice = "The compiler treats the take as unanalysed (static time is not trimmed); run "
                                          "studio_analyze_picture again after fixing the cause.";

} // namespace

JSONObject ensure(const std::string& root, const std::string& takePath, std::span<const std::uint8_t> activity,
                  TakePictureAnalyzer* analyzer) {
    const std::string sidecar = root + "/" + takePath + std::string(suffix);
    JSONObject report;
    if (!analyzer) {
        report.set("status", "pending");
        report.set("sidecar", sidecar);
        report.set("next", std::string(pendingAdvice));
        return report;
    }
    PictureAnalysisOutcome outcome;
    try {
        outcome = analyzer->ensureAnalysis(root, takePath, activity);
    } catch (const std::exception& error) {
        outcome = PictureAnalysisOutcome::failed(error.what());
    } catch (...) {
        outcome = PictureAnalysisOutcome::failed("The picture analyser failed.");
    }
    switch (outcome.kind) {
    case PictureAnalysisOutcome::Kind::written:
        report.set("status", "written");
        report.set("sidecar", sidecar);
        report.set("static", outcome.staticSpans);
        report.set("wait", outcome.waitSpans);
        report.set("reading", outcome.readingSpans);
        break;
    case PictureAnalysisOutcome::Kind::failed:
        report.set("status", "failed");
        report.set("sidecar", sidecar);
        report.set("error", outcome.message);
        report.set("next", std::string(failedAdvice));
        break;
    case PictureAnalysisOutcome::Kind::current:
        report.set("status", "current");
        report.set("sidecar", sidecar);
        break;
    }
    return report;
}

} // namespace DodedaZid::PictureAnalysisStep
