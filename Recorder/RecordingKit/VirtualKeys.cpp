#include "Recorder/RecordingKit/VirtualKeys.h"

#include "PlatformKit/Text/ASCIICase.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/WhiteSpace.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>

namespace RecordingKit::VirtualKeys {

using RecordingCore::RecordingError;

namespace {

// The X key code (evdev) of each key code the recorder posts, by the key's place on a US
// keyboard: 0 is the key that carries A there (AC01), 12 the one that carries Q (AD01).
constexpr std::pair<std::uint16_t, std::uint8_t> keyPlaces[] = {
    {0, 38},   {1, 39},   {2, 40},   {3, 41},   {4, 43},   {5, 42},   {6, 52},   {7, 53},   {8, 54},
    {9, 55},   {10, 94},  {11, 56},  {12, 24},  {13, 25},  {14, 26},  {15, 27},  {16, 29},  {17, 28},
    {18, 10},  {19, 11},  {20, 12},  {21, 13},  {22, 15},  {23, 14},  {24, 21},  {25, 18},  {26, 16},
    {27, 20},  {28, 17},  {29, 19},  {30, 35},  {31, 32},  {32, 30},  {33, 34},  {34, 31},  {35, 33},
    {36, 36},  {37, 46},  {38, 44},  {39, 48},  {40, 45},  {41, 47},  {42, 51},  {43, 59},  {44, 61},
    {45, 57},  {46, 58},  {47, 60},  {48, 23},  {49, 65},  {50, 49},  {51, 22},  {53, 9},   {54, 134}, {55, 133},
    {56, 50},  {57, 66},  {58, 64},  {59, 37},  {60, 62},  {61, 108}, {62, 105}, {96, 71},  {97, 72},
    {98, 73},  {99, 69},  {100, 74}, {101, 75}, {103, 95}, {109, 76}, {111, 96}, {115, 110}, {116, 112},
    {117, 119}, {118, 70}, {119, 115}, {120, 68}, {121, 117}, {122, 67}, {123, 113}, {124, 114}, {125, 116},
    {126, 111},
};

} // namespace

std::vector<ModifierKey> modifiers(const std::vector<std::string>& names) {
    std::vector<ModifierKey> result;
    for (const std::string& name : names) {
        const std::string word = PlatformKit::lowercased(PlatformKit::trimmingWhitespaceAndNewlines(name));
        ModifierKey key;
        if (word == "cmd" || word == "command")
            key = {KeyCode::command, ModifierFlag::command};
        else if (word == "ctrl" || word == "control")
            key = {KeyCode::control, ModifierFlag::control};
        else if (word == "alt" || word == "option")
            key = {KeyCode::option, ModifierFlag::option};
        else if (word == "shift")
            key = {KeyCode::shift, ModifierFlag::shift};
        else
            throw RecordingError::invalid("Unsupported modifier: " + name);
        if (std::none_of(result.begin(), result.end(), [&](const ModifierKey& k) { return k.keyCode == key.keyCode; }))
            result.push_back(key);
    }
    return result;
}

const std::map<std::string, std::uint16_t>& namedKeys() {
    static const std::map<std::string, std::uint16_t> keys{
        {"return", 36},    {"enter", 36},     {"tab", 48},      {"space", 49},         {"spacebar", 49},
        {"backspace", 51}, {"delete", 51},    {"escape", 53},   {"esc", 53},           {"left", 123},
        {"right", 124},    {"down", 125},     {"up", 126},      {"home", 115},         {"end", 119},
        {"pageup", 116},   {"pagedown", 121}, {"forwarddelete", 117}, {"f1", 122},     {"f2", 120},
        {"f3", 99},        {"f4", 118},       {"f5", 96},       {"f6", 97},            {"f7", 98},
        {"f8", 100},       {"f9", 101},       {"f10", 109},     {"f11", 103},          {"f12", 111}};
    return keys;
}

const std::set<std::string>& characterKeys() {
    static const std::set<std::string> keys = [] {
        std::set<std::string> made;
        for (char c = 'a'; c <= 'z'; ++c)
            made.insert(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c)
            made.insert(std::string(1, c));
        for (const char* sign : {"=", "-", "]", "[", "'", ";", "\\", ",", "/", ".", "`"})
            made.insert(sign);
        return made;
    }();
    return keys;
}

const std::set<std::string>& dangerousCommandKeys() {
    static const std::set<std::string> keys{"q", "w", "h", "m"};
    return keys;
}

Chord chord(const std::string& text, const LayoutSource& layoutSource) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = text.find('+', start);
        pieces.push_back(text.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    if (pieces.empty() || pieces.back().empty())
        throw RecordingError::invalid("Invalid keyboard chord.");
    const std::string written = pieces.back();
    pieces.pop_back();
    Chord result;
    result.modifiers = modifiers(pieces);
    const std::string name = PlatformKit::lowercased(written);
    if (const auto named = namedKeys().find(name); named != namedKeys().end()) {
        result.key = named->second;
        return result;
    }
    if (!characterKeys().contains(name))
        throw RecordingError::invalid("Unsupported key '" + written + "'. Use type for literal Unicode text.");
    const std::optional<KeyboardLayout> layout = layoutSource ? layoutSource() : std::nullopt;
    if (!layout)
        throw RecordingError::invalid("Cannot read this computer's keyboard layout, so the key for '" + written +
                                      "' is unknown. No input sent. Choose the command with menu instead.");
    const bool command = std::any_of(result.modifiers.begin(), result.modifiers.end(),
                                     [](const ModifierKey& key) { return key.flag == ModifierFlag::command; });
    const std::optional<std::uint16_t> code = layout->keyCode(name, command);
    if (!code)
        throw RecordingError::invalid("The keyboard layout " + layout->name + " has no key for '" + written +
                                      "'. No input sent. Choose the command with menu instead.");
    const std::string produced = layout->character(*code, command, false).value_or("");
    if (command && produced != name && dangerousCommandKeys().contains(produced))
        throw RecordingError::invalid("On the keyboard layout " + layout->name + ", " + text +
                                      " would arrive as Command-" + PlatformKit::uppercased(produced) +
                                      ". No input sent. Choose the command with menu instead.");
    result.key = *code;
    result.character = name;
    result.layout = layout->name;
    return result;
}

std::uint64_t eventFlags(std::uint64_t modifiers) {
    std::uint64_t flags = modifiers;
    if (modifiers & ModifierFlag::control)
        flags |= 0x01;
    if (modifiers & ModifierFlag::shift)
        flags |= 0x02;
    if (modifiers & ModifierFlag::command)
        flags |= 0x08;
    if (modifiers & ModifierFlag::option)
        flags |= 0x20;
    return flags;
}

std::optional<std::uint8_t> xKeycode(std::uint16_t keyCode) {
    for (const auto& [code, x] : keyPlaces)
        if (code == keyCode)
            return x;
    return std::nullopt;
}

std::optional<std::uint16_t> keyCodeOfX(std::uint8_t xKeycode) {
    for (const auto& [code, x] : keyPlaces)
        if (x == xKeycode)
            return code;
    return std::nullopt;
}

} // namespace RecordingKit::VirtualKeys
