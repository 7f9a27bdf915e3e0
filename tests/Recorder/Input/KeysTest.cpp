// The recorder's key vocabulary and the keyboard layouts it reads, checked on layouts that
// xkbcommon builds from their names, and the menu path rules.
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/KeyboardLayout.h"
#include "Recorder/RecordingKit/MenuCommand.h"
#include "Recorder/RecordingKit/VirtualKeys.h"

#include "tests/Recorder/Input/InputTestSupport.h"

#include <gtest/gtest.h>

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;

namespace {

TEST(VirtualKeys, ModifierNamesAreTrimmedFoldedAndKeptOnce) {
    EXPECT_EQ(VirtualKeys::modifiers({" Cmd\n", "command", "SHIFT", "ctrl", "option", "alt"}),
              (std::vector<ModifierKey>{{55, ModifierFlag::command}, {56, ModifierFlag::shift},
                                        {59, ModifierFlag::control}, {58, ModifierFlag::option}}));
    EXPECT_TRUE(VirtualKeys::modifiers({}).empty());
    // The function key has no key on X keyboards.
    EXPECT_EQ(refusal([] { VirtualKeys::modifiers({"fn"}); }), "Unsupported modifier: fn");
    EXPECT_EQ(refusal([] { VirtualKeys::modifiers({"ctrl", " Hyper "}); }), "Unsupported modifier:  Hyper ");
    EXPECT_EQ(VirtualKeys::eventFlags(ModifierFlag::control | ModifierFlag::shift | ModifierFlag::command |
                                      ModifierFlag::option),
              0x1E0000u | 0x01 | 0x02 | 0x08 | 0x20);
}

TEST(VirtualKeys, ChordsResolveNamedKeysAndCharactersThroughTheLayout) {
    const auto us = KeyboardLayout::named("us");
    const auto french = KeyboardLayout::named("fr");
    const auto german = KeyboardLayout::named("de");
    ASSERT_TRUE(us && french && german);
    const auto on = [](const std::optional<KeyboardLayout>& layout) { return [layout] { return layout; }; };

    const VirtualKeys::Chord end = VirtualKeys::chord("ctrl+End", on(us));
    EXPECT_EQ(end.key, 119);
    EXPECT_EQ(end.character, std::nullopt);
    EXPECT_EQ(end.modifiers, (std::vector<ModifierKey>{{59, ModifierFlag::control}}));

    struct Case {
        const char* chord;
        const std::optional<KeyboardLayout>* layout;
        std::uint16_t key;
    };
    // The key that carries the letter on each layout: AZERTY's a sits where US has q (12),
    // QWERTZ's z where US has y (16).
    const Case cases[] = {{"ctrl+a", &us, 0}, {"ctrl+a", &french, 12}, {"ctrl+q", &french, 0},
                          {"cmd+z", &german, 16}, {"cmd+z", &us, 6}, {"ctrl+shift+/", &us, 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chord);
        const VirtualKeys::Chord chord = VirtualKeys::chord(c.chord, on(*c.layout));
        EXPECT_EQ(chord.key, c.key);
        EXPECT_EQ(chord.layout, (*c.layout)->name);
    }

    EXPECT_EQ(refusal([&] { VirtualKeys::chord("ctrl+", on(us)); }), "Invalid keyboard chord.");
    EXPECT_EQ(refusal([&] { VirtualKeys::chord("ctrl++", on(us)); }), "Invalid keyboard chord.");
    EXPECT_EQ(refusal([&] { VirtualKeys::chord("Launch", on(us)); }),
              "Unsupported key 'Launch'. Use type for literal Unicode text.");
    EXPECT_EQ(refusal([&] { VirtualKeys::chord("ctrl+A", [] { return std::optional<KeyboardLayout>(); }); }),
              "Cannot read this computer's keyboard layout, so the key for 'A' is unknown. No input sent. Choose the "
              "command with menu instead.");
    // Russian has no Latin letters on its keys.
    const auto russian = KeyboardLayout::named("ru");
    ASSERT_TRUE(russian);
    EXPECT_EQ(refusal([&] { VirtualKeys::chord("ctrl+q", on(russian)); }),
              "The keyboard layout Russian has no key for 'q'. No input sent. Choose the command with menu instead.");
}

TEST(KeyboardLayout, StrokesTypeEachCharacterWithTheFewestModifiers) {
    const auto us = KeyboardLayout::named("us");
    const auto french = KeyboardLayout::named("fr");
    ASSERT_TRUE(us && french);
    const auto usStrokes = us->strokes();
    EXPECT_EQ(usStrokes.at("a"), (KeyboardLayout::Stroke{0, false, false}));
    EXPECT_EQ(usStrokes.at("A"), (KeyboardLayout::Stroke{0, true, false}));
    EXPECT_EQ(usStrokes.at("@"), (KeyboardLayout::Stroke{19, true, false}));
    EXPECT_EQ(usStrokes.at(" "), (KeyboardLayout::Stroke{49, false, false}));
    EXPECT_EQ(usStrokes.at("`"), (KeyboardLayout::Stroke{50, false, false}));
    EXPECT_EQ(usStrokes.at("\r\n"), (KeyboardLayout::Stroke{36, false, false}));
    EXPECT_EQ(usStrokes.at("\t"), (KeyboardLayout::Stroke{48, false, false}));
    EXPECT_FALSE(usStrokes.contains("\xC3\xA9")) << "é has no key on US";
    const auto frenchStrokes = french->strokes();
    EXPECT_EQ(frenchStrokes.at("a"), (KeyboardLayout::Stroke{12, false, false}));
    EXPECT_EQ(frenchStrokes.at("\xC3\xA9"), (KeyboardLayout::Stroke{19, false, false}));
    EXPECT_EQ(frenchStrokes.at("\xE2\x82\xAC"), (KeyboardLayout::Stroke{14, false, true})) << "€ is AltGr+e";
    EXPECT_TRUE(french->levelThreeKeycode());
    EXPECT_EQ(french->id, "fr");
    EXPECT_EQ(french->name, "French");
}

TEST(MenuCommand, PathsAreCheckedAndTitlesComparedWithoutCaseAndWithEllipses) {
    EXPECT_EQ(MenuCommand::path("Edit>Undo"), (std::vector<std::string>{"Edit", "Undo"}));
    EXPECT_EQ(MenuCommand::path(" Edit > Undo "), (std::vector<std::string>{"Edit", "Undo"}));
    const std::string message =
        "menu names a menu and its item, for example \"Edit > Undo\" or \"Format > Font > Bold\".";
    for (const std::string& text :
         std::vector<std::string>{"Edit", "a>b>c>d>e>f>g", "Edit > ", " > Undo", "File > " + std::string(129, 'x')})
        EXPECT_EQ(refusal([&] { MenuCommand::path(text); }), message) << text;
    EXPECT_EQ(MenuCommand::path("File > " + std::string(128, 'x')).size(), 2u);
    EXPECT_TRUE(MenuCommand::same("Save As\xE2\x80\xA6", "save as..."));
    EXPECT_TRUE(MenuCommand::same("Save As\xE2\x80\xA6", "SAVE AS\xE2\x80\xA6"));
    EXPECT_FALSE(MenuCommand::same("Save As", "Save"));
    EXPECT_FALSE(MenuCommand::same(std::nullopt, "Save"));

    EXPECT_EQ(MenuCommand::shortcut("s;<Alt>f:s;<Control><Shift>s"), "\xE2\x8C\x83\xE2\x87\xA7S");
    EXPECT_EQ(MenuCommand::shortcut(";;<Primary>space"), "\xE2\x8C\x83SPACE");
    EXPECT_EQ(MenuCommand::shortcut(";;<Alt>Escape"), "\xE2\x8C\xA5\xE2\x8E\x8B");
    EXPECT_EQ(MenuCommand::shortcut(""), std::nullopt);
    EXPECT_EQ(MenuCommand::shortcut(";;<Control>"), std::nullopt);
}

} // namespace
