#include "StudioMedia/Picture/MovieIdentity.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Hashing/SampledSHA256.h"
#include "PlatformKit/System/SystemError.h"

#include <cerrno>
#include <unistd.h>

namespace StudioMedia {

std::string MovieIdentity::sampledSha256Of(int fd, std::int64_t size, const std::string& name) {
    return PlatformKit::sampledSHA256(fd, size, name);
}

MovieIdentity MovieIdentity::of(const std::filesystem::path& file, const std::string& relativePath) {
    const PlatformKit::FileDescriptor fd = PlatformKit::openRegularFile(file);
    const std::string name = file.string();
    const off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end < 0)
        throw PlatformKit::SystemError("Could not read " + name, errno);
    MovieIdentity identity;
    identity.path = relativePath;
    identity.size = static_cast<std::int64_t>(end);
    identity.sampledSha256 = sampledSha256Of(fd.get(), identity.size, name);
    if (::lseek(fd.get(), 0, SEEK_SET) < 0)
        throw PlatformKit::SystemError("Could not read " + name, errno);
    identity.sha256 = PlatformKit::sha256OfRest(fd.get(), name);
    return identity;
}

JSONValue MovieIdentity::json() const {
    JSONObject object = JSONObject::keepingInsertionOrder();
    object.set("path", JSONValue(path));
    object.set("size", JSONValue::integer(size));
    object.set("sampledSha256", JSONValue(sampledSha256));
    object.set("sha256", JSONValue(sha256));
    return JSONValue(std::move(object));
}

} // namespace StudioMedia
