#include "DodedaZid/Model/SceneStepChecks.h"

#include "DodedaZid/Model/NarrationText.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/StepText.h"

#include <algorithm>

namespace DodedaZid::SceneStepChecks {

namespace {

struct SpokenLine {
    const Narration* line;
    std::string spoken;
};

std::string spokenText(const Narration& line) {
    if (line.text.find('<') == std::string::npos)
        return jsTrimmed(line.text);
    return jsTrimmed(NarrationText::read(line.text).spoken);
}

std::string label(const SceneStep& step, std::size_t index) {
    std::string out = "step " + std::to_string(index + 1);
    if (step.what)
        out += " (\u201C" + *step.what + "\u201D)";
    return out;
}

void addNarrationWarnings(std::vector<std::string>& out, const std::vector<SceneStep>& steps,
                          const std::vector<Narration>& narration, const std::vector<SpokenLine>& spoken) {
    std::vector<std::string> spokenIDs;
    for (const auto& line : spoken)
        spokenIDs.push_back(line.line->id);
    const auto isSpoken = [&](const std::string& id) {
        return std::find(spokenIDs.begin(), spokenIDs.end(), id) != spokenIDs.end();
    };

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& line = steps[i].line;
        if (!line || isSpoken(*line))
            continue;
        const bool known = std::any_of(narration.begin(), narration.end(),
                                       [&](const Narration& candidate) { return candidate.id == *line; });
        std::string ids;
        for (const auto& id : spokenIDs)
            ids += (ids.empty() ? "" : ", ") + id;
        out.push_back(label(steps[i], i) + " names the line " + *line + ", which is " +
                      (known ? "a removed or empty line" : "not a narration line") +
                      " of this scene (its lines: " + ids + ").");
    }

    std::vector<std::size_t> unnamed;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (!steps[i].line)
            unnamed.push_back(i);
    if (unnamed.size() == 1) {
        out.push_back(
            label(steps[unnamed[0]], unnamed[0]) +
            " names no narration line: give it \"line\", so the edit puts the words on the right action.");
    } else if (unnamed.size() > 1) {
        std::vector<std::string> numbers;
        for (const auto i : unnamed)
            numbers.push_back(std::to_string(i + 1));
        out.push_back(
            "steps " + list(numbers) +
            " name no narration line: give each \"line\", so the edit puts the words on the right action.");
    }

    for (std::size_t n = 0; n < spoken.size(); ++n) {
        const std::string& id = spoken[n].line->id;
        const bool named =
            std::any_of(steps.begin(), steps.end(), [&](const SceneStep& step) { return step.line == id; });
        if (named)
            continue;
        out.push_back("no step names narration line " + std::to_string(n + 1) + " (" + id + ", \u201C" +
                      StepText::shortened(spoken[n].spoken, 60) +
                      "\u201D): add the step it speaks about (a hold or a point will do), or drop the line.");
    }

    if (static_cast<double>(spoken.size()) * stepsPerLine < static_cast<double>(steps.size()))
        out.push_back(std::to_string(steps.size()) + " steps under " + std::to_string(spoken.size()) +
                      (spoken.size() == 1 ? " line" : " lines") +
                      ": the viewer will watch much that is not said; add lines or drop steps.");
}

} // namespace

std::string list(const std::vector<std::string>& items) {
    if (items.empty())
        return {};
    if (items.size() == 1)
        return items.front();
    std::string out;
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        out += (i == 0 ? "" : ", ") + items[i];
    return out + " and " + items.back();
}

std::vector<std::string> warnings(const std::optional<std::string>& kind,
                                  const std::vector<Narration>& narration,
                                  const SceneRecordingPlan::Shared& plan) {
    if (!plan || !plan->steps() || plan->steps()->empty() || kind == "title")
        return {};
    const auto& steps = *plan->steps();

    std::vector<SpokenLine> spoken;
    for (const auto& line : narration) {
        if (line.removed)
            continue;
        std::string text = spokenText(line);
        if (!text.empty())
            spoken.push_back({&line, std::move(text)});
    }

    std::vector<std::string> out;
    if (!spoken.empty())
        addNarrationWarnings(out, steps, narration, spoken);

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const SceneStep& step = steps[i];
        if (step.action != SceneStep::Action::drag)
            continue;
        if (step.staged == true && !step.dropWhen)
            out.push_back(
                label(step, i) +
                " is a staged drag without \"dropWhen\": nothing is looked at before the drop. Say what "
                "shows where it will land (a selector of the insertion mark), or leave out \"staged\".");
        if (!step.then)
            out.push_back(label(step, i) +
                          " is a drag without \"then\": say what shows that it landed where it "
                          "should, so a wrong take is not kept.");
    }

    const auto& take = plan->take();
    if (take && take->appSound == true) {
        const bool waits = std::any_of(steps.begin(), steps.end(), [](const SceneStep& step) {
            return step.pacing && step.pacing->has("post_action_delay_ms");
        });
        if (!waits)
            out.push_back(
                "the take records the app's sound, and no step waits for it: give the step that makes the "
                "sound \"pacing\": {\"post_action_delay_ms\": …} as long as the sound (2000 to 3000 for a "
                "spoken word), or the sound is cut off when the action ends.");
    }
    return out;
}

std::vector<std::string> warnings(const Scene& scene) {
    return warnings(scene.kind, scene.narration, scene.recordingPlan);
}

} // namespace DodedaZid::SceneStepChecks
