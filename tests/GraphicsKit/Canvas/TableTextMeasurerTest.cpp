#include "GraphicsKit/Canvas/TableTextMeasurer.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/System/SystemError.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace GraphicsKit;
using WendlorinTests::TemporaryFolder;

TEST(TableTextMeasurer, SumsWidthsPerScalarWithTheSpacingOncePerScalar) {
    TemporaryFolder folder;
    std::ofstream(folder.path() / "widths.json")
        << R"({"fallback":600,"weights":{"400":{"a":400},"700":{"a":500,"é":700}}})";
    const auto measurer = TableTextMeasurer::contentsOf(folder.path() / "widths.json");
    EXPECT_EQ(measurer.width("ab", {FontRole::body, 700, 20}, 0), 22);
    EXPECT_EQ(measurer.width("ab", {FontRole::title, 700, 20}, 1.5), 25);
    EXPECT_EQ(measurer.width("", {FontRole::body, 700, 20}, 3), 0);
    EXPECT_EQ(measurer.width("aa", {FontRole::body, 300, 10}, 0), 12);  // no table: fallback
    EXPECT_EQ(measurer.width("é", {FontRole::body, 700, 10}, 0), 7);
    // A base letter with a combining mark counts as two scalars.
    EXPECT_EQ(measurer.width("e\u0301", {FontRole::body, 700, 10}, 1), 14);
    // Written back in the same form.
    EXPECT_EQ(TableTextMeasurer::Table::read(measurer.table().json()), measurer.table());
}

TEST(TableTextMeasurer, RefusesTablesOfAnotherShape) {
    const char* cases[][2] = {
        {R"({"weights":{}})", "$.fallback: is required."},
        {R"({"fallback":"600","weights":{}})", "$.fallback: must be number."},
        {R"({"fallback":600})", "$.weights: is required."},
        {R"({"fallback":600,"weights":{"400":{"a":"wide"}}})", "$.weights.400.a: must be number."},
        {R"([])", "$: must be object."},
    };
    for (const auto& [text, message] : cases)
        EXPECT_THAT([&] { TableTextMeasurer::Table::read(DodedaZid::JSONParser::parse(text)); },
                    testing::ThrowsMessage<DodedaZid::StudioError>(testing::StrEq(message)))
            << text;
    TemporaryFolder folder;
    EXPECT_THROW(TableTextMeasurer::contentsOf(folder.path() / "missing.json"), PlatformKit::SystemError);
    EXPECT_THROW(TableTextMeasurer::contentsOf(folder.path()), PlatformKit::SystemError);
}
