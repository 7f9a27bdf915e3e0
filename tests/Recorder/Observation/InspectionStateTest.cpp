// What an inspection sends, decided against what the agent last saw: the plans and their
// pictures, the change detection on the grey thumbnail, the overview rhythm, the size
// guard, the image keys and what a failed presentation leaves of the state.
#include "PlatformKit/Pictures/PNG.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/NativeInspectionState.h"

#include <gtest/gtest.h>

#include <random>

using namespace RecordingCore;
using namespace RecordingKit;
using PlatformKit::PixelPicture;

namespace {

PixelPicture grey(int width, int height, std::uint8_t value) {
    PixelPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.row(y) + 4 * x;
            p[0] = p[1] = p[2] = value;
            p[3] = 255;
        }
    return picture;
}

// A 1920 × 1280 window at (100, 50), one pixel per point: each thumbnail cell is 20 × 20.
struct Presenter {
    NativeInspectionState state;
    CaptureTransform actual = CaptureTransform::checked(100, 50, 1920, 1280, 1920, 1280);
    CursorPoint cursor{100 + 960, 50 + 640};
    int taken = 0;

    CoordinateReference reference(const PixelPicture& image) {
        ++taken;
        return CoordinateReference::checked("tr3_ref" + std::to_string(taken),
                                            CaptureTransform::checked(actual.x, actual.y, actual.width, actual.height,
                                                                      image.width, image.height),
                                            1000 + taken, 7);
    }

    NativeObservation present(const PixelPicture& image, InspectionOptions options, bool baseline = true) {
        if (baseline)
            options.baselineID = state.previousReferenceID;
        NativeInspectionState::Surroundings around;
        around.windowOrigin = {actual.x, actual.y};
        return state.present(image, actual, reference(image), std::nullopt, {}, std::nullopt, around, cursor, options,
                             0);
    }
};

InspectionOptions noAX() {
    InspectionOptions options;
    options.includeAX = false;
    return options;
}

std::vector<std::string> kinds(const NativeObservation& observation) {
    std::vector<std::string> result;
    for (const auto& image : observation.presentation->images)
        result.push_back(image.kind);
    return result;
}

TEST(InspectionState, PlansFollowTheBaselineChangesAndTheOverviewRhythm) {
    Presenter p;
    const auto image = grey(1920, 1280, 100);

    auto first = p.present(image, noAX());
    EXPECT_EQ(first.presentation->plan, (InspectionPlan{InspectionMode::overview, "orientation"}));
    ASSERT_EQ(kinds(first), std::vector<std::string>{"overview"});
    EXPECT_EQ(first.presentation->images[0].reference.transform.pixelWidth, 1280);
    EXPECT_EQ(first.presentation->images[0].reference.transform.pixelHeight, 853);
    EXPECT_EQ(first.presentation->images[0].reference.revision, 7u);
    EXPECT_EQ(first.presentation->accessibilityScope, "not-requested");
    EXPECT_EQ(first.presentation->focusToken, "unknown");
    EXPECT_EQ(first.presentation->metrics.inspectionMode, "overview");
    EXPECT_EQ(first.presentation->metrics.requestID(), first.reference.id);
    EXPECT_EQ(first.presentation->metrics.tool(), "observation");
    for (const char* stage : {"screenshot_capture", "accessibility_inspection", "local_full_frame_check", "image_encoding"})
        EXPECT_TRUE(first.presentation->metrics.stageNanoseconds.count(stage)) << stage;
    EXPECT_FALSE(first.accessibilityComplete);
    EXPECT_EQ(p.state.sinceOverview, 0);
    EXPECT_EQ(p.state.previousFocus, std::nullopt);

    // Six region presentations, then an overview again.
    for (int i = 1; i <= 6; ++i) {
        const auto region = p.present(image, noAX());
        EXPECT_EQ(region.presentation->plan, (InspectionPlan{InspectionMode::region, "relevant-region"})) << i;
        EXPECT_EQ(p.state.sinceOverview, i);
    }
    EXPECT_EQ(p.present(image, noAX()).presentation->plan, (InspectionPlan{InspectionMode::overview, "orientation"}));

    auto verified = noAX();
    verified.verified = true;
    const auto state = p.present(image, verified);
    EXPECT_EQ(state.presentation->plan, (InspectionPlan{InspectionMode::state, "state-evidence"}));
    EXPECT_TRUE(state.presentation->images.empty());
    EXPECT_EQ(p.state.sinceOverview, 1);
    EXPECT_FALSE(state.png.empty());

    // A request that does not name the last picture as its baseline starts again.
    EXPECT_EQ(p.present(image, noAX(), false).presentation->plan.reason, "orientation");
}

TEST(InspectionState, ACellChangedBeyondTheThresholdOutsideTheCropAsksForAnOverview) {
    struct Case {
        std::string name;
        int cellX, cellY, change;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"9 outside", 0, 0, 9, "change-outside-region"},
        {"8 outside", 0, 0, 8, "relevant-region"},
        {"9 inside the crop", 48, 32, 9, "relevant-region"},
        {"minus 9 outside", 95, 63, -9, "change-outside-region"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Presenter p;
        p.present(grey(1920, 1280, 100), noAX());
        auto changed = grey(1920, 1280, 100);
        for (int y = 20 * c.cellY; y < 20 * c.cellY + 20; ++y)
            for (int x = 20 * c.cellX; x < 20 * c.cellX + 20; ++x) {
                std::uint8_t* px = changed.row(y) + 4 * x;
                px[0] = px[1] = px[2] = std::uint8_t(100 + c.change);
            }
        EXPECT_EQ(p.present(changed, noAX()).presentation->plan.reason, c.reason);
    }
}

TEST(InspectionState, PicturesOfEachPlanAndTheirKinds) {
    Presenter p;
    const auto image = grey(1920, 1280, 60);
    p.present(image, noAX());

    auto region = noAX();
    region.mode = InspectionMode::region;
    region.region = CoordinateRect{10, 10, 200, 100}; // window points, away from the pointer
    auto result = p.present(image, region);
    EXPECT_EQ(kinds(result), (std::vector<std::string>{"region", "control-detail"}));
    EXPECT_EQ(result.presentation->images[0].reference.transform,
              CaptureTransform::checked(110, 60, 200, 100, 200, 100));

    region.region = CoordinateRect{900, 600, 200, 100}; // holds the pointer
    EXPECT_EQ(kinds(p.present(image, region)), std::vector<std::string>{"region"});

    auto overview = region;
    overview.mode = InspectionMode::overview;
    EXPECT_EQ(kinds(p.present(image, overview)), (std::vector<std::string>{"overview", "region"}));

    auto forced = noAX();
    forced.mode = InspectionMode::region;
    forced.forceImage = true;
    p.state.reset();
    EXPECT_EQ(kinds(p.present(image, forced)), (std::vector<std::string>{"overview", "detail"}));

    auto full = noAX();
    full.mode = InspectionMode::full;
    const auto whole = p.present(image, full);
    ASSERT_EQ(kinds(whole), std::vector<std::string>{"full"});
    EXPECT_EQ(whole.presentation->images[0].png, whole.png);
    EXPECT_EQ(whole.presentation->plan.reason, "explicit-full");
}

TEST(InspectionState, ImageKeysFollowTheEpochAndAFailedCutChangesNothing) {
    Presenter p;
    const auto image = grey(1920, 1280, 30);
    auto full = noAX();
    full.mode = InspectionMode::full;
    const auto a = p.present(image, full).presentation->imageKey;
    const auto b = p.present(image, full).presentation->imageKey;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.substr(0, 7), "0:full:");
    p.state.reset();
    EXPECT_EQ(p.state.epoch, 1u);
    const auto c = p.present(image, full).presentation->imageKey;
    EXPECT_EQ(c.substr(0, 7), "1:full:");
    EXPECT_EQ(c.substr(1), a.substr(1));

    const auto luma = p.state.previousLuma;
    const auto referenceID = p.state.previousReferenceID;
    const auto since = p.state.sinceOverview;
    auto outside = noAX();
    outside.mode = InspectionMode::region;
    outside.region = CoordinateRect{5000, 5000, 10, 10};
    try {
        p.present(grey(1920, 1280, 200), outside);
        ADD_FAILURE() << "no refusal";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.message(), "Empty inspection crop.");
    }
    EXPECT_EQ(p.state.previousLuma, luma);
    EXPECT_EQ(p.state.previousReferenceID, referenceID);
    EXPECT_EQ(p.state.sinceOverview, since);
}

TEST(InspectionState, LargePicturesShrinkUntilTheyFitTheByteLimit) {
    // Noise does not compress: 2400 × 1600 of it is far above 3,500,000 bytes.
    PixelPicture noise(2400, 1600);
    std::mt19937 random(7);
    for (int y = 0; y < noise.height; ++y)
        for (int x = 0; x < noise.width; ++x) {
            std::uint8_t* p = noise.row(y) + 4 * x;
            const auto bits = random();
            p[0] = std::uint8_t(bits);
            p[1] = std::uint8_t(bits >> 8);
            p[2] = std::uint8_t(bits >> 16);
            p[3] = 255;
        }
    const auto native = CaptureTransform::checked(0, 0, 2400, 1600, 2400, 1600);
    const auto reference = CoordinateReference::checked("tr3_full", native, 5, 1);
    const auto image = NativeInspectionState::cut(noise, {0, 0, 2400, 1600}, native, reference, 2400, "full", std::nullopt);
    EXPECT_LE(image.png.size(), 3'500'000u);
    // The edge steps down by a quarter from 2400 until the picture fits.
    const std::vector<std::int64_t> steps = {1800, 1350, 1012, 759, 569, 426};
    const auto width = image.reference.transform.pixelWidth;
    EXPECT_NE(std::find(steps.begin(), steps.end(), width), steps.end()) << width;
    EXPECT_EQ(PlatformKit::decodePNG(image.png).width, width);
    EXPECT_EQ(image.reference.id.rfind("tr3_", 0), 0u);
    EXPECT_EQ(image.reference.createdNanoseconds, 5);
}

} // namespace
