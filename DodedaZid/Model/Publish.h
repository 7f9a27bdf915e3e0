#pragma once
// The texts the finished video is published with: title, description and tags for the
// video site, an optional chapter plan in scene order, and an optional summary for the
// published page.
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

// One chapter of the plan: it starts at its scene; scenes the plan leaves out continue
// the chapter before.
struct PublishChapter {
    std::string sceneId;
    std::string title;

    static PublishChapter fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const PublishChapter&) const = default;
};

struct Publish {
    std::string title;
    std::string description;
    std::vector<std::string> tags;
    std::optional<std::vector<PublishChapter>> chapters;
    std::optional<std::string> summary;

    static Publish fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const Publish&) const = default;
};

} // namespace DodedaZid
