#pragma once
// What the fuzz targets share: the input as text, and the check that stops a run with a
// message when a property that must hold does not (libFuzzer keeps the input as a crash).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <vector>

namespace WendlorinFuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz property failed: %s\n", what.c_str());
    std::abort();
}

inline void require(bool holds, const std::string& what) {
    if (!holds)
        fail(what);
}

// A new folder for a target's files, in memory (/dev/shm) where the system has that, since
// targets write files for every input; removed when the target ends.
inline std::filesystem::path temporaryFolder(std::string_view name) {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
    std::string pattern = (parent / ("wendlorin-fuzz-" + std::string(name) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        fail("cannot make a temporary folder");
    static std::vector<std::filesystem::path> made;
    if (made.empty())
        std::atexit([] {
            for (const auto& folder : made) {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        });
    made.push_back(pattern);
    return pattern;
}

} // namespace WendlorinFuzz

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"

#include <cmath>

namespace WendlorinFuzz {

// Whether every number of the value is finite; the parser reads numbers beyond the
// doubles as infinities, which the compact writer prints as null.
inline bool allFinite(const DodedaZid::JSONValue& value) {
    if (auto number = value.numberValue())
        return std::isfinite(*number);
    if (const auto* array = value.arrayValue()) {
        for (const auto& element : *array)
            if (!allFinite(element))
                return false;
    } else if (const auto* object = value.objectValue()) {
        for (const auto& [key, member] : *object)
            if (!allFinite(member))
                return false;
    }
    return true;
}

// A document reader over fuzzed text: text that is no JSON, or a document the reader
// refuses with the layer's error, ends the input. A record it accepts is written out and
// must read back to the same record.
template <class Error, class Read>
void readBack(const std::uint8_t* data, std::size_t size, Read read) {
    DodedaZid::JSONValue document;
    try {
        document = DodedaZid::JSONParser::parse(text(data, size));
    } catch (const DodedaZid::StudioError&) {
        return;
    }
    try {
        const auto record = read(document);
        const DodedaZid::JSONValue written = record.json();
        try {
            require(read(written) == record, "the record read back differs: " + DodedaZid::JSONWriter::stringify(written));
        } catch (const Error& error) {
            fail("the written record does not read back (" + std::string(error.what()) +
                 "): " + DodedaZid::JSONWriter::stringify(written));
        }
    } catch (const Error&) {
    }
}

} // namespace WendlorinFuzz
