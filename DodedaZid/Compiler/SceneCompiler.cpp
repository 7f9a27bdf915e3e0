#include "DodedaZid/Compiler/SceneCompiler.h"

#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/UTF16.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace DodedaZid {

std::int64_t SceneCompiler::spedFrames(double seconds, double speed, const FrameRate& rate) {
    const double sourceFrames = seconds * rate.value;
    std::int64_t n = MediaMath::roundedCount(sourceFrames / speed, "A sped passage of " + jsNumberString(seconds) +
                                                                       " seconds at speed " + jsNumberString(speed) +
                                                                       " has no frame count.");
    if (n < 1)
        n = 1;
    if (sourceFrames / static_cast<double>(n) > speed + 0.000000001)
        n += 1;
    return n;
}

namespace {

constexpr double tenthOfAMicrosecond = 0.0000001;

bool playsSource(const Shot& shot, const std::optional<std::string>& sourceId) {
    return shot.type == ShotKind::play && (!sourceId || shot.sourceId == *sourceId);
}

} // namespace

std::optional<double> SceneCompiler::sourceFrame(const std::vector<Shot>& shots, double t,
                                                 const std::optional<std::string>& sourceId) {
    for (const auto& shot : shots) {
        if (!playsSource(shot, sourceId))
            continue;
        if (shot.startSeconds - tenthOfAMicrosecond <= t && t < shot.endSeconds - tenthOfAMicrosecond)
            return static_cast<double>(shot.outputStartFrame.value_or(0)) +
                   (t - shot.startSeconds) / (shot.endSeconds - shot.startSeconds) *
                       static_cast<double>(shot.outputFrames);
    }
    for (const auto& shot : shots)
        if (playsSource(shot, sourceId) && std::fabs(shot.endSeconds - t) <= tenthOfAMicrosecond)
            return static_cast<double>(shot.outputEndFrame.value_or(0));
    return std::nullopt;
}

double SceneCompiler::pictureAt(const std::vector<Shot>& shots, double frame, const FrameRate& rate) {
    if (shots.empty())
        throw StudioError("No source picture.");
    const Shot* shown = &shots.back();
    for (const auto& shot : shots)
        if (shot.outputEndFrame && static_cast<double>(*shot.outputEndFrame) > frame) {
            shown = &shot;
            break;
        }
    if (shown->type == ShotKind::hold)
        return shown->atSeconds;
    const double into = std::max(0.0, frame - static_cast<double>(shown->outputStartFrame.value_or(0)));
    const double offset = shown->speed ? (shown->endSeconds - shown->startSeconds) * into /
                                             static_cast<double>(shown->outputFrames)
                                       : into / rate.value;
    return std::min(shown->startSeconds + offset, shown->endSeconds - tenthOfAMicrosecond);
}

std::string SceneCompiler::norm(std::string_view text) {
    const std::string lower = PlatformKit::lowercased(text);
    std::string kept;
    kept.reserve(lower.size());
    std::size_t at = 0;
    while (at < lower.size()) {
        const char32_t scalar = PlatformKit::decodeUTF8(lower, at);
        const bool letterOrNumber = (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
        if (letterOrNumber || scalar == U'.')
            PlatformKit::appendUTF8(kept, scalar);
    }
    while (!kept.empty() && kept.back() == '.')
        kept.pop_back();
    return kept;
}

std::optional<JSONValue> SceneCompiler::spokenWord(const JSONValue* words, std::string_view word,
                                                   std::int64_t occurrence) {
    const std::string target = norm(word);
    if (target.empty() || occurrence < 0)
        return std::nullopt;
    const JSONValue::Array* elements = words ? words->arrayValue() : nullptr;
    if (!elements)
        return std::nullopt;
    std::vector<std::string> tokens;
    tokens.reserve(elements->size());
    for (const auto& element : *elements)
        tokens.push_back(norm(jsString(element.isObject() ? element["text"] : nullptr)));
    const auto collect = [&](auto&& matches) {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < tokens.size(); ++i)
            if (matches(tokens[i]))
                found.push_back(i);
        return found;
    };
    std::vector<std::size_t> found = collect([&](const std::string& token) {
        return token == target || (token.starts_with(target) && token.size() > target.size() && token[target.size()] == '.');
    });
    if (static_cast<std::uint64_t>(occurrence) >= found.size())
        found = collect([&](const std::string& token) { return token.starts_with(target); });
    if (static_cast<std::uint64_t>(occurrence) >= found.size())
        return std::nullopt;
    return (*elements)[found[static_cast<std::size_t>(occurrence)]];
}

} // namespace DodedaZid
