#include "DodedaZid/Compiler/OverlayFindings.h"

#include "DodedaZid/Compiler/FramingFindings.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/Text/Graphemes.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::FramingCompiler {

namespace {

using Kind = Finding::Kind;

constexpr double designWidth = 2880;
constexpr double designHeight = 1620;

struct Entry {
    const TakeFraming::Action* action = nullptr;
    std::int64_t frame = 0;
    FrameRect target;
    const ShownTake* take = nullptr;
};

double roundedTo(double value, double scale) {
    return std::round(value * scale) / scale;
}

std::string fixed(double value, int decimals) {
    return jsToFixed(value, decimals);
}

// The overlays in ascending start frame, the plan's order among equal starts.
std::vector<const ResolvedOverlay*> byStart(const ScenePlan& plan) {
    std::vector<const ResolvedOverlay*> order;
    for (const auto& overlay : plan.overlays)
        order.push_back(&overlay);
    std::stable_sort(order.begin(), order.end(), [](const ResolvedOverlay* a, const ResolvedOverlay* b) {
        return a->startFrame < b->startFrame;
    });
    return order;
}

// Where a rectangle of the take's recording lies on the video at an output frame.
std::optional<FrameRect> onVideo(const FrameRect& rect, std::int64_t frame, const ShownTake& take, const ScenePlan& plan,
                                 ResolvedFraming::VideoSize video) {
    const double W = static_cast<double>(video.width);
    const double H = static_cast<double>(video.height);
    for (const auto& shot : plan.shots) {
        if (shot.start() <= frame && frame < shot.outputEndFrame.value_or(0)) {
            if (shot.sourceId != take.sourceId)
                return std::nullopt;
            break;
        }
    }
    FrameRect view;
    if (!plan.framing) {
        const double w = static_cast<double>(take.width);
        const double h = static_cast<double>(take.height);
        const double s = std::min(W / w, H / h);
        view = FrameRect{-(W / s - w) / 2, -(H / s - h) / 2, W / s, H / s};
    } else {
        const auto shown = plan.framing->view(frame, take.sourceId, plan.rate);
        if (shown.follow)
            return std::nullopt;
        view = shown.view;
    }
    const double k = W / view.width;
    return FrameRect{(rect.x - view.x) * k, (rect.y - view.y) * k, rect.width * k, rect.height * k};
}

// "a", "a; b" or "a; b; or c".
std::string joinedChoices(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += i + 1 == items.size() ? "; or " : "; ";
        out += items[i];
    }
    return out;
}

std::string advice(const std::vector<std::string>& items, bool clear, const std::string& none) {
    const std::string joined = joinedChoices(items);
    if (clear)
        return PlatformKit::uppercasingFirstGrapheme(joined) + ".";
    return none + ": " + joined + ".";
}

std::string percentage(double share) {
    return std::to_string(static_cast<std::int64_t>(std::round(share * 100)));
}

} // namespace

double textPixels(const FrameRect& view, const ResolvedFraming::Source& source, ResolvedFraming::VideoSize video,
                  double points) {
    return static_cast<double>(video.width) / view.width * points * source.pixelsPerPoint * source.pageZoom;
}

double covered(const std::optional<FrameRect>& area, const FrameRect& box) {
    if (!area)
        return 0;
    const double width = std::min(area->maxX(), box.maxX()) - std::max(area->x, box.x);
    if (!(width > 0))
        return 0;
    const double height = std::min(area->maxY(), box.maxY()) - std::max(area->y, box.y);
    if (!(height > 0) || !(area->width * area->height > 0))
        return 0;
    return width * height / (area->width * area->height);
}

std::vector<Finding> togetherFindings(const ScenePlan& plan) {
    std::vector<Finding> out;
    const double fps = plan.rate.value;
    const auto order = byStart(plan);
    for (std::size_t i = 1; i < order.size(); ++i) {
        const ResolvedOverlay& current = *order[i];
        const ResolvedOverlay* best = nullptr;
        std::int64_t bestOverlap = 0;
        for (std::size_t j = 0; j < i; ++j) {
            const ResolvedOverlay& earlier = *order[j];
            const std::int64_t overlap = std::min(earlier.startFrame + earlier.frames, current.startFrame + current.frames) -
                                         current.startFrame;
            if (overlap > bestOverlap) {
                best = &earlier;
                bestOverlap = overlap;
            }
        }
        if (!best)
            continue;
        const double together = static_cast<double>(bestOverlap) / fps;
        if (!(together > 0.2))
            continue;
        const double bestEnd = static_cast<double>(best->startFrame + best->frames) / fps;
        out.emplace_back(Kind::overlaysTogether,
                         "Overlay " + current.id + " comes in while overlay " + best->id +
                             " is still on screen (together for " + fixed(together, 1) + " s, " +
                             fixed(static_cast<double>(current.startFrame) / fps, 1) +
                             " s into the scene): show one title or label at a time. Start it " +
                             fixed(bestEnd + 0.3, 1) + " s into the scene or later, or leave one of them out.",
                         std::nullopt, std::nullopt, "overlay@" + current.id + "+" + best->id,
                         roundedTo(together, 10));
    }
    return out;
}

std::vector<Finding> overlayFindings(const ScenePlan& plan, const std::vector<ShownTake>& shown,
                                     ResolvedFraming::VideoSize video, const OverlayBox& box) {
    const double fps = plan.rate.value;
    const double W = static_cast<double>(video.width);
    const double H = static_cast<double>(video.height);

    std::vector<Entry> entries;
    for (const auto& take : shown) {
        if (!take.facts)
            continue;
        const double size = take.facts->cursorSize.value_or(32);
        for (const auto& action : take.facts->actions) {
            if (action.tool == "recording_hold")
                continue;
            const auto frame = SceneCompiler::sourceFrame(plan.shots, moment(action), take.sourceId);
            if (!frame)
                continue;
            auto target = shownTarget(action, *take.facts);
            if (!target) {
                if (isKeyboard(action))
                    continue;
                const auto pointer = take.facts->cursorAt(moment(action));
                if (!pointer)
                    continue;
                target = FrameRect{pointer->x - size / 2, pointer->y - size / 2, size, size};
            }
            entries.push_back(Entry{&action, roundedFrames(*frame), *target, &take});
        }
    }

    std::vector<Finding> out = togetherFindings(plan);
    for (const auto& overlay : plan.overlays) {
        const auto design = box ? box(overlay.graphic) : std::nullopt;
        if (!design)
            continue;
        const auto toVideo = [&](const FrameRect& r) {
            return FrameRect{r.x * W / designWidth, r.y * H / designHeight, r.width * W / designWidth,
                             r.height * H / designHeight};
        };
        const std::int64_t s = overlay.startFrame;
        const std::int64_t n = overlay.frames;
        const std::int64_t e = s + n;
        const std::int64_t lead = std::min(n / 3, roundedFrames(fps * 0.5));
        std::vector<std::int64_t> samples{s + lead, s + n / 2, std::max(e - 1 - lead, s)};
        std::sort(samples.begin(), samples.end());
        samples.erase(std::unique(samples.begin(), samples.end()), samples.end());

        const auto shareOf = [&](const Entry& entry, const FrameRect& onScreen) {
            const auto at = [&](std::int64_t frame) {
                return covered(onVideo(entry.target, frame, *entry.take, plan, video), onScreen);
            };
            if (s <= entry.frame && entry.frame < e)
                return at(entry.frame);
            double best = 0;
            for (const auto frame : samples)
                best = std::max(best, at(frame));
            return best;
        };

        const FrameRect rect = toVideo(*design);
        std::vector<std::pair<const Entry*, double>> during, around;
        for (const auto& entry : entries) {
            const double share = shareOf(entry, rect);
            if (share < 0.1)
                continue;
            (s <= entry.frame && entry.frame < e ? during : around).emplace_back(&entry, share);
        }
        if (during.empty() && around.empty())
            continue;

        const JSONValue* templateValue = overlay.graphic.get("template");
        const std::string templateName =
            templateValue && templateValue->stringValue() ? *templateValue->stringValue() : "overlay";
        std::string name = templateName;
        std::vector<std::string> clear;
        if (templateName == "lower-third") {
            const JSONValue* positionValue = overlay.graphic.get("position");
            const std::string position =
                positionValue && positionValue->stringValue() ? *positionValue->stringValue() : "left";
            name = "lower third, " + position;
            for (const auto candidate : lowerThirdPositions) {
                if (candidate == position)
                    continue;
                JSONObject moved = overlay.graphic;
                moved.set("position", std::string(candidate));
                const auto other = box(moved);
                if (!other)
                    continue;
                const FrameRect otherRect = toVideo(*other);
                const bool keepsClear = std::all_of(entries.begin(), entries.end(),
                                                    [&](const Entry& entry) { return shareOf(entry, otherRect) < 0.1; });
                if (keepsClear)
                    clear.emplace_back(candidate);
            }
        }
        std::string clearText;
        for (std::size_t i = 0; i < clear.size(); ++i) {
            if (i > 0)
                clearText += i + 1 == clear.size() ? " or " : ", ";
            clearText += clear[i];
        }
        const std::string none = "No other position keeps the clicked controls clear";
        const std::string prefix = "Overlay " + overlay.id + " (" + name + ") covers ";
        const double start = static_cast<double>(s) / fps;

        std::string message;
        double value = 0;
        const Entry* named = nullptr;
        if (!during.empty()) {
            const Entry& first = *during.front().first;
            const Entry& last = *during.back().first;
            const std::size_t k = during.size();
            const std::string more =
                k == 1 ? "" : " and " + std::to_string(k - 1) + " more action" + (k - 1 == 1 ? "" : "s") + " while it shows";
            std::vector<std::string> choices;
            if (!clear.empty())
                choices.push_back("put it at position " + clearText);
            const double firstAt = static_cast<double>(first.frame) / fps;
            choices.push_back("start it after " + fixed(static_cast<double>(last.frame) / fps + 0.3, 1) + " s");
            if (firstAt - start >= 1.0)
                choices.push_back("make it shorter than " + fixed(firstAt - start, 1) + " s");
            message = prefix + textOwner(*first.action) + " of “" + first.action->description + "” as it lands, " +
                      fixed(firstAt, 2) + " s into the scene (about " + percentage(during.front().second) + " % of it)" +
                      more + ". " + advice(choices, !clear.empty(), none);
            for (const auto& [entry, share] : during)
                value = std::max(value, share);
            named = &first;
        } else {
            const Entry& first = *around.front().first;
            const std::size_t k = around.size();
            const std::string more =
                k == 1 ? "" : ", and that of " + std::to_string(k - 1) + " more action" + (k - 1 == 1 ? "" : "s");
            const std::string choice =
                clear.empty() ? "look at the preview, and if the control is on screen under it, move it in time or leave "
                                "it out"
                              : "put it at position " + clearText +
                                    ", or look at the preview: the take cannot say whether the control is on screen by then";
            message = prefix + "about " + percentage(around.front().second) + " % of the place of " +
                      textOwner(*first.action) + " of “" + first.action->description + "” (clicked " +
                      fixed(static_cast<double>(first.frame) / fps, 2) + " s into the scene) while it shows, " +
                      fixed(start, 2) + "–" + fixed(static_cast<double>(e) / fps, 2) + " s" + more +
                      "; if that control is on screen then, the overlay hides it. " +
                      advice({choice}, !clear.empty(), none);
            for (const auto& [entry, share] : around)
                value = std::max(value, share);
            named = &first;
        }
        out.emplace_back(Kind::overlayCovers, message, named->action->eventId, std::nullopt, "overlay@" + overlay.id,
                         roundedTo(value, 100));
    }
    return out;
}

void checkOverlays(ScenePlan& plan, const std::vector<SceneTake>& takes, ResolvedFraming::VideoSize video,
                   const OverlayBox& box) {
    std::vector<ShownTake> shown;
    for (const auto& entry : takes) {
        if (!entry.facts)
            continue;
        ShownTake take;
        take.take = entry.take;
        take.sourceId = entry.source.path().value_or(entry.take.path);
        take.facts = entry.facts;
        const auto side = [](const std::optional<JSONValue>& value, std::int64_t fallback) {
            if (value)
                if (const auto number = value->numberValue(); number && isSafeInteger(*number))
                    return static_cast<std::int64_t>(*number);
            return fallback;
        };
        take.width = side(entry.source.width(), entry.facts->width);
        take.height = side(entry.source.height(), entry.facts->height);
        shown.push_back(std::move(take));
    }
    const auto found = overlayFindings(plan, shown, video, box);
    for (const auto& finding : found)
        plan.warnings.push_back(finding.message);
    if (plan.framing && !found.empty()) {
        plan.framing->findings.insert(plan.framing->findings.end(), found.begin(), found.end());
        for (const auto& finding : found)
            plan.framing->warnings.push_back(finding.message);
    }
}

} // namespace DodedaZid::FramingCompiler
