#pragma once
// The framework family a running application is built on, told from its identity and its
// executable: a Chromium-family browser or runtime, an Electron app, an app that embeds
// WebKitGTK, or a plain toolkit app. The background input route of a take depends on it.
#include "PlatformKit/X11/WindowSystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingKit {

// catalyst stays in the list of families; no Linux application belongs to it.
enum class WindowRoutedApplicationKind { appKit, catalyst, chromium, electron, webKit };
// "appkit", "catalyst", "chromium", "electron", "webkit".
std::string_view toString(WindowRoutedApplicationKind);

namespace WindowRoutedApplicationClassifier {

// Lower-case prefixes of the application ids and window classes of Chromium-family browsers.
const std::vector<std::string_view>& chromiumBundlePrefixes();
// The soname an executable that links WebKitGTK names among its needed libraries.
inline constexpr std::string_view webKitImportMarker = "libwebkit2gtk-";

// What the classification reads of one application.
struct Evidence {
    std::optional<std::string> bundleIdentifier;
    // resources/app.asar lies beside the executable.
    bool electronResources = false;
    // The first MiB of the executable; none when it cannot be read.
    std::optional<std::string> executableHead;
};

WindowRoutedApplicationKind classify(const Evidence& evidence);

// The head of an executable, at most 1 MiB; none when it cannot be opened or read.
std::optional<std::string> executablePrefix(const std::string& path);

// The family of the running application of the process among the windows; appKit for a
// process that runs no application.
WindowRoutedApplicationKind kind(std::int32_t processIdentifier, const std::vector<PlatformKit::SystemWindow>& windows);

} // namespace WindowRoutedApplicationClassifier

} // namespace RecordingKit
