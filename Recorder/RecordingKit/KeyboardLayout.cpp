#include "Recorder/RecordingKit/KeyboardLayout.h"

#include "PlatformKit/Text/Folding.h"
#include "Recorder/RecordingKit/VirtualKeys.h"

#include <xkbcommon/xkbcommon.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace RecordingKit {

namespace {

constexpr std::uint16_t lastSearchedKey = 50;

struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

} // namespace

// A compiled keymap with the modifier masks that Shift, the third level and Super set.
struct KeyboardLayout::Keymap {
    std::unique_ptr<xkb_context, ContextDeleter> context;
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap;
    std::uint32_t shiftMask = 0;
    std::uint32_t levelThreeMask = 0;
    std::uint32_t superMask = 0;
    std::optional<std::uint8_t> levelThreeKeycode;

    // The keycode whose first symbol is the keysym, lowest first.
    std::optional<xkb_keycode_t> keycodeOf(xkb_keysym_t wanted) const {
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap.get()); code <= xkb_keymap_max_keycode(keymap.get());
             ++code) {
            const xkb_keysym_t* symbols = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), code, 0, 0, &symbols);
            if (count > 0 && symbols[0] == wanted)
                return code;
        }
        return std::nullopt;
    }

    // The modifiers a key sets while it is down.
    std::uint32_t maskOf(xkb_keycode_t code) const {
        std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(keymap.get()));
        if (!state)
            return 0;
        xkb_state_update_key(state.get(), code, XKB_KEY_DOWN);
        return xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED);
    }

    static std::shared_ptr<const Keymap> make(std::unique_ptr<xkb_context, ContextDeleter> context, xkb_keymap* made) {
        if (!made)
            return nullptr;
        auto result = std::make_shared<Keymap>();
        result->context = std::move(context);
        result->keymap.reset(made);
        const xkb_mod_index_t shift = xkb_keymap_mod_get_index(made, XKB_MOD_NAME_SHIFT);
        if (shift != XKB_MOD_INVALID)
            result->shiftMask = 1u << shift;
        if (auto code = result->keycodeOf(XKB_KEY_ISO_Level3_Shift)) {
            result->levelThreeMask = result->maskOf(*code);
            if (*code <= 255)
                result->levelThreeKeycode = std::uint8_t(*code);
        }
        if (auto code = result->keycodeOf(XKB_KEY_Super_L))
            result->superMask = result->maskOf(*code);
        return result;
    }
};

std::optional<KeyboardLayout> KeyboardLayout::fromMapping(const PlatformKit::KeyboardMapping& mapping) {
    std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context)
        return std::nullopt;
    xkb_keymap* made = xkb_keymap_new_from_string(context.get(), mapping.keymap.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
    auto keymap = Keymap::make(std::move(context), made);
    if (!keymap)
        return std::nullopt;
    KeyboardLayout layout;
    layout.id = mapping.layouts.empty() ? "unknown" : mapping.layouts;
    const char* name = xkb_keymap_layout_get_name(keymap->keymap.get(), 0);
    layout.name = name && *name ? name : layout.id;
    layout.data = mapping.keymap;
    layout.keymap_ = std::move(keymap);
    return layout;
}

std::optional<KeyboardLayout> KeyboardLayout::current(PlatformKit::SyntheticInput& input) {
    try {
        return fromMapping(input.keyboardMapping());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<KeyboardLayout> KeyboardLayout::named(const std::string& layoutName, const std::string& variant) {
    std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context)
        return std::nullopt;
    const xkb_rule_names names{"evdev", "pc105", layoutName.c_str(), variant.c_str(), ""};
    xkb_keymap* made = xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!made)
        return std::nullopt;
    std::unique_ptr<char, decltype(&std::free)> text(xkb_keymap_get_as_string(made, XKB_KEYMAP_FORMAT_TEXT_V1),
                                                     std::free);
    xkb_keymap_unref(made);
    if (!text)
        return std::nullopt;
    return fromMapping({variant.empty() ? layoutName : layoutName + "(" + variant + ")", text.get()});
}

std::optional<std::string> KeyboardLayout::translate(std::uint16_t keyCode, std::uint32_t modifiers) const {
    if (!keymap_)
        return std::nullopt;
    const std::optional<std::uint8_t> code = VirtualKeys::xKeycode(keyCode);
    if (!code)
        return std::nullopt;
    std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(keymap_->keymap.get()));
    if (!state)
        return std::nullopt;
    xkb_state_update_mask(state.get(), modifiers, 0, 0, 0, 0, 0);
    char text[64] = {};
    const int length = xkb_state_key_get_utf8(state.get(), *code, text, sizeof text);
    if (length <= 0 || std::size_t(length) >= sizeof text)
        return std::nullopt;
    return std::string(text, std::size_t(length));
}

std::optional<std::string> KeyboardLayout::typed(std::uint16_t keyCode, bool shift, bool option) const {
    if (!keymap_ || (option && keymap_->levelThreeMask == 0))
        return std::nullopt;
    const std::uint32_t modifiers = (shift ? keymap_->shiftMask : 0) | (option ? keymap_->levelThreeMask : 0);
    std::optional<std::string> text = translate(keyCode, modifiers);
    if (!text)
        return std::nullopt;
    // A dead key types nothing by itself (xkbcommon gives it no text); control characters
    // are no typed characters either.
    for (unsigned char c : *text)
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
    return text;
}

std::map<std::string, KeyboardLayout::Stroke> KeyboardLayout::strokes() const {
    std::map<std::string, Stroke> result;
    const std::pair<bool, bool> states[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& state : states) {
        const bool shift = state.first;
        const bool option = state.second;
        for (std::uint16_t key = 0; key <= lastSearchedKey; ++key)
            if (std::optional<std::string> text = typed(key, shift, option))
                result.emplace(*text, Stroke{key, shift, option});
    }
    for (const char* lineBreak : {"\n", "\r", "\r\n"})
        result[lineBreak] = Stroke{VirtualKeys::namedKeys().at("return"), false, false};
    result["\t"] = Stroke{VirtualKeys::namedKeys().at("tab"), false, false};
    return result;
}

std::optional<std::string> KeyboardLayout::character(std::uint16_t keyCode, bool command, bool shift) const {
    if (!keymap_)
        return std::nullopt;
    const std::uint32_t modifiers = (command ? keymap_->superMask : 0) | (shift ? keymap_->shiftMask : 0);
    std::optional<std::string> text = translate(keyCode, modifiers);
    if (!text || text->empty())
        return std::nullopt;
    return PlatformKit::lowercased(*text);
}

std::optional<std::uint16_t> KeyboardLayout::keyCode(const std::string& text, bool command) const {
    const std::string wanted = PlatformKit::lowercased(text);
    for (bool shift : {false, true})
        for (std::uint16_t key = 0; key <= lastSearchedKey; ++key)
            if (character(key, command, shift) == wanted)
                return key;
    return std::nullopt;
}

std::optional<std::uint8_t> KeyboardLayout::levelThreeKeycode() const {
    return keymap_ ? keymap_->levelThreeKeycode : std::nullopt;
}

} // namespace RecordingKit
