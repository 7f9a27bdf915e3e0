#include "DodedaZid/Compiler/AnnotationCompiler.h"

#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Compiler/ShownFrames.h"

#include <algorithm>

namespace DodedaZid::AnnotationCompiler {

namespace {

using Kind = FramingCompiler::Finding::Kind;

constexpr double samplesPerSecond = 48000;

std::optional<double> narrationSeconds(const AnnotationMoment::Narration& narration, const ScenePlan& plan,
                                       std::string_view what, const FindingSink& report) {
    const auto beat = std::find_if(plan.beats.begin(), plan.beats.end(),
                                   [&](const Beat& b) { return b.itemId == narration.narration; });
    if (beat == plan.beats.end()) {
        report(Kind::annotationLeftOut,
               std::string(what) + " follows narration " + narration.narration + ", which is not in this edit; it is not drawn.",
               std::nullopt);
        return std::nullopt;
    }
    double seconds = static_cast<double>(beat->start()) / samplesPerSecond;
    const bool hasWord = narration.word && !narration.word->empty();
    bool placed = false;
    if (hasWord)
        if (const auto word = SceneCompiler::spokenWord(&beat->words, *narration.word, narration.occurrence.value_or(0))) {
            const JSONValue* start = (*word)["start"];
            if (start && start->isNumber()) {
                const JSONValue* end = (*word)["end"];
                seconds += narration.end && end && end->isNumber() ? *end->numberValue() : *start->numberValue();
                placed = true;
            }
        }
    if (!placed) {
        if (hasWord && !beat->estimated)
            report(Kind::annotationLate,
                   "“" + *narration.word + "” has no measured time in " + narration.narration + "; " + std::string(what) +
                       " is its narration's " + (narration.end ? "end" : "start") + ".",
                   std::nullopt);
        if (narration.end)
            seconds += static_cast<double>(beat->audioSamples) / samplesPerSecond;
    }
    return seconds + narration.offset;
}

} // namespace

std::optional<std::int64_t> moment(const AnnotationMoment& moment, const ScenePlan& plan,
                                   const FramingCompiler::ShownTake& take, double fps, std::string_view what,
                                   const FindingSink& find) {
    const auto report = [&](Kind kind, const std::string& sentence, std::optional<double> value) {
        if (find)
            find(kind, sentence, value);
    };
    std::optional<double> seconds;
    if (const auto* narration = moment.asNarration()) {
        seconds = narrationSeconds(*narration, plan, what, report);
    } else if (const auto* event = moment.asEvent()) {
        if (event->event == "start")
            return std::max<std::int64_t>(0, FramingCompiler::roundedFrames(fps * event->offset));
        const auto found = std::find_if(take.take.events.begin(), take.take.events.end(),
                                        [&](const CaptureEvent& e) { return e.id == event->event; });
        if (found == take.take.events.end()) {
            report(Kind::annotationLeftOut,
                   std::string(what) + " is event " + event->event + ", which is not in take " + take.take.id +
                       "; it is not drawn.",
                   std::nullopt);
            return std::nullopt;
        }
        const auto frame = FramingCompiler::shownFrame(plan, found->seconds, take.sourceId);
        if (!frame) {
            report(Kind::annotationLeftOut,
                   std::string(what) + ", event " + event->event + ", is not in the scene's picture; it is not drawn.",
                   std::nullopt);
            return std::nullopt;
        }
        seconds = static_cast<double>(*frame) / fps + event->offset;
    } else if (const auto* lands = moment.asLands()) {
        const TakeFraming::Action* action = take.facts ? take.facts->action(lands->lands) : nullptr;
        if (!action) {
            report(Kind::annotationLeftOut,
                   std::string(what) + " is where " + lands->lands + " lands, which is not a recorded action of take " +
                       take.take.id + "; it is not drawn.",
                   std::nullopt);
            return std::nullopt;
        }
        const auto frame = FramingCompiler::shownFrame(plan, FramingCompiler::moment(*action), take.sourceId);
        if (!frame) {
            report(Kind::annotationLeftOut,
                   std::string(what) + ", where " + lands->lands + " lands, is not in the scene's picture; it is not drawn.",
                   std::nullopt);
            return std::nullopt;
        }
        seconds = static_cast<double>(*frame) / fps + lands->offset;
    } else if (const auto* given = moment.asSeconds()) {
        seconds = given->seconds;
    }
    if (!seconds)
        return std::nullopt;
    const std::int64_t frame = FramingCompiler::roundedFrames(*seconds * fps);
    return std::max<std::int64_t>(0, std::min(frame, plan.totalFrames - 1));
}

bool sameAnchor(const AnnotationMoment& a, const AnnotationMoment& b) {
    if (const auto* x = a.asNarration()) {
        const auto* y = b.asNarration();
        return y && x->narration == y->narration && x->word == y->word &&
               x->occurrence.value_or(0) == y->occurrence.value_or(0) && x->end == y->end;
    }
    if (const auto* x = a.asEvent()) {
        const auto* y = b.asEvent();
        return y && x->event == y->event && x->take == y->take;
    }
    if (const auto* x = a.asLands()) {
        const auto* y = b.asLands();
        return y && x->lands == y->lands && x->take == y->take;
    }
    return b.asSeconds() != nullptr;
}

} // namespace DodedaZid::AnnotationCompiler
