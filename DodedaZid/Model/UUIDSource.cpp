#include "DodedaZid/Model/UUIDSource.h"

#include <cstdio>

#include "PlatformKit/System/UUID.h"

namespace DodedaZid {

SystemUUIDSource& SystemUUIDSource::shared() {
    static SystemUUIDSource instance;
    return instance;
}

std::string SystemUUIDSource::randomUUID() { return PlatformKit::UUID::random().lowercaseText(); }

std::string SequentialUUIDSource::randomUUID() {
    std::int64_t n;
    {
        std::lock_guard guard(lock_);
        n = counter_;
        counter_ = static_cast<std::int64_t>(static_cast<std::uint64_t>(n) + 1);
    }
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-000000000000",
                  static_cast<unsigned>(static_cast<std::uint64_t>(n) & 0xffffffffu));
    return text;
}

namespace Domain {

std::string uuid(std::string_view prefix, UUIDSource& ids) {
    std::string id(prefix);
    id += '-';
    id += ids.randomUUID().substr(0, 12);
    return id;
}

} // namespace Domain

} // namespace DodedaZid
