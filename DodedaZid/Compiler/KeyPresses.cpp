#include "DodedaZid/Compiler/KeyPresses.h"

#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Model/OutputSettings.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/Validation/PatternSearch.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/Graphemes.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid {

ResolvedKeyPress ResolvedKeyPress::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    ResolvedKeyPress press;
    press.id = reader.string("id");
    press.sceneId = reader.string("sceneId");
    press.caps = reader.strings("caps");
    press.count = reader.optionalInteger("count");
    press.start = reader.integer("start");
    press.end = reader.integer("end");
    return press;
}

JSONValue ResolvedKeyPress::json() const {
    JSONObject object;
    object.set("id", id);
    object.set("sceneId", sceneId);
    object.set("caps", caps);
    if (count)
        object.set("count", JSONValue::integer(*count));
    object.set("start", JSONValue::integer(start));
    object.set("end", JSONValue::integer(end));
    return object;
}

} // namespace DodedaZid

// --- Derived texts

namespace DodedaZid {

std::string ResolvedKeyPress::label() const {
    std::string out;
    for (const auto& cap : caps)
        out += cap;
    if (count)
        out += " \u00d7" + std::to_string(*count);
    return out;
}

std::string ResolvedKeyPress::spokenName() const {
    std::string out;
    for (const auto& cap : caps) {
        if (!out.empty())
            out += ' ';
        const auto spoken = KeyCaps::spokenName(cap);
        out += spoken ? std::string(*spoken) : cap;
    }
    if (count)
        out += ", " + std::to_string(*count) + " times";
    return out;
}

// --- KeyCaps

namespace {

template <std::size_t N>
std::optional<std::string_view> lookUp(const std::array<std::pair<std::string_view, std::string_view>, N>& table,
                                       std::string_view key) {
    for (const auto& [from, to] : table)
        if (from == key)
            return to;
    return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> modifierSymbols = {{
    {"ctrl", "\u2303"}, {"option", "\u2325"}, {"shift", "\u21e7"}, {"cmd", "\u2318"}, {"fn", "fn"}}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 14> keyNames = {{
    {"enter", "Return"}, {"tab", "Tab"}, {"escape", "Esc"}, {"backspace", "Delete"}, {"delete", "Fwd Delete"},
    {"space", "Space"}, {"left", "\u2190"}, {"right", "\u2192"}, {"up", "\u2191"}, {"down", "\u2193"},
    {"home", "Home"}, {"end", "End"}, {"pageup", "Page Up"}, {"pagedown", "Page Down"}}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> spokenNames = {{
    {"\u2303", "Control"}, {"\u2325", "Option"}, {"\u21e7", "Shift"}, {"\u2318", "Command"},
    {"\u2190", "Left Arrow"}, {"\u2192", "Right Arrow"}, {"\u2191", "Up Arrow"}, {"\u2193", "Down Arrow"}}};

std::string trimmedBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> splitKeeping(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        pieces.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return pieces;
        start = at + 1;
    }
}

std::vector<std::string> splitDropping(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    for (auto& piece : splitKeeping(text, separator))
        if (!piece.empty())
            pieces.push_back(std::move(piece));
    return pieces;
}

bool isSingleCharacter(std::string_view text) {
    return PlatformKit::graphemeCount(text) == 1;
}

std::string asciiUpper(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// "f" followed by digits that read as a decimal integer: a function key.
bool isFunctionKey(std::string_view key) {
    if (key.size() < 2 || key.front() != 'f')
        return false;
    std::string_view digits = key.substr(1);
    if (digits.front() == '+' || digits.front() == '-')
        digits.remove_prefix(1);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string keyCap(const std::string& key) {
    if (const auto name = lookUp(keyNames, key))
        return std::string(*name);
    if (isSingleCharacter(key))
        return PlatformKit::uppercasingFirstGrapheme(key);
    if (isFunctionKey(key))
        return asciiUpper(key);
    return PlatformKit::uppercasingFirstGrapheme(key);
}

} // namespace

std::optional<std::string_view> KeyCaps::modifierSymbol(std::string_view modifier) {
    return lookUp(modifierSymbols, modifier);
}

std::optional<std::string_view> KeyCaps::keyName(std::string_view key) {
    return lookUp(keyNames, key);
}

std::optional<std::string_view> KeyCaps::spokenName(std::string_view cap) {
    return lookUp(spokenNames, cap);
}

std::optional<std::vector<std::string>> KeyCaps::caps(std::string_view chord) {
    auto pieces = splitKeeping(chord, '+');
    for (auto& piece : pieces)
        piece = PlatformKit::lowercased(trimmedBlanks(piece));
    if (pieces.empty() || pieces.back().empty())
        return std::nullopt;
    const std::string key = pieces.back();
    const std::set<std::string> modifiers(pieces.begin(), pieces.end() - 1);
    if (isSingleCharacter(key) && (modifiers.empty() || (modifiers.size() == 1 && modifiers.contains("shift"))))
        return std::nullopt;
    std::vector<std::string> caps;
    for (const auto modifier : modifierOrder)
        if (modifiers.contains(std::string(modifier)))
            caps.emplace_back(*modifierSymbol(modifier));
    // std::set keeps the other modifiers in ascending order.
    for (const auto& modifier : modifiers)
        if (!modifierSymbol(modifier))
            caps.push_back(PlatformKit::uppercasingFirstGrapheme(modifier));
    caps.push_back(keyCap(key));
    return caps;
}

// --- KeyPressCompiler

bool KeyPressCompiler::brandShows(const std::optional<JSONObject>& canvas) {
    if (!canvas || canvas->isEmpty())
        return true;
    if (const JSONValue* keyPresses = canvas->get("keyPresses"))
        if (const JSONValue* show = (*keyPresses)["show"])
            if (const auto value = show->boolValue())
                return *value;
    return true;
}

namespace {

// The press times of an action's chords, in press order.
std::vector<double> pressTimes(const TakeFraming::Action& action, const std::vector<std::string>& chords) {
    std::vector<std::size_t> downsPerChord;
    std::size_t perRepetition = 0;
    for (const auto& chord : chords) {
        downsPerChord.push_back(std::max<std::size_t>(1, splitKeeping(chord, '+').size()));
        perRepetition += downsPerChord.back();
    }
    // A recorded count beyond any real repetition is limited, so that no take can make the
    // compiler build an unbounded list.
    const std::size_t repetitions =
        static_cast<std::size_t>(std::clamp<std::int64_t>(action.keyCount, 1, KeyPressCompiler::mostRepetitions));
    std::vector<double> times;
    if (action.keyDowns.size() == perRepetition * repetitions) {
        std::size_t at = 0;
        for (std::size_t r = 0; r < repetitions; ++r)
            for (const auto downs : downsPerChord) {
                at += downs;
                times.push_back(action.keyDowns[at - 1]);
            }
        return times;
    }
    const double base = !action.keyDowns.empty() ? action.keyDowns.front()
                                                  : action.inputStart.value_or(action.segmentStart);
    const std::size_t count = repetitions * chords.size();
    for (std::size_t i = 0; i < count; ++i)
        times.push_back(base + static_cast<double>(i) * KeyPressCompiler::pressSpacing);
    return times;
}

// The output position of a take time: inside the first play shot of the source that holds
// it, else at the end of the first that ends there.
std::optional<double> place(const std::vector<Shot>& shots, const std::string& sourceId, double t) {
    return SceneCompiler::sourceFrame(shots, t, sourceId);
}

// A frame position rounded half away from zero; none when it does not fit an integer.
std::optional<std::int64_t> roundedFrame(double position) {
    return checkedInt64(std::round(position));
}

} // namespace

std::vector<KeyPressCompiler::Pressed> KeyPressCompiler::pressed(const std::vector<FramingCompiler::ShownTake>& shown) {
    std::vector<Pressed> list;
    for (const auto& take : shown) {
        if (!take.facts)
            continue;
        for (const auto& action : take.facts->actions) {
            if (!action.keys || action.keys->empty())
                continue;
            const auto chords = splitDropping(*action.keys, ' ');
            if (chords.empty())
                continue;
            const auto times = pressTimes(action, chords);
            std::size_t appended = 0;
            for (std::size_t i = 0; i < times.size(); ++i) {
                const auto caps = KeyCaps::caps(chords[i % chords.size()]);
                if (!caps)
                    continue;
                const double t = times[i];
                if (!list.empty()) {
                    auto& last = list.back();
                    if (last.caps == *caps && last.sourceId == take.sourceId && last.lastSeconds <= t &&
                        t - last.lastSeconds <= repeatSeconds) {
                        ++last.count;
                        last.lastSeconds = t;
                        continue;
                    }
                }
                ++appended;
                const std::string id =
                    appended == 1 ? action.eventId : action.eventId + "." + std::to_string(appended);
                list.push_back(Pressed{id, *caps, t, take.sourceId, 1, t});
            }
        }
    }
    return list;
}

std::pair<std::vector<ResolvedKeyPress>, std::vector<ResolvedKeyPress>>
KeyPressCompiler::resolve(const std::string& sceneId, const std::vector<Shot>& shots, const FrameRate& rate,
                          std::int64_t totalFrames, const std::vector<FramingCompiler::ShownTake>& shown,
                          const OutputSettings& output, bool brandShows) {
    struct Placed {
        Pressed press;
        std::int64_t start = 0;
    };
    std::vector<Placed> placed;
    for (auto& press : pressed(shown)) {
        const auto position = place(shots, press.sourceId, press.seconds);
        if (!position)
            continue;
        const auto frame = roundedFrame(*position);
        if (!frame)
            continue;
        const std::int64_t start = std::max<std::int64_t>(0, std::min(*frame, totalFrames - 1));
        placed.push_back(Placed{std::move(press), start});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.press.id < b.press.id;
    });
    const std::int64_t hold =
        std::max<std::int64_t>(1, checkedInt64(std::round(rate.value * holdSeconds)).value_or(1));

    std::vector<ResolvedKeyPress> shownList;
    std::vector<ResolvedKeyPress> offList;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const auto& [press, start] = placed[i];
        std::int64_t last = start;
        if (const auto position = place(shots, press.sourceId, press.lastSeconds))
            last = roundedFrame(*position).value_or(start);
        std::int64_t end = std::min(std::max(start, last) + hold, totalFrames);
        if (i + 1 < placed.size())
            end = std::min(end, placed[i + 1].start);
        if (end <= start)
            continue;
        ResolvedKeyPress caption;
        caption.id = press.id;
        caption.sceneId = sceneId;
        caption.caps = press.caps;
        if (press.count >= 2)
            caption.count = press.count;
        caption.start = start;
        caption.end = end;
        (output.shows(caption.id, sceneId, brandShows) ? shownList : offList).push_back(std::move(caption));
    }
    return {std::move(shownList), std::move(offList)};
}

// --- EntryMechanics

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

bool allIn(const std::vector<std::string>& chords, const std::set<std::string, std::less<>>& set) {
    return !chords.empty() &&
           std::all_of(chords.begin(), chords.end(), [&](const std::string& chord) { return set.contains(chord); });
}

const PatternSearch& selectAllPattern() {
    static const PatternSearch pattern(
        "(?i)(\\b(command|cmd)[\\s+-]*a\\b|\u2318\\s*a\\b|\\bselect(ing|s)?[\\s-]+all\\b)");
    return pattern;
}

const PatternSearch& clipboardPattern() {
    static const PatternSearch pattern(
        "(?i)(\\b(command|cmd)[\\s+-]*v\\b|\u2318\\s*v\\b|\\bpast(e|es|ed|ing)\\b|\\bclipboard\\b)");
    return pattern;
}

} // namespace

std::vector<std::string> EntryMechanics::normalisedChords(std::string_view keys) {
    std::vector<std::string> chords;
    for (auto chord : splitDropping(keys, ' ')) {
        chord = PlatformKit::lowercased(chord);
        replaceAll(chord, "command", "cmd");
        replaceAll(chord, "\u2318", "cmd+");
        replaceAll(chord, "++", "+");
        for (const auto& [from, to] : {std::pair<std::string_view, std::string_view>{"arrowdown", "down"},
                                       {"arrowup", "up"},
                                       {"arrowleft", "left"},
                                       {"arrowright", "right"}}) {
            if (chord == from)
                chord = std::string(to);
            else if (chord.size() > from.size() && chord.ends_with(from) &&
                     chord[chord.size() - from.size() - 1] == '+')
                chord = chord.substr(0, chord.size() - from.size()) + std::string(to);
        }
        chords.push_back(std::move(chord));
    }
    return chords;
}

std::optional<std::vector<std::string>> EntryMechanics::clearingChords(std::string_view keys) {
    auto chords = normalisedChords(keys);
    if (!allIn(chords, clearingSet))
        return std::nullopt;
    return chords;
}

bool EntryMechanics::clearsField(std::string_view keys) {
    const auto chords = clearingChords(keys);
    return chords && std::find(chords->begin(), chords->end(), "cmd+a") != chords->end();
}

std::set<std::size_t> EntryMechanics::partOfEntry(const std::vector<Item>& items) {
    std::set<std::size_t> result;
    const auto pressChords = [&](std::size_t i) -> std::optional<std::vector<std::string>> {
        if (items[i].tool != "press" || !items[i].keys)
            return std::nullopt;
        return normalisedChords(*items[i].keys);
    };
    std::size_t i = 0;
    while (i < items.size()) {
        const auto first = pressChords(i);
        if (!first || !(allIn(*first, clearingSet) || allIn(*first, positioningSet))) {
            ++i;
            continue;
        }
        std::vector<std::size_t> run;
        bool selecting = false;
        bool positioning = false;
        std::size_t at = i;
        for (; at < items.size(); ++at) {
            if (const auto chords = pressChords(at)) {
                if (allIn(*chords, clearingSet)) {
                    run.push_back(at);
                    if (std::find(chords->begin(), chords->end(), "cmd+a") != chords->end())
                        selecting = true;
                } else if (allIn(*chords, positioningSet)) {
                    run.push_back(at);
                    positioning = true;
                } else {
                    break;
                }
            } else if (!passiveTools.contains(items[at].tool)) {
                break;
            }
        }
        if (at < items.size() && items[at].entersText && (selecting || positioning))
            result.insert(run.begin(), run.end());
        i = std::max(at, i + 1);
    }
    return result;
}

EntryMechanics::Mentions EntryMechanics::mentions(std::string_view text) {
    return Mentions{selectAllPattern().firstMatch(text), clipboardPattern().firstMatch(text)};
}

EntryMechanics::Shown EntryMechanics::shows(const std::vector<std::string>& shownKeys) {
    Shown shown;
    for (const auto& keys : shownKeys)
        for (const auto& chord : splitDropping(PlatformKit::lowercased(keys), ' ')) {
            shown.selectAll = shown.selectAll || chord == "cmd+a";
            shown.clipboard = shown.clipboard || clipboardChords.contains(chord);
        }
    return shown;
}

std::optional<std::string> EntryMechanics::question(std::string_view text, const std::vector<std::string>& shownKeys) {
    const auto found = mentions(text);
    const auto shown = shows(shownKeys);
    std::optional<std::string> phrase;
    if (found.selectAll && !shown.selectAll)
        phrase = found.selectAll;
    else if (found.clipboard && !shown.clipboard)
        phrase = found.clipboard;
    if (!phrase)
        return std::nullopt;
    return "says \u201c" + *phrase +
           "\u201d, but the take only enters or replaces a value: selecting the old text and pasting are how the "
           "recorder does it, not steps for the viewer (no key caption shows them). Say what the viewer does with the "
           "value (\u201cEnter the title\u201d, \u201cChange the width to 400\u201d), unless selecting or the "
           "clipboard is the lesson (decision 0205).";
}

} // namespace DodedaZid
