#include "Recorder/RecordingKit/WindowRoutedApplicationClassifier.h"

#include "PlatformKit/Text/Folding.h"
#include "Recorder/RecordingCore/ChromiumRuntimeIdentity.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"
#include "Recorder/RecordingKit/ElectronAccessibility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordingKit {

std::string_view toString(WindowRoutedApplicationKind kind) {
    switch (kind) {
    case WindowRoutedApplicationKind::appKit:
        return "appkit";
    case WindowRoutedApplicationKind::catalyst:
        return "catalyst";
    case WindowRoutedApplicationKind::chromium:
        return "chromium";
    case WindowRoutedApplicationKind::electron:
        return "electron";
    case WindowRoutedApplicationKind::webKit:
        return "webkit";
    }
    return "appkit";
}

namespace WindowRoutedApplicationClassifier {

const std::vector<std::string_view>& chromiumBundlePrefixes() {
    // Window classes of the Debian and vendor packages, then the Flatpak application ids.
    static const std::vector<std::string_view> prefixes{
        "chromium", "google-chrome", "microsoft-edge", "brave-browser", "vivaldi", "org.chromium.chromium",
        "com.google.chrome", "com.microsoft.edge", "com.brave.browser", "com.vivaldi.vivaldi"};
    return prefixes;
}

WindowRoutedApplicationKind classify(const Evidence& evidence) {
    if (RecordingCore::ChromiumRuntimeIdentity::match(evidence.bundleIdentifier, std::nullopt))
        return WindowRoutedApplicationKind::chromium;
    if (evidence.bundleIdentifier) {
        const auto lowered = PlatformKit::lowercased(*evidence.bundleIdentifier);
        for (const auto prefix : chromiumBundlePrefixes())
            if (lowered.rfind(prefix, 0) == 0)
                return WindowRoutedApplicationKind::chromium;
    }
    if (evidence.electronResources)
        return WindowRoutedApplicationKind::electron;
    if (evidence.executableHead && evidence.executableHead->find(webKitImportMarker) != std::string::npos)
        return WindowRoutedApplicationKind::webKit;
    return WindowRoutedApplicationKind::appKit;
}

std::optional<std::string> executablePrefix(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::string> head;
    // Only a regular file: a FIFO or a device in its place would block or never end.
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string bytes(1 << 20, '\0');
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            const auto n = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
            if (n < 0) {
                filled = std::string::npos;
                break;
            }
            if (n == 0)
                break;
            filled += std::size_t(n);
        }
        if (filled != std::string::npos) {
            bytes.resize(filled);
            head = std::move(bytes);
        }
    }
    ::close(descriptor);
    return head;
}

WindowRoutedApplicationKind kind(std::int32_t processIdentifier, const std::vector<PlatformKit::SystemWindow>& windows) {
    const auto app = runningApplication(windows, processIdentifier);
    if (!app)
        return WindowRoutedApplicationKind::appKit;
    Evidence evidence;
    if (!app->bundleID.empty())
        evidence.bundleIdentifier = app->bundleID;
    evidence.electronResources = ElectronAccessibility::isElectron(processIdentifier);
    evidence.executableHead = executablePrefix("/proc/" + std::to_string(processIdentifier) + "/exe");
    return classify(evidence);
}

} // namespace WindowRoutedApplicationClassifier

} // namespace RecordingKit
