#include "DodedaZid/Compiler/FramingFacts.h"

#include "DodedaZid/JSON/JSNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DodedaZid {

std::pair<double, double> TakeFraming::Action::span() const {
    const double start = inputStart.value_or(segmentStart);
    const double end = settled ? *settled : inputEnd.value_or(segmentEnd);
    return {start, std::max(start, end)};
}

bool TakeFraming::Notice::shows(double t) const {
    if (std::isnan(t))
        return false;
    return t >= appears - 0.000001 && (!gone || t < *gone - 0.000001);
}

namespace {

// The number of leading entries whose seconds are at or before t (a comparison with a value
// that is not a number counts as later).
template <class T>
std::size_t countAtOrBefore(const std::vector<T>& entries, double t) {
    std::size_t lo = 0;
    std::size_t hi = entries.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (entries[mid].seconds <= t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

const TakeFraming::Action* TakeFraming::action(std::string_view eventId) const {
    for (const auto& action : actions)
        if (action.eventId == eventId || (action.settleEventId && *action.settleEventId == eventId))
            return &action;
    return nullptr;
}

std::optional<TakeFraming::Point> TakeFraming::cursorAt(double t) const {
    if (cursor.empty())
        return std::nullopt;
    const std::size_t lo = countAtOrBefore(cursor, t);
    return lo == 0 ? cursor.front() : cursor[lo - 1];
}

std::vector<TakeFraming::Point> TakeFraming::cursorPath(double a, double b) const {
    std::size_t lo = 0;
    std::size_t hi = cursor.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (cursor[mid].seconds < a)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::vector<Point> path;
    if (lo > 0)
        path.push_back(cursor[lo - 1]);
    for (std::size_t i = lo; i < cursor.size() && cursor[i].seconds <= b; ++i)
        path.push_back(cursor[i]);
    return path;
}

std::optional<TakeFraming::WindowState::Window> TakeFraming::windowAt(double t) const {
    if (windows.empty())
        return std::nullopt;
    const std::size_t lo = countAtOrBefore(windows, t);
    const WindowState& state = lo > 0 ? windows[lo - 1] : windows.front();
    if (const auto point = cursorAt(t))
        for (const auto& window : state.windows)
            if (window.rect.contains(point->x, point->y))
                return window;
    if (state.frontApplication)
        for (const auto& window : state.windows)
            if (window.application && *window.application == *state.frontApplication)
                return window;
    return std::nullopt;
}

std::optional<TakeFraming::MenuRange> TakeFraming::menuShown(const std::vector<JSONValue>& moments,
                                                             std::optional<double> inputEnd) {
    const auto times = [&](std::string_view kind) {
        std::vector<double> found;
        for (const auto& moment : moments) {
            const JSONValue* word = moment["kind"];
            if (!word || !word->isString() || *word->stringValue() != kind)
                continue;
            const JSONValue* nanoseconds = moment["timeNanoseconds"];
            const auto whole = nanoseconds ? nanoseconds->safeIntegerValue() : std::nullopt;
            if (whole)
                found.push_back(static_cast<double>(*whole) / 1000000000.0);
        }
        return found;
    };
    const auto opened = times("cursor.menu");
    if (opened.empty())
        return std::nullopt;
    const double start = *std::min_element(opened.begin(), opened.end());
    double lastPress = -std::numeric_limits<double>::infinity();
    bool pressed = false;
    for (double press : times("accessibility.menu-press"))
        if (press >= start) {
            lastPress = pressed ? std::max(lastPress, press) : press;
            pressed = true;
        }
    double end = std::numeric_limits<double>::infinity();
    if (pressed)
        end = lastPress + menuFadeSeconds;
    else if (inputEnd && *inputEnd >= start)
        end = *inputEnd + menuFadeSeconds;
    end = std::min((start + menuLongestSeconds) + menuFadeSeconds, end);
    return MenuRange{start, std::max(end, start)};
}

} // namespace DodedaZid
