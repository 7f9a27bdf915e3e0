#include "SceneTestSupport.h"

#include "DodedaZid/Model/CameraEdits.h"

#include <unordered_set>

using namespace DodedaZid;
using SceneTests::compact;
using SceneTests::failure;
using SceneTests::parse;

namespace {

CameraEdits readEdits(const std::string& text) {
    return CameraEdits::fromJSON(parse(text), "$.cameraEdits");
}

const std::string shot = R"({"at":{"event":"e"},"view":"canvas"})";

std::string repeated(const std::string& element, int count) {
    std::string list = "[";
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + element;
    return list + "]";
}

} // namespace

TEST(CameraEdits, ReadsAndWritesLeftOutMovesAndShots) {
    const CameraEdits empty = readEdits("{}");
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(compact(empty.json()), "{}");
    EXPECT_TRUE(readEdits(R"({"off":[],"shots":[]})").isEmpty());

    const CameraEdits edits = readEdits(
        R"({"shots":[{"at":{"event":"e2"},"view":"window"}],"off":[{"event":"e1"},{"wide":true,"take":"t2","event":"e3"},{"event":"e4","wide":false,"take":null}]})");
    EXPECT_FALSE(edits.isEmpty());
    EXPECT_EQ(compact(edits.json()),
              R"({"off":[{"event":"e1"},{"event":"e3","take":"t2","wide":true},{"event":"e4"}],"shots":[{"at":{"event":"e2"},"view":"window"}]})");
    EXPECT_EQ(readEdits(compact(edits.json())), edits);
}

TEST(CameraEdits, RefusesWithThePathOfTheFirstFault) {
    const std::vector<SceneTests::Refusal> cases = {
        {"[]", "$.cameraEdits: must be an object."},
        {R"({"off":null})", "$.cameraEdits.off: must be an array."},
        {R"({"off":[{"event":""}]})", "$.cameraEdits.off[0].event: the event of the automatic zoom to leave out."},
        // The empty event is tested last.
        {R"({"off":[{"event":"","take":3}]})", "$.cameraEdits.off[0].take: must be string or null."},
        {R"({"off":[{"event":"e","wide":1}]})", "$.cameraEdits.off[0].wide: must be boolean."},
        {R"({"shots":[{"at":{"event":"e"},"view":"canvas"},"x"]})", "$.cameraEdits.shots[1]: must be an object."},
        {R"({"shots":[{"at":{"event":"e"}}]})", "$.cameraEdits.shots[0].view: required."},
        {R"({"off":)" + repeated(R"({"event":"e"})", 301) + "}", "$.cameraEdits.off: at most 300."},
        {R"({"shots":)" + repeated(shot, 301) + "}", "$.cameraEdits.shots: at most 300."},
        // Sizes are tested after both lists are read, and the left-out moves first.
        {R"({"off":)" + repeated(R"({"event":"e"})", 301) + R"(,"shots":[5]})", "$.cameraEdits.shots[0]: must be an object."},
        {R"({"off":)" + repeated(R"({"event":"e"})", 301) + R"(,"shots":)" + repeated(shot, 301) + "}",
         "$.cameraEdits.off: at most 300."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(failure([&] { readEdits(c.text); }), c.message);
    }
    EXPECT_EQ(readEdits(R"({"off":)" + repeated(R"({"event":"e"})", 300) + R"(,"shots":)" + repeated(shot, 300) + "}")
                  .off.size(),
              300u);
}

TEST(CameraEdits, LeftOutMovesCompareAndHashByEveryField) {
    const CameraEdits::Off absent{"e", std::nullopt, false};
    const CameraEdits::Off emptyTake{"e", std::string(), false};
    EXPECT_NE(absent, emptyTake);
    const std::unordered_set<CameraEdits::Off> moves = {absent, emptyTake, CameraEdits::Off{"e", std::nullopt, false},
                                                        CameraEdits::Off{"e", std::nullopt, true}};
    EXPECT_EQ(moves.size(), 3u);
}
