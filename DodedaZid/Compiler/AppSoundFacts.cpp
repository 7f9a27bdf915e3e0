#include "DodedaZid/Compiler/AppSoundFacts.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "PlatformKit/Files/FileIO.h"

#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace DodedaZid {

namespace {

constexpr std::int64_t windowSamples = 960;
constexpr std::int64_t headerBytes = 44;
constexpr double audibleRms = 0.005623413251903491;

// Takes the samples in order and gathers the audible windows into spans.
class Meter {
public:
    void add(std::int16_t value) {
        const double sample = static_cast<double>(value) / 32768;
        sum_ += sample * sample;
        if (++count_ == windowSamples)
            close();
    }

    std::vector<AnalysisSpan> finish() {
        if (count_ > 0)
            close();
        return std::move(spans_);
    }

private:
    void close() {
        const std::int64_t start = next_;
        const std::int64_t end = next_ + count_;
        if (std::sqrt(sum_ / static_cast<double>(count_)) > audibleRms) {
            const double from = static_cast<double>(start) / 48000;
            const double to = static_cast<double>(end) / 48000;
            if (!spans_.empty() && from - spans_.back().end <= AppSoundFacts::bridgeSeconds)
                spans_.back().end = to;
            else
                spans_.push_back(AnalysisSpan{from, to, "sound"});
        }
        next_ = end;
        count_ = 0;
        sum_ = 0;
    }

    std::int64_t next_ = 0;
    std::int64_t count_ = 0;
    double sum_ = 0;
    std::vector<AnalysisSpan> spans_;
};

std::int16_t sampleOf(unsigned char low, unsigned char high) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

// The spans of the file, read in pieces; an empty list when it cannot be read.
std::vector<AnalysisSpan> measureFile(const std::string& path) {
    try {
        const PlatformKit::FileDescriptor file = PlatformKit::openRegularFile(path);
        Meter meter;
        std::vector<unsigned char> buffer(1 << 16);
        std::int64_t offset = 0;
        std::optional<unsigned char> carried;
        for (;;) {
            const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return {};
            }
            if (got == 0)
                break;
            for (ssize_t i = 0; i < got; ++i, ++offset) {
                if (offset < headerBytes)
                    continue;
                if (!carried) {
                    carried = buffer[static_cast<std::size_t>(i)];
                } else {
                    meter.add(sampleOf(*carried, buffer[static_cast<std::size_t>(i)]));
                    carried.reset();
                }
            }
        }
        return meter.finish();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

std::vector<AnalysisSpan> AppSoundFacts::measure(std::string_view wav) {
    if (wav.size() < static_cast<std::size_t>(headerBytes) + 2)
        return {};
    Meter meter;
    const std::size_t samples = (wav.size() - headerBytes) / 2;
    for (std::size_t i = 0; i < samples; ++i)
        meter.add(sampleOf(static_cast<unsigned char>(wav[headerBytes + 2 * i]),
                           static_cast<unsigned char>(wav[headerBytes + 2 * i + 1])));
    return meter.finish();
}

std::optional<std::vector<AnalysisSpan>> AppSoundFacts::audible(const ProjectFiles& files, std::string_view folder) {
    const std::string base(folder);
    const auto find = [&](const std::string& name) -> std::optional<ProjectFiles::FileInfo> {
        try {
            return files.optionalFile(base + "/" + name);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    if (!find("app-audio.wav"))
        return std::nullopt;
    try {
        if (const auto facts = files.optionalFile(base + "/app-audio.json")) {
            const JSONValue document = JSONParser::parse(ProjectFiles::text(*facts));
            const JSONValue* listed = document.isObject() ? document["audible"] : nullptr;
            if (const JSONValue::Array* spans = listed ? listed->arrayValue() : nullptr) {
                std::vector<AnalysisSpan> result;
                for (const auto& span : *spans) {
                    const JSONValue::Array* pair = span.arrayValue();
                    if (!pair || pair->size() != 2)
                        continue;
                    const auto start = (*pair)[0].numberValue();
                    const auto end = (*pair)[1].numberValue();
                    if (start && end && *start < *end)
                        result.push_back(AnalysisSpan{*start, *end, "sound"});
                }
                return result;
            }
        }
    } catch (const std::exception&) {
        // The recorder's measure cannot be used: the sound is measured instead.
    }
    const auto wav = find("app-audio.wav");
    if (!wav)
        return std::vector<AnalysisSpan>{};
    return measureFile(wav->absolutePath);
}

} // namespace DodedaZid
