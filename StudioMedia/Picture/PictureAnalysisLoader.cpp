#include "StudioMedia/Picture/PictureAnalysisLoader.h"
#include "StudioMedia/Picture/PictureAnalyzer.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/Text/UTF16.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace StudioMedia {

std::string_view toString(AnalysisSpan::Kind kind) {
    switch (kind) {
    case AnalysisSpan::Kind::reading:
        return "reading";
    case AnalysisSpan::Kind::wait:
        return "wait";
    case AnalysisSpan::Kind::staticSpan:
        break;
    }
    return "static";
}

std::optional<AnalysisSpan::Kind> parseAnalysisSpanKind(std::string_view word) {
    for (auto kind : {AnalysisSpan::Kind::reading, AnalysisSpan::Kind::wait, AnalysisSpan::Kind::staticSpan})
        if (toString(kind) == word)
            return kind;
    return std::nullopt;
}

std::string_view toString(PictureAnalysisLoad::Status status) {
    switch (status) {
    case PictureAnalysisLoad::Status::missing:
        return "missing";
    case PictureAnalysisLoad::Status::invalid:
        return "invalid";
    case PictureAnalysisLoad::Status::mismatch:
        return "mismatch";
    case PictureAnalysisLoad::Status::current:
        break;
    }
    return "current";
}

std::optional<PictureAnalysisLoad::Status> parsePictureAnalysisLoadStatus(std::string_view word) {
    using Status = PictureAnalysisLoad::Status;
    for (auto status : {Status::missing, Status::invalid, Status::mismatch, Status::current})
        if (toString(status) == word)
            return status;
    return std::nullopt;
}

namespace StudioPath {

bool isSafe(std::string_view path) {
    if (path.empty() || PlatformKit::utf16Length(path) > 1000)
        return false;
    if (path.front() == '/' || path.front() == '\\')
        return false;
    for (const unsigned char c : path)
        if (c < 0x20 || c == ':' || c == '\\' || c == '?' || c == '#')
            return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part.empty() || part == "." || part == ".." || part.back() == '.' || part.back() == ' ')
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

} // namespace StudioPath

namespace PictureAnalysisLoader {

namespace {

std::optional<double> number(const JSONValue* value) {
    return value && value->isNumber() ? value->numberValue() : std::nullopt;
}

bool isString(const JSONValue* value, std::string_view text) {
    return value && value->stringValue() && *value->stringValue() == text;
}

bool isDigest(const JSONValue* value) {
    if (!value || !value->stringValue() || value->stringValue()->size() != 64)
        return false;
    return std::all_of(value->stringValue()->begin(), value->stringValue()->end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A string of at most `units` UTF-16 code units, or null when that is allowed.
bool shortText(const JSONValue* value, std::size_t units, bool nullAllowed) {
    if (!value)
        return true;
    if (value->isNull())
        return nullAllowed;
    return value->stringValue() && PlatformKit::utf16Length(*value->stringValue()) <= units;
}

PictureAnalysisLoad failed(PictureAnalysisLoad::Status status, std::optional<std::string> path,
                           std::optional<std::string> sha256, std::string message) {
    PictureAnalysisLoad load;
    load.status = status;
    load.path = std::move(path);
    load.sha256 = std::move(sha256);
    load.message = std::move(message);
    return load;
}

// The union of two lists of ordered, disjoint spans, as ordered disjoint spans (spans that
// touch become one).
std::vector<TimeSpan> unite(const std::vector<TimeSpan>& a, const std::vector<TimeSpan>& b) {
    std::vector<TimeSpan> all;
    all.reserve(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(all),
               [](const TimeSpan& x, const TimeSpan& y) { return x.start < y.start; });
    std::vector<TimeSpan> united;
    for (const auto& span : all) {
        if (!united.empty() && span.start <= united.back().end)
            united.back().end = std::max(united.back().end, span.end);
        else
            united.push_back(span);
    }
    return united;
}

std::string lossyUTF8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();)
        PlatformKit::appendUTF8(text, PlatformKit::decodeUTF8(bytes, at));
    return text;
}

} // namespace

std::vector<TimeSpan> spans(const JSONValue* value, std::string_view key, double duration,
                            const std::function<bool(const JSONValue&)>& extra) {
    const std::string prefix = "Picture analysis: " + std::string(key);
    if (!value || !value->isArray() || value->arrayValue()->size() > 100'000)
        throw PictureAnalysisValidationError(prefix + " must be an array.");
    std::vector<TimeSpan> result;
    double previousEnd = -std::numeric_limits<double>::infinity();
    for (const auto& element : *value->arrayValue()) {
        const auto start = number(element["start"]);
        const auto end = number(element["end"]);
        if (!element.isObject() || !start || !end || !std::isfinite(*start) || !std::isfinite(*end) || *start < 0 ||
            !(*start < *end) || !(*end <= duration + 0.001))
            throw PictureAnalysisValidationError(prefix + " contains an invalid span.");
        if (*start < previousEnd - 0.000000001)
            throw PictureAnalysisValidationError(prefix + " must be sorted and non-overlapping.");
        if (extra && !extra(element))
            throw PictureAnalysisValidationError(prefix + " contains an invalid field.");
        result.push_back({*start, std::min(*end, duration)});
        previousEnd = *end;
    }
    return result;
}

Checked validate(const JSONValue& document, const std::string& takePath) {
    const auto version = number(document["version"]);
    if (!document.isObject() || !version || *version != 1 || !isString(document["kind"], "picture-analysis") ||
        !isString(document["clock"], "take-events"))
        throw PictureAnalysisValidationError("Picture analysis: unsupported version, kind or clock.");
    Checked checked;
    const JSONValue* movie = document["movie"];
    const auto size = movie ? number((*movie)["size"]) : std::nullopt;
    if (!movie || !movie->isObject() || !isString((*movie)["path"], takePath) || !size || !std::isfinite(*size) ||
        std::floor(*size) != *size || *size < 0 || *size > 9'007'199'254'740'991.0 || !isDigest((*movie)["sampledSha256"]) ||
        !isDigest((*movie)["sha256"]))
        throw PictureAnalysisValidationError(
            "Picture analysis: movie identity is missing or refers to another recording.");
    checked.size = *size;
    checked.sampledSha256 = *(*movie)["sampledSha256"]->stringValue();
    const double duration = number(document["durationSeconds"]).value_or(0);
    if (!std::isfinite(duration) || !(duration > 0))
        throw PictureAnalysisValidationError("Picture analysis: invalid duration.");
    checked.durationSeconds = duration;
    checked.staticSpans = spans(document["static"], "static", duration);
    checked.waitSpans = spans(document["wait"], "wait", duration, [](const JSONValue& span) {
        const JSONValue* reason = span["reason"];
        return shortText(span["actionId"], 200, true) &&
               (!reason || isString(reason, "post-input-activity") || isString(reason, "app-event"));
    });
    checked.readingSpans = spans(document["reading"], "reading", duration, [](const JSONValue& span) {
        return shortText(span["actionId"], 200, true) && shortText(span["purpose"], 500, false);
    });
    return checked;
}

std::vector<AnalysisSpan> normalizeSpans(const std::vector<TimeSpan>& reading, const std::vector<TimeSpan>& wait,
                                         const std::vector<TimeSpan>& statics, double minSeconds) {
    const double minimum = std::max(minSeconds - 1e-9, 1e-9);
    std::vector<TimeSpan> claimed;
    std::vector<AnalysisSpan> output;
    const std::pair<const std::vector<TimeSpan>*, AnalysisSpan::Kind> kinds[] = {
        {&reading, AnalysisSpan::Kind::reading}, {&wait, AnalysisSpan::Kind::wait},
        {&statics, AnalysisSpan::Kind::staticSpan}};
    for (const auto& entry : kinds) {
        const auto kind = entry.second;
        std::vector<TimeSpan> kept;
        for (const auto& span : *entry.first)
            if (std::isfinite(span.start) && std::isfinite(span.end) && span.end - span.start >= minimum)
                kept.push_back(span);
        kept = PictureSpans::stableSorted(kept, [](const TimeSpan& a, const TimeSpan& b) { return a.start < b.start; });
        std::vector<TimeSpan> merged;
        for (const auto& span : kept) {
            if (!merged.empty() && span.start <= merged.back().end + 1e-9)
                merged.back().end = std::max(merged.back().end, span.end);
            else
                merged.push_back(span);
        }
        // Taking the claimed spans away one by one leaves what their union leaves: the gaps
        // of the union within the span, found by a binary search instead of a pass over all.
        for (const auto& span : merged) {
            auto taken = std::lower_bound(claimed.begin(), claimed.end(), span.start,
                                          [](const TimeSpan& c, double start) { return c.end <= start; });
            double from = span.start;
            for (; taken != claimed.end() && taken->start < span.end; ++taken) {
                if (from < taken->start && taken->start - from >= minimum)
                    output.push_back({from, taken->start, kind});
                from = std::max(from, taken->end);
            }
            if (from < span.end && span.end - from >= minimum)
                output.push_back({from, span.end, kind});
        }
        claimed = unite(claimed, merged);
    }
    return PictureSpans::stableSorted(output,
                                      [](const AnalysisSpan& a, const AnalysisSpan& b) { return a.start < b.start; });
}

PictureAnalysisLoad load(const std::filesystem::path& projectRoot, const std::string& takePath,
                         std::optional<std::int64_t> sourceSize, const std::optional<std::string>& sourceSampledSha256,
                         std::optional<double> sourceDurationSeconds) {
    using Status = PictureAnalysisLoad::Status;
    const std::string path = takePath + PictureAnalyzer::suffix;
    if (!StudioPath::isSafe(path))
        return failed(Status::invalid, std::nullopt, std::nullopt,
                      "path must be a safe project-relative path, never a URL, absolute path or traversal.");
    const auto location = projectRoot / path;
    struct stat status {};
    if (::stat(location.c_str(), &status) != 0)
        return failed(Status::missing, path, std::nullopt, "No picture-analysis sidecar for this take.");
    if (static_cast<std::uint64_t>(status.st_size) > largestSidecar)
        return failed(Status::invalid, path, std::nullopt, "Picture analysis exceeds 8 MiB.");
    std::string bytes;
    try {
        bytes = PlatformKit::readRegularFile(location, largestSidecar);
    } catch (const std::exception&) {
        return failed(Status::invalid, path, std::nullopt, "Picture analysis cannot be read.");
    }
    std::string_view view = bytes;
    if (view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    const std::string text = lossyUTF8(view);
    const std::string digest = PlatformKit::sha256Hex(text);
    JSONValue document;
    try {
        document = PythonJSON::parse(text);
    } catch (const std::exception&) {
        return failed(Status::invalid, path, digest, "Picture analysis is not valid JSON.");
    }
    Checked checked;
    try {
        checked = validate(document, takePath);
    } catch (const PictureAnalysisValidationError& error) {
        return failed(Status::invalid, path, digest, error.message());
    }
    if (!sourceSize || !sourceSampledSha256 || checked.size != static_cast<double>(*sourceSize) ||
        checked.sampledSha256 != *sourceSampledSha256)
        return failed(Status::mismatch, path, digest,
                      "Picture analysis belongs to different recording bytes. Run analyze-picture again.");
    PictureAnalysisLoad load;
    load.status = Status::current;
    load.path = path;
    load.sha256 = digest;
    load.durationSeconds = checked.durationSeconds;
    load.counts = SpanCounts {static_cast<std::int64_t>(checked.staticSpans.size()),
                              static_cast<std::int64_t>(checked.waitSpans.size()),
                              static_cast<std::int64_t>(checked.readingSpans.size())};
    load.spans = normalizeSpans(checked.readingSpans, checked.waitSpans, checked.staticSpans, 0);
    const double reference = sourceDurationSeconds && std::isfinite(*sourceDurationSeconds) ? *sourceDurationSeconds
                                                                                             : checked.durationSeconds;
    for (auto& span : load.spans)
        if (span.end < reference && span.end >= checked.durationSeconds - 0.001)
            span.end = reference;
    return load;
}

} // namespace PictureAnalysisLoader

} // namespace StudioMedia
