#pragma once
// Menu commands of the recorded application, named as a path such as "File > Save" and
// pressed through the accessibility bus: the path is checked, the item found in the
// application's menu bar (no partial matches), menus and items the frontmost application
// reports unavailable are refused, and a picture of the menus as they would look open with
// the item chosen is built for the movie.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/MenuPicture.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace RecordingKit::MenuCommand {

// "Edit > Undo" as its names, each trimmed. Throws RecordingError invalid.
std::vector<std::string> path(const std::string& text);
std::vector<std::string> path(const std::vector<std::string>& names);

// Whether a title names the item: "..." read as "…", letter case ignored.
bool same(const std::optional<std::string>& title, const std::string& name);

// The element of the command. Throws RecordingError invalid.
PlatformKit::AccessibleReference locate(PlatformKit::AccessibilityBus& bus, const std::vector<std::string>& path,
                                        std::int32_t processID);

// Locates, checks and presses the command, calling willPress just before the press; a note
// for the agent when the application reported the item unavailable while in the background.
// Throws RecordingError.
std::optional<std::string> choose(PlatformKit::AccessibilityBus& bus, PlatformKit::WindowSystem& windows,
                                  const std::vector<std::string>& path, std::int32_t processID,
                                  const std::function<void()>& willPress);

// The menus of the path as they would look open; none when they cannot be read.
std::optional<RecordingCore::MenuPicture> picture(PlatformKit::AccessibilityBus& bus,
                                                  const std::vector<std::string>& path, std::int32_t processID);

// A GTK accelerator ("<Control><Shift>s") as a menu shows it ("⌃⇧S"); none without a key.
std::optional<std::string> shortcut(const std::string& keyBinding);

} // namespace RecordingKit::MenuCommand
