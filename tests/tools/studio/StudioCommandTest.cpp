#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "tests/Support/ChildProcess.h"
#include "tools/studio/MCPServer.h"
#include "tools/studio/ToolCatalog.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <functional>
#include <optional>
#include <thread>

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

// A `studio call` as the studio's engine client reads it: the exit status 0 is an ok
// answer, 1 an answer that is not ok, any other status (a signal's too) a failure whose
// message quotes the error text, or standard output when that is empty; the value is
// standard output parsed as JSON, absent when it does not parse, and the text is standard
// output, or the error text when standard output is empty.
struct ToolAnswer {
    enum class Kind { ok, notOk, failed };
    Kind kind = Kind::failed;
    std::optional<JSONValue> value;
    std::string text;
    // The failure message, or the answer's "message" member, or its text trimmed.
    std::string message;
};

std::ostream& operator<<(std::ostream& out, ToolAnswer::Kind kind) {
    return out << (kind == ToolAnswer::Kind::ok ? "ok" : kind == ToolAnswer::Kind::notOk ? "not ok" : "failed");
}

ToolAnswer decode(const std::string& tool, const ProcessResult& run) {
    ToolAnswer answer;
    if (run.status != 0 && run.status != 1) {
        answer.message = "`studio call " + tool + "` failed: " + (run.err.empty() ? run.out : run.err);
        return answer;
    }
    answer.kind = run.status == 0 ? ToolAnswer::Kind::ok : ToolAnswer::Kind::notOk;
    try {
        answer.value = parse(run.out);
    } catch (const DodedaZid::StudioError&) {
    }
    answer.text = run.out.empty() ? run.err : run.out;
    const JSONValue* message = answer.value ? (*answer.value)["message"] : nullptr;
    if (message && message->isString()) {
        answer.message = *message->stringValue();
    } else {
        const auto first = answer.text.find_first_not_of(" \t\r\n");
        const auto last = answer.text.find_last_not_of(" \t\r\n");
        answer.message = first == std::string::npos ? "" : answer.text.substr(first, last - first + 1);
    }
    return answer;
}

// A studio run in its own settings and data folders, so nothing of the person's is read.
class StudioCommand : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
        ::setenv("HOME", home.path().c_str(), 1);
    }

    static ProcessResult call(const std::string& tool, const JSONValue& arguments) {
        return ChildProcess::run({STUDIO_PATH, "call", tool, stringify(arguments)});
    }

    // The answer of a call that must be ok.
    static JSONValue value(const std::string& tool, const JSONValue& arguments) {
        const auto run = call(tool, arguments);
        const auto answer = decode(tool, run);
        EXPECT_EQ(answer.kind, ToolAnswer::Kind::ok) << answer.message;
        EXPECT_TRUE(answer.value) << run.out;
        return answer.value.value_or(JSONValue(nullptr));
    }

    static JSONValue plan() {
        return parse(PlatformKit::readFile(fs::path(WENDLORIN_SOURCE_DIR) / "examples" / "plan.json"));
    }

    std::string makeTutorial(const std::string& name) {
        const auto folder = (home.path() / name).string();
        value("studio_init_tutorial", JSONValue::object({{"path", folder}, {"plan", plan()}}));
        return folder;
    }

    static JSONValue at(const std::string& folder, const std::string& path = "tutorial.json") {
        return JSONValue::object({{"tutorial", folder}, {"path", path}});
    }

    TemporaryFolder home;
};

TEST_F(StudioCommand, ToolsListsTheOfferedToolsWithTheirSchemas) {
    const auto run = ChildProcess::run({STUDIO_PATH, "tools"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto tools = parse(run.out);
    std::vector<std::string> names;
    for (const auto& tool : *tools.arrayValue()) {
        names.push_back(*tool["name"]->stringValue());
        EXPECT_TRUE(tool["description"]->isString());
        EXPECT_EQ(*tool["inputSchema"]->operator[]("type"), JSONValue("object"));
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"studio_validate", "studio_init_tutorial", "studio_enable_quality",
                                        "studio_update_document", "studio_follow_source",
                                        "studio_analyze_picture"}));
    // Anything else after "tools" is a failure with its text on the error stream.
    const auto wrong = ChildProcess::run({STUDIO_PATH, "tools", "extra"});
    EXPECT_GE(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find("usage: studio"), std::string::npos);
}

// Every tool through `studio call`, read the way the studio's engine client reads it.
TEST_F(StudioCommand, EachToolAnswersInTheClientsTerms) {
    using Kind = ToolAnswer::Kind;
    const auto folder = (home.path() / "report").string();
    const auto copy = makeTutorial("copy");
    const auto empty = home.path() / "empty";
    fs::create_directories(empty);
    struct Case {
        std::string name;
        std::string tool;
        std::function<JSONValue()> arguments;
        Kind kind;
        // The answer's message (or, for a failure, the failure's).
        std::string message;
        std::function<void(const JSONValue&)> check = [](const JSONValue&) {};
    };
    std::string sha;
    const auto title = JSONValue::array(
        {JSONValue::object({{"op", "replace"}, {"path", "/title"}, {"value", "Export the report"}})});
    const std::vector<Case> cases = {
        {"a tutorial from the plan", "studio_init_tutorial",
         [&] { return JSONValue::object({{"path", folder}, {"plan", plan()}}); }, Kind::ok,
         "Created the tutorial " + folder + ".",
         [&](const JSONValue& value) { EXPECT_EQ(*value["tutorial"], JSONValue(folder)); }},
        {"a valid project", "studio_validate", [&] { return JSONValue::object({{"tutorial", folder}}); }, Kind::ok,
         "The project is valid: 3 scenes, 0 takes.",
         [](const JSONValue& value) { EXPECT_EQ(*value["valid"], JSONValue(true)); }},
        {"an invalid project: its report, not ok", "studio_validate",
         [&] { return JSONValue::object({{"tutorial", empty.string()}}); }, Kind::notOk,
         "The project is not valid: tutorial.json: file is missing.",
         [](const JSONValue& value) {
             EXPECT_EQ(*value["valid"], JSONValue(false));
             EXPECT_EQ(*value["errors"], JSONValue::array({"tutorial.json: file is missing."}));
         }},
        {"a read with its digest", "studio_update_document", [&] { return at(folder); }, Kind::ok,
         "tutorial.json read.",
         [&](const JSONValue& value) {
             sha = *value["sha256"]->stringValue();
             EXPECT_EQ(sha.size(), 64u);
         }},
        {"a patch under that digest", "studio_update_document",
         [&] {
             auto arguments = at(folder);
             arguments.objectValue()->set("sha256", sha);
             arguments.objectValue()->set("patch", title);
             return arguments;
         },
         Kind::ok, "tutorial.json updated.",
         [](const JSONValue& value) { EXPECT_EQ(*value["changed"], JSONValue(true)); }},
        {"the same digest again is stale", "studio_update_document",
         [&] {
             auto arguments = at(folder);
             arguments.objectValue()->set("sha256", sha);
             arguments.objectValue()->set("patch", title);
             return arguments;
         },
         Kind::failed,
         "`studio call studio_update_document` failed: tutorial.json changed on disk since you read it. Read "
         "it again, apply your change to the current version and retry.\n"},
        {"the quality contract already on", "studio_enable_quality",
         [&] { return JSONValue::object({{"tutorial", folder}}); }, Kind::ok,
         "The tutorial already has a quality contract.",
         [](const JSONValue& value) { EXPECT_EQ(*value["status"], JSONValue("present")); }},
        {"following a source from a tutorial that is no copy", "studio_follow_source",
         [&] { return JSONValue::object({{"tutorial", copy}}); }, Kind::failed,
         "`studio call studio_follow_source` failed: " + copy +
             " was not made from another tutorial: its tutorial.json has no madeFrom.\n"},
        {"a refused argument", "studio_validate", [] { return parse(R"({"tutorial": 3})"); }, Kind::failed,
         "`studio call studio_validate` failed: arguments.tutorial: must be string.\n"},
        {"an unknown tool", "studio_nothing", [] { return JSONValue::object({}); }, Kind::failed,
         "`studio call studio_nothing` failed: studio_nothing is not a studio tool. Run `studio tools` to "
         "list the tools.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = call(c.tool, c.arguments());
        const auto answer = decode(c.tool, run);
        ASSERT_EQ(answer.kind, c.kind) << run.out << run.err;
        EXPECT_EQ(answer.message, c.message);
        if (c.kind == Kind::failed) {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            continue;
        }
        ASSERT_TRUE(answer.value) << run.out;
        EXPECT_EQ(answer.text, run.out);
        c.check(*answer.value);
    }
    EXPECT_EQ(*parse(PlatformKit::readFile(fs::path(folder) / "tutorial.json"))["title"],
              JSONValue("Export the report"));
}

TEST_F(StudioCommand, ProgressLinesGoToTheErrorStream) {
    const auto folder = (home.path() / "progress").string();
    const auto run = call("studio_init_tutorial", JSONValue::object({{"path", folder}, {"plan", plan()}}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "0% Checking the plan\n100% Tutorial created\n");
    EXPECT_EQ(*parse(run.out)["tutorial"], JSONValue(folder));
}

// The client stops a call by terminating it: the tool ends at once, even while it waits
// for a project lock someone else holds, and the call reads as a failure.
TEST_F(StudioCommand, TerminatingACallStopsTheToolAsAFailure) {
    const auto folder = makeTutorial("terminated");
    const auto before = PlatformKit::readFile(fs::path(folder) / "tutorial.json");
    const auto held = DodedaZid::ProjectDisk::lock(folder, 1);
    auto arguments = at(folder);
    arguments.objectValue()->set(
        "patch", JSONValue::array({JSONValue::object({{"op", "replace"}, {"path", "/title"}, {"value", "x"}})}));
    ChildProcess child({STUDIO_PATH, "call", "studio_update_document", stringify(arguments)});
    // Wait until the child runs the studio itself rather than the test's copy of itself.
    const fs::path executable = "/proc/" + std::to_string(child.pid()) + "/exe";
    for (std::error_code error; fs::read_symlink(executable, error).filename() != "studio" && !error;)
        std::this_thread::yield();
    ::kill(child.pid(), SIGTERM);
    const auto run = child.finish();
    EXPECT_EQ(run.status, 128 + SIGTERM);
    const auto answer = decode("studio_update_document", run);
    EXPECT_EQ(answer.kind, ToolAnswer::Kind::failed);
    EXPECT_EQ(answer.message.rfind("`studio call studio_update_document` failed: ", 0), 0u);
    EXPECT_TRUE(held.isHeld());
    EXPECT_EQ(PlatformKit::readFile(fs::path(folder) / "tutorial.json"), before);
}

TEST_F(StudioCommand, FollowSourceCatchesACopyUpWithItsSource) {
    const auto source = makeTutorial("source");
    const auto copy = makeTutorial("copy");
    const auto sourceId =
        *parse(PlatformKit::readFile(fs::path(source) / "tutorial.json"))["id"]->stringValue();

    // Mark it as made from the source, with no fingerprints: every scene counts as added.
    const auto mark = JSONValue::array({JSONValue::object(
        {{"op", "add"}, {"path", "/madeFrom"}, {"value", JSONValue::object({{"tutorial", sourceId}})}})});
    auto arguments = at(copy);
    arguments.objectValue()->set("patch", mark);
    value("studio_update_document", arguments);
    const auto followed = value("studio_follow_source", JSONValue::object({{"tutorial", copy}}));
    EXPECT_EQ(*followed["state"], JSONValue("up-to-date"));
    EXPECT_EQ(*followed["message"], JSONValue("The copy now follows " + sourceId + "."));
    const auto record = *parse(PlatformKit::readFile(fs::path(copy) / "tutorial.json"))["madeFrom"];
    EXPECT_EQ(record["script"]->objectValue()->count(), 3u);
}

TEST_F(StudioCommand, QualityContractIsTurnedOnWhenMissing) {
    const auto folder = makeTutorial("quality");
    const auto current = value("studio_update_document", at(folder));
    auto arguments = at(folder);
    arguments.objectValue()->set("sha256", *current["sha256"]);
    arguments.objectValue()->set(
        "patch", JSONValue::array({JSONValue::object({{"op", "remove"}, {"path", "/quality"}})}));
    value("studio_update_document", arguments);
    const auto tutorial = JSONValue::object({{"tutorial", folder}});
    EXPECT_EQ(*value("studio_enable_quality", tutorial)["status"], JSONValue("enabled"));
    EXPECT_EQ(*value("studio_enable_quality", tutorial)["status"], JSONValue("present"));
}

TEST_F(StudioCommand, RefusalsGiveAClearMessageOnTheErrorStream) {
    const auto folder = makeTutorial("refusals");
    const auto before = PlatformKit::readFile(fs::path(folder) / "tutorial.json");
    struct Case {
        std::vector<std::string> arguments;
        std::string text;
    };
    const std::vector<Case> cases = {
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
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.text + "\n");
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
    EXPECT_EQ(listed["result"]->operator[]("tools")->arrayValue()->size(), 6u);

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
    EXPECT_EQ(*callResult["structuredContent"]->operator[]("ok"), JSONValue(true));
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

// Careless or hostile arguments: each is refused with its own message, or handled whole,
// and never hangs, crashes or works on another folder than the one named.
TEST_F(StudioCommand, HostileArgumentsAreRefusedOrHandledWhole) {
    const auto folder = makeTutorial("hostile");
    const auto file = fs::path(folder) / "tutorial.json";

    // A NUL would cut the path short: refused, and no folder is made.
    const auto cut = home.path() / "cut";
    const auto nul = call("studio_init_tutorial",
                          JSONValue::object({{"path", cut.string() + std::string(1, '\0') + "x"}, {"plan", plan()}}));
    EXPECT_EQ(nul.status, 2);
    EXPECT_EQ(nul.err, "arguments.path: must not contain a NUL character.\n");
    EXPECT_FALSE(fs::exists(cut));

    // The digest is expectedSha256, as the messages name it, or sha256; null creates.
    const auto read = value("studio_update_document", at(folder));
    const auto keys = read["document"]->objectValue()->keys();
    auto patch = at(folder);
    patch.objectValue()->set("expectedSha256", *read["sha256"]);
    patch.objectValue()->set(
        "patch", JSONValue::array({JSONValue::object({{"op", "replace"}, {"path", "/title"}, {"value", "New title"}})}));
    value("studio_update_document", patch);
    // The replaced key stays where it stood.
    EXPECT_EQ(parse(PlatformKit::readFile(file)).objectValue()->keys(), keys);
    auto both = at(folder);
    both.objectValue()->set("expectedSha256", nullptr);
    both.objectValue()->set("sha256", nullptr);
    EXPECT_EQ(call("studio_update_document", both).err, "Give expectedSha256 or its other name sha256, not both.\n");
    // Null is no digest: the patch applies to the current version.
    auto current = at(folder);
    current.objectValue()->set("expectedSha256", nullptr);
    current.objectValue()->set(
        "patch", JSONValue::array({JSONValue::object({{"op", "replace"}, {"path", "/title"}, {"value", "Newer"}})}));
    EXPECT_EQ(*value("studio_update_document", current)["changed"], JSONValue(true));

    // A patch that doubles the document forty times is refused before it is large, with
    // nothing written.
    JSONValue::Array doubling = {
        JSONValue::object({{"op", "add"}, {"path", "/zz"}, {"value", JSONValue::array({"x"})}})};
    for (int i = 0; i < 40; ++i)
        doubling.push_back(JSONValue::object({{"op", "copy"}, {"from", "/zz"}, {"path", "/zz/-"}}));
    const auto before = PlatformKit::readFile(file);
    auto doubled = at(folder);
    doubled.objectValue()->set("patch", JSONValue(doubling));
    const auto refused = call("studio_update_document", doubled);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find(": the patched document would be larger than 8 MiB."), std::string::npos)
        << refused.err;
    EXPECT_EQ(PlatformKit::readFile(file), before);

    // A sparse 3 GB document is refused unread.
    const auto large = makeTutorial("large");
    fs::resize_file(fs::path(large) / "tutorial.json", 3'000'000'000);
    const auto oversize = call("studio_update_document", at(large));
    EXPECT_EQ(oversize.status, 2);
    EXPECT_EQ(oversize.err, "tutorial.json: exceeds 8 MiB\n");
    const auto check = decode("studio_validate", call("studio_validate", JSONValue::object({{"tutorial", large}})));
    EXPECT_EQ(check.kind, ToolAnswer::Kind::notOk);
    EXPECT_EQ(check.message, "The project is not valid: tutorial.json: exceeds 8 MiB");
}

// FIFOs where documents are expected are refused at once, never opened for a wait.
TEST_F(StudioCommand, FIFOsInPlaceOfDocumentsDoNotHang) {
    const auto parent = home.path() / "levels";
    fs::create_directories(parent);
    ASSERT_EQ(::mkfifo((parent / "wendlorin-project.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((parent / "wendlorin-collection.json").c_str(), 0600), 0);
    const auto folder = (parent / "below").string();
    const auto made = call("studio_init_tutorial", JSONValue::object({{"path", folder}, {"plan", plan()}}));
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "tutorial.json"));

    const auto copy = makeTutorial("fifo-copy");
    fs::remove(fs::path(copy) / "tutorial.json");
    ASSERT_EQ(::mkfifo((fs::path(copy) / "tutorial.json").c_str(), 0600), 0);
    const auto followed = call("studio_follow_source", JSONValue::object({{"tutorial", copy}}));
    EXPECT_EQ(followed.status, 2);
    EXPECT_EQ(followed.err, "[Errno 2] No such file or directory: '" + copy + "/tutorial.json'\n");
    const auto read = value("studio_update_document", at(copy));
    EXPECT_EQ(*read["exists"], JSONValue(false));
    const auto check = decode("studio_validate", call("studio_validate", JSONValue::object({{"tutorial", copy}})));
    EXPECT_EQ(check.kind, ToolAnswer::Kind::notOk);
}

// The server answers what it cannot take with an error and goes on with the next line.
TEST_F(StudioCommand, MCPRefusesWhatItCannotTakeAndServesOn) {
    ChildProcess server({STUDIO_PATH, "mcp"});
    server.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"1999-01-01"}})"
                 "\n");
    EXPECT_EQ(*parse(server.readLine())["result"]->operator[]("protocolVersion"), JSONValue("2025-06-18"));
    server.write(R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})"
                 "\n");
    EXPECT_EQ(*parse(server.readLine())["result"]->operator[]("protocolVersion"), JSONValue("2025-03-26"));

    // A line longer than 64 MiB.
    server.write(std::string(64 * 1'048'576 + 1, ' ') + "\n");
    const auto tooLong = parse(server.readLine());
    EXPECT_EQ(*tooLong["error"]->operator[]("code"), JSONValue(-32700));
    EXPECT_EQ(*tooLong["error"]->operator[]("message"),
              JSONValue("Parse error: a message longer than 64 MiB was refused."));
    server.write("{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\"}\n");
    EXPECT_EQ(*parse(server.readLine())["id"], JSONValue(3));
    EXPECT_EQ(server.finish().status, 0);
}

// Whatever a tool throws becomes a failed result; the server answers it and serves on.
TEST(StudioTools, AnyExceptionOfAToolIsAFailedResult) {
    Studio::ToolCatalog catalog;
    int calls = 0;
    catalog.add({"studio_validate", "Throws.", parse(R"({"type":"object"})"),
                 [&](const JSONValue&, const Studio::ToolContext&) -> Studio::ToolOutcome {
                     if (++calls == 1)
                         throw std::bad_alloc();
                     throw std::runtime_error("out of range");
                 }});
    const auto first = Studio::callTool(catalog, "studio_validate", JSONValue::object({}), Studio::ToolContext());
    EXPECT_EQ(first.status, Studio::CallResult::Status::failed);
    EXPECT_EQ(first.text, "Not enough memory to finish studio_validate.");
    Studio::MCPServer server(catalog, nullptr);
    const auto reply = server.answer(
        R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"studio_validate","arguments":{}}})");
    ASSERT_TRUE(reply);
    const auto result = *parse(*reply)["result"];
    EXPECT_EQ(*result["isError"], JSONValue(true));
    EXPECT_EQ(*result["content"]->arrayValue()->at(0)["text"], JSONValue("studio_validate failed: out of range"));
    EXPECT_EQ(*parse(*server.answer(R"({"jsonrpc":"2.0","id":8,"method":"ping"})"))["id"], JSONValue(8));
}

TEST_F(StudioCommand, MCPEndsCleanlyOnTerminate) {
    ChildProcess server({STUDIO_PATH, "mcp"});
    server.write("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n");
    EXPECT_EQ(*parse(server.readLine())["result"], JSONValue::object({}));
    ::kill(server.pid(), SIGTERM);
    const auto ended = server.finish();
    EXPECT_EQ(ended.status, 0);
}

// The picture analysis of an imported take and of a clip take: written with its counts, then
// current with nothing written, refused once the movie changed, and written again when forced.
TEST_F(StudioCommand, AnalyzePictureKeepsSidecarsCurrent) {
    const auto folder = makeTutorial("pictures");
    const fs::path root = folder;
    const auto movie = home.path() / "movie.mov";
    const auto made = ChildProcess::run(
        {WENDLORIN_FFMPEG, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
         "color=c=white:s=320x180:r=10[bg];color=c=black:s=20x20:r=10[box];[bg][box]overlay=x='10+n*5':y=20", "-t",
         "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", movie.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string movieBytes = PlatformKit::readFile(movie);
    const std::string activity = R"({"schemaVersion": 1, "timebase": "exported_video", "video": "tutorial.mov",
      "durationNanoseconds": 1000000000, "entries": []})";
    const auto write = [&](const std::string& path, const std::string& bytes) {
        fs::create_directories((root / path).parent_path());
        PlatformKit::writeFileAtomically(root / path, bytes);
    };
    const std::string take = "scenes/open-report/takes/t1";
    write(take + ".json", R"({"status": "complete", "path": ")" + take + R"(/tutorial.mov"})");
    write(take + "/tutorial.mov", movieBytes);
    write(take + "/activity.json", activity);
    write(take + "/adapter-import.json",
          R"({"sceneId": "open-report", "takeId": "t1", "packageHashes": {"activity.json": ")" +
              PlatformKit::sha256Hex(activity) + R"(", "tutorial.mov": ")" + PlatformKit::sha256Hex(movieBytes) +
              R"("}})");
    write("clips/demo.mov", movieBytes);
    write("clips.json", R"({"clips": [{"file": "clips/demo.mov"}]})");
    write("scenes/open-report/takes/c1.json", R"({"status": "complete", "path": "clips/demo.mov"})");

    const auto one = [&](const std::string& takeId, bool force = false) {
        return JSONValue::object({{"tutorial", folder}, {"scene", "open-report"}, {"take", takeId}, {"force", force}});
    };
    const auto sidecar = root / (take + "/tutorial.mov.picture-analysis.json");
    const auto first = value("studio_analyze_picture", one("t1"));
    const auto& result = (*first["results"]->arrayValue())[0];
    EXPECT_EQ(*result["status"], JSONValue("written"));
    EXPECT_EQ(*result["sidecar"], JSONValue(take + "/tutorial.mov.picture-analysis.json"));
    EXPECT_TRUE(result["counts"]->operator[]("static")->isNumber());
    EXPECT_EQ(*first["message"], JSONValue("Picture analysis: 1 written, 0 current, 0 skipped, 0 failed."));
    const std::string written = PlatformKit::readFile(sidecar);

    const auto again = value("studio_analyze_picture", one("t1"));
    EXPECT_EQ(*(*again["results"]->arrayValue())[0]["status"], JSONValue("current"));
    EXPECT_FALSE((*again["results"]->arrayValue())[0]["counts"]);
    EXPECT_EQ(PlatformKit::readFile(sidecar), written);

    const auto clip = value("studio_analyze_picture", one("c1"));
    EXPECT_EQ(*(*clip["results"]->arrayValue())[0]["status"], JSONValue("written"));
    EXPECT_TRUE(fs::exists(root / "clips/demo.mov.picture-analysis.json"));

    // Forced: a new analysis whose only difference is its creation time.
    value("studio_analyze_picture", one("t1", true));
    auto before = parse(written), after = parse(PlatformKit::readFile(sidecar));
    EXPECT_NE(*before["createdAt"], *after["createdAt"]);
    before.objectValue()->set("createdAt", JSONValue(""));
    after.objectValue()->set("createdAt", JSONValue(""));
    EXPECT_EQ(before, after);

    // A changed movie byte: the take call fails; over the whole project (and over MCP) it is
    // that take's failed result.
    std::string changed = movieBytes;
    changed[changed.size() / 2] ^= 1;
    write(take + "/tutorial.mov", changed);
    const auto refused = decode("studio_analyze_picture", call("studio_analyze_picture", one("t1")));
    EXPECT_EQ(refused.kind, ToolAnswer::Kind::failed);
    EXPECT_NE(refused.message.find("Selected movie changed since immutable import"), std::string::npos);

    ChildProcess server({STUDIO_PATH, "mcp", "--recorder", "/usr/bin/true"});
    server.write(stringify(JSONValue::object(
                     {{"jsonrpc", "2.0"},
                      {"id", 1},
                      {"method", "tools/call"},
                      {"params", JSONValue::object({{"name", "studio_analyze_picture"},
                                                    {"arguments", JSONValue::object({{"tutorial", folder},
                                                                                     {"scene", "open-report"},
                                                                                     {"allTakes", true}})}})}})) +
                 "\n");
    const auto called = parse(server.readLine());
    const auto& content = *(*called["result"])["structuredContent"];
    EXPECT_EQ(*content["ok"], JSONValue(false));
    const auto& results = *content["value"]->operator[]("results")->arrayValue();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(*results[0]["takeId"], JSONValue("c1"));
    EXPECT_EQ(*results[0]["status"], JSONValue("current"));
    EXPECT_EQ(*results[1]["status"], JSONValue("failed"));
    EXPECT_EQ(*results[1]["detail"], JSONValue("Selected movie changed since immutable import"));
    EXPECT_EQ(server.finish().status, 0);
}

} // namespace
