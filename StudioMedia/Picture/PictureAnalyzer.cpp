#include "StudioMedia/Picture/PictureAnalyzer.h"
#include "StudioMedia/Picture/MovieFrameScanner.h"
#include "StudioMedia/Support/AtomicFile.h"
#include "StudioMedia/Support/ProjectPath.h"

#include "PlatformKit/Files/FileIO.h"

#include <cmath>
#include <ctime>

namespace StudioMedia {

namespace {

void spanTimes(double start, double end, JSONObject& object) {
    object.set("start", JSONValue(start));
    object.set("end", JSONValue(end));
}

// A sidecar larger than this is never taken as current (it is analysed again).
constexpr std::uint64_t largestSidecar = 64ull << 20;

} // namespace

JSONValue PictureAnalysisGenerator::json(const PictureAnalysisParameters& parameters) const {
    JSONObject object = JSONObject::keepingInsertionOrder();
    const bool isNative = kind == Kind::native;
    object.set("tool", JSONValue(isNative ? "studio-media" : "hushlark-tutorial-adapter"));
    object.set("version", JSONValue::integer(1));
    object.set("method", JSONValue(isNative ? "avfoundation-bbox" : "ffmpeg-bbox"));
    if (isNative)
        object.set("ffmpegParity", JSONValue(profile.name));
    object.set("params", parameters.json());
    return JSONValue(std::move(object));
}

JSONValue PictureAnalysisDocument::json() const {
    JSONValue::Array statics, waits, readings;
    for (const auto& span : staticSpans) {
        JSONObject object = JSONObject::keepingInsertionOrder();
        spanTimes(span.start, span.end, object);
        statics.emplace_back(std::move(object));
    }
    for (const auto& span : waitSpans) {
        JSONObject object = JSONObject::keepingInsertionOrder();
        spanTimes(span.start, span.end, object);
        object.set("actionId", span.actionId ? JSONValue(*span.actionId) : JSONValue());
        object.set("reason", JSONValue(span.reason));
        waits.emplace_back(std::move(object));
    }
    for (const auto& span : readingSpans) {
        JSONObject object = JSONObject::keepingInsertionOrder();
        spanTimes(span.start, span.end, object);
        object.set("actionId", JSONValue(span.actionId));
        object.set("purpose", JSONValue(span.purpose));
        readings.emplace_back(std::move(object));
    }
    JSONObject object = JSONObject::keepingInsertionOrder();
    object.set("version", JSONValue::integer(1));
    object.set("kind", JSONValue("picture-analysis"));
    object.set("clock", JSONValue("take-events"));
    object.set("movie", movie.json());
    object.set("durationSeconds", JSONValue(durationSeconds));
    object.set("generator", generator);
    object.set("static", JSONValue(std::move(statics)));
    object.set("wait", JSONValue(std::move(waits)));
    object.set("reading", JSONValue(std::move(readings)));
    object.set("createdAt", JSONValue(createdAt));
    return JSONValue(std::move(object));
}

std::string PictureAnalysisDocument::encoded() const { return PythonJSON::dumps(json(), 2) + "\n"; }

bool PictureAnalysisDocument::operator==(const PictureAnalysisDocument& other) const {
    return movie == other.movie && durationSeconds == other.durationSeconds &&
           PythonJSON::equal(generator, other.generator) && staticSpans == other.staticSpans &&
           waitSpans == other.waitSpans && readingSpans == other.readingSpans && createdAt == other.createdAt;
}

namespace PictureAnalyzer {

namespace {

void appendPadded(std::string& out, long long value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0)
        out += '-';
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

} // namespace

std::string isoformat(double t) {
    double whole = std::floor(t);
    long long micro = std::llround((t - whole) * 1'000'000.0);
    if (micro == 1'000'000) {
        whole += 1;
        micro = 0;
    }
    const std::time_t seconds = static_cast<std::time_t>(whole);
    std::tm fields {};
    ::gmtime_r(&seconds, &fields);
    std::string out;
    appendPadded(out, fields.tm_year + 1900LL, 4);
    out += '-';
    appendPadded(out, fields.tm_mon + 1, 2);
    out += '-';
    appendPadded(out, fields.tm_mday, 2);
    out += 'T';
    appendPadded(out, fields.tm_hour, 2);
    out += ':';
    appendPadded(out, fields.tm_min, 2);
    out += ':';
    appendPadded(out, fields.tm_sec, 2);
    if (micro != 0) {
        out += '.';
        appendPadded(out, micro, 6);
    }
    out += "+00:00";
    return out;
}

std::string isoformat(std::chrono::system_clock::time_point time) {
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
    return isoformat(static_cast<double>(since.count()) / 1e9);
}

PictureAnalysisDocument document(const std::vector<FrameChange>& changes, const ActivityTimeline& activity,
                                 const MovieIdentity& identity, const PictureAnalysisParameters& parameters,
                                 const JSONValue& generator, std::chrono::system_clock::time_point createdAt) {
    if (changes.empty())
        throw PictureSpanError("ffmpeg bbox produced no frames");
    const double duration = activity.duration;
    PictureAnalysisDocument result;
    result.staticSpans = PictureSpans::staticSpans(changes, duration, parameters);
    result.waitSpans = PictureSpans::waits(activity.spans, result.staticSpans, activity.appEvents, duration, parameters);
    result.readingSpans = PictureSpans::reading(activity.spans, duration);
    result.movie = identity;
    result.durationSeconds = duration;
    result.generator = generator;
    result.createdAt = isoformat(createdAt);
    return result;
}

namespace {

std::vector<FrameChange> scanChanges(const std::filesystem::path& movie, const FFmpegProfile& profile,
                                     const PictureAnalysisParameters& parameters) {
    const MovieFrameScanner scanner(parameters, profile.range, 8);
    return scanner.scan(movie).changes(parameters, profile.timestamps);
}

JSONValue generatorJSON(const FFmpegProfile& profile, const std::optional<PictureAnalysisGenerator>& generator,
                        const PictureAnalysisParameters& parameters) {
    return generator.value_or(PictureAnalysisGenerator::native(profile)).json(parameters);
}

} // namespace

PictureAnalysisDocument analyze(const std::filesystem::path& movie, const ActivityTimeline& activity,
                                const std::string& relativePath, const std::optional<MovieIdentity>& identity,
                                const FFmpegProfile& profile, const std::optional<PictureAnalysisGenerator>& generator,
                                const PictureAnalysisParameters& parameters,
                                std::chrono::system_clock::time_point createdAt) {
    const MovieIdentity movieIdentity = identity ? *identity : MovieIdentity::of(movie, relativePath);
    const auto changes = scanChanges(movie, profile, parameters);
    return document(changes, activity, movieIdentity, parameters, generatorJSON(profile, generator, parameters),
                    createdAt);
}

EnsureResult ensure(const std::filesystem::path& projectRoot, const std::string& takePath,
                    const ActivityTimeline& activity, bool force, const FFmpegProfile& profile,
                    const std::optional<PictureAnalysisGenerator>& generator,
                    const PictureAnalysisParameters& parameters, bool acceptAdapterSidecars) {
    EnsureResult result;
    try {
        const auto movie = ProjectPath::resolve(takePath, projectRoot);
        const auto sidecar = ProjectPath::resolve(takePath + suffix, projectRoot);
        const MovieIdentity identity = MovieIdentity::of(movie, takePath);
        const JSONValue expected = generatorJSON(profile, generator, parameters);
        if (!force) {
            if (isCurrent(sidecar, identity, activity.duration, expected) ||
                (acceptAdapterSidecars &&
                 isCurrent(sidecar, identity, activity.duration, PictureAnalysisGenerator::adapter().json(parameters)))) {
                result.kind = EnsureResult::Kind::current;
                return result;
            }
        }
        const auto createdAt = std::chrono::system_clock::now();
        const auto changes = scanChanges(movie, profile, parameters);
        auto written = document(changes, activity, identity, parameters, expected, createdAt);
        AtomicFile::write(written.encoded(), sidecar);
        result.kind = EnsureResult::Kind::written;
        result.document = std::move(written);
    } catch (const std::exception& error) {
        result.kind = EnsureResult::Kind::failed;
        result.message = error.what();
    }
    return result;
}

bool isCurrent(const std::filesystem::path& sidecar, const MovieIdentity& identity, double duration,
               const JSONValue& generator) {
    JSONValue document;
    try {
        document = PythonJSON::parse(PlatformKit::readRegularFile(sidecar, largestSidecar));
    } catch (const std::exception&) {
        return false;
    }
    if (!document.isObject())
        return false;
    const JSONValue* version = document["version"];
    const JSONValue* kind = document["kind"];
    const JSONValue* clock = document["clock"];
    if (!version || !PythonJSON::equal(*version, JSONValue::integer(1)) || !kind || !kind->stringValue() ||
        *kind->stringValue() != "picture-analysis" || !clock || !clock->stringValue() ||
        *clock->stringValue() != "take-events")
        return false;
    const JSONValue* movie = document["movie"];
    if (!movie || !pythonEqual(*movie, identity.json()))
        return false;
    const JSONValue* seconds = document["durationSeconds"];
    if (!seconds || !seconds->numberValue() || *seconds->numberValue() != duration)
        return false;
    const JSONValue* made = document["generator"];
    return made && pythonEqual(*made, generator);
}

bool pythonEqual(const JSONValue& a, const JSONValue& b) {
    if (a.isNumber() && b.isNumber())
        return *a.numberValue() == *b.numberValue();
    if (a.isArray() && b.isArray()) {
        const auto& x = *a.arrayValue();
        const auto& y = *b.arrayValue();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!pythonEqual(x[i], y[i]))
                return false;
        return true;
    }
    if (a.isObject() && b.isObject()) {
        const JSONObject& x = *a.objectValue();
        const JSONObject& y = *b.objectValue();
        if (x.count() != y.count())
            return false;
        for (const auto& key : x.keys()) {
            const JSONValue* other = y.get(key);
            if (!other || !pythonEqual(*x.get(key), *other))
                return false;
        }
        return true;
    }
    return PythonJSON::equal(a, b);
}

} // namespace PictureAnalyzer

} // namespace StudioMedia
