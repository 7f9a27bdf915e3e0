// Each provider's presets, the chosen delivery and its place in the settings store.
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Synthesis/DeliveryPresets.h"

#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace VudodUro {
namespace {

std::vector<std::string> ids(VoiceProviderID provider) {
    std::vector<std::string> out;
    for (const auto& preset : VoicePresets::presets(provider))
        out.push_back(preset.id);
    return out;
}

TEST(VoicePresets, ListsAndTheRecommendedDelivery) {
    EXPECT_EQ(ids(VoiceProviderID::kokoro), (std::vector<std::string>{"natural", "slower"}));
    EXPECT_EQ(ids(VoiceProviderID::qwen), (std::vector<std::string>{"natural"}));
    EXPECT_EQ(ids(VoiceProviderID::elevenLabs), (std::vector<std::string>{"natural"}));
    EXPECT_EQ(VoicePresets::preset("Natural", VoiceProviderID::kokoro), std::nullopt);
    EXPECT_EQ(VoicePresets::preset("slower", VoiceProviderID::kokoro)->settings, VoiceSettings{KokoroVoiceSettings{0.9}});
    for (const auto id : offeredProviders) {
        EXPECT_EQ(VoicePresets::hasOneDelivery(id), id == VoiceProviderID::elevenLabs);
        EXPECT_EQ(VoicePresets::fixedSettings(id).has_value(), id == VoiceProviderID::elevenLabs);
        for (const auto& preset : VoicePresets::presets(id))
            EXPECT_EQ(preset.settings.provider(), id);
    }
    const auto eleven = std::get<ElevenLabsVoiceSettings>(VoicePresets::fixedSettings(VoiceProviderID::elevenLabs)->value);
    EXPECT_EQ(eleven.modelId, "eleven_v4");
    EXPECT_EQ(eleven.stability, 0.6);
    EXPECT_EQ(VoicePresets::narratorDirection.size(), 251u);
}

TEST(NarrationDelivery, SettingsAndNames) {
    const VoiceSettings own{KokoroVoiceSettings{1.7}};
    struct Case {
        NarrationDelivery delivery;
        VoiceSettings settings;
        std::string name;
    };
    const VoiceSettings natural{KokoroVoiceSettings{1.0}};
    const std::vector<Case> cases = {
        {{VoiceProviderID::kokoro, "custom", own}, own, "Custom"},
        {{VoiceProviderID::kokoro, "custom", std::nullopt}, natural, "Custom"},
        {{VoiceProviderID::kokoro, "gone", std::nullopt}, natural, "Custom"},
        {{VoiceProviderID::kokoro, "slower", own}, VoiceSettings{KokoroVoiceSettings{0.9}}, "Slower"},
        {{VoiceProviderID::elevenLabs, "custom", VoiceSettings{ElevenLabsVoiceSettings{}}},
         *VoicePresets::fixedSettings(VoiceProviderID::elevenLabs), "Eleven v4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.delivery.settings(), c.settings) << c.delivery.preset;
        EXPECT_EQ(c.delivery.name(), c.name) << c.delivery.preset;
    }
    EXPECT_EQ(NarrationDelivery::recommended(VoiceProviderID::qwen), (NarrationDelivery{VoiceProviderID::qwen, "natural", {}}));
}

TEST(NarrationDeliverySetting, EntriesPerProviderWithoutNulls) {
    WendlorinTests::TemporaryFolder config;
    WendlorinTests::ScopedEnvironment xdg{"XDG_CONFIG_HOME", config.path().string()};
    auto store = *PlatformKit::Defaults::named("delivery-test");
    NarrationDeliverySetting setting(store);
    EXPECT_EQ(setting.stored(VoiceProviderID::kokoro), std::nullopt);
    EXPECT_EQ(setting.read(VoiceProviderID::kokoro), NarrationDelivery::recommended(VoiceProviderID::kokoro));

    const NarrationDelivery custom{VoiceProviderID::kokoro, "custom", VoiceSettings{KokoroVoiceSettings{1.4}}};
    setting.write(custom);
    setting.write({VoiceProviderID::qwen, "natural", std::nullopt});
    EXPECT_EQ(setting.stored(VoiceProviderID::kokoro), custom);
    EXPECT_EQ(jsonString(*store.value("narrationDelivery")),
              R"({"kokoro":{"preset":"custom","custom":{"speed":1.4}},"qwen":{"preset":"natural"}})");
    // A preset written after a custom delivery drops the custom settings.
    setting.write({VoiceProviderID::kokoro, "slower", std::nullopt});
    EXPECT_EQ(jsonString(*store.value("narrationDelivery")),
              R"({"kokoro":{"preset":"slower"},"qwen":{"preset":"natural"}})");

    // Damaged entries: a number as preset is nothing stored; unreadable custom settings
    // are left out.
    store.set("narrationDelivery", JSONParser::parse(R"({"kokoro":{"preset":3},"qwen":{"preset":"custom","custom":{"temperature":9}}})"));
    EXPECT_EQ(setting.stored(VoiceProviderID::kokoro), std::nullopt);
    EXPECT_EQ(setting.stored(VoiceProviderID::qwen), (NarrationDelivery{VoiceProviderID::qwen, "custom", std::nullopt}));
    store.set("narrationDelivery", JSValue("text"));
    EXPECT_EQ(setting.read(VoiceProviderID::qwen), NarrationDelivery::recommended(VoiceProviderID::qwen));

    EXPECT_EQ(jsonString(NarrationDeliverySetting::withoutNulls(JSONParser::parse(R"({"a":null,"b":[1,null,{"c":null,"d":2}]})"))),
              R"({"b":[1,{"d":2}]})");
}

} // namespace
} // namespace VudodUro
