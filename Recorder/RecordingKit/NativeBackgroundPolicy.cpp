#include "Recorder/RecordingKit/NativeBackgroundPolicy.h"

#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/Files/FileIO.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>

namespace RecordingKit {

using namespace RecordingCore;

namespace {

constexpr std::uint64_t maximumEvidenceBytes = 1048576;
constexpr std::size_t maximumEvidenceRecords = 256;
constexpr std::uint64_t maximumDigestBytes = 536870912;
// Package lists and the package status are read in bounded pieces.
constexpr std::uint64_t maximumPackageFileBytes = 64ull * 1024 * 1024;

std::optional<std::string> readSmall(const std::filesystem::path& path, std::uint64_t limit) {
    try {
        return PlatformKit::readRegularFile(path, limit);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The value of KEY=value in os-release text, without its quotes.
std::string osReleaseValue(const std::string& text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + at, end - at);
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
            std::string value(line.substr(key.size() + 1));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
        at = end + 1;
    }
    return "";
}

// The recorder's own machine, in the words the evidence uses.
std::string ownArchitecture() {
    utsname names{};
    if (::uname(&names) != 0)
        return "unknown";
    const std::string machine = names.machine;
    return machine == "aarch64" ? "arm64" : machine;
}

std::optional<std::filesystem::path> executableOf(std::int32_t processID) {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/" + std::to_string(processID) + "/exe", error);
    if (error || path.empty())
        return std::nullopt;
    return path;
}

// The application id the toolkit announces on one of the process's windows.
std::optional<std::string> applicationIDOf(std::int32_t processID, const std::vector<PlatformKit::SystemWindow>& windows) {
    for (const auto& window : windows)
        if (window.processID == processID && !window.applicationID.empty())
            return window.applicationID;
    return std::nullopt;
}

// The Debian package whose file list holds the path, and that package's version.
std::string packageVersion(const std::filesystem::path& executable) {
    std::vector<std::string> paths{executable.string()};
    // A merged /usr: packages may list the file under its old place.
    if (executable.string().rfind("/usr/", 0) == 0)
        paths.push_back(executable.string().substr(4));
    std::optional<std::string> package;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/var/lib/dpkg/info", error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".list") != 0)
            continue;
        const auto list = readSmall(entry.path(), maximumPackageFileBytes);
        if (!list)
            continue;
        const std::string text = "\n" + *list;
        for (const auto& path : paths)
            if (text.find("\n" + path + "\n") != std::string::npos) {
                package = name.substr(0, name.size() - 5);
                break;
            }
        if (package)
            break;
    }
    if (!package)
        return "unknown";
    const std::string bare = package->substr(0, package->find(':'));
    const auto status = readSmall("/var/lib/dpkg/status", maximumPackageFileBytes);
    if (!status)
        return "unknown";
    const std::string stanzaStart = "Package: " + bare + "\n";
    std::size_t at = status->rfind(stanzaStart, 0) == 0 ? 0 : status->find("\n" + stanzaStart);
    if (at == std::string::npos)
        return "unknown";
    const std::size_t stanzaEnd = status->find("\n\n", at + 1);
    const std::string stanza = status->substr(at, stanzaEnd == std::string::npos ? std::string::npos : stanzaEnd - at);
    const auto version = stanza.find("\nVersion: ");
    if (version == std::string::npos)
        return "unknown";
    const std::size_t begin = version + 10;
    return stanza.substr(begin, stanza.find('\n', begin) - begin);
}

// The machine an ELF executable was built for (e_machine), in decimal.
std::string elfMachine(const std::filesystem::path& executable) {
    PlatformKit::FileDescriptor fd(::open(executable.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen())
        return "unknown";
    unsigned char header[EI_NIDENT + 4] = {};
    if (::read(fd.get(), header, sizeof header) != ssize_t(sizeof header) || std::memcmp(header, ELFMAG, SELFMAG) != 0)
        return "unknown";
    const bool little = header[EI_DATA] == ELFDATA2LSB;
    // e_type (2 bytes) then e_machine (2 bytes) follow the identification.
    const unsigned machine = little ? header[EI_NIDENT + 2] | (header[EI_NIDENT + 3] << 8)
                                    : (header[EI_NIDENT + 2] << 8) | header[EI_NIDENT + 3];
    return std::to_string(machine);
}

// The user-interface toolkit the process has mapped.
std::string principal(std::int32_t processID) {
    const auto maps = readSmall("/proc/" + std::to_string(processID) + "/maps", maximumPackageFileBytes);
    if (!maps)
        return "unknown";
    const std::vector<std::pair<std::string_view, std::string_view>> toolkits = {
        {"/libgtk-4.so", "GTK4"}, {"/libgtk-3.so", "GTK3"}, {"/libgtk-x11-2.0.so", "GTK2"},
        {"/libQt6Widgets.so", "Qt6Widgets"}, {"/libQt6Gui.so", "Qt6"}, {"/libQt5Widgets.so", "Qt5Widgets"},
        {"/libQt5Gui.so", "Qt5"}, {"/libSDL2", "SDL2"}, {"/libX11.so", "Xlib"}, {"/libxcb.so", "xcb"},
    };
    for (const auto& [library, name] : toolkits)
        if (maps->find(library) != std::string::npos)
            return std::string(name);
    return "unknown";
}

// The Chromium-based runtimes that ship beside the executable.
std::string frameworks(const std::filesystem::path& executable) {
    const auto folder = executable.parent_path();
    std::error_code error;
    const auto has = [&](const char* name) { return std::filesystem::exists(folder / name, error); };
    std::vector<std::string> found;
    if (has("libcef.so"))
        found.push_back("Chromium Embedded Framework:unknown");
    if (has("resources/electron.asar") || (has("resources/app.asar") && has("chrome_100_percent.pak"))) {
        auto version = readSmall(folder / "version", 256).value_or("");
        version.erase(std::remove_if(version.begin(), version.end(), [](char c) { return c == '\n' || c == '\r'; }),
                      version.end());
        found.push_back("Electron:" + (version.empty() ? std::string("unknown") : version));
    }
    if (has("nw.pak") || has("lib/libnw.so"))
        found.push_back("nwjs:unknown");
    if (found.empty())
        return "none-detected";
    std::sort(found.begin(), found.end());
    std::string text;
    for (const auto& entry : found)
        text += (text.empty() ? "" : ";") + entry;
    return text;
}

} // namespace

std::string NativeBackgroundPolicy::osBuild() {
    const auto release = readSmall("/etc/os-release", 65536);
    utsname names{};
    const bool kernel = ::uname(&names) == 0;
    std::string build;
    if (release) {
        const std::string id = osReleaseValue(*release, "ID");
        std::string version = osReleaseValue(*release, "VERSION_ID");
        if (version.empty())
            version = osReleaseValue(*release, "BUILD_ID");
        build = id + (version.empty() ? "" : " " + version);
    }
    if (kernel)
        build += (build.empty() ? "" : " ") + std::string(names.release);
    return build.empty() ? "unknown" : build;
}

std::string NativeBackgroundPolicy::executableDigest(const std::optional<std::filesystem::path>& file) {
    if (!file)
        return "unknown";
    PlatformKit::FileDescriptor fd(::open(file->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen())
        return "unknown";
    PlatformKit::SHA256Hasher hasher;
    std::vector<char> chunk(1048576);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return "unknown";
        }
        if (n == 0)
            break;
        total += std::uint64_t(n);
        if (total > maximumDigestBytes)
            return "unknown";
        hasher.update(std::string_view(chunk.data(), std::size_t(n)));
    }
    return total == 0 ? "unknown" : hasher.finishHex();
}

std::vector<BackgroundValidationEvidence> NativeBackgroundPolicy::loadEvidence() {
    const char* variable = std::getenv(std::string(evidenceVariable).c_str());
    if (!variable)
        return {};
    const std::string path = variable;
    const char* const placement = "Capability evidence must be an absolute, non-symlink host-selected file.";
    const char* const bounds = "Evidence must be a bounded, owner-controlled regular file, not group/world writable.";
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
        throw RecordingError::invalid(placement);
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0)
        throw RecordingError::io("Could not read the attributes of " + path, errno);
    if (S_ISLNK(link.st_mode))
        throw RecordingError::invalid(placement);
    // Opened without following a link or waiting on a FIFO; the open file is what is judged.
    PlatformKit::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen()) {
        if (errno == ELOOP)
            throw RecordingError::invalid(placement);
        throw RecordingError::io("Could not read " + path, errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw RecordingError::io("Could not read the attributes of " + path, errno);
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0 || info.st_size < 0 ||
        std::uint64_t(info.st_size) > maximumEvidenceBytes)
        throw RecordingError::invalid(bounds);
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw RecordingError::io("Could not read " + path, errno);
        }
        if (n == 0)
            break;
        text.append(buffer, std::size_t(n));
        if (text.size() > maximumEvidenceBytes)
            throw RecordingError::invalid(bounds);
    }
    const JSONValue json = parseRecordText(text, "evidence");
    const JSONValue::Array* array = json.arrayValue();
    if (!array)
        throw RecordingError::invalid("evidence: an array of evidence records.");
    if (array->size() > maximumEvidenceRecords)
        throw RecordingError::invalid("Too many or duplicate background evidence records.");
    std::vector<BackgroundValidationEvidence> records;
    std::set<std::string> ids;
    for (std::size_t i = 0; i < array->size(); ++i) {
        records.push_back(
            BackgroundValidationEvidence::fromJSON((*array)[i], "evidence[" + std::to_string(i) + "]", DateForm::iso8601));
        if (!ids.insert(records.back().id).second)
            throw RecordingError::invalid("Too many or duplicate background evidence records.");
    }
    return records;
}

BackgroundEnvironment NativeBackgroundPolicy::environment(const RivavuviVurordingOptions& options,
                                                          const std::vector<PlatformKit::SystemWindow>& windows) {
    const auto executable = executableOf(options.processID);
    const std::string applicationID =
        applicationIDOf(options.processID, windows).value_or(executable ? executable->string() : "unknown");
    const std::string version = executable ? packageVersion(*executable) : "unknown";
    const std::string runtime =
        "executable-sha256=" + executableDigest(executable ? std::optional<std::filesystem::path>(
                                                                 "/proc/" + std::to_string(options.processID) + "/exe")
                                                           : std::nullopt) +
        ";target-architecture=" +
        (executable ? elfMachine("/proc/" + std::to_string(options.processID) + "/exe") : std::string("unknown")) +
        ";principal=" + principal(options.processID) +
        ";frameworks=" + (executable ? frameworks(*executable) : std::string("none-detected"));
    std::string backend = "public";
    if (options.inputBackend == TutorialInputBackendKind::cdp)
        backend = "cdp";
    else if (options.backgroundBackend == VirtualEventBackend::skyLight)
        backend = "skylight";
    NativeFocusRecipe recipe = NativeFocusRecipe::none;
    switch (options.background.focus) {
    case BackgroundFocusStrategy::validated:
    case BackgroundFocusStrategy::experimental:
        recipe = options.background.recipe;
        break;
    case BackgroundFocusStrategy::window:
        recipe = NativeFocusRecipe::targetActivationAndKey;
        break;
    case BackgroundFocusStrategy::none:
        break;
    }
    return BackgroundEnvironment(osBuild(), ownArchitecture(), applicationID, version, runtime, backend, recipe);
}

BackgroundCapabilityPolicy NativeBackgroundPolicy::make(const RivavuviVurordingOptions& options,
                                                        const std::vector<PlatformKit::SystemWindow>& windows) {
    auto evidence = options.inputBackend == TutorialInputBackendKind::cdp ? std::vector<BackgroundValidationEvidence>{}
                                                                           : loadEvidence();
    return BackgroundCapabilityPolicy(environment(options, windows), std::move(evidence));
}

NativeBackgroundStatus NativeBackgroundStatus::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    std::optional<BackgroundFocusLease> lease;
    if (const JSONValue* value = reader.member("focusLease"))
        lease = BackgroundFocusLease::fromJSON(*value, reader.pathOf("focusLease"), DateForm::referenceSeconds);
    return {reader.requiredRecord<BackgroundConfiguration>("configuration"),
            reader.requiredRecord<BackgroundEnvironment>("environment"),
            reader.requiredRecords<BackgroundCapabilityReport>("capabilities"),
            reader.requiredBool("available"),
            reader.optionalString("unavailableReason"),
            std::move(lease),
            reader.requiredRecord<CaptureHealth>("captureHealth"),
            reader.requiredString("label"),
            reader.optionalRecord<CDPSessionStatus>("cdp"),
            reader.optionalRecord<FocusPreparationEvidence>("focusPreparation")};
}

JSONValue NativeBackgroundStatus::json() const {
    JSONValue::Array reports;
    for (const auto& report : capabilities)
        reports.push_back(report.json());
    RecordWriter writer;
    writer.set("configuration", configuration.json())
        .set("environment", environment.json())
        .set("capabilities", JSONValue(std::move(reports)))
        .set("available", available);
    if (unavailableReason)
        writer.set("unavailableReason", *unavailableReason);
    if (focusLease)
        writer.set("focusLease", focusLease->json(DateForm::referenceSeconds));
    writer.set("captureHealth", captureHealth.json()).set("label", label);
    if (cdp)
        writer.set("cdp", cdp->json());
    if (focusPreparation)
        writer.set("focusPreparation", focusPreparation->json());
    return writer;
}

} // namespace RecordingKit
