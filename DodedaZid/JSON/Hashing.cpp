#include "DodedaZid/JSON/Hashing.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Hashing/SHA256.h"

namespace DodedaZid {

std::string sha256Hex(std::string_view text) { return PlatformKit::sha256Hex(text); }

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    return PlatformKit::sha256Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string fingerprintText(const JSONValue& value) { return JSONWriter::stringify(value.stable()); }

std::string fingerprint(const JSONValue& value) { return sha256Hex(fingerprintText(value)); }

} // namespace DodedaZid
