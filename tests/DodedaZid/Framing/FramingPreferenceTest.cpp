#include "tests/Support/ScopedEnvironment.h"
#include "DodedaZid/Model/FramingPreference.h"
#include "PlatformKit/Defaults/Defaults.h"

#include "FramingTestSupport.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace DodedaZid {
namespace {

using namespace FramingTests;
using PlatformKit::Defaults;

using ScopedVariable = WendlorinTests::ScopedEnvironment;

// Every test gets its own configuration folder, so the stores are files made here.
class FramingPreferenceStore : public testing::Test {
protected:
    WendlorinTests::TemporaryFolder config;
    ScopedVariable xdg{"XDG_CONFIG_HOME", config.path().string()};
    ScopedVariable suite{"WENDLORIN_SETTINGS_SUITE", std::nullopt};
    Defaults store = *Defaults::named("framing-test");
};

TEST_F(FramingPreferenceStore, AnEmptyStoreReadsAsTheDefaultPicture) {
    const FramingPicture picture = FramingPreference::read(store);
    EXPECT_EQ(picture, FramingPicture());
    EXPECT_TRUE(picture.zoom);
    EXPECT_EQ(picture.background, FramingPicture::Background::brand());
    EXPECT_EQ(picture.amount, std::nullopt);
}

TEST_F(FramingPreferenceStore, ReadsEachKeyOnItsOwn) {
    struct Case {
        std::string key;
        JSONValue stored;
        std::string picture;  // the picture read, as written JSON
    };
    const std::vector<Case> cases = {
        {"zoomIntoWork", false, R"({"zoom":false,"background":"brand"})"},
        {"zoomIntoWork", true, R"({"zoom":true,"background":"brand"})"},
        {"zoomIntoWork", 0, R"({"zoom":false,"background":"brand"})"},
        {"zoomIntoWork", 2, R"({"zoom":true,"background":"brand"})"},
        {"framingBackground", "blur", R"({"zoom":true,"background":"blur"})"},
        {"framingBackground", "none", R"({"zoom":true,"background":"none"})"},
        {"framingBackground", "Blur", R"({"zoom":true,"background":"brand"})"},
        {"framingBackground", "image", R"({"zoom":true,"background":"brand"})"},
        {"framingBackground", 1, R"({"zoom":true,"background":"brand"})"},
        {"framingAmount", 0.02, R"({"zoom":true,"background":"brand","amount":0.02})"},
        {"framingAmount", 0.2, R"({"zoom":true,"background":"brand","amount":0.2})"},
        {"framingAmount", 0.1, R"({"zoom":true,"background":"brand","amount":0.1})"},
        {"framingAmount", 0.25, R"({"zoom":true,"background":"brand"})"},
        {"framingAmount", 0.01, R"({"zoom":true,"background":"brand"})"},
        {"framingAmount", "0.1", R"({"zoom":true,"background":"brand"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " = " + compact(c.stored));
        store.update([](JSONObject& stored) { stored = JSONObject(); });
        store.set(c.key, c.stored);
        EXPECT_EQ(compact(FramingPreference::read(store).json()), c.picture);
    }
}

TEST_F(FramingPreferenceStore, WritesTheThreeKeysAndRemovesWhatIsUnset) {
    store.set("musicLoop", true);

    FramingPicture picture;
    picture.zoom = false;
    picture.background = FramingPicture::Background::none();
    picture.amount = 0.3;  // the range is the reader's to check
    FramingPreference::write(picture, store);
    EXPECT_EQ(compact(store.values()), R"({"musicLoop":true,"zoomIntoWork":false,"framingBackground":"none",)"
                                       R"("framingAmount":0.3})");

    picture.background = FramingPicture::Background::blur();
    picture.amount = 0.05;
    FramingPreference::write(picture, store);
    EXPECT_EQ(FramingPreference::read(store), picture);

    // A brand or image background and an unset amount leave no key behind; the other
    // members of a picture are not kept.
    FramingPicture image;
    image.background = FramingPicture::Background::ofImage("art/desk.png");
    image.style = FramingStyle::promo;
    image.corners = 10;
    image.pointer = FramingPicture::Pointer{PointerStyle::hand};
    image.zoomsOff = {{"s1", "e1", std::nullopt}};
    FramingPreference::write(image, store);
    EXPECT_EQ(compact(store.values()), R"({"musicLoop":true,"zoomIntoWork":true})");
    EXPECT_EQ(FramingPreference::read(store), FramingPicture());

    store.remove("zoomIntoWork");
    store.set("zoomIntoWork", false);
    EXPECT_FALSE(FramingPreference::read(store).zoom);
    store.remove("zoomIntoWork");
    EXPECT_TRUE(FramingPreference::read(store).zoom);
}

TEST_F(FramingPreferenceStore, AppReadsTheApplicationsStore) {
    FramingPicture picture;
    picture.background = FramingPicture::Background::blur();
    picture.amount = 0.12;
    Defaults application = Defaults::application();
    FramingPreference::write(picture, application);
    EXPECT_EQ(FramingPreference::app(), picture);

    // The store that WENDLORIN_SETTINGS_SUITE names wins.
    ScopedVariable named{"WENDLORIN_SETTINGS_SUITE", "framing-test"};
    store.set("zoomIntoWork", false);
    FramingPicture off;
    off.zoom = false;
    EXPECT_EQ(FramingPreference::app(), off);
}

} // namespace
} // namespace DodedaZid
