#pragma once
// The way the agent's document tools and the studio's own edits change the documents of a
// tutorial folder that the agent edits at the same time: tutorial.json, a scene's
// scenes/<scene>/scene.json and, for reading only, a take record. A read gives the
// document with the SHA-256 of its bytes; a whole-document update and a JSON Patch are
// guarded by that digest (refused when the file changed since the caller read it),
// checked against the built-in schema and the document rules, refused when they would add
// an error to the project check, written under the project lock, and every replaced text
// is kept under ".history/".
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/UUIDSource.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid::ProjectDocuments {

// Which document a path names.
struct Kind {
    enum class Case { scene, take, tutorial };
    Case kind = Case::tutorial;
    std::string sceneId;
    std::string takeId;

    static Kind scene(std::string sceneId) { return {Case::scene, std::move(sceneId), {}}; }
    static Kind take(std::string sceneId, std::string takeId) {
        return {Case::take, std::move(sceneId), std::move(takeId)};
    }
    static Kind tutorial() { return {}; }

    bool operator==(const Kind&) const = default;
};

using Time = std::chrono::system_clock::time_point;
using Order = std::function<JSONValue(const JSONValue&)>;

// "tutorial.json", "scenes/<scene>/scene.json" or "scenes/<scene>/takes/<take>.json" with
// ids of 1 to 80 ASCII letters, digits, "-" and "_" beginning with a letter. Throws
// "Expected tutorial.json, scenes/<scene>/scene.json or scenes/<scene>/takes/<take>.json,
// not <path>."
Kind kind(std::string_view path);

// {path, exists true, sha256, revision (when the document has one), document} or
// {path, exists false, sha256 null}. The parser's error passes unchanged.
JSONObject read(const std::string& folder, const std::string& path);

// Replaces or creates the whole document (expectedSha256 none creates one) under the
// project lock. Gives {path, changed true, sha256, previousSha256, revision, validation},
// or {path, changed false, sha256, note} when the document already has the content.
JSONObject update(const std::string& folder, const std::string& path,
                  const std::optional<std::string>& expectedSha256, const JSONValue& content, UUIDSource& ids,
                  Time now);

// Applies JSON Patch operations to the current document, read, patched and written under
// the project lock. With a digest the patch applies to that version only; without one, to
// the current version, tried up to three times when a writer that ignores the lock changes
// the file between its read and its write. Gives the write result with "patched".
JSONObject patch(
    const std::string& folder, const std::string& path, const std::optional<std::string>& expectedSha256,
    const JSONValue& operations, UUIDSource& ids, Time now,
    const Order& order = [](const JSONValue& value) { return value; });

// The part of update that runs while the project lock is held, for callers that hold it
// themselves; it never takes the lock.
JSONObject writeLocked(const std::string& folder, const std::string& path,
                       const std::optional<std::string>& expectedSha256, const Kind& kind,
                       const JSONObject& content, UUIDSource& ids, Time now);

// The value's keys arranged like the likes (each like's key order in turn, then the other
// keys by UTF-16 code units), members and list elements arranged like theirs.
JSONValue ordered(const JSONValue& value, const std::vector<JSONValue>& like);
// The value arranged like the document on disk, then like the document type's own writer.
JSONValue studioOrder(const std::string& folder, const std::string& path, const JSONValue& value);

} // namespace DodedaZid::ProjectDocuments
