#include "VudodUro/Synthesis/LocalVoiceModel.h"

#include "PlatformKit/Files/ByteCountText.h"
#include "VudodUro/Listening/ModelSourceText.h"

#include <algorithm>
#include <array>

namespace VudodUro {

namespace {

using File = LocalVoiceModel::Part::File;
using Part = LocalVoiceModel::Part;

using ModelSourceText::isAccount;
using ModelSourceText::isDigest;
using ModelSourceText::isWebAddress;
using ModelSourceText::withoutFinalSlash;

class Builder {
public:
    explicit Builder(const LocalVoiceModelSources& sources) : sources_(sources) {}

    // A part whose files all come from the hub at the part's revision.
    Part hubPart(std::string repo, std::string revision, const std::vector<std::pair<std::string, std::int64_t>>& files) const {
        Part part{std::move(repo), std::move(revision), {}};
        for (const auto& file : files)
            part.files.push_back(hubFile(part, file.first, file.second));
        return part;
    }

    File hubFile(const Part& part, const std::string& path, std::int64_t size) const {
        return {path, size, digest(part, path), sources_.hub + "/" + part.repo + "/resolve/" + part.revision + "/" + path};
    }

    File rawFile(const Part& part, const std::string& path, std::int64_t size, const std::string& rawPath) const {
        const std::string owner = sources_.misakiOwner.empty() ? "" : sources_.misakiOwner + "/";
        return {path, size, digest(part, path), sources_.rawFiles + "/" + owner + rawPath};
    }

private:
    std::string digest(const Part& part, const std::string& path) const {
        const auto found = sources_.sha256.find(part.repo + "/" + path);
        return found == sources_.sha256.end() ? "" : found->second;
    }

    const LocalVoiceModelSources& sources_;
};

constexpr std::array<const char*, 28> kokoroVoiceFiles = {
    "af_alloy", "af_aoede", "af_bella", "af_heart",  "af_jessica", "af_kore",   "af_nicole",
    "af_nova",  "af_river", "af_sarah", "af_sky",    "am_adam",    "am_echo",   "am_eric",
    "am_fenrir", "am_liam", "am_michael", "am_onyx", "am_puck",    "am_santa",  "bf_alice",
    "bf_emma",  "bf_isabella", "bf_lily", "bm_daniel", "bm_fable", "bm_george", "bm_lewis"};

std::vector<std::pair<std::string, std::int64_t>> qwenFiles(std::int64_t config, std::int64_t weights, std::int64_t index) {
    return {{"config.json", config},
            {"generation_config.json", 245},
            {"merges.txt", 1'671'839},
            {"model.safetensors", weights},
            {"model.safetensors.index.json", index},
            {"preprocessor_config.json", 127},
            {"speech_tokenizer/config.json", 2'336},
            {"speech_tokenizer/configuration.json", 76},
            {"speech_tokenizer/model.safetensors", 682'293'092},
            {"speech_tokenizer/preprocessor_config.json", 234},
            {"tokenizer_config.json", 7'344},
            {"vocab.json", 2'776'833}};
}

struct Catalogue {
    Part kokoroModel, kokoroPhonemizer, qwenBaseModel, qwenDesignModel;
    std::vector<LocalVoiceModel> all;
};

Catalogue build(const LocalVoiceModelSources& sources) {
    const Builder builder(sources);
    Catalogue catalogue;

    std::vector<std::pair<std::string, std::int64_t>> kokoroFiles = {{"config.json", 2'351},
                                                                     {"kokoro-v1_0.safetensors", 327'115'152}};
    for (const char* voice : kokoroVoiceFiles)
        kokoroFiles.emplace_back("voices/" + std::string(voice) + ".safetensors", 522'320);
    catalogue.kokoroModel =
        builder.hubPart("mlx-community/Kokoro-82M-bf16", "a71e4d38b236d968966a2002c4c895dbd12b1c3c", kokoroFiles);

    const std::string phonemizerRepo =
        sources.phonemizerOwner.empty() ? "kitten-tts-g2p" : sources.phonemizerOwner + "/kitten-tts-g2p";
    Part phonemizer = builder.hubPart(phonemizerRepo, "9c692b92682d959d9013a9cfe6a49541997add18",
                                      {{"us_bart.safetensors", 3'011'692},
                                       {"us_bart_config.json", 1'257},
                                       {"us_gold.json", 3'001'196},
                                       {"us_silver.json", 3'105'352}});
    const std::string misaki = "misaki/fba1236595f2d2bf21d414ba6e57d25256afada3/misaki/data/";
    phonemizer.files.push_back(builder.rawFile(phonemizer, "gb_gold.json", 2'838'552, misaki + "gb_gold.json"));
    phonemizer.files.push_back(builder.rawFile(phonemizer, "gb_silver.json", 3'663'898, misaki + "gb_silver.json"));
    catalogue.kokoroPhonemizer = std::move(phonemizer);

    catalogue.qwenBaseModel = builder.hubPart("mlx-community/Qwen3-TTS-12Hz-1.7B-Base-bf16",
                                              "a6eb4f68e4b056f1215157bb696209bc82a6db48",
                                              qwenFiles(5'317, 3'857'414'009, 38'742));
    catalogue.qwenDesignModel = builder.hubPart("mlx-community/Qwen3-TTS-12Hz-1.7B-VoiceDesign-bf16",
                                                "7d3824abff87e49756bb0f83fb5411de75d160c4",
                                                qwenFiles(5'232, 3'833'402'589, 32'458));

    catalogue.all = {
        {"kokoro", "Kokoro", "Kokoro-82M and its 28 English voices.",
         "Apache-2.0 (model), MIT and Apache-2.0 (phonemizer data)", {catalogue.kokoroModel, catalogue.kokoroPhonemizer}},
        {"qwen-base", "Qwen3-TTS", "Qwen3-TTS 1.7B, which speaks every Qwen voice.", "Apache-2.0", {catalogue.qwenBaseModel}},
        {"qwen-design", "Qwen3-TTS voice designer", "Qwen3-TTS 1.7B VoiceDesign, which makes a voice from a description.",
         "Apache-2.0", {catalogue.qwenDesignModel}}};
    return catalogue;
}

const Catalogue& appCatalogue() {
    static const Catalogue catalogue = build(LocalVoiceModelSources::app());
    return catalogue;
}

} // namespace

LocalVoiceModelSources LocalVoiceModelSources::read(const PlatformKit::Defaults& defaults) {
    LocalVoiceModelSources sources;
    const auto stored = defaults.value(key);
    if (!stored || !stored->isObject())
        return sources;
    const auto text = [&](const char* name) -> std::optional<std::string> {
        const auto* member = (*stored)[name];
        if (member && member->isString())
            return *member->stringValue();
        return std::nullopt;
    };
    if (const auto hub = text("hub"); hub && isWebAddress(*hub))
        sources.hub = withoutFinalSlash(*hub);
    if (const auto raw = text("rawFiles"); raw && isWebAddress(*raw))
        sources.rawFiles = withoutFinalSlash(*raw);
    if (const auto owner = text("phonemizerOwner"); owner && isAccount(*owner))
        sources.phonemizerOwner = *owner;
    if (const auto owner = text("misakiOwner"); owner && isAccount(*owner))
        sources.misakiOwner = *owner;
    if (const auto* digests = (*stored)["sha256"]; digests && digests->isObject())
        for (const auto& [name, value] : *digests->objectValue())
            if (value.isString() && isDigest(*value.stringValue()))
                sources.sha256[name] = *value.stringValue();
    return sources;
}

std::string LocalVoiceModel::Part::folder() const {
    std::string name = repo;
    std::replace(name.begin(), name.end(), '/', '_');
    return "mlx-audio/" + name;
}

std::int64_t LocalVoiceModel::Part::size() const {
    std::int64_t total = 0;
    for (const auto& file : files)
        total += file.size;
    return total;
}

std::int64_t LocalVoiceModel::size() const {
    std::int64_t total = 0;
    for (const auto& part : parts)
        total += part.size();
    return total;
}

std::string LocalVoiceModel::sizeText() const {
    return PlatformKit::byteCountText(static_cast<std::uint64_t>(std::max<std::int64_t>(size(), 0)));
}

const LocalVoiceModel::Part& LocalVoiceModel::kokoroModel() { return appCatalogue().kokoroModel; }
const LocalVoiceModel::Part& LocalVoiceModel::kokoroPhonemizer() { return appCatalogue().kokoroPhonemizer; }
const LocalVoiceModel::Part& LocalVoiceModel::qwenBaseModel() { return appCatalogue().qwenBaseModel; }
const LocalVoiceModel::Part& LocalVoiceModel::qwenDesignModel() { return appCatalogue().qwenDesignModel; }
const LocalVoiceModel& LocalVoiceModel::kokoro() { return appCatalogue().all[0]; }
const LocalVoiceModel& LocalVoiceModel::qwenBase() { return appCatalogue().all[1]; }
const LocalVoiceModel& LocalVoiceModel::qwenDesign() { return appCatalogue().all[2]; }
const std::vector<LocalVoiceModel>& LocalVoiceModel::all() { return appCatalogue().all; }

std::optional<LocalVoiceModel> LocalVoiceModel::named(std::string_view id) {
    for (const auto& model : all())
        if (model.id == id)
            return model;
    return std::nullopt;
}

std::vector<LocalVoiceModel> LocalVoiceModel::catalogue(const LocalVoiceModelSources& sources) { return build(sources).all; }

} // namespace VudodUro
