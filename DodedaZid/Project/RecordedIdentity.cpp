#include "DodedaZid/Project/RecordedIdentity.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/Hashing/SampledSHA256.h"
#include "PlatformKit/System/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace DodedaZid {

namespace {

std::int64_t floorSecond(std::int64_t milliseconds) {
    return milliseconds >= 0 ? milliseconds / 1000 : -((-(milliseconds + 1)) / 1000) - 1;
}

} // namespace

std::string sampledSHA256(const std::string& path, std::int64_t size) {
    PlatformKit::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen())
        throw StudioError("Cannot read " + path + ".");
    return PlatformKit::sampledSHA256(fd.get(), size, path);
}

namespace RecordedIdentity {

bool sameSecond(std::int64_t a, std::int64_t b) {
    return floorSecond(a) == floorSecond(b);
}

bool matches(const JSONValue* record, std::int64_t size, std::int64_t lastModified, bool requireSample,
             const Sample& sample) {
    const JSONObject* object = record ? record->objectValue() : nullptr;
    if (!object || object->isEmpty())
        return false;
    const JSONValue* recordedSize = object->get("size");
    if (!recordedSize || !recordedSize->isNumber() ||
        *recordedSize->numberValue() != static_cast<double>(size))
        return false;
    std::optional<std::string> recordedSample;
    if (const JSONValue* digest = object->get("sampledSha256");
        digest && digest->isString() && !digest->stringValue()->empty())
        recordedSample = *digest->stringValue();
    const JSONValue* time = object->get("lastModified");
    const auto sampleMatches = [&] {
        const auto current = sample();
        return current && *current == *recordedSample;
    };
    if (time && time->isNumber() && *time->numberValue() == static_cast<double>(lastModified)) {
        if (!requireSample || !recordedSample)
            return true;
        return sampleMatches();
    }
    if (recordedSample)
        return sampleMatches();
    if (!time || !time->isNumber() || !std::isfinite(*time->numberValue()))
        return false;
    const auto whole = checkedInt64(std::trunc(*time->numberValue()));
    return whole && sameSecond(*whole, lastModified);
}

bool matches(const JSONValue* record, const ProjectFiles::FileInfo& file, bool requireSample) {
    return matches(record, file.size, file.lastModified, requireSample, [&]() -> std::optional<std::string> {
        try {
            return sampledSHA256(file.absolutePath, file.size);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
}

} // namespace RecordedIdentity

} // namespace DodedaZid
