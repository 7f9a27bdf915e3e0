#pragma once
// One kind of transition of the built-in library: what a transition's "type" names, with
// its display name, menu group, default length, directions and whether it opens from a
// target. The library itself is Transition::library().
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct TransitionKind {
    enum class Group { quiet, reveal, texture, cover, camera };

    std::string id;                       // the word of a transition's "type"; the kind's identity
    std::string name;                     // the display name
    Group group = Group::quiet;           // the group it is listed under
    double seconds = 0;                   // the default length
    std::vector<std::string> directions;  // the directions it takes, the first its default
    bool targeted = false;                // whether it opens from a transition target

    bool operator==(const TransitionKind&) const = default;
};

inline constexpr std::array<TransitionKind::Group, 5> allTransitionKindGroups = {
    TransitionKind::Group::quiet, TransitionKind::Group::reveal, TransitionKind::Group::texture,
    TransitionKind::Group::cover, TransitionKind::Group::camera};

// The group's word, its case name: "quiet", "reveal", "texture", "cover", "camera".
std::string_view toString(TransitionKind::Group group);
// Exactly one of the five words; any other word (also "Quiet") gives none.
std::optional<TransitionKind::Group> parseTransitionKindGroup(std::string_view word);
// The group's name for people: its word with the first letter upper-cased ("Texture").
std::string_view name(TransitionKind::Group group);

} // namespace DodedaZid
