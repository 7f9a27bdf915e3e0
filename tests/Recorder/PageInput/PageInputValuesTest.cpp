// The page input engine's values: the status record of a browser take, and the readings
// and judgements of focused elements, carets, typed text, date, select and paste fields
// and page controls, with the refusals that come before any key is sent.
#include "Recorder/RecordingCore/CDP/CDPCaret.h"
#include "Recorder/RecordingCore/CDP/CDPDateField.h"
#include "Recorder/RecordingCore/CDP/CDPPageControl.h"
#include "Recorder/RecordingCore/CDP/CDPPageElements.h"
#include "Recorder/RecordingCore/CDP/CDPPasteField.h"
#include "Recorder/RecordingCore/CDP/CDPSelectField.h"
#include "Recorder/RecordingCore/CDP/CDPSessionStatus.h"
#include "Recorder/RecordingCore/CDP/CDPTypedText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;

CDPJSON json(std::string_view text) { return readCDPJSON(text); }

template <class F>
std::string failureOf(F&& f, RecordingError::Kind* kind = nullptr) {
    try {
        f();
    } catch (const RecordingError& error) {
        if (kind)
            *kind = error.kind();
        return error.message();
    }
    return "(no failure)";
}

TEST(CDPSessionStatus, LeavesAbsentFieldsOutAndReadsBack) {
    CDPSessionStatus fresh;
    fresh.targetID = "PAGE1";
    fresh.endpoint = "http://127.0.0.1:9222";
    fresh.state = std::string(CDPSessionStatus::ready);
    fresh.focusEmulationAcknowledged = true;
    fresh.setupEffectsPossible = true;
    EXPECT_EQ(writeCDPJSON(fresh.json()),
              R"({"targetID":"PAGE1","endpoint":"http://127.0.0.1:9222","state":"ready",)"
              R"("focusEmulationAcknowledged":true,"setupEffectsPossible":true,"dragMode":"pointer",)"
              R"("handoffAttempts":0,"acknowledgedCommands":0,"appEvents":"off",)"
              R"("applicationEffects":"not_inferred_from_protocol_acknowledgement"})");
    EXPECT_EQ(CDPSessionStatus::fromJSON(fresh.json(), "cdp"), fresh);

    CDPSessionStatus moved = fresh;
    moved.state = std::string(CDPSessionStatus::suspended);
    moved.dragMode = CDPDragMode::html5;
    moved.mapping = CDPViewportMapping{{10, 90, 800, 600}, 800, 600};
    moved.handoffAttempts = 9007199254740993ull;
    moved.acknowledgedCommands = 41;
    moved.heldButton = 0;
    moved.failure = "A JavaScript dialog opened. Resolve it manually; CDP does not auto-dismiss dialogs.";
    moved.appEvents = CDPAppEventsState::unavailable;
    moved.appEventsFailure = "App events unavailable: no";
    moved.bridge = CDPBridgeDescriptor::absent(false, "no bridge");
    moved.url = "http://127.0.0.1/next";
    moved.pageLoads = 2;
    moved.firstTargetID = "PAGE0";
    moved.tabChanges = 1;
    const CDPSessionStatus read = CDPSessionStatus::fromJSON(parseRecordText(encodePretty(moved.json()), "m"), "cdp");
    EXPECT_EQ(read, moved);
    EXPECT_EQ(read.handoffAttempts, 9007199254740993ull);
    EXPECT_EQ(read.applicationEffects(), "not_inferred_from_protocol_acknowledgement");
}

TEST(CDPSessionStatus, RequiresItsFixedFields) {
    const auto json = CDPSessionStatus{}.json();
    for (const char* key : {"targetID", "endpoint", "state", "focusEmulationAcknowledged", "setupEffectsPossible",
                            "dragMode", "handoffAttempts", "acknowledgedCommands", "appEvents"}) {
        SCOPED_TRACE(key);
        JSONValue without = json;
        without.objectValue()->remove(key);
        EXPECT_NE(failureOf([&] { CDPSessionStatus::fromJSON(without, "cdp"); }), "(no failure)");
    }
    JSONValue otherEffects = json;
    otherEffects.objectValue()->set("applicationEffects", "verified");
    EXPECT_EQ(CDPSessionStatus::fromJSON(otherEffects, "cdp").applicationEffects(),
              "not_inferred_from_protocol_acknowledgement");
    JSONValue badWord = json;
    badWord.objectValue()->set("appEvents", "on");
    EXPECT_EQ(failureOf([&] { CDPSessionStatus::fromJSON(badWord, "cdp"); }),
              "cdp.appEvents: \"on\" is not one of its words.");
}

TEST(CDPFocusedElement, ReadsTheScriptsAnswer) {
    const auto element = CDPFocusedElement::parse(json(
        R"({"found":true,"tag":"input","label":"  Card\u0007 number  ","uiId":"card","secure":false,"inputType":"text",)"
        R"("autocomplete":"cc-name","fieldName":"card","fieldId":"","rect":{"x":1,"y":2,"width":30,"height":12}})"));
    ASSERT_TRUE(element);
    EXPECT_EQ(element->tag, "input");
    EXPECT_EQ(element->label, "Card number");
    EXPECT_EQ(element->fieldId, std::nullopt);
    EXPECT_EQ(element->rect, (CoordinateRect{1, 2, 30, 12}));
    EXPECT_EQ(element->inputField().names, (std::vector<std::string>{"Card number", "card", "card"}));
    EXPECT_EQ(CDPFocusedElement::fromJSON(element->json(), "focused"), *element);
    EXPECT_EQ(writeCDPJSON(element->json()),
              R"({"tag":"input","label":"Card number","uiId":"card","rect":{"x":1,"y":2,"width":30,"height":12},)"
              R"("secure":false,"inputType":"text","autocomplete":"cc-name","fieldName":"card"})");

    // A reply that does not say otherwise is a protected field, and a protected field has
    // no label even when the page gave one.
    const auto unsure = CDPFocusedElement::parse(
        json(R"({"found":true,"label":"PIN","rect":{"x":0,"y":0,"width":5,"height":5}})"));
    ASSERT_TRUE(unsure);
    EXPECT_TRUE(unsure->secure);
    EXPECT_EQ(unsure->label, std::nullopt);

    const std::string longTag(100, 'x');
    EXPECT_EQ(CDPFocusedElement::parse(json(R"({"found":true,"secure":false,"tag":")" + longTag +
                                            R"(","rect":{"x":0,"y":0,"width":5,"height":5}})"))
                  ->tag,
              std::string(64, 'x'));
}

TEST(CDPFocusedElement, GivesNothingOrRefusesOtherAnswers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"([1])", "The focused element read returned no result object."},
        {R"(null)", "The focused element read returned no result object."},
        {R"({"found":false})", "(none)"},
        {R"({"found":"yes","rect":{"x":0,"y":0,"width":5,"height":5}})", "(none)"},
        {R"({"found":true,"secure":false})", "(none)"},
        {R"({"found":true,"secure":false,"rect":{"x":0,"y":0,"width":0,"height":5}})", "(none)"},
        {R"({"found":true,"secure":false,"rect":"box"})", "DOM locate rectangle must be an object."},
        {R"({"found":true,"secure":false,"rect":{"x":0,"y":0,"width":5e7,"height":5}})",
         "DOM locate returned invalid geometry."},
        {R"({"found":true,"secure":false,"rect":{"x":0,"y":0,"width":-5,"height":5}})",
         "DOM locate rectangle has negative size."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string outcome = "(none)";
        const auto message = failureOf([&] {
            if (CDPFocusedElement::parse(json(c.first)))
                outcome = "(element)";
        });
        EXPECT_EQ(message == "(no failure)" ? outcome : message, c.second);
    }
}

TEST(CDPCaret, KeepsOnlyAFoundCaretWithHeight) {
    const std::vector<std::pair<std::string, std::optional<CoordinateRect>>> cases = {
        {R"({"found":true,"rect":{"x":4,"y":5,"width":0,"height":16}})", CoordinateRect{4, 5, 0, 16}},
        {R"({"found":true,"rect":{"x":4,"y":5,"width":2,"height":0}})", std::nullopt},
        {R"({"found":true,"rect":{"x":4,"y":5,"width":-2,"height":10}})", std::nullopt},
        {R"({"found":true,"rect":"here"})", std::nullopt},
        {R"({"found":true})", std::nullopt},
        {R"({"found":false,"rect":{"x":4,"y":5,"width":0,"height":16}})", std::nullopt},
        {R"("caret")", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(CDPCaret::rect(json(c.first)), c.second);
    }
}

TEST(CDPTypedText, ReadsOnlyAReadableAnswer) {
    const std::vector<std::pair<std::string, std::optional<CDPTypedText>>> cases = {
        {R"({"readable":true,"holds":true,"typed":10,"rest":""})", CDPTypedText{true, 10, ""}},
        {R"({"readable":true,"holds":false,"typed":7.9,"rest":"890"})", CDPTypedText{false, 7, "890"}},
        {R"({"readable":true,"holds":false,"typed":0,"rest":5})", CDPTypedText{false, 0, ""}},
        {R"({"readable":true,"holds":false,"typed":-1,"rest":""})", std::nullopt},
        {R"({"readable":true,"holds":"no","typed":1,"rest":""})", std::nullopt},
        {R"({"readable":false,"holds":true,"typed":1,"rest":""})", std::nullopt},
        {R"([])", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(CDPTypedText::parse(json(c.first)), c.second);
    }
    EXPECT_TRUE((CDPTypedText{false, 7, "890"}).missing());
    EXPECT_FALSE((CDPTypedText{true, 7, "890"}).missing());
    EXPECT_FALSE((CDPTypedText{false, 10, ""}).missing());
}

using CDPDateField::Kind;
using CDPDateField::Part;
using CDPDateField::RawPart;
using CDPDateField::Value;

TEST(CDPDateField, ParsesTextsAsHTMLWritesThem) {
    struct Case {
        std::string text;
        Kind kind;
        std::optional<Value> value;
    };
    const std::vector<Case> cases = {
        {"2026-11-16", Kind::date, Value{2026, 11, {}, 16}},
        {"  2026-11-16\t", Kind::date, Value{2026, 11, {}, 16}},
        {"2026-02-31", Kind::date, Value{2026, 2, {}, 31}},
        {"202611-01-02", Kind::date, Value{202611, 1, {}, 2}},
        {"2026-11-16\n", Kind::date, std::nullopt},
        {"2026-13-01", Kind::date, std::nullopt},
        {"2026-1-01", Kind::date, std::nullopt},
        {"09:30", Kind::time, Value{{}, {}, {}, {}, 9, 30}},
        {"09:30:00.5", Kind::time, Value{{}, {}, {}, {}, 9, 30, 0, 500}},
        {"09:30:00.05", Kind::time, Value{{}, {}, {}, {}, 9, 30, 0, 50}},
        {"09:30:00.1234", Kind::time, std::nullopt},
        {"09:30.5", Kind::time, std::nullopt},
        {"9:30", Kind::time, std::nullopt},
        {"24:00", Kind::time, std::nullopt},
        {"10:60", Kind::time, std::nullopt},
        {"2026-11-16T09:30", Kind::datetimeLocal, Value{2026, 11, {}, 16, 9, 30}},
        {"2026-11-16 09:30:15", Kind::datetimeLocal, Value{2026, 11, {}, 16, 9, 30, 15}},
        {"2026-11-16T25:00", Kind::datetimeLocal, std::nullopt},
        {"2026-11-16", Kind::datetimeLocal, std::nullopt},
        {"\xD9\xA2\xD9\xA0:30", Kind::time, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.value) {
            EXPECT_EQ(CDPDateField::parse(c.text, c.kind), *c.value);
        } else {
            RecordingError::Kind kind{};
            EXPECT_EQ(failureOf([&] { CDPDateField::parse(c.text, c.kind); }, &kind),
                      std::string(CDPDateField::formMessage));
            EXPECT_EQ(kind, RecordingError::Kind::invalid);
        }
    }
}

TEST(CDPDateField, LabelsSegmentsByNameThenAroundTheMinutes) {
    const auto named = [](std::vector<std::string> names) {
        std::vector<RawPart> parts;
        for (auto& name : names)
            parts.push_back({std::move(name)});
        return parts;
    };
    EXPECT_EQ(CDPDateField::classify(named({"Month", "Day", "Year"}), Kind::date),
              (std::vector<Part>{Part::month, Part::day, Part::year}));
    EXPECT_EQ(CDPDateField::classify(named({"Hours", "Minutes", "Seconds", "Milliseconds", "AM/PM"}), Kind::time),
              (std::vector<Part>{Part::hour, Part::minute, Part::second, Part::millisecond, Part::dayPeriod}));
    EXPECT_EQ(CDPDateField::classify(named({"pm", "Meridiem", "Week", "Tag"}), Kind::date),
              (std::vector<Part>{Part::dayPeriod, Part::dayPeriod, Part::week, Part::unknown}));
    // Names in another language fall back on the bounds, anchored at the minutes.
    const std::vector<RawPart> twelveHour = {{"Stunden", 1, 12}, {"Min", 0, 59}, {"Sek", 0, 59}, {"Vorm", 1, 2}};
    EXPECT_EQ(CDPDateField::classify(twelveHour, Kind::time),
              (std::vector<Part>{Part::hour, Part::minute, Part::second, Part::dayPeriod}));
    const std::vector<RawPart> dateBounds = {{"T", 1, 31}, {"M", 1, 12}, {"J", 1, 275760}};
    EXPECT_EQ(CDPDateField::classify(dateBounds, Kind::date), (std::vector<Part>{Part::day, Part::month, Part::year}));
    const std::vector<RawPart> periodFirst = {{"x", 1, 2}, {"h", 1, 12}, {"m", 0, 59}};
    EXPECT_EQ(CDPDateField::classify(periodFirst, Kind::time),
              (std::vector<Part>{Part::unknown, Part::hour, Part::minute}));
    EXPECT_EQ(CDPDateField::classify({{"ms", 0, 999}, {"m", 0, 12}}, Kind::time),
              (std::vector<Part>{Part::millisecond, Part::unknown}));
}

TEST(CDPDateField, PlansTheKeysOfEachSegmentInTheFieldsOrder) {
    struct Case {
        std::string text;
        Kind kind;
        std::vector<RawPart> parts;
        std::vector<std::string> keys;
        std::size_t start;
    };
    const std::vector<RawPart> monthDayYear = {{"Month"}, {"Day"}, {"Year"}};
    const std::vector<Case> cases = {
        {"2026-11-16", Kind::date, monthDayYear, {"11", "16", "2026"}, 2},
        {"2026-11-16", Kind::date, {{"Year", {}, {}, true}, {"Month"}, {"Day"}}, {"2026", "11", "16"}, 0},
        {"13:05", Kind::time, {{"Hours"}, {"Minutes"}, {"AM/PM"}}, {"01", "05", "p"}, 2},
        {"00:15", Kind::time, {{"Hours"}, {"Minutes", {}, {}, true}, {"AM/PM"}}, {"12", "15", "a"}, 1},
        {"12:00", Kind::time, {{"Hours"}, {"Minutes"}, {"AM/PM"}}, {"12", "00", "p"}, 2},
        {"09:30", Kind::time, {{"Hours"}, {"Minutes"}, {"Seconds"}}, {"09", "30", "00"}, 2},
        {"09:30:00.5", Kind::time, {{"Hours"}, {"Minutes"}, {"Seconds"}, {"Milliseconds"}}, {"09", "30", "00", "500"}, 3},
        {"2026-11-16 21:07", Kind::datetimeLocal,
         {{"Month"}, {"Day"}, {"Year"}, {"Hours"}, {"Minutes"}, {"AM/PM"}},
         {"11", "16", "2026", "09", "07", "p"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto plan = CDPDateField::plan(c.text, c.parts, c.kind);
        EXPECT_EQ(plan.keys, c.keys);
        EXPECT_EQ(plan.start, c.start);
    }
}

TEST(CDPDateField, RefusesBeforeAnyKey) {
    struct Case {
        std::string text;
        Kind kind;
        std::vector<RawPart> parts;
        std::string message;
        RecordingError::Kind error;
    };
    const std::string form(CDPDateField::formMessage);
    const std::vector<Case> cases = {
        {"2026-11-16", Kind::date, {{"Week"}, {"Year"}},
         "This field shows a week part that \u201C2026-11-16\u201D does not give. " + form, RecordingError::Kind::invalid},
        {"09:30", Kind::time, {{"Hours"}, {"Minutes"}, {"Month"}},
         "This field shows a month part that \u201C09:30\u201D does not give. " + form, RecordingError::Kind::invalid},
        {"09:30", Kind::time, {},
         "Chrome did not describe the parts of this time field, so the take cannot type into it. Nothing was typed.",
         RecordingError::Kind::interrupted},
        {"2026-11-16T09:30", Kind::datetimeLocal, {{"Month"}, {"Teil"}},
         "Chrome did not describe the parts of this datetime-local field, so the take cannot type into it. Nothing "
         "was typed.",
         RecordingError::Kind::interrupted},
        // The text is read before the segments are looked at.
        {"2026-11-16", Kind::datetimeLocal, {}, form, RecordingError::Kind::invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingError::Kind kind{};
        EXPECT_EQ(failureOf([&] { CDPDateField::plan(c.text, c.parts, c.kind); }, &kind), c.message);
        EXPECT_EQ(kind, c.error);
    }
}

TEST(CDPDateField, JudgesTheFieldsValue) {
    const Value time = CDPDateField::parse("09:30:00.000", Kind::time);
    EXPECT_TRUE(CDPDateField::matches("09:30", time, Kind::time));
    EXPECT_FALSE(CDPDateField::matches("09:31", time, Kind::time));
    EXPECT_FALSE(CDPDateField::matches("", time, Kind::time));
    const Value moment = CDPDateField::parse("2026-11-16 09:30", Kind::datetimeLocal);
    EXPECT_TRUE(CDPDateField::matches("2026-11-16T09:30", moment, Kind::datetimeLocal));
    EXPECT_FALSE(CDPDateField::matches("2026-03-03", CDPDateField::parse("2026-02-31", Kind::date), Kind::date));
}

TEST(CDPDateField, ReadsTheSegmentsOfTheAccessibilityTree) {
    const auto parts = CDPDateField::rawParts(json(R"({"nodes":[
        {"name":{"type":"computedString","value":"Month"},"properties":[
           {"name":"valuemin","value":{"type":"number","value":1}},
           {"name":"valuemax","value":{"type":"number","value":12}},
           {"name":"focused","value":{"type":"booleanOrUndefined","value":true}}]},
        {"ignored":true,"name":{"value":"Hidden"}},
        {"name":{"value":7},"properties":[{"name":"valuemax","value":{"value":"31"}}]},
        "odd"]})"));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], (RawPart{"Month", 1, 12, true}));
    EXPECT_EQ(parts[1], RawPart{});
    EXPECT_EQ(parts[2], RawPart{});
    EXPECT_TRUE(CDPDateField::rawParts(json(R"({"nodes":"none"})")).empty());
}

using CDPSelectField::Option;

TEST(CDPSelectField, ChoosesTheFirstEnabledOptionTheTextStarts) {
    const std::vector<Option> fruit = {{"Apple"}, {"Apricot"}, {"Banana"}};
    const std::vector<std::tuple<std::string, std::vector<Option>, std::int64_t>> cases = {
        {"ap", fruit, 0},
        {"apr", fruit, 1},
        {"AP", fruit, 0},
        {"ap ", fruit, 0},
        {"pe", {{"Pear", true}, {"Peach"}}, 1},
        {"new york", {{"New\n   York"}, {"Newark"}}, 0},
        {"\u00C9T\u00C9", {{"\u00E9t\u00E9 indien"}}, 0},
    };
    for (const auto& [text, options, index] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CDPSelectField::choice(text, options), index);
    }
}

TEST(CDPSelectField, RefusesTextsThatChooseAnotherOption) {
    std::vector<Option> thirteen, twelve;
    for (int i = 0; i < 13; ++i)
        thirteen.push_back({"Option " + std::to_string(i)});
    twelve.assign(thirteen.begin(), thirteen.begin() + 12);
    const std::string listed = "\u201COption 0\u201D, \u201COption 1\u201D, \u201COption 2\u201D, \u201COption 3\u201D, "
                               "\u201COption 4\u201D, \u201COption 5\u201D, \u201COption 6\u201D, \u201COption 7\u201D, "
                               "\u201COption 8\u201D, \u201COption 9\u201D, \u201COption 10\u201D, \u201COption 11\u201D";
    const std::vector<std::tuple<std::string, std::vector<Option>, std::string>> cases = {
        {"pea", {{"Peach"}, {"Pea"}},
         "Typing \u201Cpea\u201D would choose \u201CPeach\u201D, which comes first. Click the select and then the "
         "option \u201CPea\u201D instead."},
        {" ap", {{"Apple"}}, "Type the text of the option to choose in the select."},
        {"", {{"Apple"}}, "Type the text of the option to choose in the select."},
        {"\n", {{"Apple"}}, "Type the text of the option to choose in the select."},
        {"zz", thirteen, "No option of the focused select starts with \u201Czz\u201D. Its options: " + listed + " \u2026."},
        {"zz", twelve, "No option of the focused select starts with \u201Czz\u201D. Its options: " + listed + "."},
        {"pe", {{"Pear", true}}, "No option of the focused select starts with \u201Cpe\u201D. Its options: \u201CPear\u201D."},
    };
    for (const auto& c : cases) {
        const auto& text = std::get<0>(c);
        const auto& options = std::get<1>(c);
        SCOPED_TRACE(text);
        RecordingError::Kind kind{};
        EXPECT_EQ(failureOf([&] { CDPSelectField::choice(text, options); }, &kind), std::get<2>(c));
        EXPECT_EQ(kind, RecordingError::Kind::invalid);
    }
}

TEST(CDPSelectField, ReadsTheSelectsAnswer) {
    const auto reading = CDPSelectField::parse(
        json(R"({"selected":1,"options":[{"text":"Apple"},{"text":"Pear","disabled":true},{"text":3,"disabled":"no"}]})"));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->selected, 1);
    EXPECT_EQ(reading->options, (std::vector<Option>{{"Apple"}, {"Pear", true}, {""}}));
    EXPECT_EQ(CDPSelectField::parse(json(R"({"selected":-1,"options":[1]})")), std::nullopt);
    EXPECT_EQ(CDPSelectField::answer(json(R"({"selected":-1,"options":[1]})"))->options, (std::vector<Option>{{""}}));
    EXPECT_EQ(CDPSelectField::parse(json(R"({"selected":"1","options":[]})")), std::nullopt);
    EXPECT_EQ(CDPSelectField::parse(json(R"({"selected":0})")), std::nullopt);
    EXPECT_EQ(CDPSelectField::parse(json("null")), std::nullopt);
}

TEST(CDPPasteField, JudgesSelectionsAndPastes) {
    const auto field = [](std::int64_t length, std::optional<std::int64_t> start, std::optional<std::int64_t> end,
                          std::string path = "INPUT:0") {
        return CDPPasteField(true, false, false, std::move(path), length, start, end);
    };
    EXPECT_EQ(field(10, 1, 9).selectsAll(), true);
    EXPECT_EQ(field(10, 3, 10).selectsAll(), false);
    EXPECT_EQ(field(2, 0, 0).selectsAll(), true);
    EXPECT_EQ(field(10, 9, 1).selectsAll(), true);
    EXPECT_EQ(field(10, std::nullopt, std::nullopt).selectsAll(), std::nullopt);
    const CDPPasteField secret(true, true, false, "INPUT:0", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(secret.selectsAll(), std::nullopt);

    EXPECT_TRUE(CDPPasteField::keptOldText(field(20, 0, 20), field(15, 15, 15), 5));
    EXPECT_FALSE(CDPPasteField::keptOldText(field(20, 0, 20), field(5, 5, 5), 5));
    EXPECT_FALSE(CDPPasteField::keptOldText(field(7, 0, 7), field(100, 0, 0), 1));
    EXPECT_FALSE(CDPPasteField::keptOldText(field(20, 0, 20), field(40, 0, 0, "TEXTAREA:1"), 5));
    EXPECT_FALSE(CDPPasteField::keptOldText(std::nullopt, field(40, 0, 0), 5));

    using Outcome = CDPPasteField::Outcome;
    EXPECT_EQ(CDPPasteField::outcome(field(5, 5, 5), field(5, 5, 5)), Outcome::unchanged);
    EXPECT_EQ(CDPPasteField::outcome(field(5, std::nullopt, std::nullopt), field(5, std::nullopt, std::nullopt)),
              Outcome::unchanged);
    EXPECT_EQ(CDPPasteField::outcome(field(5, 5, 5), field(9, 9, 9)), Outcome::changed);
    EXPECT_EQ(CDPPasteField::outcome(field(5, 5, 5), field(9, 9, 9, "INPUT:1")), Outcome::unknown);
    EXPECT_EQ(CDPPasteField::outcome(secret, secret), Outcome::unknown);
    EXPECT_EQ(CDPPasteField::outcome(field(5, 5, 5), std::nullopt), Outcome::unknown);
}

TEST(CDPPasteField, ReadsTheScriptsAnswer) {
    EXPECT_EQ(CDPPasteField::parse(json(R"({"editable":true,"opaque":false,"path":"P","length":4,"start":1.5,"end":-1})")),
              CDPPasteField(true, true, false, "P", 4, 1, std::nullopt));
    EXPECT_EQ(CDPPasteField::parse(json(R"({"editable":true,"secure":false,"length":4})")),
              CDPPasteField(true, false, false, std::nullopt, 4, std::nullopt, std::nullopt));
    EXPECT_EQ(CDPPasteField::parse(json(R"({"editable":false,"opaque":true})")),
              CDPPasteField(false, false, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(CDPPasteField::parse(json(R"({"editable":"yes"})")), std::nullopt);
    EXPECT_EQ(CDPPasteField::parse(json(R"(true)")), std::nullopt);
}

TEST(CDPPageControls, KeepsWellFormedEntries) {
    const std::string longLabel(400, 'a');
    const auto read = CDPPageControls::parse(json(
        R"({"complete":true,"controls":[[1,2,30,40,"Save","button"],[1,2,0,40,"Flat","div"],[1,2,3,4,"Five"],)"
        R"(["1",2,3,4,"Text","a"],[5,6,7,8,null,7],[1,2,3,4,")" +
        longLabel + R"(","tab"],"entry"]})"));
    EXPECT_TRUE(read.complete);
    EXPECT_EQ(read.controls, (std::vector<CDPPageControl>{{"Save", "button", {1, 2, 30, 40}},
                                                          {"", "", {5, 6, 7, 8}},
                                                          {std::string(300, 'a'), "tab", {1, 2, 3, 4}}}));
    std::string many = R"({"complete":true,"controls":[)";
    for (int i = 0; i < 1600; ++i)
        many += std::string(i ? "," : "") + R"([0,0,5,5,"x","a"])";
    many += "]}";
    const auto cut = CDPPageControls::parse(json(many));
    EXPECT_EQ(cut.controls.size(), 1500u);
    EXPECT_FALSE(cut.complete);
    EXPECT_FALSE(CDPPageControls::parse(json(R"({"controls":[]})")).complete);
    RecordingError::Kind kind{};
    EXPECT_EQ(failureOf([&] { CDPPageControls::parse(json(R"({"controls":{}})")); }, &kind),
              "The page's controls could not be read.");
    EXPECT_EQ(kind, RecordingError::Kind::interrupted);
}

} // namespace
