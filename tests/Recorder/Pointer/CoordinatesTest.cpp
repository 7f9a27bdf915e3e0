// Rectangles, the capture transform, the agent's coordinates with their references, and
// caret samples in movie pixels.
#include "Recorder/RecordingCore/CaretSampling.h"
#include "Recorder/RecordingCore/MoviePixels.h"
#include "Recorder/RecordingCore/PointerCoordinates.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;

const std::string parseMessage = "Coordinates must be two finite numbers, x,y. Signed values are allowed.";

TEST(PointerCoordinates, ParsesTwoFiniteNumbers) {
    const std::vector<std::pair<std::string, CursorPoint>> accepted = {
        {"10,20", {10, 20}},
        {"-3.5,+4e2", {-3.5, 400}},
        {"  7 ,\n8\t", {7, 8}},
        {"0.25,-0", {0.25, -0.0}},
    };
    for (const auto& [text, point] : accepted) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PointerCoordinates::parse(text), point);
    }
    for (const std::string text : {"1,2,3", "5", ",5", "5,", "nan,1", "1,inf", "1,infinity", "1e400,1",
                                   "1 2,3", "0x10,1", "+-1,2", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THAT([&] { PointerCoordinates::parse(text); },
                    ThrowsMessage<RecordingError>(StrEq(parseMessage)));
    }
}

TEST(CoordinateRect, ValidityAndContainmentExcludeTheRightAndBottomEdges) {
    const CoordinateRect rect{10, 20, 100, 50};
    EXPECT_TRUE(contains(rect, {10, 20}));
    EXPECT_TRUE(contains(rect, {109.999, 69.999}));
    EXPECT_FALSE(contains(rect, {110, 30}));
    EXPECT_FALSE(contains(rect, {50, 70}));
    EXPECT_FALSE(contains(rect, {NAN, 30}));
    const double huge = std::numeric_limits<double>::max();
    for (const CoordinateRect& invalid :
         {CoordinateRect{0, 0, 0, 10}, CoordinateRect{huge, 0, huge, 10}, CoordinateRect{0, 0, 10, -1}}) {
        EXPECT_FALSE(invalid.isValid());
        EXPECT_FALSE(contains(invalid, {0, 0}));
    }
}

TEST(CoordinateRect, PaddingGrowsACropInsideItsBounds) {
    const CoordinateRect display{0, 0, 1000, 800};
    const CoordinateRect crop{100, 100, 200, 100};
    EXPECT_EQ(padded(crop, 0, display), crop);
    EXPECT_EQ(padded(crop, -0.0, display), crop);
    EXPECT_EQ(padded(crop, 150, display), (CoordinateRect{0, 0, 450, 350}));
    EXPECT_EQ(padded(crop, 2000, display), display);
    EXPECT_THAT([&] { padded(crop, 2000.5, display); },
                ThrowsMessage<RecordingError>(StrEq("Invalid crop or padding.")));
    EXPECT_THAT([&] { padded(crop, NAN, display); },
                ThrowsMessage<RecordingError>(StrEq("Invalid crop or padding.")));
    EXPECT_THAT(
        [&] {
            padded({0, 0, 0, 1}, 1, display);
        },
        ThrowsMessage<RecordingError>(StrEq("Invalid crop or padding.")));
    for (const CoordinateRect& outside :
         {CoordinateRect{1200, 100, 50, 50}, CoordinateRect{1000, 100, 50, 50}}) {
        EXPECT_THAT([&] { padded(outside, 0, display); },
                    ThrowsMessage<RecordingError>(StrEq("Crop does not intersect the selected display.")));
    }
}

TEST(CaptureTransform, MapsTheAreaOntoThePictureWithoutClamping) {
    const CaptureTransform transform = CaptureTransform::checked(100, 50, 800, 600, 1600, 1200);
    EXPECT_EQ(transform.videoPoint({100, 50}), (CursorPoint{0, 0}));
    EXPECT_EQ(transform.videoPoint({900, 650}), (CursorPoint{1600, 1200}));
    EXPECT_EQ(transform.videoPoint({90, 50}), (CursorPoint{-20, 0}));
    EXPECT_TRUE(transform.contains({100, 50}));
    EXPECT_FALSE(transform.contains({900, 100}));
    EXPECT_EQ(CaptureTransform::fromJSON(transform.json(), "t"), transform);
    for (const auto& make :
         std::vector<std::function<void()>>{[] { CaptureTransform::checked(NAN, 0, 1, 1, 1, 1); },
                                            [] { CaptureTransform::checked(0, 0, 0, 1, 1, 1); },
                                            [] { CaptureTransform::checked(0, 0, 1, 1, 0, 1); },
                                            [] { CaptureTransform::checked(0, 0, 1, INFINITY, 1, 1); }})
        EXPECT_THAT(make, ThrowsMessage<RecordingError>(StrEq("Invalid capture geometry.")));
}

TEST(PointerCoordinates, ResolvesEachSpaceAgainstItsFrame) {
    const CoordinateRect window{200, 100, 800, 600};
    const auto reference = CoordinateReference::checked(
        "shot-1", CaptureTransform::checked(200, 100, 800, 600, 1600, 1200), 5, 4);
    struct Case {
        const char* name;
        CursorPoint point;
        PointerCoordinateSpace space;
        bool withReference;
        std::optional<CursorPoint> result;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"global far off any display",
         {-5000, 9000},
         PointerCoordinateSpace::global,
         false,
         CursorPoint{-5000, 9000},
         ""},
        {"window point", {10, 20}, PointerCoordinateSpace::windowPoints, true, CursorPoint{210, 120}, ""},
        {"window point on the right edge",
         {800, 20},
         PointerCoordinateSpace::windowPoints,
         false,
         std::nullopt,
         "Window-relative point is outside the window."},
        {"image pixel", {1599, 600}, PointerCoordinateSpace::imagePixels, true, CursorPoint{999.5, 400}, ""},
        {"image pixel at the width",
         {1600, 600},
         PointerCoordinateSpace::imagePixels,
         true,
         std::nullopt,
         "Point is outside the referenced image."},
        {"normalized 0.999",
         {0.999, 0.5},
         PointerCoordinateSpace::normalized,
         true,
         CursorPoint{999.2, 400},
         ""},
        {"normalized 1.0",
         {1.0, 0.5},
         PointerCoordinateSpace::normalized,
         true,
         std::nullopt,
         "Point is outside the referenced image."},
        {"image pixel without reference",
         {1, 1},
         PointerCoordinateSpace::imagePixels,
         false,
         std::nullopt,
         "Screenshot-relative coordinates require coordinate_reference."},
        {"a point that is not finite",
         {NAN, 1},
         PointerCoordinateSpace::global,
         false,
         std::nullopt,
         "Invalid pointer geometry."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CoordinateReference> given =
            c.withReference ? std::optional(reference) : std::nullopt;
        if (c.result) {
            const CursorPoint resolved = PointerCoordinates::resolve(c.point, c.space, window, given);
            EXPECT_NEAR(resolved.x, c.result->x, 1e-9);
            EXPECT_NEAR(resolved.y, c.result->y, 1e-9);
        } else {
            EXPECT_THAT([&] { PointerCoordinates::resolve(c.point, c.space, window, given); },
                        ThrowsMessage<RecordingError>(StrEq(c.message)));
        }
    }
    EXPECT_THAT(
        [&] {
            PointerCoordinates::resolve({1, 1}, PointerCoordinateSpace::global, {0, 0, 0, 5}, std::nullopt);
        },
        ThrowsMessage<RecordingError>(StrEq("Invalid pointer geometry.")));

    const std::vector<CoordinateRect> displays = {{0, 0, 0, 0}, {0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
    EXPECT_NO_THROW(PointerCoordinates::validate({1500, 1000}, displays));
    for (const CursorPoint point : {CursorPoint{-5000, 9000}, CursorPoint{3360, 10}, CursorPoint{NAN, 0}})
        EXPECT_THAT(
            [&] { PointerCoordinates::validate(point, displays); },
            ThrowsMessage<RecordingError>(StrEq("Point lies outside the actual active display bounds.")));
    EXPECT_THROW(PointerCoordinates::validate({1, 1}, {}), RecordingError);
}

TEST(CoordinateReferences, KeepTheNewestUpToTheirCapacityForOneInputRevision) {
    const auto transform = CaptureTransform::checked(0, 0, 10, 10, 10, 10);
    const auto reference = [&](const char* id, std::uint64_t revision = 4) {
        return CoordinateReference::checked(id, transform, 0, revision);
    };
    const std::string notRetained =
        "Coordinate reference is not retained in this session (unknown or removed by "
        "bounded storage). Inspect the selected window and use its reference_id.";
    CoordinateReferences store(2);
    store.insert(reference("a"));
    store.insert(reference("b"));
    store.insert(reference("c"));
    store.insert(reference("b"));
    std::vector<std::string> ids;
    for (const auto& entry : store.entries())
        ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"c", "b"}));
    EXPECT_THAT([&] { store.require("a", 4); }, ThrowsMessage<RecordingError>(StrEq(notRetained)));
    EXPECT_EQ(store.require("b", 4), reference("b"));
    EXPECT_THAT(
        [&] { store.require("b", 5); },
        ThrowsMessage<RecordingError>(StrEq(
            "Coordinate reference belongs to a different input state. Input or the selected target changed; "
            "inspect the selected window and use its new reference_id.")));

    EXPECT_EQ(CoordinateReferences(0).capacity(), 1);
    EXPECT_EQ(CoordinateReferences(500).capacity(), 128);
    for (const auto& make : std::vector<std::function<void()>>{
             [&] { CoordinateReference::checked("", transform, 0, 0); },
             [&] { CoordinateReference::checked(std::string(257, 'r'), transform, 0, 0); },
             [&] { CoordinateReference::checked("r", transform, -1, 0); }})
        EXPECT_THAT(make, ThrowsMessage<RecordingError>(StrEq("Invalid coordinate reference.")));
    EXPECT_NO_THROW(CoordinateReference::checked(std::string(256, 'r'), transform, 0, 0));
    EXPECT_EQ(CoordinateReference::fromJSON(reference("j", 9).json(), "r"), reference("j", 9));
}

TEST(MoviePixels, ClipsToTheMovieAndRoundsToHalfPixels) {
    const auto transform = CaptureTransform::checked(100, 100, 200, 100, 400, 200);
    EXPECT_EQ(MoviePixels::rect({110.1, 120.3, 10, 5}, transform), (CoordinateRect{20, 40.5, 20, 10}));
    EXPECT_EQ(MoviePixels::rect({50, 90, 100, 20}, transform), (CoordinateRect{0, 0, 100, 20}));
    EXPECT_EQ(MoviePixels::rect({299.8, 150, 5, 5}, transform), std::nullopt);
    EXPECT_EQ(MoviePixels::rect({NAN, 150, 5, 5}, transform), std::nullopt);
}

TEST(CaretTrack, ThinCaretsAreWidenedAboutTheirCentreAndTravelAsSortedCompactJSON) {
    const auto transform = CaptureTransform::checked(0, 0, 1000, 1000, 1000, 1000);
    EXPECT_EQ(CaretTrack::movieRect({100, 10, 0, 16}, transform), (CoordinateRect{99.5, 10, 1, 16}));
    EXPECT_EQ(CaretTrack::movieRect({100, 10, 3, 16}, transform), (CoordinateRect{100, 10, 3, 16}));
    EXPECT_EQ(CaretTrack::movieRect({100, 10, 1, 1000}, transform), (CoordinateRect{100, 10, 1, 990}));
    for (const CoordinateRect& refused :
         {CoordinateRect{1, 1, 1, 0}, CoordinateRect{1, 1, -1, 5}, CoordinateRect{NAN, 1, 1, 5},
          CoordinateRect{1, 1, 1, INFINITY}, CoordinateRect{1, 1, 1, 1000.5}, CoordinateRect{2000, 1, 1, 5}})
        EXPECT_EQ(CaretTrack::movieRect(refused, transform), std::nullopt);

    const CoordinateRect rect{99.5, 10, 1, 16.25};
    const auto details = CaretTrack::details(rect);
    ASSERT_TRUE(details);
    EXPECT_EQ(*details, R"({"height":16.25,"width":1,"x":99.5,"y":10})");
    EXPECT_EQ(CaretTrack::rect(details), rect);
    EXPECT_EQ(CaretTrack::details({NAN, 0, 1, 1}), std::nullopt);
}

TEST(CaretReadBudget, MovesHalfwayTowardEachReadAndStopsAfterASlowOne) {
    CaretReadBudget budget(50000000);
    EXPECT_TRUE(budget.allows(0, std::nullopt));
    EXPECT_TRUE(budget.allows(0, 8000000));
    EXPECT_FALSE(budget.allows(0, 7999999));
    budget.note(0, 10000000);
    EXPECT_EQ(budget.expectedNanoseconds, 7000000);
    EXPECT_EQ(budget.reserveNanoseconds(), 14000000);

    CaretReadBudget fast(50000000);
    fast.note(5, 5);
    EXPECT_EQ(fast.expectedNanoseconds, 2000000);
    fast.note(5, 5);
    fast.note(9, 1);
    EXPECT_EQ(fast.expectedNanoseconds, 1000000);

    CaretReadBudget limit(50000000);
    limit.note(0, 50000000);
    EXPECT_FALSE(limit.stopped);
    limit.note(0, 50000001);
    EXPECT_TRUE(limit.stopped);
    EXPECT_FALSE(limit.allows(0, std::nullopt));
    EXPECT_EQ(CaretReadBudget(0).slowNanoseconds, 1000000);
}

} // namespace
