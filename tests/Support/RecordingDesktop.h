#pragma once
// A private recording desktop for one test process (X server, openbox, D-Bus session bus,
// accessibility bus, and on request PulseAudio and Chromium), started and stopped through
// scripts/recording-desktop. Input goes to whatever is on top, so each test process that
// drives input holds its own.
//
// By default the holder points this process's environment at the desktop for its life
// (DISPLAY, the buses, PULSE_SERVER; NO_AT_BRIDGE unset), so in-process X, AT-SPI and
// PulseAudio clients and every child started afterwards use it. libatspi reads the
// environment once per process, at its first use. Holders started side by side in one
// process leave the environment alone and hand theirs to children through run() and
// launch().
//
// The desktop lives in the test build's "desktops" folder and is owned by this process: if
// the test dies without stopping it, the script's watchdog stops it.
#include "tests/Support/ChildProcess.h"
#include "tests/Support/ScopedEnvironment.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace WendlorinTests {

struct RecordingDesktopOptions {
    bool xorg = false;                   // Xorg with the dummy driver, whose modes RandR can switch
    bool sound = false;                  // PulseAudio with a null sink named "desktop"
    std::string chromium;                // a page to open in Chromium on the desktop, if any
    bool headlessChromium = false;       // Chromium without a window
    bool exportEnvironment = true;       // point this process's environment at the desktop
};

// Whether a process runs (a zombie has ended).
inline bool processRuns(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(") ");
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

class RecordingDesktop {
public:
    static std::string script() { return std::string(WENDLORIN_SOURCE_DIR) + "/scripts/recording-desktop"; }
    static std::filesystem::path desktopsFolder() { return std::filesystem::path(WENDLORIN_BINARY_DIR) / "desktops"; }

    // A fresh, empty folder for a desktop under the build's desktops folder.
    static std::filesystem::path newFolder() {
        std::filesystem::create_directories(desktopsFolder());
        std::string pattern = (desktopsFolder() / "desktop-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed for a desktop folder");
        return pattern;
    }

    explicit RecordingDesktop(RecordingDesktopOptions options = {}) : folder_(newFolder()) {
        std::vector<std::string> arguments{script(), "start", folder_.string(), "--owner", std::to_string(::getpid())};
        if (options.xorg)
            arguments.push_back("--xorg");
        if (options.sound)
            arguments.push_back("--sound");
        if (!options.chromium.empty()) {
            arguments.push_back(options.headlessChromium ? "--headless-chromium" : "--chromium");
            arguments.push_back(options.chromium);
        }
        const ProcessResult started = ChildProcess::run(arguments);
        if (started.status != 0) {
            const std::string logs = readLogs();
            discard();
            throw std::runtime_error("the recording desktop did not start: " + started.err + logs);
        }
        std::ifstream env(folder_ / "env");
        for (std::string line; std::getline(env, line);) {
            const auto at = line.find('=');
            if (at != std::string::npos)
                environment_.emplace_back(line.substr(0, at), line.substr(at + 1));
        }
        if (!variable("PULSE_SERVER"))
            environment_.emplace_back("PULSE_SERVER", std::nullopt);
        environment_.emplace_back("NO_AT_BRIDGE", std::nullopt);
        if (std::ifstream port(folder_ / "devtools-port"); port)
            port >> devtoolsPort_;
        if (options.exportEnvironment)
            for (const auto& [name, value] : environment_)
                exported_.emplace_back(names_.emplace_back(name).c_str(), value);
    }
    ~RecordingDesktop() { stop(); }
    RecordingDesktop(const RecordingDesktop&) = delete;
    RecordingDesktop& operator=(const RecordingDesktop&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::string display() const { return variable("DISPLAY").value_or(""); }
    std::optional<std::string> variable(const std::string& name) const {
        for (const auto& [key, value] : environment_)
            if (key == name)
                return value;
        return std::nullopt;
    }
    // What children of the desktop get: its variables set, NO_AT_BRIDGE unset.
    const EnvironmentChanges& environment() const { return environment_; }
    // Chromium's remote debugging port on 127.0.0.1, 0 without Chromium.
    int devtoolsPort() const { return devtoolsPort_; }

    // The processes the script started, oldest first.
    std::vector<pid_t> pids() const { return recordedPids(folder_); }
    // The process the script started under a name ("xvfb", "openbox", "chromium", ...).
    std::optional<pid_t> pidOf(const std::string& name) const {
        std::ifstream file(folder_ / "pids");
        for (std::string line; std::getline(file, line);) {
            std::istringstream fields(line);
            long pid = 0;
            std::string start, launched;
            if (fields >> pid >> start >> launched && launched == name && pid > 0)
                return pid_t(pid);
        }
        return std::nullopt;
    }
    // The processes recorded in a desktop folder, oldest first.
    static std::vector<pid_t> recordedPids(const std::filesystem::path& folder) {
        std::vector<pid_t> result;
        std::ifstream file(folder / "pids");
        for (std::string line; std::getline(file, line);)
            if (pid_t pid = pid_t(std::atol(line.c_str())); pid > 0)
                result.push_back(pid);
        return result;
    }

    // Runs a program on this desktop to its end; a program name without a slash is looked
    // up in /usr/bin.
    ProcessResult run(std::vector<std::string> arguments, const std::string& input = "") const {
        resolve(arguments);
        return ChildProcess::run(arguments, input, environment_);
    }
    // Starts a program on this desktop; it is killed when the returned holder goes.
    std::unique_ptr<ChildProcess> launch(std::vector<std::string> arguments) const {
        resolve(arguments);
        return std::make_unique<ChildProcess>(arguments, environment_);
    }

    // Stops the desktop (once); the environment is put back.
    void stop() {
        if (stopped_)
            return;
        stopped_ = true;
        exported_.clear();
        ChildProcess::run({script(), "stop", folder_.string()});
        discard();
    }

private:
    static void resolve(std::vector<std::string>& arguments) {
        if (!arguments.empty() && arguments[0].find('/') == std::string::npos)
            arguments[0] = "/usr/bin/" + arguments[0];
    }

    std::string readLogs() const {
        std::string text;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "logs", error)) {
            std::ifstream log(entry.path());
            std::string content((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            if (content.size() > 4096)
                content.erase(0, content.size() - 4096);
            text += "\n--- " + entry.path().filename().string() + "\n" + content;
        }
        return text;
    }

    void discard() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path folder_;
    EnvironmentChanges environment_;
    int devtoolsPort_ = 0;
    std::list<std::string> names_;
    std::list<ScopedEnvironment> exported_;
    bool stopped_ = false;
};

} // namespace WendlorinTests
