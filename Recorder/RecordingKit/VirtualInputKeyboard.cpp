// The keyboard verbs of the virtual input controller: key chords with a delay and a hold,
// and typing paced like a person, each character on the key of the person's layout that
// types it, or on a spare key code bound to it for the text.
#include "Recorder/RecordingKit/VirtualInputController.h"

#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/UTF16.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <set>

namespace RecordingKit {

using RecordingCore::KeyDeadline;
using RecordingCore::PairedInput;
using RecordingCore::RecordingError;
using RecordingCore::Task;
using RecordingCore::TaskContext;
using RecordingCore::TutorialKeyTiming;
using Type = SyntheticEvent::Type;

namespace {

constexpr std::int64_t maximumChords = 50;
constexpr std::int64_t maximumRepetitions = 100;
constexpr std::int64_t maximumSequenceMilliseconds = 120000;
constexpr std::size_t maximumTypedUnits = 2000;
// Ledger numbers above 16 bits name an X key code directly (the third-level key and the
// spare keys of typing, which have no key code of their own).
constexpr std::int64_t directKey = 0x10000;
// How long a client may take to read a changed keyboard mapping.
constexpr std::int64_t mappingSettleMilliseconds = 100;

std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> result;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        char32_t value = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < length && i + std::size_t(k) < text.size(); ++k)
            value = (value << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
        result.push_back(value);
        i += std::size_t(length);
    }
    return result;
}

std::string utf8Of(char32_t v) {
    std::string utf8;
    if (v < 0x80) {
        utf8 += char(v);
    } else if (v < 0x800) {
        utf8 += char(0xC0 | (v >> 6));
        utf8 += char(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        utf8 += char(0xE0 | (v >> 12));
        utf8 += char(0x80 | ((v >> 6) & 0x3F));
        utf8 += char(0x80 | (v & 0x3F));
    } else {
        utf8 += char(0xF0 | (v >> 18));
        utf8 += char(0x80 | ((v >> 12) & 0x3F));
        utf8 += char(0x80 | ((v >> 6) & 0x3F));
        utf8 += char(0x80 | (v & 0x3F));
    }
    return utf8;
}

} // namespace

std::optional<KeyboardLayout> VirtualInputController::currentLayout() {
    if (!devices_.input)
        return std::nullopt;
    return KeyboardLayout::current(*devices_.input);
}

Task<> VirtualInputController::press(const TaskContext& context, std::vector<std::string> chordTexts, std::int64_t count,
                                     std::optional<std::int64_t> delayMilliseconds,
                                     std::optional<std::int64_t> holdMilliseconds) {
    if (chordTexts.empty() || std::int64_t(chordTexts.size()) > maximumChords || count < 1 || count > maximumRepetitions)
        throw RecordingError::invalid("Invalid or excessive chord sequence.");
    std::vector<VirtualKeys::Chord> chords;
    std::vector<TutorialKeyTiming> timings;
    for (const std::string& text : chordTexts) {
        chords.push_back(VirtualKeys::chord(text, [this] { return currentLayout(); }));
        const std::uint16_t key = chords.back().key;
        timings.push_back(pacing_.keyTiming(key >= 123 && key <= 126, delayMilliseconds, holdMilliseconds));
    }
    std::int64_t total = 0;
    for (const TutorialKeyTiming& timing : timings)
        total += timing.delay + timing.hold + 1;
    if (total * count > maximumSequenceMilliseconds)
        throw RecordingError::invalid("Excessive chord sequence duration.");
    co_await pressChords(context, chords, count, timings);
}

Task<> VirtualInputController::pressChords(const TaskContext& context, const std::vector<VirtualKeys::Chord>& chords,
                                           std::int64_t count, const std::vector<TutorialKeyTiming>& timings) {
    lastKeyboardLayout_.reset();
    KeyDeadline deadline(now());
    std::exception_ptr failure;
    try {
        for (std::int64_t repetition = 0; repetition < count; ++repetition)
            for (std::size_t index = 0; index < chords.size(); ++index) {
                const VirtualKeys::Chord& chord = chords[index];
                const TutorialKeyTiming& timing = timings[index];
                if (validateAdmission_)
                    validateAdmission_();
                if (!chord.modifiers.empty())
                    target_.validateKeyboardTarget();
                pressModifiers(context, chord.modifiers);
                if (!chord.modifiers.empty())
                    co_await delay(20);
                const std::int64_t sentAt = now();
                pressingCharacter_ = chord.character;
                if (chord.layout)
                    lastKeyboardLayout_ = chord.layout;
                std::optional<std::string> details;
                if (chord.character)
                    details = "key " + std::to_string(chord.key) + " for '" + *chord.character + "' in the " +
                              chord.layout.value_or("unknown") + " layout";
                SyntheticEvent down = SyntheticEvent::key(chord.key, true, flags());
                send(context, down, std::nullopt, false);
                emit(context, "key.down", std::nullopt, details);
                ownedInputs_.pressed(PairedInput::key(chord.key));
                co_await sleepUntil(now() + timing.hold * 1'000'000);
                SyntheticEvent up = SyntheticEvent::key(chord.key, false, flags());
                send(context, up, std::nullopt, true);
                emit(context, "key.up");
                ownedInputs_.released(PairedInput::key(chord.key));
                if (!chord.modifiers.empty()) {
                    try {
                        co_await delay(20);
                    } catch (...) {
                    }
                    releaseModifiers(context, chord.modifiers);
                }
                co_await sleepUntil(deadline.advance((timing.delay + timing.hold) * 1'000'000, sentAt));
                pressingCharacter_.reset();
            }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        pressingCharacter_.reset();
        releaseOwned(context);
        std::rethrow_exception(failure);
    }
    releaseOwned(context);
}

Task<> VirtualInputController::type(const TaskContext& context, std::string text, bool clear, bool append) {
    if (PlatformKit::utf16Length(text) > maximumTypedUnits)
        throw RecordingError::invalid("Type at most 2000 UTF-16 units per action.");
    if (validateAdmission_)
        validateAdmission_();
    target_.validateKeyboardTarget();
    setCurrentShape(context, CursorShape::ibeam, "action");
    // The editing shortcuts of X toolkits: select all is Control-A, the end of the text
    // Control-End.
    if (clear) {
        std::vector<std::string> chords{"ctrl+a", "BackSpace"};
        co_await press(context, std::move(chords), 1, 160, 65);
    } else if (append) {
        std::vector<std::string> chords{"ctrl+end"};
        co_await press(context, std::move(chords), 1, std::nullopt, 65);
    }
    std::exception_ptr failure;
    try {
        co_await typeText(context, text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        releaseOwned(context);
        std::rethrow_exception(failure);
    }
    releaseOwned(context);
}

Task<> VirtualInputController::typeText(const TaskContext& context, const std::string& text) {
    KeyDeadline deadline(now());
    const std::optional<KeyboardLayout> layout = currentLayout();
    const std::map<std::string, KeyboardLayout::Stroke> strokes = layout ? layout->strokes() : decltype(strokes)();
    const std::vector<std::string> characters = PlatformKit::graphemes(text);

    levelThreeKey_ = layout ? layout->levelThreeKeycode() : std::nullopt;
    // Characters no key types go out on spare key codes, bound once for the whole text: a
    // character of several code points (an accent that combines, a joined emoji) takes one
    // key for each.
    for (const std::string& character : characters) {
        if (strokes.contains(character))
            continue;
        for (char32_t c : codePoints(character)) {
            const std::string single = utf8Of(c);
            if (strokes.contains(single) || spareKeys_.contains(single))
                continue;
            const xkb_keysym_t keysym = xkb_utf32_to_keysym(std::uint32_t(c));
            const std::optional<std::uint8_t> spare =
                keysym != XKB_KEY_NoSymbol && devices_.input ? devices_.input->bindSpareKeycode(keysym) : std::nullopt;
            if (!spare)
                throw RecordingError::interrupted("Cannot construct Unicode keyboard events.");
            spareKeys_[single] = *spare;
        }
    }
    if (!spareKeys_.empty())
        co_await delay(mappingSettleMilliseconds);

    std::int64_t budget = 4'000'000;
    bool callbacksEnabled = true;
    for (std::size_t index = 0; index < characters.size(); ++index) {
        const std::string& character = characters[index];
        // The keys of this character: its stroke, else each of its code points on a spare key.
        struct Press {
            std::uint16_t keyCode = 0;
            std::optional<std::uint8_t> spare;
            bool shift = false;
            bool option = false;
        };
        std::vector<Press> presses;
        if (auto stroke = strokes.find(character); stroke != strokes.end()) {
            presses.push_back({stroke->second.key, std::nullopt, stroke->second.shift, stroke->second.option});
        } else {
            for (char32_t c : codePoints(character)) {
                const std::string single = utf8Of(c);
                if (auto found = strokes.find(single); found != strokes.end())
                    presses.push_back({found->second.key, std::nullopt, found->second.shift, found->second.option});
                else if (auto spare = spareKeys_.find(single); spare != spareKeys_.end())
                    presses.push_back({0, spare->second, false, false});
                else
                    throw RecordingError::interrupted("Cannot construct Unicode keyboard events.");
            }
        }
        const std::int64_t sentAt = now();
        for (const Press& keyPress : presses) {
            std::vector<ModifierKey> keys;
            if (keyPress.shift)
                keys.push_back({KeyCode::shift, ModifierFlag::shift});
            if (keyPress.option) {
                if (!levelThreeKey_)
                    throw RecordingError::interrupted("Cannot construct Unicode keyboard events.");
                keys.push_back({std::uint16_t(0), ModifierFlag::option});
            }
            SyntheticEvent down = SyntheticEvent::key(keyPress.keyCode, true, 0);
            SyntheticEvent up = SyntheticEvent::key(keyPress.keyCode, false, 0);
            if (keyPress.spare)
                down.xKeycode = up.xKeycode = *keyPress.spare;
            down.unicode = up.unicode = character;
            const std::int64_t ledgerKey = keyPress.spare ? directKey + *keyPress.spare : keyPress.keyCode;
            std::uint64_t typedFlags = 0;
            for (const ModifierKey& key : keys)
                typedFlags |= key.flag;
            if (!keys.empty()) {
                typingModifiers(context, keys, true);
                co_await delay(20);
                down.flags = up.flags = VirtualKeys::eventFlags(typedFlags);
            }
            send(context, down, std::nullopt, false);
            ownedInputs_.pressed(PairedInput::key(ledgerKey));
            emit(context, "key.down");
            send(context, up, std::nullopt, false);
            ownedInputs_.released(PairedInput::key(ledgerKey));
            emit(context, "key.up");
            if (!keys.empty()) {
                co_await delay(20);
                typingModifiers(context, keys, false);
            }
        }
        const std::int64_t due = deadline.advance(
            pacing_.typeDelayMilliseconds(character, std::int64_t(index)) * 1'000'000, sentAt);
        co_await waitForCharacter(due, budget, callbacksEnabled);
    }
    if (!spareKeys_.empty())
        co_await delay(mappingSettleMilliseconds);
}

Task<> VirtualInputController::waitForCharacter(std::int64_t due, std::int64_t& budget, bool& callbacksEnabled) {
    if (!afterCharacter_) {
        co_await sleepUntil(due);
        co_return;
    }
    co_await sleepUntil(due - 2 * budget);
    if (callbacksEnabled && due - now() >= 2 * budget) {
        const std::int64_t started = now();
        afterCharacter_();
        const std::int64_t took = std::max<std::int64_t>(now() - started, 0);
        const std::int64_t sum = budget + took;
        budget = sum < 2'000'000 ? 1'000'000 : sum / 2;
        if (took > 50'000'000)
            callbacksEnabled = false;
    }
    co_await sleepUntil(due);
}

// Shift and the third-level key of a typed character, as flags-changed events; the
// third-level key (AltGr) is the Option of typing.
void VirtualInputController::typingModifiers(const TaskContext& context, const std::vector<ModifierKey>& keys, bool down) {
    const auto xKey = [&](const ModifierKey& key) -> std::pair<std::uint8_t, std::int64_t> {
        if (key.flag == ModifierFlag::option) {
            const auto level = levelThreeKey_;
            if (!level)
                throw RecordingError::interrupted("Cannot create key event.");
            return {*level, directKey + *level};
        }
        const auto x = VirtualKeys::xKeycode(key.keyCode);
        if (!x)
            throw RecordingError::interrupted("Cannot create key event.");
        return {*x, key.keyCode};
    };
    if (down) {
        std::uint64_t running = 0;
        for (const ModifierKey& key : keys) {
            running |= key.flag;
            const auto [x, ledger] = xKey(key);
            SyntheticEvent event;
            event.type = Type::flagsChanged;
            event.keyCode = key.keyCode;
            event.xKeycode = x;
            event.flagsDown = true;
            event.flags = VirtualKeys::eventFlags(running);
            send(context, event, std::nullopt, false);
            ownedInputs_.pressed(PairedInput::key(ledger));
        }
        return;
    }
    std::uint64_t running = 0;
    for (const ModifierKey& key : keys)
        running |= key.flag;
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        running &= ~key->flag;
        const auto [x, ledger] = xKey(*key);
        SyntheticEvent event;
        event.type = Type::flagsChanged;
        event.keyCode = key->keyCode;
        event.xKeycode = x;
        event.flagsDown = false;
        event.flags = VirtualKeys::eventFlags(running);
        send(context, event, std::nullopt, true);
        ownedInputs_.released(PairedInput::key(ledger));
    }
}

} // namespace RecordingKit
