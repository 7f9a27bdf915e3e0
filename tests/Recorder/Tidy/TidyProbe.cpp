// A process that tidies the desktop of its display and can be killed midway, and one that
// puts back what such a process left:
//   desktop-tidy-probe tidy CHOSEN-PID COLOUR [WIDTHxHEIGHT]
//     prints "tidied NAME|NAME..." once the other apps are hidden, the colour is on the
//     desktop and the display shows the mode; then "undo" on its input undoes and prints
//     "restored ..." and "problems ..."
//   desktop-tidy-probe restore
//     prints "message TEXT" or "nothing"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingKit/DesktopTidy.h"

#include <iostream>
#include <string>

using namespace RecordingCore;
using namespace RecordingKit;

namespace {

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : "|") + part;
    return text;
}

std::string sizeOf(const DisplayModeInfo& mode) { return std::to_string(mode.width) + "x" + std::to_string(mode.height); }

Task<std::vector<std::string>> tidyDesktop(std::shared_ptr<DesktopTidy>& tidy, std::uint32_t display,
                                           std::set<std::int32_t> chosen, ScreenBackground colour,
                                           std::optional<DisplayModeInfo> mode) {
    tidy = co_await DesktopTidy::begin(display);
    auto hidden = co_await tidy->hideOtherApps(std::move(chosen));
    co_await tidy->setBackground(colour);
    if (mode)
        co_await tidy->switchDisplayMode(*mode);
    co_return hidden;
}

// The answer of restoreLeftovers as one line.
Task<std::string> restoreLine() {
    const auto message = co_await DesktopTidy::restoreLeftovers();
    co_return message ? "message " + *message : std::string("nothing");
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    RecorderExecutor executor;
    try {
        if (arguments.size() == 1 && arguments[0] == "restore") {
            std::cout << executor.run({}, [](TaskContext&) { return restoreLine(); }) << std::endl;
            return 0;
        }
        if (arguments.size() < 3 || arguments[0] != "tidy")
            return 2;
        const std::set<std::int32_t> chosen{std::stoi(arguments[1])};
        const ScreenBackground colour(arguments[2]);
        const std::uint32_t display = PlatformKit::X11WindowSystem().displays().front().id;
        std::optional<DisplayModeInfo> mode;
        if (arguments.size() > 3)
            for (const auto& offered : DisplayModes::all(display))
                if (!mode && sizeOf(offered) == arguments[3])
                    mode = offered;
        std::shared_ptr<DesktopTidy> tidy;
        const auto names = executor.run(
            {}, [&](TaskContext&) { return tidyDesktop(tidy, display, chosen, colour, mode); });
        std::cout << "tidied " << joined(names) << std::endl;
        for (std::string line; std::getline(std::cin, line);)
            if (line == "undo") {
                const auto undone = executor.run({}, [&](TaskContext&) { return tidy->undo(); });
                std::cout << "restored " << joined(undone.restored) << "\nproblems " << joined(undone.problems)
                          << std::endl;
            }
        return 0;
    } catch (const std::exception& error) {
        std::cout << "error " << error.what() << std::endl;
        return 1;
    }
}
