// What a page supplies: locate fields, its bridge declaration and state, app events and
// their log, and intercepted drag data.
#include "CDPTestSupport.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "Recorder/RecordingCore/CDP/CDPAppEventLog.h"
#include "Recorder/RecordingCore/CDP/CDPBridgeProbe.h"
#include "Recorder/RecordingCore/CDP/CDPDragPayload.h"
#include "Recorder/RecordingCore/CDP/CDPLocateFields.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gtest/gtest.h>

namespace {

using namespace WendlorinTests;
using V = std::vector<std::string>;

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(CDPLocateFields, ReadsBoundedFields) {
    EXPECT_EQ(CDPLocateFields::rect(readCDPJSON(R"({"x":1,"y":2,"width":0,"height":4,"extra":true})")),
              (CoordinateRect{1, 2, 0, 4}));
    EXPECT_FALSE(CDPLocateFields::rect(CDPJSON()));
    EXPECT_EQ(failureOf([] { CDPLocateFields::rect(readCDPJSON("[1,2,3,4]")); }), "DOM locate rectangle must be an object.");
    EXPECT_EQ(failureOf([] { CDPLocateFields::rect(readCDPJSON(R"({"x":1,"y":2,"width":-0.5,"height":4})")); }),
              "DOM locate rectangle has negative size.");
    EXPECT_EQ(failureOf([] { CDPLocateFields::rect(readCDPJSON(R"({"x":1,"y":2,"width":1e7,"height":4})")); }),
              "DOM locate returned invalid geometry.");
    EXPECT_EQ(failureOf([] { CDPLocateFields::point(readCDPJSON(R"({"y":2})")); }), "DOM locate returned invalid geometry.");
    EXPECT_FALSE(CDPLocateFields::point(CDPJSON()));
    EXPECT_EQ(CDPLocateFields::count(CDPJSON(1000000)), 1000000);
    EXPECT_EQ(CDPLocateFields::count(CDPJSON(0)), 0);
    for (const double bad : {2.5, -1.0, 1000001.0})
        EXPECT_EQ(failureOf([&] { CDPLocateFields::count(CDPJSON(bad)); }), "DOM locate returned an invalid count/index.");
    EXPECT_EQ(CDPLocateFields::reason(CDPJSON("made-up")), "made-up");
    for (const std::string& bad : std::vector<std::string>{"Hidden", "no_page", std::string(33, 'a')})
        EXPECT_EQ(failureOf([&] { CDPLocateFields::reason(CDPJSON(bad)); }), "DOM locate returned an invalid reason.");
    EXPECT_EQ(failureOf([] { CDPLocateFields::reason(CDPJSON(3)); }), "DOM locate reason must be a string.");
    EXPECT_FALSE(CDPLocateFields::text(CDPJSON("\t\n \x01  "), 10));
    EXPECT_EQ(CDPLocateFields::text(CDPJSON("a\nb"), 10), "ab");
    EXPECT_EQ(CDPLocateFields::text(CDPJSON("  " + std::string(300, 'x')), 120), std::string(120, 'x'));
    EXPECT_FALSE(CDPLocateFields::text(CDPJSON(5), 10));
}

CDPBridgeDescriptor described(const std::string& members) {
    return CDPBridgeDescriptor::parse(readCDPJSON(R"({"present":true,"legacy":false,"protocol":1,)" + members + "}"));
}

TEST(CDPBridgeDescriptor, AbsentBridges) {
    for (const char* answer : {"[]", R"("x")", "{}", "null"}) {
        const auto d = CDPBridgeDescriptor::parse(readCDPJSON(answer));
        EXPECT_EQ(d, CDPBridgeDescriptor{}) << answer;
    }
    const auto legacy = CDPBridgeDescriptor::parse(readCDPJSON(R"({"present":false,"legacy":true})"));
    EXPECT_FALSE(legacy.present);
    EXPECT_TRUE(legacy.legacyFernhale);
    EXPECT_TRUE(legacy.problems.empty());
    EXPECT_FALSE(CDPBridgeDescriptor::parse(readCDPJSON(R"({"present":false,"legacy":1})")).legacyFernhale);
    EXPECT_EQ(CDPBridgeDescriptor::absent(false, "Reading window.bramelBridge threw: x").problems,
              V{"Reading window.bramelBridge threw: x"});
}

TEST(CDPBridgeDescriptor, ReadsADeclarationWithItsProblems) {
    struct Case {
        const char* name;
        std::string answer;
        V problems;
    };
    const std::string fn = R"("functions":["locate"])";
    const std::vector<Case> cases = {
        {"no protocol", R"({"present":true})", V{"protocol must be 1"}},
        {"protocol as text", R"({"present":true,"protocol":"1"})", V{"protocol must be 1"}},
        {"app as a list", R"({"present":true,"protocol":1,"app":[]})", V{"app must be an object {id, name, version}"}},
        {"bad app id", R"({"present":true,"protocol":1.0,"app":{"id":"-x"}})",
         V{"app.id must match ^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$"}},
        {"long app name", R"({"present":true,"protocol":1,"app":{"name":")" + std::string(65, 'n') + R"("}})",
         V{"app.name is longer than 64 characters"}},
        {"app version not text", R"({"present":true,"protocol":1,"app":{"version":2}})", V{"app.version must be text"}},
        {"bad attribute", R"({"present":true,"protocol":1,"targetAttribute":"Data-x"})",
         V{"targetAttribute must be an attribute name matching ^[a-z][a-z0-9_.:-]{0,63}$"}},
        {"surfaces not a list", R"({"present":true,"protocol":1,"surfaces":{}})", V{"surfaces must be a list"}},
        {"surface without frame nor locate", R"({"present":true,"protocol":1,"surfaces":[{"id":"panel"},{"id":"p2","frame":null}]})",
         V{"surfaces[0] has no frame and the bridge has no locate, so nothing can find elements in it",
           "surfaces[1] has no frame and the bridge has no locate, so nothing can find elements in it"}},
        {"empty frame", R"({"present":true,"protocol":1,)" + fn + R"(,"surfaces":[{"id":"panel","frame":""}]})",
         V{"surfaces[0].frame must be a CSS selector of the surface's iframes"}},
        {"frame of 513", R"({"present":true,"protocol":1,)" + fn + R"(,"surfaces":[{"id":"p","frame":")" + std::string(513, 'f') + R"("}]})",
         V{"surfaces[0].frame must be a CSS selector of the surface's iframes"}},
        {"bad surface id", R"({"present":true,"protocol":1,)" + fn + R"(,"surfaces":[{},{"id":"Panel"},{"id":"ok"}]})",
         V{"surfaces[0].id must match ^[a-z][a-z0-9_-]{0,31}$", "surfaces[1].id must match ^[a-z][a-z0-9_-]{0,31}$"}},
        {"events not a list", R"({"present":true,"protocol":1,"events":"x"})", V{"events must be a list"}},
        {"event waits", R"({"present":true,"protocol":1,"events":[{"type":"a","wait":100},{"type":"b","wait":300000},)"
                        R"({"type":"c","wait":99},{"type":"d","wait":300001},{"type":"e","wait":150.5},{"type":"f","wait":"200"}]})",
         V{"events[2].wait must be 100–300000 milliseconds", "events[3].wait must be 100–300000 milliseconds",
           "events[4].wait must be 100–300000 milliseconds", "events[5].wait must be 100–300000 milliseconds"}},
        {"duplicate type", R"({"present":true,"protocol":1,"events":[{"type":"save"},{"type":"save","marker":true}]})",
         V{"events lists save twice"}},
        {"bad type and starter", R"({"present":true,"protocol":1,"events":[{"type":"A"},{"type":"b","startedBy":"X"}]})",
         V{"events[0].type must match ^[a-z][a-z0-9._-]{0,63}$", "events[1].startedBy must be an event type"}},
        {"dangling starter", R"({"present":true,"protocol":1,"events":[{"type":"done","startedBy":"begin"},{"type":"self","startedBy":"self"}]})",
         V{"done.startedBy names begin, which events does not list"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = CDPBridgeDescriptor::parse(readCDPJSON(c.answer));
        EXPECT_TRUE(d.present);
        EXPECT_EQ(d.problems, c.problems);
    }

    const auto app = CDPBridgeDescriptor::parse(readCDPJSON(
        R"({"present":true,"protocol":1,"app":{"id":"org.example_1-a","name":"\u0001 \u0002 ","version":" 1.2\t"}})"));
    EXPECT_EQ(app.protocolVersion, 1);
    EXPECT_EQ(app.app, (CDPBridgeDescriptor::App{"org.example_1-a", std::nullopt, "1.2"}));
    EXPECT_EQ(CDPBridgeDescriptor::parse(readCDPJSON(R"({"present":true,"protocol":1,"app":{}})")).app,
              CDPBridgeDescriptor::App{});
    const auto longName = CDPBridgeDescriptor::parse(readCDPJSON(
        R"({"present":true,"protocol":1,"app":{"name":")" + std::string(65, 'n') + R"("}})"));
    EXPECT_EQ(longName.app->name, std::string(64, 'n'));
}

TEST(CDPBridgeDescriptor, BoundsSurfacesEventsFunctionsAndProblems) {
    std::string surfaces;
    for (int i = 0; i < 16; ++i)
        surfaces += R"({"id":"s)" + std::to_string(i) + R"(","frame":"iframe.s"},)";
    surfaces += "{\"id\":7}"; // the 17th is never examined
    const auto many = described(R"("functions":["locate"],"surfaces":[)" + surfaces + "]");
    EXPECT_EQ(many.surfaces.size(), 16u);
    EXPECT_EQ(many.problems, V{"only the first 16 surfaces are used"});

    std::string events;
    for (int i = 0; i < 128; ++i)
        events += R"({"type":"e)" + std::to_string(i) + R"(",)" + (i % 2 ? R"("marker":true)" : R"("marker":"yes")") + "},";
    events += R"({"type":"late"},{"type":"waiter","startedBy":"late"})";
    const auto capped = described(R"("events":[)" + events + "]");
    EXPECT_EQ(capped.events.size(), 128u);
    EXPECT_EQ(capped.problems, V{"only the first 128 events are used"});
    EXPECT_EQ(capped.markerTypes().size(), 64u);
    EXPECT_EQ(capped.markerTypes().front(), "e1");

    const auto startedByDropped = described(R"("events":[{"type":"a","startedBy":"gone"},{"type":"Gone"}])");
    EXPECT_EQ(startedByDropped.problems,
              (V{"events[1].type must match ^[a-z][a-z0-9._-]{0,63}$", "a.startedBy names gone, which events does not list"}));

    const auto functions = described(R"("functions":["locate","locate","zoom",3])");
    EXPECT_EQ(functions.functions, (V{"locate", "locate"}));

    std::string bad;
    for (int i = 0; i < 70; ++i)
        bad += std::string(i ? "," : "") + R"({"type":"Bad"})";
    const auto problems = described(R"("events":[)" + bad + "]");
    ASSERT_EQ(problems.problems.size(), 64u);
    EXPECT_EQ(problems.problems[63], "events[63].type must match ^[a-z][a-z0-9._-]{0,63}$");

    const auto markers = described(
        R"("events":[{"type":"a","marker":true},{"type":"b"},{"type":"c","marker":false},{"type":"d","marker":true}])");
    EXPECT_EQ(markers.markerTypes(), (V{"a", "d"}));
}

TEST(CDPBridgeDescriptor, JSONFormRoundTrips) {
    const auto d = described(
        R"("app":{"id":"app","name":"App"},"targetAttribute":"data-testid","functions":["locate","state"],)"
        R"("surfaces":[{"id":"main","description":"Main","frame":"iframe#m"},{"id":"side"}],)"
        R"("events":[{"type":"save","description":"Saved","wait":250.0,"marker":true,"startedBy":"save"}])");
    EXPECT_EQ(writeCDPJSON(d.json()),
              R"({"present":true,"legacyFernhale":false,"protocolVersion":1,"app":{"id":"app","name":"App"},)"
              R"("targetAttribute":"data-testid","surfaces":[{"id":"main","description":"Main","frame":"iframe#m"},)"
              R"({"id":"side"}],"events":[{"type":"save","description":"Saved","wait":250,"marker":true,"startedBy":"save"}],)"
              R"("functions":["locate","state"],"problems":[]})");
    EXPECT_EQ(CDPBridgeDescriptor::fromJSON(d.json(), "bridge"), d);
    const auto absent = CDPBridgeDescriptor::absent(true, std::nullopt);
    EXPECT_EQ(writeCDPJSON(absent.json()),
              R"({"present":false,"legacyFernhale":true,"surfaces":[],"events":[],"functions":[],"problems":[]})");
}

TEST(CDPBridgeState, ParsesTheStateAnswer) {
    EXPECT_EQ(CDPBridgeState::parse(readCDPJSON(R"({"available":false})")), CDPBridgeState{});
    EXPECT_EQ(CDPBridgeState::parse(readCDPJSON("[]")), CDPBridgeState{});
    EXPECT_EQ(CDPBridgeState::parse(readCDPJSON(R"({"available":true,"state":null})")),
              (CDPBridgeState{true, CDPJSON(), std::nullopt}));
    EXPECT_EQ(CDPBridgeState::parse(readCDPJSON(R"({"available":true})")), (CDPBridgeState{true, CDPJSON(), std::nullopt}));
    EXPECT_EQ(CDPBridgeState::parse(readCDPJSON(R"({"available":true,"asynchronous":true})")),
              (CDPBridgeState{true, std::nullopt, "state() returned a promise; it must return its value directly"}));
    // {"s":"…"} is 8 bytes around the text.
    const auto sized = [](std::size_t total) {
        return readCDPJSON(R"({"available":true,"state":{"s":")" + std::string(total - 8, 'x') + R"("}})");
    };
    EXPECT_TRUE(CDPBridgeState::parse(sized(16384)).state);
    EXPECT_EQ(CDPBridgeState::parse(sized(16385)).problem, "state() returned more than 16384 bytes of JSON");
    const CDPBridgeState written{true, readCDPJSON(R"({"b":[1]})"), std::nullopt};
    EXPECT_EQ(writeCDPJSON(written.json()), R"({"available":true,"state":{"b":[1]}})");
    EXPECT_EQ(CDPBridgeState::fromJSON(written.json(), "state"), written);
}

CDPBindingCall call(const std::string& payload, std::int64_t at = 0) {
    return CDPBindingCall(std::string(CDPBindingCall::bindingName), payload, std::nullopt, at);
}

TEST(CDPBindingCall, ChecksTheNotificationAndTheCall) {
    const auto made = CDPBindingCall::fromNotification(
        readCDPJSON(R"({"name":"__fnhTutorialEmit","payload":"{}","executionContextId":-3})"), 42);
    EXPECT_EQ(made.name(), "__fnhTutorialEmit");
    EXPECT_EQ(made.executionContextId(), -3);
    EXPECT_EQ(made.receivedAt(), 42);
    EXPECT_FALSE(CDPBindingCall::fromNotification(
                     readCDPJSON(R"({"name":"__bramelBridgeEmit","payload":"x","executionContextId":null})"), 0)
                     .executionContextId());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"([])", "Malformed Runtime.bindingCalled notification."},
        {R"({"name":"__bramelBridgeEmit"})", "Malformed Runtime.bindingCalled notification."},
        {R"({"name":1,"payload":"x"})", "Malformed Runtime.bindingCalled notification."},
        {R"({"name":"__bramelBridgeEmit","payload":"x","executionContextId":2147483648})", "Invalid binding execution context."},
        {R"({"name":"__bramelBridgeEmit","payload":"x","executionContextId":1.5})", "Invalid binding execution context."},
        {R"({"name":"__bramelBridgeEmit","payload":"x","executionContextId":"3"})", "Invalid binding execution context."},
        {R"({"name":"other","payload":"x"})", "Unexpected CDP binding name."},
        {R"({"name":"__bramelBridgeEmit","payload":""})", "App event payloads must be 1–4096 bytes."},
        {R"({"name":"__bramelBridgeEmit","payload":")" + std::string(4097, 'x') + R"("})", "App event payloads must be 1–4096 bytes."},
        {R"({"name":"__bramelBridgeEmit","payload":"a\u0000b"})", "App event payload contains NUL."},
    };
    for (const auto& [params, message] : cases) {
        SCOPED_TRACE(params.substr(0, 80));
        EXPECT_EQ(failureOf([&] { CDPBindingCall::fromNotification(readCDPJSON(params), 0); }), message);
    }
    EXPECT_NO_THROW(call(std::string(4096, 'x')));
}

TEST(CDPAppEvent, ParsesAPayload) {
    const auto least = CDPAppEvent::parse(call(R"({"v":1,"type":"a"})", 7));
    EXPECT_EQ(least.type, "a");
    EXPECT_EQ(least.detail, "{}");
    EXPECT_FALSE(least.sequence || least.pageMilliseconds || least.status || least.span || least.label || least.target);
    EXPECT_EQ(least.binding, "__bramelBridgeEmit");
    EXPECT_EQ(least.receivedAt, 7);
    EXPECT_TRUE(least.fields().isEmpty());

    const auto full = CDPAppEvent::parse(call(
        R"({"v":1.0,"type":"a.b-c_d","detail":{"b":1,"a":"\u0000"},"seq":9007199254740991,"t":-12.5,"status":"saved_ok",)"
        R"("span":"run:1.2","label":"  Saved  ","target":{"ui_id":"save","windowRect":{"x":0,"y":0,"width":1,"height":1}}})"));
    EXPECT_EQ(full.detail, R"({"a":"\u0000","b":1})");
    EXPECT_EQ(full.sequence, 9007199254740991);
    EXPECT_EQ(full.pageMilliseconds, -12.5);
    EXPECT_EQ(full.label, "Saved");
    EXPECT_EQ(full.target, (CDPAppEventTarget{"save", std::nullopt, std::nullopt}));
    EXPECT_EQ(CDPAppEvent::parse(call(R"({"v":1,"type":"a","detail":null,"seq":null,"target":null})")).detail, "{}");
    EXPECT_EQ(CDPAppEvent::parse(call(R"({"v":1,"type":"a","label":")" + repeated("😀", 160) + R"("})")).label,
              repeated("😀", 160));
    EXPECT_NO_THROW(CDPAppEvent::parse(call(R"({"v":1,"type":")" + std::string(64, 'a') + R"("})")));
    // The detail's canonical text at exactly 2048 bytes: {"k":"…"} is 8 bytes around the text.
    EXPECT_NO_THROW(CDPAppEvent::parse(call(R"({"v":1,"type":"a","detail":{"k":")" + std::string(2040, 'x') + R"("}})")));
    EXPECT_EQ(CDPAppEvent::parse(call(R"({"v":1,"type":"a","target":{"rect":{"x":1,"y":2,"width":3,"height":4}}})")).target,
              (CDPAppEventTarget{std::nullopt, CoordinateRect{1, 2, 3, 4}, std::nullopt}));
}

TEST(CDPAppEvent, RefusesWithTheFirstFailingCheck) {
    const std::string label = "App event label must be 1–160 characters without control characters.";
    const std::string uiId = "App event target.ui_id must be 1–512 characters.";
    const std::string rect = "App event target.rect must be {x, y, width, height} in CSS pixels.";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not json", "App event payload is not JSON."},
        {R"([1])", "App event payload must be an object with v=1."},
        {R"({"v":"1","type":"a"})", "App event payload must be an object with v=1."},
        {R"({"v":true,"type":"a"})", "App event payload must be an object with v=1."},
        {R"({"type":"a"})", "App event payload must be an object with v=1."},
        {R"({"v":1,"type":")" + std::string(65, 'a') + R"("})", "App event type must match ^[a-z][a-z0-9._-]{0,63}$."},
        {R"({"v":1,"type":"Save"})", "App event type must match ^[a-z][a-z0-9._-]{0,63}$."},
        {R"({"v":1,"type":"1a"})", "App event type must match ^[a-z][a-z0-9._-]{0,63}$."},
        {R"({"v":1})", "App event type must match ^[a-z][a-z0-9._-]{0,63}$."},
        {R"({"v":1,"type":"a","detail":[]})", "App event detail must be an object."},
        {R"({"v":1,"type":"a","detail":{"k":")" + std::string(2041, 'x') + R"("}})", "App event detail exceeds 2048 bytes."},
        {R"({"v":1,"type":"a","seq":9007199254740992})", "App event seq must be a non-negative integer."},
        {R"({"v":1,"type":"a","seq":1.5})", "App event seq must be a non-negative integer."},
        {R"({"v":1,"type":"a","seq":-1})", "App event seq must be a non-negative integer."},
        {R"({"v":1,"type":"a","t":"1"})", "App event t must be finite."},
        {R"({"v":1,"type":"a","status":"saved.ok"})", "App event status must match ^[a-z][a-z0-9_-]{0,31}$."},
        {R"({"v":1,"type":"a","status":")" + std::string(33, 's') + R"("})", "App event status must match ^[a-z][a-z0-9_-]{0,31}$."},
        {R"({"v":1,"type":"a","span":""})", "App event span must be 1–64 characters of A–Z a–z 0–9 . _ : -."},
        {R"({"v":1,"type":"a","span":")" + std::string(65, 's') + R"("})", "App event span must be 1–64 characters of A–Z a–z 0–9 . _ : -."},
        {R"({"v":1,"type":"a","label":5})", "App event label must be a string."},
        {R"({"v":1,"type":"a","label":"   "})", label},
        {R"({"v":1,"type":"a","label":"a\tb"})", label},
        {R"({"v":1,"type":"a","label":"a\u0000b"})", label},
        {R"({"v":1,"type":"a","label":")" + repeated("😀", 161) + R"("})", label},
        {R"({"v":1,"type":"a","target":"x"})", "App event target must be an object."},
        {R"({"v":1,"type":"a","target":{}})", "App event target needs ui_id or rect."},
        {R"({"v":1,"type":"a","target":{"ui_id":""}})", uiId},
        {R"({"v":1,"type":"a","target":{"ui_id":"a\u0000"}})", uiId},
        {R"({"v":1,"type":"a","target":{"ui_id":")" + std::string(513, 'u') + R"("}})", uiId},
        {R"({"v":1,"type":"a","target":{"rect":{"x":0,"y":0,"width":-1,"height":1}}})", rect},
        {R"({"v":1,"type":"a","target":{"rect":{"x":0,"y":0,"width":1}}})", rect},
    };
    for (const auto& [payload, message] : cases) {
        SCOPED_TRACE(payload.substr(0, 100));
        RecordingError::Kind kind{};
        EXPECT_EQ(failureOf([&] { CDPAppEvent::parse(call(payload)); }, &kind), message);
        EXPECT_EQ(kind, RecordingError::Kind::invalid);
    }
    EXPECT_TRUE(CDPAppEvent::validSpan("run:1.2"));
    EXPECT_TRUE(CDPAppEvent::validStatus("saved_ok"));
}

std::string valid(const std::string& type = "saved") { return R"({"v":1,"type":")" + type + R"("})"; }

TEST(CDPAppEventLog, RateLimitsParsesAndKeepsTheNewest) {
    CDPAppEventLog log;
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(log.admit(call(valid(), 1000)));
    EXPECT_FALSE(log.admit(call(valid(), 1000)));
    EXPECT_EQ(log.counters(), (std::map<std::string, std::uint64_t>{
                                  {"received", 21}, {"admitted", 20}, {"rejected", 0}, {"rate_limited", 1}}));
    // Malformed while empty: rate limited, not rejected.
    EXPECT_FALSE(log.admit(call("garbage", 1000)));
    EXPECT_EQ(log.counters().at("rate_limited"), 2u);
    EXPECT_EQ(log.counters().at("rejected"), 0u);
    // An earlier arrival neither refills nor moves the bucket back.
    EXPECT_FALSE(log.admit(call(valid(), 5)));
    EXPECT_EQ(log.limiter().last, 1000);
    // A malformed payload with a token spends it and counts as rejected.
    EXPECT_FALSE(log.admit(call("garbage", 2'000'000'000)));
    EXPECT_EQ(log.counters().at("rejected"), 1u);
    EXPECT_DOUBLE_EQ(log.limiter().tokens, 19);
    // One token every 50 ms after the bucket is empty.
    for (const auto& [after, admitted] : std::vector<std::pair<std::int64_t, bool>>{{50'000'000, true}, {49'999'999, false}}) {
        CDPAppEventRateLimiter bucket;
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(bucket.admit(1000));
        EXPECT_FALSE(bucket.admit(1000));
        EXPECT_EQ(bucket.admit(1000 + after), admitted) << after;
    }
    // A long pause refills to the burst, never above it.
    CDPAppEventRateLimiter limiter;
    limiter.admit(0);
    limiter.admit(100'000'000'000);
    EXPECT_DOUBLE_EQ(limiter.tokens, 19);

    CDPAppEventLog full;
    for (int i = 0; i < 300; ++i)
        full.admit(call(valid("e" + std::to_string(i)), std::int64_t(i) * 100'000'000));
    EXPECT_EQ(full.counters().at("received"), 300u);
    EXPECT_EQ(full.counters().at("admitted"), 256u);
    EXPECT_EQ(full.events().front().type, "e44");
    EXPECT_EQ(full.events().back().type, "e299");
}

TEST(CDPAppEventLog, FindsAndListsAfterAnInstant) {
    CDPAppEventLog log;
    for (int i = 0; i < 10; ++i)
        log.admit(call(R"({"v":1,"type":"tick","seq":)" + std::to_string(i) + "}", std::int64_t(i) * 1000));
    EXPECT_EQ(log.first("tick", 3000)->sequence, 3);
    EXPECT_FALSE(log.first("tock", 0));
    const auto newest = log.received(2000, 3);
    ASSERT_EQ(newest.size(), 3u);
    EXPECT_EQ(newest[0].sequence, 7);
    EXPECT_EQ(newest[2].sequence, 9);
    EXPECT_TRUE(log.received(0, 0).empty());
    EXPECT_TRUE(log.received(0, -1).empty());
}

TEST(CDPAppEventSummary, SummarisesForTheAgent) {
    const auto event = CDPAppEvent::parse(
        call(R"({"v":1,"type":"saved","status":"ok","detail":{"n":2},"target":{"ui_id":"save"}})", 5'000'000));
    const CDPAppEventSummary later(event, 3'000'001);
    EXPECT_EQ(later.afterMilliseconds, 1);
    EXPECT_EQ(writeCDPJSON(later.json()),
              R"({"type":"saved","status":"ok","detail":{"n":2},"target":{"ui_id":"save"},"afterMilliseconds":1})");
    EXPECT_EQ(CDPAppEventSummary::fromJSON(later.json(), "event"), later);
    EXPECT_EQ(CDPAppEventSummary(event, 9'000'000).afterMilliseconds, 0);
    const CDPAppEventSummary none(CDPAppEvent::parse(call(valid())), std::nullopt);
    EXPECT_EQ(writeCDPJSON(none.json()), R"({"type":"saved","detail":{}})");
    CDPAppEvent broken = event;
    broken.detail = "{not json";
    EXPECT_EQ(CDPAppEventSummary(broken, std::nullopt).detail, CDPJSON(JSONObject()));
}

TEST(CDPDragPayload, ForwardsOnlyPlainBoundedData) {
    const auto check = [](const std::string& text) {
        return failureOf([&] { CDPDragPayload::validate(readCDPJSON(text)); });
    };
    const std::string shape = "Malformed or file-carrying CDP drag payload; no drag data was forwarded.";
    const std::string item = "CDP drag item exceeded supported bounds.";
    for (const char* mask : {"-1", "0", "1", "2", "3", "16", "17", "18", "19"})
        EXPECT_EQ(check(std::string(R"({"items":[],"dragOperationsMask":)") + mask + "}"), "(no failure)") << mask;
    for (const char* mask : {"4", "8", "20", "1.5", "-2", "\"1\""})
        EXPECT_EQ(check(std::string(R"({"items":[],"dragOperationsMask":)") + mask + "}"), shape) << mask;
    std::string items129 = R"({"dragOperationsMask":1,"items":[)";
    for (int i = 0; i < 129; ++i)
        items129 += std::string(i ? "," : "") + R"({"mimeType":"text/plain","data":"x"})";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"null", shape},
        {"{}", shape},
        {R"({"dragOperationsMask":1})", shape},
        {R"({"items":{},"dragOperationsMask":1})", shape},
        {items129 + "]}", shape},
        {R"({"items":[],"dragOperationsMask":1,"files":["/etc/passwd"]})", shape},
        {R"({"items":[],"dragOperationsMask":1,"files":null})", "(no failure)"},
        {R"({"items":[],"dragOperationsMask":1,"files":[]})", "(no failure)"},
        {R"({"items":[1],"dragOperationsMask":1})", item},
        {R"({"items":[{}],"dragOperationsMask":1})", item},
        {R"({"items":[{"data":"x"}],"dragOperationsMask":1})", item},
        {R"({"items":[{"mimeType":3,"data":"x"}],"dragOperationsMask":1})", item},
        {R"({"items":[{"mimeType":")" + std::string(257, 'm') + R"(","data":"x"}],"dragOperationsMask":1})", item},
        {R"({"items":[{"mimeType":"text/plain"}],"dragOperationsMask":1})", item},
        {R"({"items":[{"mimeType":"text/plain","data":5}],"dragOperationsMask":1})", item},
        {R"({"items":[{"mimeType":"text/plain","data":")" + std::string(1'000'001, 'd') + R"("}],"dragOperationsMask":1})", item},
        {R"({"items":[{"mimeType":"Text/URI-List","data":"https://example.org/\r\n  FILE:///etc/passwd "}],"dragOperationsMask":1})",
         "File URL dragging requires a separate native take."},
        {R"({"items":[{"mimeType":"text/uri-list","data":"https://example.org/\u2028file:/x"}],"dragOperationsMask":1})",
         "File URL dragging requires a separate native take."},
        {R"({"items":[{"mimeType":"text/uri-list","data":"https://example.org/a\n\n"}],"dragOperationsMask":1})", "(no failure)"},
        {R"({"items":[{"mimeType":"text/plain","data":"file:///etc/passwd"}],"dragOperationsMask":1})", "(no failure)"},
        {R"({"items":[{"mimeType":"text/plain","data":")" + std::string(600'000, 'd') + R"("},{"mimeType":"text/plain","data":")" +
             std::string(600'000, 'd') + R"("}],"dragOperationsMask":1})",
         "CDP drag payload is too large."},
    };
    for (const auto& [payload, message] : cases) {
        SCOPED_TRACE(payload.substr(0, 100));
        RecordingError::Kind kind{};
        EXPECT_EQ(failureOf([&] { CDPDragPayload::validate(readCDPJSON(payload)); }, &kind), message);
        if (message != "(no failure)") {
            EXPECT_EQ(kind, RecordingError::Kind::interrupted);
        }
    }
}

} // namespace

namespace {

// A transport that answers every command with one prepared reply, or fails with one
// error; Chromium always describes its exceptions, so the other reply shapes come from here.
class AnsweringTransport final : public CDPTransport {
public:
    explicit AnsweringTransport(CDPJSON reply) : reply_(std::move(reply)) {}
    std::optional<RecordingError> failure;
    bool connected = true;
    std::vector<std::pair<std::string, CDPJSON>> sent;

    bool isConnected() const override { return connected; }
    Task<CDPJSON> command(std::string method, JSONObject params) override {
        sent.emplace_back(std::move(method), JSONValue(std::move(params)));
        if (failure)
            throw *failure;
        co_return reply_;
    }
    std::vector<CDPEvent> drainEvents() override { return {}; }
    void close() override { connected = false; }

private:
    CDPJSON reply_;
};

std::string probeFailure(AnsweringTransport& transport) {
    RecorderExecutor executor;
    return executor.run({}, [&](TaskContext&) -> Task<std::string> {
        auto reading = CDPBridgeProbe::describe(transport);
        co_return co_await failureIn(std::move(reading));
    });
}

TEST(CDPBridgeProbe, ScriptExceptionsAndStateFailures) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"exceptionDetails":{"text":"Uncaught","exception":{"description":"Error: boom"}}})",
         "Reading window.bramelBridge threw: Error: boom"},
        {R"({"exceptionDetails":{"text":"Uncaught SyntaxError"}})", "Reading window.bramelBridge threw: Uncaught SyntaxError"},
        {R"({"exceptionDetails":{}})", "Reading window.bramelBridge threw: exception"},
        {R"({"exceptionDetails":null,"result":{"type":"undefined"}})", "(no failure)"},
    };
    for (const auto& [reply, message] : cases) {
        SCOPED_TRACE(reply);
        AnsweringTransport transport(readCDPJSON(reply));
        EXPECT_EQ(probeFailure(transport), message);
        ASSERT_EQ(transport.sent.size(), 1u);
        EXPECT_EQ(transport.sent[0].first, "Runtime.evaluate");
        EXPECT_EQ(writeCDPJSON(transport.sent[0].second, true),
                  writeCDPJSON(readCDPJSON(R"({"awaitPromise":false,"returnByValue":true,"silent":true,"timeout":2000,"userGesture":false,"expression":)" +
                                           DodedaZid::JSONWriter::quote(CDPBridgeDescriptor::expression) + "}"),
                               true));
    }

    RecorderExecutor executor;
    const auto stateOf = [&](AnsweringTransport& transport) {
        return executor.run({}, [&](TaskContext&) -> Task<std::string> {
            try {
                auto asking = CDPBridgeProbe::state(transport);
                const CDPBridgeState state = co_await std::move(asking);
                co_return writeCDPJSON(state.json());
            } catch (const RecordingError& error) {
                co_return "failed: " + error.message();
            }
        });
    };
    AnsweringTransport refused(CDPJSON{});
    refused.failure = RecordingError::interrupted("CDP protocol error -32000; command outcome requires inspection.");
    EXPECT_EQ(stateOf(refused),
              R"({"available":true,"problem":"CDP protocol error -32000; command outcome requires inspection."})");
    refused.connected = false;
    EXPECT_EQ(stateOf(refused), "failed: CDP protocol error -32000; command outcome requires inspection.");
}

} // namespace
