#pragma once
// The on-device voice models the application can download (Kokoro-82M and Qwen3-TTS):
// for each its texts and the exact files that make it up, pinned to repository revisions
// on the public model hub, each with its size, expected SHA-256 and address.
//
// The hosts, the owners of the two phonemizer repositories and the files' digests come
// from the settings store (key "voiceModelSources"); a file whose digest is not configured
// has an empty sha256, and the store refuses to download a model holding such a file.
#include "PlatformKit/Defaults/Defaults.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

// Where the model files come from.
struct LocalVoiceModelSources {
    static constexpr std::string_view key = "voiceModelSources";

    // The model hub and the raw-file host of the code-hosting site, without a final "/".
    std::string hub = "https://huggingface.co";
    std::string rawFiles = "https://raw.githubusercontent.com";
    // The accounts that own the "kitten-tts-g2p" repository on the hub and the misaki
    // repository on the code-hosting site; empty when not configured.
    std::string phonemizerOwner;
    std::string misakiOwner;
    // Expected digests by the part's repository, "/" and the file's path.
    std::map<std::string, std::string> sha256;

    // From {"hub", "rawFiles", "phonemizerOwner", "misakiOwner", "sha256": {…}} in the
    // settings store; members that are missing, of the wrong type or not usable (a host
    // that is not http or https, a digest that is not 64 lower-case hexadecimal digits)
    // keep their defaults.
    static LocalVoiceModelSources read(const PlatformKit::Defaults& defaults);
    static LocalVoiceModelSources app() { return read(PlatformKit::Defaults::application()); }
};

struct LocalVoiceModel {
    struct Part {
        struct File {
            // Inside the part's folder; may hold a subfolder.
            std::string path;
            std::int64_t size = 0;
            // 64 lower-case hexadecimal digits; empty when not configured.
            std::string sha256;
            std::string url;
            bool operator==(const File&) const = default;
        };

        // Owner "/" name on the model hub.
        std::string repo;
        // The commit every file is pinned at.
        std::string revision;
        std::vector<File> files;

        // "mlx-audio/" and the repository with every "/" replaced by "_".
        std::string folder() const;
        std::int64_t size() const;
        bool operator==(const Part&) const = default;
    };

    // Also names the model's ready marker.
    std::string id;
    std::string name;
    std::string summary;
    std::string license;
    std::vector<Part> parts;

    std::int64_t size() const;
    // The size as a file listing shows it, in decimal units ("357.4 MB").
    std::string sizeText() const;
    bool operator==(const LocalVoiceModel&) const = default;

    // The catalogue over the application's sources, built once on first use.
    static const Part& kokoroModel();
    static const Part& kokoroPhonemizer();
    static const Part& qwenBaseModel();
    static const Part& qwenDesignModel();
    static const LocalVoiceModel& kokoro();
    static const LocalVoiceModel& qwenBase();
    static const LocalVoiceModel& qwenDesign();
    // kokoro, qwenBase, qwenDesign.
    static const std::vector<LocalVoiceModel>& all();
    // The entry of all() with exactly this id.
    static std::optional<LocalVoiceModel> named(std::string_view id);

    // The three models over the given sources, in the order of all().
    static std::vector<LocalVoiceModel> catalogue(const LocalVoiceModelSources& sources);
};

} // namespace VudodUro
