#pragma once
// The GTK test app (tests/fixtures/gtk-test-app) started on a recording desktop, with its
// main window's number, and the lines it prints.
#include "PlatformKit/X11/WindowSystem.h"
#include "tests/Support/RecordingDesktop.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace WendlorinTests {

// The rest of the first line of the process's output that starts with the prefix; "" at
// the end of its output.
inline std::string lineAfter(ChildProcess& process, const std::string& prefix) {
    for (;;) {
        const auto line = process.readLine();
        if (line.empty() || line.rfind(prefix, 0) == 0)
            return line.empty() ? line : line.substr(prefix.size());
    }
}

inline std::optional<PlatformKit::SystemWindow> windowNumbered(PlatformKit::WindowSystem& system, std::uint32_t number) {
    for (const auto& window : system.windows())
        if (window.number == number)
            return window;
    return std::nullopt;
}

struct GtkTestApp {
    std::unique_ptr<ChildProcess> process;
    std::uint32_t window = 0;

    pid_t pid() const { return process->pid(); }

    // Starts the app and reads its main window's number once the app says it is ready.
    static GtkTestApp launch(const RecordingDesktop& desktop) {
        GtkTestApp app{desktop.launch({std::string(WENDLORIN_BINARY_DIR) + "/bin/gtk-test-app"}), 0};
        lineAfter(*app.process, "ready ");
        app.process->write("window\n");
        app.window = std::uint32_t(std::stoul(lineAfter(*app.process, "window ")));
        return app;
    }
};

} // namespace WendlorinTests
