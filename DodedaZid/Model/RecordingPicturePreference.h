#pragma once
// How large the recording picture is, as the recorder's preferences file sets it: whether
// the whole window or only its content is filmed, and the picture's size in points. Read
// only; the recorder and the settings write the file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace DodedaZid {

struct RecordingPicturePreference {
    std::string area = "window"; // "window" or "content"
    std::int64_t width = 1440;
    std::int64_t height = 810;

    // The recorder's preferences.json: in the demo folder's Support folder when
    // WENDLORIN_DEMO_FOLDER holds an absolute path, else in the application's support
    // folder ($XDG_DATA_HOME/wendlorin, or ~/.local/share/wendlorin).
    static std::optional<std::filesystem::path> defaultURL();
    // The three values from the file; anything missing, unreadable or unusable keeps its
    // default. Never fails.
    static RecordingPicturePreference read(const std::optional<std::filesystem::path>& file);
    static RecordingPicturePreference app() { return read(defaultURL()); }

    // The picture's size on a screen of two pixels per point: "2880 × 1620 pixels".
    std::string pixels() const;

    bool operator==(const RecordingPicturePreference&) const = default;
};

} // namespace DodedaZid
