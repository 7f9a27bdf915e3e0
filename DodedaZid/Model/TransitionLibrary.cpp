// The fixed catalogue of transition kinds and the lookups made from it. Each is a
// function-local constant, so it is built once, safely when several threads ask at the
// same time, and only read afterwards.
#include "DodedaZid/Model/Transition.h"

namespace DodedaZid {

namespace {

using Group = TransitionKind::Group;

std::vector<TransitionKind> makeLibrary() {
    const std::vector<std::string> none;
    const std::vector<std::string> eightWays = {"right",    "left",    "up",         "down",
                                                "up-right", "up-left", "down-right", "down-left"};
    const std::vector<std::string> across = {"horizontal", "vertical"};
    return {
        {"cut", "Cut", Group::quiet, 0, none, false},
        {"fade", "Fade", Group::quiet, 0.6, none, false},
        {"dip", "Dip", Group::quiet, 0.8, none, false},
        {"wipe", "Soft Wipe", Group::quiet, 0.7, eightWays, false},
        {"blur", "Blur Dissolve", Group::quiet, 0.7, none, false},
        {"circle", "Circle", Group::reveal, 0.7, none, true},
        {"window", "Window", Group::reveal, 0.7, none, true},
        {"stripes", "Stripes", Group::reveal, 0.7, across, false},
        {"split", "Split", Group::reveal, 0.6, across, false},
        {"blinds", "Blinds", Group::reveal, 0.7, across, false},
        {"columns", "Columns", Group::reveal, 0.8, {"down", "up"}, false},
        {"mosaic", "Mosaic", Group::texture, 0.8, none, false},
        {"halftone", "Halftone", Group::texture, 0.8,
         {"down-right", "down-left", "up-right", "up-left", "right", "left", "up", "down"}, false},
        {"blocks", "Blocks", Group::texture, 0.8,
         {"up-right", "up-left", "down-right", "down-left", "left", "right", "up", "down"}, false},
        {"tiles", "Tiles", Group::texture, 0.9, none, false},
        {"letterbox", "Letterbox", Group::cover, 0.8, none, false},
        {"sheet", "Sheet", Group::cover, 0.8, {"right", "left", "up", "down"}, false},
        {"rings", "Rings", Group::cover, 0.9, none, true},
        {"panel", "Brand Panel", Group::cover, 1, none, false},
        {"push", "Push", Group::camera, 0.6, {"left", "right", "up", "down"}, false},
        {"zoom", "Zoom Through", Group::camera, 0.7, none, true},
    };
}

} // namespace

std::string_view toString(TransitionKind::Group group) {
    switch (group) {
    case Group::quiet: return "quiet";
    case Group::reveal: return "reveal";
    case Group::texture: return "texture";
    case Group::cover: return "cover";
    case Group::camera: return "camera";
    }
    return "quiet";
}

std::optional<TransitionKind::Group> parseTransitionKindGroup(std::string_view word) {
    for (Group group : allTransitionKindGroups)
        if (toString(group) == word)
            return group;
    return std::nullopt;
}

std::string_view name(TransitionKind::Group group) {
    switch (group) {
    case Group::quiet: return "Quiet";
    case Group::reveal: return "Reveal";
    case Group::texture: return "Texture";
    case Group::cover: return "Cover";
    case Group::camera: return "Camera";
    }
    return "Quiet";
}

const std::vector<std::string>& Transition::directions() {
    static const std::vector<std::string> names = {"left", "right", "up", "down", "up-right",
                                                   "up-left", "down-right", "down-left", "horizontal", "vertical"};
    return names;
}

const std::vector<TransitionKind>& Transition::library() {
    static const std::vector<TransitionKind> kinds = makeLibrary();
    return kinds;
}

const TransitionKind* Transition::kind(std::string_view id) {
    for (const auto& kind : library())
        if (kind.id == id)
            return &kind;
    return nullptr;
}

const std::vector<std::string>& Transition::types() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> result;
        for (const auto& kind : library())
            result.push_back(kind.id);
        return result;
    }();
    return ids;
}

const std::map<std::string, double, std::less<>>& Transition::defaultSeconds() {
    static const std::map<std::string, double, std::less<>> seconds = [] {
        std::map<std::string, double, std::less<>> result;
        for (const auto& kind : library())
            result.emplace(kind.id, kind.seconds);
        return result;
    }();
    return seconds;
}

const std::set<std::string, std::less<>>& Transition::targeted() {
    static const std::set<std::string, std::less<>> ids = [] {
        std::set<std::string, std::less<>> result;
        for (const auto& kind : library())
            if (kind.targeted)
                result.insert(kind.id);
        return result;
    }();
    return ids;
}

const std::set<std::string, std::less<>>& Transition::camera() {
    static const std::set<std::string, std::less<>> ids = [] {
        std::set<std::string, std::less<>> result;
        for (const auto& kind : library())
            if (kind.group == Group::camera)
                result.insert(kind.id);
        return result;
    }();
    return ids;
}

} // namespace DodedaZid
