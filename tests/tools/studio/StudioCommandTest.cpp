#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Files/FileIO.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

using DodedaZid::JSONValue;
using DodedaZid::JSONParser::parse;
using DodedaZid::JSONWriter::stringify;
using WendlorinTests::ChildProcess;
using WendlorinTests::ProcessResult;
using WendlorinTests::TemporaryFolder;
namespace fs = std::filesystem;

namespace DodedaZid {
void PrintTo(const JSONValue& value, std::ostream* out) {
    *out << stringify(value);
}
} // namespace DodedaZid

namespace {

// A studio run in its own settings and data folders, so nothing of the person's is read.
class StudioCommand : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
        ::setenv("HOME", home.path().c_str(), 1);
    }

    ProcessResult call(const std::string& tool, const JSONValue& arguments) {
        return ChildProcess::run({STUDIO_PATH, "call", tool, stringify(arguments)});
    }

    // The printed result, which must be one JSON object with ok, value and text.
    static JSONValue result(const ProcessResult& run) {
        const JSONValue value = parse(run.out);
        EXPECT_TRUE(value["ok"] && value["ok"]->isBool()) << run.out;
        EXPECT_TRUE(value["value"]) << run.out;
        EXPECT_TRUE(value["text"] && value["text"]->isString()) << run.out;
        return value;
    }

    std::string makeTutorial(const std::string& name) {
        const auto plan =
            parse(PlatformKit::readFile(fs::path(WENDLORIN_SOURCE_DIR) / "examples" / "plan.json"));
        const auto folder = (home.path() / name).string();
        const auto run = call("studio_init_tutorial", JSONValue::object({{"path", folder}, {"plan", plan}}));
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        return folder;
    }

    TemporaryFolder home;
};

TEST_F(StudioCommand, ToolsListsTheOfferedToolsWithTheirSchemas) {
    const auto run = ChildProcess::run({STUDIO_PATH, "tools"});
    ASSERT_EQ(run.status, 0);
    const auto tools = parse(run.out);
    std::vector<std::string> names;
    for (const auto& tool : *tools.arrayValue()) {
        names.push_back(*tool["name"]->stringValue());
        EXPECT_TRUE(tool["description"]->isString());
        EXPECT_EQ(*tool["inputSchema"]->operator[]("type"), JSONValue("object"));
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"studio_validate", "studio_init_tutorial", "studio_enable_quality",
                                        "studio_update_document", "studio_follow_source"}));
}

TEST_F(StudioCommand, InitValidateReadPatchAndQualityOnARealTutorial) {
    const auto folder = makeTutorial("report");
    ASSERT_TRUE(fs::exists(fs::path(folder) / "tutorial.json"));

    const auto validated = result(call("studio_validate", JSONValue::object({{"tutorial", folder}})));
    EXPECT_EQ(*validated["ok"], JSONValue(true));
    EXPECT_EQ(*validated["value"]->operator[]("valid"), JSONValue(true)) << stringify(validated);

    const auto read = result(
        call("studio_update_document", JSONValue::object({{"tutorial", folder}, {"path", "tutorial.json"}})));
    const auto sha = *read["value"]->operator[]("sha256")->stringValue();
    const auto before = PlatformKit::readFile(fs::path(folder) / "tutorial.json");
    EXPECT_EQ(sha.size(), 64u);

    const auto patch = JSONValue::array(
        {JSONValue::object({{"op", "replace"}, {"path", "/title"}, {"value", "Export the report"}})});
    const auto patched =
        call("studio_update_document",
             JSONValue::object(
                 {{"tutorial", folder}, {"path", "tutorial.json"}, {"sha256", sha}, {"patch", patch}}));
    EXPECT_EQ(patched.status, 0) << patched.out;
    const auto after = PlatformKit::readFile(fs::path(folder) / "tutorial.json");
    EXPECT_NE(after, before);
    EXPECT_EQ(*parse(after)["title"], JSONValue("Export the report"));

    // The same digest again is stale now: refused, nothing written.
    const auto stale =
        call("studio_update_document",
             JSONValue::object(
                 {{"tutorial", folder}, {"path", "tutorial.json"}, {"sha256", sha}, {"patch", patch}}));
    EXPECT_EQ(stale.status, 2);
    EXPECT_EQ(*result(stale)["ok"], JSONValue(false));
    EXPECT_EQ(PlatformKit::readFile(fs::path(folder) / "tutorial.json"), after);

    // A new tutorial has its quality contract already; without one it is turned on.
    const auto present = result(call("studio_enable_quality", JSONValue::object({{"tutorial", folder}})));
    EXPECT_EQ(*present["value"]->operator[]("status"), JSONValue("present"));
    const auto current =
        *result(call("studio_update_document",
                     JSONValue::object({{"tutorial", folder}, {"path", "tutorial.json"}})))["value"];
    ASSERT_EQ(call("studio_update_document",
                   JSONValue::object({{"tutorial", folder},
                                      {"path", "tutorial.json"},
                                      {"sha256", *current["sha256"]},
                                      {"patch", JSONValue::array({JSONValue::object(
                                                    {{"op", "remove"}, {"path", "/quality"}})})}}))
                  .status,
              0);
    const auto enabled = result(call("studio_enable_quality", JSONValue::object({{"tutorial", folder}})));
    EXPECT_EQ(*enabled["value"]->operator[]("status"), JSONValue("enabled"));
    const auto again = result(call("studio_enable_quality", JSONValue::object({{"tutorial", folder}})));
    EXPECT_EQ(*again["value"]->operator[]("status"), JSONValue("present"));
}

TEST_F(StudioCommand, FollowSourceCatchesACopyUpWithItsSource) {
    const auto source = makeTutorial("source");
    const auto copy = makeTutorial("copy");
    const auto sourceId =
        *parse(PlatformKit::readFile(fs::path(source) / "tutorial.json"))["id"]->stringValue();

    // Not a copy yet.
    const auto refused = call("studio_follow_source", JSONValue::object({{"tutorial", copy}}));
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(*result(refused)["text"],
              JSONValue(copy + " was not made from another tutorial: its tutorial.json has no madeFrom."));

    // Mark it as made from the source, with no fingerprints: every scene counts as added.
    const auto mark = JSONValue::array({JSONValue::object(
        {{"op", "add"}, {"path", "/madeFrom"}, {"value", JSONValue::object({{"tutorial", sourceId}})}})});
    ASSERT_EQ(call("studio_update_document",
                   JSONValue::object({{"tutorial", copy}, {"path", "tutorial.json"}, {"patch", mark}}))
                  .status,
              0);
    const auto followed = result(call("studio_follow_source", JSONValue::object({{"tutorial", copy}})));
    ASSERT_EQ(*followed["ok"], JSONValue(true)) << stringify(followed);
    EXPECT_EQ(*followed["value"]->operator[]("state"), JSONValue("up-to-date"));
    const auto record = *parse(PlatformKit::readFile(fs::path(copy) / "tutorial.json"))["madeFrom"];
    EXPECT_EQ(record["script"]->objectValue()->count(), 3u);
}

TEST_F(StudioCommand, RefusalsGiveAClearMessageAndAFailureStatus) {
    const auto folder = makeTutorial("refusals");
    const auto before = PlatformKit::readFile(fs::path(folder) / "tutorial.json");
    struct Case {
        std::vector<std::string> arguments;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{"call", "studio_nothing", "{}"},
         "studio_nothing is not a studio tool. Run `studio tools` to list the tools."},
        {{"call", "studio_import_take", "{}"},
         "studio_import_take is not a tool for agents: the command `wendlorin record PROJECT SCENE` records "
         "a scene "
         "from the steps in its plan, and prepares, runs and imports the take itself."},
        {{"call", "studio_framing_context", "{}"},
         "studio_framing_context is not a tool for agents. Check a scene's edit with studio_edit_check and "
         "change it "
         "with studio_edit; studio_look shows it."},
        {{"call", "studio_validate", "{"},
         "The arguments of studio_validate are not JSON: Invalid JSON at byte 1: expected a key"},
        {{"call", "studio_validate", "{}"}, "arguments.tutorial: is required."},
        {{"call", "studio_validate", R"({"tutorial": 3})"}, "arguments.tutorial: must be string."},
        {{"call", "studio_update_document",
          stringify(JSONValue::object({{"tutorial", folder}, {"path", "../x.json"}}))},
         "Expected tutorial.json, scenes/<scene>/scene.json or scenes/<scene>/takes/<take>.json, not "
         "../x.json."},
        {{"call", "studio_update_document",
          stringify(JSONValue::object({{"tutorial", folder},
                                       {"path", "tutorial.json"},
                                       {"content", JSONValue::object({})},
                                       {"patch", JSONValue::array({})}}))},
         "Give either content or patch, not both."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[1] + " " + c.arguments.back());
        std::vector<std::string> argv = {STUDIO_PATH};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto run = ChildProcess::run(argv);
        EXPECT_EQ(run.status, 2);
        const auto printed = result(run);
        EXPECT_EQ(*printed["ok"], JSONValue(false));
        EXPECT_EQ(*printed["text"], JSONValue(c.text));
    }
    EXPECT_EQ(PlatformKit::readFile(fs::path(folder) / "tutorial.json"), before);
    EXPECT_EQ(ChildProcess::run({STUDIO_PATH, "frobnicate"}).status, 2);
}

TEST_F(StudioCommand, MCPServesInitializeListAndCallOverAPipe) {
    const auto folder = makeTutorial("mcp");
    ChildProcess server({STUDIO_PATH, "mcp", "--recorder", "/usr/bin/true"});
    server.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
                 R"("capabilities":{},"clientInfo":{"name":"test","version":"1"}}})"
                 "\n");
    const auto initialized = parse(server.readLine());
    EXPECT_EQ(*initialized["id"], JSONValue(1));
    EXPECT_EQ(*initialized["result"]->operator[]("protocolVersion"), JSONValue("2025-06-18"));
    EXPECT_TRUE(initialized["result"]->operator[]("capabilities")->operator[]("tools"));

    // A notification gets no answer: the next line answers the list request.
    server.write("{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n");
    server.write("{\"jsonrpc\":\"2.0\",\"id\":\"list\",\"method\":\"tools/list\"}\n");
    const auto listed = parse(server.readLine());
    EXPECT_EQ(*listed["id"], JSONValue("list"));
    EXPECT_EQ(listed["result"]->operator[]("tools")->arrayValue()->size(), 5u);

    server.write(
        stringify(JSONValue::object(
            {{"jsonrpc", "2.0"},
             {"id", 3},
             {"method", "tools/call"},
             {"params", JSONValue::object({{"name", "studio_validate"},
                                           {"arguments", JSONValue::object({{"tutorial", folder}})}})}})) +
        "\n");
    const auto called = parse(server.readLine());
    const auto& callResult = *called["result"];
    EXPECT_EQ(*callResult["isError"], JSONValue(false));
    EXPECT_EQ(*callResult["structuredContent"]->operator[]("value")->operator[]("valid"), JSONValue(true));
    EXPECT_EQ(*callResult["content"]->arrayValue()->at(0)["type"], JSONValue("text"));

    server.write("{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"tools/"
                 "call\",\"params\":{\"name\":\"studio_finish_take\"}}\n");
    const auto refused = parse(server.readLine());
    EXPECT_EQ(*refused["result"]->operator[]("isError"), JSONValue(true));

    server.write("{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"resources/list\"}\n");
    EXPECT_EQ(*parse(server.readLine())["error"]->operator[]("code"), JSONValue(-32601));
    server.write("not json\n");
    EXPECT_EQ(*parse(server.readLine())["error"]->operator[]("code"), JSONValue(-32700));

    const auto ended = server.finish();
    EXPECT_EQ(ended.status, 0);
}

TEST_F(StudioCommand, MCPEndsCleanlyOnTerminate) {
    ChildProcess server({STUDIO_PATH, "mcp"});
    server.write("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n");
    EXPECT_EQ(*parse(server.readLine())["result"], JSONValue::object({}));
    ::kill(server.pid(), SIGTERM);
    const auto ended = server.finish();
    EXPECT_EQ(ended.status, 0);
}

} // namespace
