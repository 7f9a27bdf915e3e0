// The protocol's JSON and messages, the loopback endpoint and its page targets, the
// browser take's configuration and key chords.
#include "CDPTestSupport.h"

#include "Recorder/RecordingCore/CDP/CDPConfiguration.h"
#include "Recorder/RecordingCore/CDP/CDPEndpoint.h"
#include "Recorder/RecordingCore/CDP/CDPEndpointOwner.h"
#include "Recorder/RecordingCore/CDP/CDPKeys.h"
#include "Recorder/RecordingCore/CDP/CDPWireMessage.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace WendlorinTests;
using testing::StrEq;
using testing::ThrowsMessage;

constexpr const char* loopback =
    "CDP requires an explicit loopback HTTP endpoint and port, without credentials, path, query or fragment.";
constexpr const char* webSocket = "CDP target WebSocket must name the exact page on the selected loopback endpoint.";
constexpr const char* selection =
    "CDP requires one exact page target_id with the expected_url. List targets again; no automatic tab selection.";
constexpr const char* binding =
    "CDP requires expected_url, a valid window-local viewport and capture_binding_confirmed=true after comparing the "
    "chosen page with the selected native window.";
constexpr const char* attribute =
    "cdp.target_attribute must be an attribute name such as data-testid (^[a-z][a-z0-9_.:-]{0,63}$).";

TEST(CDPJSON, MembersNumbersAndWriting) {
    const CDPJSON value = readCDPJSON(R"({"a":null,"n":1,"t":true,"s":"1","list":[1]})");
    EXPECT_TRUE(cdpMember(value, "a").isNull());
    EXPECT_TRUE(cdpMember(value, "missing").isNull());
    EXPECT_TRUE(cdpMember(cdpMember(value, "list"), "x").isNull());
    EXPECT_TRUE(cdpMember(cdpMember(value, "s"), "x").isNull());
    EXPECT_EQ(cdpMember(value, "n"), CDPJSON(1.0));
    EXPECT_EQ(cdpMember(value, "t").boolValue(), true);
    EXPECT_FALSE(cdpMember(value, "t").numberValue());
    EXPECT_NE(cdpMember(value, "s"), CDPJSON(1.0));
    EXPECT_NE(cdpMember(value, "n"), CDPJSON(true));
    // Objects compare as maps.
    EXPECT_EQ(readCDPJSON(R"({"a":1,"b":2})"), readCDPJSON(R"({"b":2,"a":1.0})"));

    EXPECT_EQ(writeCDPJSON(CDPJSON(7.0)), "7");
    EXPECT_EQ(writeCDPJSON(CDPJSON(2.5)), "2.5");
    EXPECT_EQ(writeCDPJSON(CDPJSON(9007199254740991.0)), "9007199254740991");
    EXPECT_EQ(writeCDPJSON(readCDPJSON(R"({"b":1,"a":[true,null,"x"]})"), true), R"({"a":[true,null,"x"],"b":1})");
    RecordingError::Kind kind{};
    EXPECT_NE(failureOf([] { writeCDPJSON(CDPJSON::array({CDPJSON(std::nan(""))})); }, &kind), "(no failure)");
    EXPECT_EQ(kind, RecordingError::Kind::invalid);
    EXPECT_NE(failureOf([] { writeCDPJSON(CDPJSON(INFINITY)); }), "(no failure)");
}

TEST(CDPWireMessage, DecodesRepliesAndEvents) {
    using Reply = CDPWireMessage::Reply;
    const auto reply = [](std::string_view text) { return std::get<Reply>(CDPWireMessage::decode(text).message); };
    EXPECT_EQ(reply(R"({"id":2147483647,"result":{}})"), (Reply{2147483647, readCDPJSON("{}"), std::nullopt}));
    EXPECT_EQ(reply(R"({"id":4,"error":null,"result":{"x":1}})").result, readCDPJSON(R"({"x":1})"));
    const std::string prefix = "CDP protocol error ", suffix = "; command outcome requires inspection.";
    EXPECT_EQ(reply(R"({"id":4,"error":{"code":-32601,"message":"no"},"result":{}})").error, prefix + "-32601" + suffix);
    EXPECT_EQ(reply(R"({"id":4,"error":{"code":-32000}})").error, prefix + "-32000" + suffix);
    EXPECT_EQ(reply(R"({"id":4,"error":"plain"})").error, prefix + "unknown" + suffix);
    EXPECT_EQ(reply(R"({"id":4,"error":{"code":1.5}})").error, prefix + "unknown" + suffix);
    EXPECT_EQ(reply(R"({"id":4,"error":{}})").error, prefix + "unknown" + suffix);

    const std::string method256(256, 'm');
    const auto event = std::get<CDPEvent>(CDPWireMessage::decode(R"({"method":")" + method256 + R"(","params":{"a":1}})").message);
    EXPECT_EQ(event, (CDPEvent{method256, readCDPJSON(R"({"a":1})")}));
}

TEST(CDPWireMessage, RefusesWithTheFixedTexts) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"[1]", "Invalid CDP message."},
        {R"("x")", "Invalid CDP message."},
        {R"({"id":0,"result":{}})", "Invalid CDP command identifier."},
        {R"({"id":2147483648,"result":{}})", "Invalid CDP command identifier."},
        {R"({"id":3.5,"result":{}})", "Invalid CDP command identifier."},
        {R"({"id":"3","result":{}})", "Invalid CDP command identifier."},
        {R"({"id":null,"method":"Page.loadEventFired","params":{}})", "Invalid CDP command identifier."},
        {R"({"id":4})", "Malformed CDP result."},
        {R"({"id":4,"result":null})", "Malformed CDP result."},
        {R"({"id":4,"result":[]})", "Malformed CDP result."},
        {R"({"method":"Page.loadEventFired"})", "Invalid CDP event."},
        {R"({"params":{}})", "Invalid CDP event."},
        {R"({"method":")" + std::string(257, 'm') + R"(","params":{}})", "Invalid CDP event."},
        {R"({"method":"M","params":[]})", "Invalid CDP event."},
        {R"({"method":7,"params":{}})", "Invalid CDP event."},
        {"{", "Invalid JSON at byte 1: expected a key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingError::Kind kind{};
        EXPECT_EQ(failureOf([&] { CDPWireMessage::decode(c.text); }, &kind), c.message);
        EXPECT_EQ(kind, RecordingError::Kind::interrupted);
    }
}

TEST(CDPWireMessage, SizeLimitComesBeforeParsing) {
    std::string exact = R"({"id":1,"result":{"s":")";
    exact += std::string(CDPWireMessage::maximumBytes - exact.size() - 3, 'a') + "\"}}";
    ASSERT_EQ(exact.size(), 32'000'000u);
    EXPECT_NO_THROW(CDPWireMessage::decode(exact));
    // One byte more, and not even JSON: refused for its size alone.
    EXPECT_EQ(failureOf([&] { CDPWireMessage::decode(exact + "!"); }), "CDP response exceeded size limit.");
}

TEST(CDPEndpoint, AcceptsOnlyExplicitLoopbackHTTP) {
    const CDPEndpoint plain("http://127.0.0.1:9222");
    EXPECT_EQ(plain.url(), "http://127.0.0.1:9222");
    for (const char* same : {"http://127.0.0.1:9222/", "http://localhost:9222", "http://LocalHost:9222/"})
        EXPECT_EQ(CDPEndpoint(same), plain) << same;
    EXPECT_EQ(CDPEndpoint("http://[::1]:9222").url(), "http://[::1]:9222");

    for (const char* refused :
         {"http://127.0.0.1", "http://127.0.0.1:0", "http://127.0.0.1:65536", "https://127.0.0.1:9222",
          "ws://127.0.0.1:9222", "HTTP://127.0.0.1:9222", "http://user@127.0.0.1:9222", "http://u:p@127.0.0.1:9222",
          "http://127.0.0.1:9222/json", "http://127.0.0.1:9222/?a=1", "http://127.0.0.1:9222/#top",
          "http://192.168.1.20:9222", "http://10.0.0.1:9222", "http://127.0.0.2:9222", "127.0.0.1:9222", "",
          "http://:9222", "http://127.0.0.1:9222//", "http://127.0.0.1:92x2", "not a url at all"}) {
        SCOPED_TRACE(refused);
        RecordingError::Kind kind{};
        EXPECT_EQ(failureOf([&] { CDPEndpoint{refused}; }, &kind), loopback);
        EXPECT_EQ(kind, RecordingError::Kind::invalid);
    }
}

TEST(CDPEndpoint, WebSocketMustNameThePageOnThisEndpoint) {
    const CDPEndpoint endpoint("http://127.0.0.1:9222");
    const std::string good = "ws://127.0.0.1:9222/devtools/page/A1-b_2";
    EXPECT_EQ(endpoint.validateWebSocket(good, "A1-b_2"), good);
    const std::string id256(256, 'a');
    EXPECT_NO_THROW(endpoint.validateWebSocket("ws://127.0.0.1:9222/devtools/page/" + id256, id256));

    struct Case {
        std::string url;
        std::string id;
    };
    const std::vector<Case> refused = {
        {"ws://localhost:9222/devtools/page/A1-b_2", "A1-b_2"},
        {"ws://127.0.0.1:9223/devtools/page/A1-b_2", "A1-b_2"},
        {"ws://127.0.0.1/devtools/page/A1-b_2", "A1-b_2"},
        {"wss://127.0.0.1:9222/devtools/page/A1-b_2", "A1-b_2"},
        {"ws://127.0.0.1:9222/devtools/browser/A1-b_2", "A1-b_2"},
        {"ws://127.0.0.1:9222/devtools/page/A1-b_2?x=1", "A1-b_2"},
        {"ws://127.0.0.1:9222/devtools/page/A1-b_2#f", "A1-b_2"},
        {"ws://me@127.0.0.1:9222/devtools/page/A1-b_2", "A1-b_2"},
        {"ws://127.0.0.1:9222/devtools/page/A1%2Db_2", "A1-b_2"},
        {"ws://127.0.0.1:9222/devtools/page/other", "A1-b_2"},
        {"ws://127.0.0.1:9222/devtools/page/" + std::string(257, 'a'), std::string(257, 'a')},
        {"ws://127.0.0.1:9222/devtools/page/a.b", "a.b"},
        {"ws://127.0.0.1:9222/devtools/page/a/b", "a/b"},
        {"ws://127.0.0.1:9222/devtools/page/", ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(failureOf([&] { endpoint.validateWebSocket(c.url, c.id); }), webSocket);
    }
    const CDPEndpoint six("http://[::1]:9222");
    EXPECT_NO_THROW(six.validateWebSocket("ws://[::1]:9222/devtools/page/P", "P"));
}

TEST(CDPEndpoint, SelectsExactlyOnePageAtTheExpectedAddress) {
    const CDPEndpoint endpoint("http://127.0.0.1:9222");
    const auto page = [](std::string id, std::string url, std::optional<std::string> socket = std::nullopt) {
        if (!socket)
            socket = "ws://127.0.0.1:9222/devtools/page/" + id;
        return CDPTarget{id, "page", "Title", std::move(url), socket};
    };
    const CDPTarget chosen = page("P1", "http://127.0.0.1:8000/app");
    EXPECT_EQ(endpoint.select({page("P0", "http://127.0.0.1:8000/app"), chosen}, "P1", "http://127.0.0.1:8000/app"),
              chosen);

    CDPTarget frame = chosen;
    frame.type = "iframe";
    CDPTarget noSocket = chosen;
    noSocket.webSocketDebuggerUrl.reset();
    CDPTarget worker = chosen;
    worker.type = "Page";
    struct Case {
        const char* name;
        std::vector<CDPTarget> targets;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no target", {}, selection},
        {"page and frame share the id", {chosen, frame}, selection},
        {"not a page", {frame}, selection},
        {"type differs in case", {worker}, selection},
        {"trailing slash", {page("P1", "http://127.0.0.1:8000/app/")}, selection},
        {"no debugger address", {noSocket}, selection},
        {"debugger on another port", {page("P1", "http://127.0.0.1:8000/app", "ws://127.0.0.1:9333/devtools/page/P1")},
         webSocket},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf([&] { endpoint.select(c.targets, "P1", "http://127.0.0.1:8000/app"); }), c.message);
    }
}

TEST(CDPTarget, ReadsTheListEntryAndWritesItBack) {
    const auto entry = readCDPJSON(
        R"({"description":"","id":"A","type":"page","title":"T","url":"about:blank","webSocketDebuggerUrl":null,"extra":1})");
    const CDPTarget target = CDPTarget::fromJSON(entry, "targets[0]");
    EXPECT_EQ(target, (CDPTarget{"A", "page", "T", "about:blank", std::nullopt}));
    EXPECT_EQ(writeCDPJSON(target.json()), R"({"id":"A","type":"page","title":"T","url":"about:blank"})");
    EXPECT_THROW(CDPTarget::fromJSON(readCDPJSON(R"({"id":"A","type":"page","url":"u"})"), "t"), RecordingError);
    EXPECT_THROW(CDPTarget::fromJSON(readCDPJSON(R"({"id":"A","type":"page","title":3,"url":"u"})"), "t"), RecordingError);
}

CDPConfiguration configuration(std::string_view text) {
    return CDPConfiguration::fromJSON(readCDPJSON(text), "cdp");
}

TEST(CDPConfiguration, ReadsDefaultsAndWritesThemBack) {
    const CDPConfiguration read = configuration(
        R"({"endpoint":"http://localhost:9222/","target_id":"P1","expected_url":"http://127.0.0.1:8000/",)"
        R"("viewport":{"x":0,"y":80,"width":1280,"height":640},"capture_binding_confirmed":true})");
    EXPECT_EQ(read.endpoint(), "http://127.0.0.1:9222");
    EXPECT_TRUE(read.focusEmulation());
    EXPECT_EQ(read.dragMode(), CDPDragMode::pointer);
    EXPECT_TRUE(read.appEvents());
    EXPECT_FALSE(read.targetAttribute());
    EXPECT_FALSE(read.followNewTabs());
    EXPECT_EQ(writeCDPJSON(read.json()),
              R"({"endpoint":"http://127.0.0.1:9222","target_id":"P1","expected_url":"http://127.0.0.1:8000/",)"
              R"("viewport":{"x":0,"y":80,"width":1280,"height":640},"capture_binding_confirmed":true,)"
              R"("focus_emulation":true,"drag_mode":"pointer","app_events":true})");
    EXPECT_EQ(CDPConfiguration::fromJSON(read.json(), "cdp"), read);

    const CDPConfiguration full = configuration(
        R"({"endpoint":"http://127.0.0.1:9222","target_id":"P1","expected_url":"u","viewport":{"x":0,"y":0,"width":16,)"
        R"("height":16},"capture_binding_confirmed":true,"focus_emulation":false,"drag_mode":"html5","app_events":false,)"
        R"("target_attribute":"data-testid","follow_new_tabs":true})");
    EXPECT_EQ(writeCDPJSON(full.json(), true),
              R"({"app_events":false,"capture_binding_confirmed":true,"drag_mode":"html5","endpoint":"http://127.0.0.1:9222",)"
              R"("expected_url":"u","focus_emulation":false,"follow_new_tabs":true,"target_attribute":"data-testid",)"
              R"("target_id":"P1","viewport":{"height":16,"width":16,"x":0,"y":0}})");
    EXPECT_EQ(CDPConfiguration::fromJSON(full.json(), "cdp"), full);
    // The reader's own errors come before the checks.
    EXPECT_THROW(configuration(R"({"endpoint":"x","target_id":"P1","expected_url":"u","viewport":{"x":0,"y":0,"width":16,"height":16},"capture_binding_confirmed":true,"drag_mode":"touch"})"),
                 RecordingError);
}

TEST(CDPConfiguration, ChecksInOrderWithTheFixedTexts) {
    struct Case {
        const char* name;
        std::string endpoint = "http://127.0.0.1:9222";
        std::string target = "P1";
        std::string url = "http://127.0.0.1:8000/";
        CoordinateRect viewport{0, 80, 1280, 640};
        bool confirmed = true;
        std::optional<std::string> attribute;
        std::string message;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* name, auto change, std::string message) {
        Case c;
        c.name = name;
        change(c);
        c.message = std::move(message);
        cases.push_back(std::move(c));
    };
    add("not confirmed", [](Case& c) { c.confirmed = false; }, binding);
    add("empty address", [](Case& c) { c.url.clear(); }, binding);
    add("address of 8193 bytes", [](Case& c) { c.url = std::string(8193, 'u'); }, binding);
    add("width 15.9", [](Case& c) { c.viewport.width = 15.9; }, binding);
    add("height 32768.5", [](Case& c) { c.viewport.height = 32768.5; }, binding);
    add("x -1", [](Case& c) { c.viewport.x = -1; }, binding);
    add("width 0", [](Case& c) { c.viewport.width = 0; }, binding);
    add("NaN y", [](Case& c) { c.viewport.y = std::nan(""); }, binding);
    add("bad endpoint first", [](Case& c) { c.endpoint = "http://10.0.0.1:9222"; c.confirmed = false; }, loopback);
    add("target id with a space", [](Case& c) { c.target = "P 1"; c.confirmed = false; }, webSocket);
    add("attribute with a capital", [](Case& c) { c.attribute = "Data-testid"; }, attribute);
    add("attribute starting with a digit", [](Case& c) { c.attribute = "1abc"; }, attribute);
    add("attribute with a space", [](Case& c) { c.attribute = "data testid"; }, attribute);
    add("empty attribute", [](Case& c) { c.attribute = ""; }, attribute);
    add("attribute of 65", [](Case& c) { c.attribute = std::string(65, 'a'); }, attribute);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf([&] {
                      CDPConfiguration(c.endpoint, c.target, c.url, c.viewport, c.confirmed, true, CDPDragMode::pointer,
                                       true, c.attribute, false);
                  }),
                  c.message);
    }
    for (const CoordinateRect passes : {CoordinateRect{0, 0, 16, 16}, CoordinateRect{0, 0, 32768, 32768}})
        EXPECT_NO_THROW(CDPConfiguration("http://127.0.0.1:9222", "P1", std::string(8192, 'u'), passes, true, true,
                                         CDPDragMode::pointer, true, std::nullopt, false));
    for (const std::string& name : std::vector<std::string>{"data-testid", "a", "x.y:z-1_2", std::string(64, 'a')})
        EXPECT_TRUE(CDPConfiguration::validAttribute(name)) << name;
}

TEST(CDPConfiguration, FollowingNewTabsChangesOnlyThatSwitch) {
    const CDPConfiguration base("http://localhost:9222", "P1", "u", {0, 0, 100, 100}, true, false, CDPDragMode::html5,
                                false, "data-testid", false);
    EXPECT_EQ(base.following(false), base);
    const CDPConfiguration following = base.following(true);
    EXPECT_TRUE(following.followNewTabs());
    EXPECT_EQ(following.following(false), base);
}

TEST(CDPKeys, ChordsBecomeKeyEventsWithTheirEditingCommands) {
    struct Case {
        std::string chord;
        std::string key;
        std::string code;
        int virtualCode;
        std::optional<std::string> text;
        int mask;
        std::vector<std::string> commands;
    };
    using V = std::vector<std::string>;
    const std::vector<Case> cases = {
        {"Cmd+A", "a", "KeyA", 65, "a", 4, V{"selectAll"}},
        {"cmd+shift+a", "A", "KeyA", 65, "A", 12, V{"selectAll"}},
        {"cmd+z", "z", "KeyZ", 90, "z", 4, V{"undo"}},
        {"cmd+shift+z", "Z", "KeyZ", 90, "Z", 12, V{"redo"}},
        {"ctrl+c", "c", "KeyC", 67, "c", 2, V{"copy"}},
        {"control+shift+x", "X", "KeyX", 88, "X", 10, V{"cut"}},
        {"super+v", "v", "KeyV", 86, "v", 4, V{"paste"}},
        {"alt+c", "c", "KeyC", 67, "c", 1, V{}},
        {"cmd+shift+left", "ArrowLeft", "ArrowLeft", 37, std::nullopt, 12, V{"moveToBeginningOfLineAndModifySelection"}},
        {"cmd+down", "ArrowDown", "ArrowDown", 40, std::nullopt, 4, V{"moveToEndOfDocument"}},
        {"alt+shift+up", "ArrowUp", "ArrowUp", 38, std::nullopt, 9, V{"moveParagraphBackwardAndModifySelection"}},
        {"opt+shift+arrowright", "ArrowRight", "ArrowRight", 39, std::nullopt, 9, V{"moveWordRightAndModifySelection"}},
        {"alt+backspace", "Backspace", "Backspace", 8, std::nullopt, 1, V{"deleteWordBackward"}},
        {"alt+delete", "Backspace", "Backspace", 8, std::nullopt, 1, V{"deleteWordBackward"}},
        {"alt+forwarddelete", "Delete", "Delete", 46, std::nullopt, 1, V{"deleteWordForward"}},
        {"alt+shift+backspace", "Backspace", "Backspace", 8, std::nullopt, 9, V{}},
        {"cmd+alt+left", "ArrowLeft", "ArrowLeft", 37, std::nullopt, 5, V{}},
        {"cmd+forwarddelete", "Delete", "Delete", 46, std::nullopt, 4, V{}},
        {"shift+1", "!", "Digit1", 49, "!", 8, V{}},
        {"shift+0", ")", "Digit0", 48, ")", 8, V{}},
        {"7", "7", "Digit7", 55, "7", 0, V{}},
        {"shift+minus", "_", "Minus", 189, "_", 8, V{}},
        {"shift+equal", "+", "Equal", 187, "+", 8, V{}},
        {"shift+tab", "Tab", "Tab", 9, std::nullopt, 8, V{}},
        {"Enter", "Enter", "Enter", 13, "\r", 0, V{}},
        {"space", " ", "Space", 32, " ", 0, V{}},
        {"F12", "F12", "F12", 123, std::nullopt, 0, V{}},
        {"f1", "F1", "F1", 112, std::nullopt, 0, V{}},
        {"f24", "F24", "F24", 135, std::nullopt, 0, V{}},
        {"f", "f", "KeyF", 70, "f", 0, V{}},
        {"ctrl+alt+shift+cmd+x", "X", "KeyX", 88, "X", 15, V{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chord);
        const CDPChord chord = CDPKeys::chord(c.chord);
        EXPECT_EQ(chord.key, (CDPKey{c.key, c.code, c.virtualCode, 0, c.text}));
        EXPECT_EQ(chord.mask(), c.mask);
        EXPECT_EQ(chord.editingCommands(), c.commands);
    }
    const CDPChord written = CDPKeys::chord("shift+cmd+k");
    ASSERT_EQ(written.modifiers.size(), 2u);
    EXPECT_EQ(written.modifiers[0], (CDPKey{"Shift", "ShiftLeft", 16, 8, std::nullopt}));
    EXPECT_EQ(written.modifiers[1], (CDPKey{"Meta", "MetaLeft", 91, 4, std::nullopt}));
}

TEST(CDPKeys, RefusesWithTheFixedTexts) {
    const std::string chordText = "Use a key or modifier+key chord; use type for literal Unicode text.";
    const std::string keyText =
        "Unsupported CDP key. Use named navigation/editing keys, ASCII letter chords, or type for literal text.";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cmd+", chordText},
        {"", chordText},
        {"ctrl+alt+shift+cmd+meta+x", chordText},
        {"cmd+meta+a", "Duplicate modifiers are not supported."},
        {"hyper+a", "Unsupported CDP modifier."},
        {"cmd++a", "Unsupported CDP modifier."},
        {"f0", keyText},
        {"f25", keyText},
        {"fx", keyText},
        {"é", keyText},
        {"€", keyText},
        {"ab", keyText},
    };
    for (const auto& [chord, message] : cases) {
        SCOPED_TRACE(chord);
        EXPECT_EQ(failureOf([&] { CDPKeys::chord(chord); }), message);
    }
    EXPECT_EQ(failureOf([] { CDPKeys::modifiers({"alt", "ctrl", "shift", "cmd", "opt"}); }),
              "At most four modifier keys are supported.");
}

TEST(CDPEndpointOwner, VerdictRelatesListenersToTheSelectedProcess) {
    using Kind = CDPEndpointOwner::Verdict::Kind;
    // A chain 100 <- 101 <- 102 <- 103 <- 104 <- 105 (each the parent of the next), and a loop 7 <-> 8.
    const auto parent = [](std::int32_t pid) -> std::optional<std::int32_t> {
        if (pid >= 101 && pid <= 105)
            return pid - 1;
        if (pid == 7)
            return 8;
        if (pid == 8)
            return 7;
        return std::nullopt;
    };
    const CDPEndpoint v4("http://127.0.0.1:9222");
    const CDPEndpoint v6("http://[::1]:9222");
    const auto one = [](std::int32_t pid, std::string address = "127.0.0.1", int port = 9222) {
        return std::vector<CDPListener>{{pid, port, std::move(address)}};
    };
    struct Case {
        const char* name;
        const CDPEndpoint* endpoint;
        std::int32_t selected;
        std::vector<CDPListener> listeners;
        CDPEndpointOwner::Verdict verdict;
    };
    const std::vector<Case> cases = {
        {"itself", &v4, 100, one(100), {Kind::owned, {}}},
        {"a child", &v4, 100, one(101), {Kind::owned, {}}},
        {"four steps below", &v4, 100, one(104), {Kind::owned, {}}},
        {"five steps below", &v4, 100, one(105), {Kind::foreign, {105}}},
        {"the parent", &v4, 101, one(100), {Kind::owned, {}}},
        {"four steps above", &v4, 104, one(100), {Kind::owned, {}}},
        {"the wildcard counts for 127.0.0.1", &v4, 100, one(101, "0.0.0.0"), {Kind::owned, {}}},
        {"IPv6 wildcard does not count for 127.0.0.1", &v4, 100, one(500, "::"), {Kind::unknown, {}}},
        {"127.0.0.1 does not count for ::1", &v6, 100, one(500), {Kind::unknown, {}}},
        {"::1 counts for [::1]", &v6, 100, one(500, "::1"), {Kind::foreign, {500}}},
        {"another port", &v4, 100, one(500, "127.0.0.1", 9223), {Kind::unknown, {}}},
        {"no listener", &v4, 100, {}, {Kind::unknown, {}}},
        {"a looping chain ends", &v4, 100, one(7), {Kind::foreign, {7}}},
        {"selected 1 skips the first walk", &v4, 1, one(7), {Kind::foreign, {7}}},
        {"two unrelated, ascending", &v4, 100, {{812, 9222, "127.0.0.1"}, {97, 9222, "0.0.0.0"}, {812, 9222, "0.0.0.0"}},
         {Kind::foreign, {97, 812}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CDPEndpointOwner::verdict(*c.endpoint, c.selected, c.listeners, parent), c.verdict);
    }
    // A listener id of 1 skips the second walk: 1 is nobody's ancestor here.
    EXPECT_EQ(CDPEndpointOwner::verdict(v4, 100, one(1), [](std::int32_t) { return std::optional<std::int32_t>(1); }).kind,
              Kind::foreign);
}

} // namespace
