#include "DodedaZid/Compiler/CaretEstimate.h"

#include "PlatformKit/Text/Graphemes.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid {

Typing::Typing(const JSONValue& entry) {
    std::vector<std::pair<std::string, double>> moments;
    if (const JSONValue* list = entry["inputMoments"])
        if (const auto* array = list->arrayValue())
            for (const auto& moment : *array) {
                const JSONValue* kind = moment["kind"];
                const auto seconds = TakeFraming::seconds(moment["timeNanoseconds"]);
                if (kind && kind->stringValue() && seconds)
                    moments.emplace_back(*kind->stringValue(), *seconds);
            }
    std::optional<std::string> text;
    if (const JSONValue* input = entry["input"]; input && input->isObject()) {
        const JSONValue* withheld = (*input)["withheld"];
        const bool isWithheld = withheld && withheld->boolValue() == true;
        if (!isWithheld)
            if (const JSONValue* typed = (*input)["text"]; typed && typed->stringValue())
                text = *typed->stringValue();
    }
    const auto ofKind = [&](std::string_view kind) {
        std::vector<double> out;
        for (const auto& [k, s] : moments)
            if (k == kind)
                out.push_back(s);
        return out;
    };
    times = ofKind("text.inserted");
    if (!times.empty())
        return;
    times = ofKind("key.down");
    if (text) {
        const std::size_t characters = PlatformKit::graphemeCount(*text);
        if (characters > 0 && times.size() >= characters)
            times.erase(times.begin(), times.end() - static_cast<std::ptrdiff_t>(characters));
    }
}

std::vector<TakeFraming::Caret> CaretEstimate::path(const TakeFraming::Action& action, const Typing& typing,
                                                    double pixelsPerPoint, double pageZoom,
                                                    const std::optional<std::vector<FrameRect>>& worked) {
    const std::size_t count = typing.times.size();
    if (count < 2)
        return {};
    std::vector<FrameRect> candidates = action.changedParts;
    if (candidates.empty() && action.changed)
        candidates.push_back(*action.changed);

    std::optional<FrameRect> box;
    if (action.target) {
        const FrameRect near = action.target->insetBy(-8 * pixelsPerPoint);
        std::vector<FrameRect> kept;
        for (const auto& area : candidates)
            if (area.intersects(near))
                kept.push_back(area);
        if (kept.empty())
            kept = candidates;
        box = kept.empty() ? *action.target : *unionOf(kept);
        const FrameRect cut = box->clamped(action.target->insetBy(-4 * pixelsPerPoint));
        if (cut.width > 0 && cut.height > 0)
            box = cut;
    } else {
        box = unionOf(worked && !worked->empty() ? *worked : candidates);
    }
    if (!box || !(box->width > 0) || !(box->height > 0))
        return {};

    const double lineHeight = pageZoom * (pixelsPerPoint * action.textPoints.value_or(13)) * 1.3;
    const double rawLines = std::round(box->height / std::max(lineHeight, 1.0));
    // Lines are limited to the typing times before they become an integer.
    const double lines = rawLines <= 0 ? 1 : std::min(rawLines, static_cast<double>(count));
    const double lineTall = box->height / lines;
    const double caretHeight = std::min(lineHeight, lineTall);
    const auto at = [&](double seconds, double progress) {
        const double p = std::min(progress, lines - 1e-9);
        const double k = std::min(std::floor(p), lines - 1);
        return TakeFraming::Caret{seconds, box->x + box->width * (p - k), box->y + lineTall * (k + 0.5), caretHeight};
    };
    std::vector<TakeFraming::Caret> carets;
    carets.reserve(count + 1);
    carets.push_back(at(typing.times.front() - 0.001, 0));
    for (std::size_t i = 0; i < count; ++i)
        carets.push_back(at(typing.times[i], static_cast<double>(i + 1) / static_cast<double>(count) * lines));
    return carets;
}

} // namespace DodedaZid
