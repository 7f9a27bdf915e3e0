// The recorded window's Accessibility elements as the completion probe and the element map
// read them, against the GTK test app on a private recording desktop: the words, the
// password field, the cut labels, large lists by their visible rows, the bounds of the walk,
// and the completion conditions after real typing.
#include "tests/Recorder/FrameWriter/TakeSupport.h"
#include "Recorder/RecordingKit/NativeCompletionProbe.h"
#include "Recorder/RecordingKit/WindowElementMap.h"
#include "tests/Recorder/Observation/ObservationDesktop.h"

#include <signal.h>

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;

namespace {

const AXObservationItem* withIdentifier(const std::vector<AXObservationItem>& items, const std::string& identifier) {
    for (const auto& item : items)
        if (item.identifier == identifier)
            return &item;
    return nullptr;
}

CompletionPredicate predicate(CompletionPredicate::Kind kind) {
    CompletionPredicate p;
    p.kind = kind;
    return p;
}

CompletionRequest request(std::vector<CompletionPredicate> predicates) {
    return CompletionRequest(std::move(predicates), 1000, 1);
}

using AccessibilityReadTest = ObservationDesktop;

TEST_F(AccessibilityReadTest, ReadsTheWindowsControlsWithTheirWordsAndWithoutThePassword) {
    const auto window = launch();
    // 600 characters of two code points each: the label keeps its first 512 characters.
    std::string long600;
    for (int i = 0; i < 600; ++i)
        long600 += "e\u0301";
    command("label " + long600);
    auto take = target(window);
    NativeCompletionProbe::Reading reading;
    ASSERT_TRUE(waitUntil([&] {
        reading = NativeCompletionProbe::read(*take);
        const auto* status = withIdentifier(reading.items, "status");
        return status && status->value && status->value->size() > 100;
    }));
    EXPECT_TRUE(reading.complete);

    const auto* name = withIdentifier(reading.items, "name");
    const auto* password = withIdentifier(reading.items, "password");
    const auto* submit = withIdentifier(reading.items, "submit");
    const auto* status = withIdentifier(reading.items, "status");
    ASSERT_TRUE(name && password && submit && status);
    EXPECT_EQ(name->role, "AXTextField");
    EXPECT_EQ(name->label, "Name field");
    EXPECT_EQ(name->enabled, true);
    EXPECT_TRUE(name->frame && name->frame->width > 5);
    EXPECT_EQ(password->role, "AXTextField");
    EXPECT_EQ(password->value, std::nullopt);
    EXPECT_EQ(submit->role, "AXButton");
    EXPECT_EQ(submit->label, "Submit");
    EXPECT_EQ(status->role, "AXStaticText");
    std::string long512;
    for (int i = 0; i < 512; ++i)
        long512 += "e\u0301";
    EXPECT_EQ(status->label, long512);
    EXPECT_EQ(status->value, long600);
    EXPECT_EQ(reading.items.front().role, "AXWindow");

    // The element map: numbered from elem_1 in walk order, the password field mapped and
    // actionable but without its value, the button labelled by its text.
    const auto map = WindowElementMap::read(*take);
    EXPECT_TRUE(map.complete);
    ASSERT_FALSE(map.elements.empty());
    for (std::size_t i = 0; i < map.elements.size(); ++i)
        EXPECT_EQ(map.elements[i].id, "elem_" + std::to_string(i + 1));
    const MappedElement* secure = nullptr;
    const MappedElement* button = nullptr;
    for (const auto& element : map.elements) {
        if (element.identifier == "password")
            secure = &element;
        if (element.identifier == "submit")
            button = &element;
    }
    ASSERT_TRUE(secure && button);
    EXPECT_EQ(secure->subrole, "AXSecureTextField");
    EXPECT_EQ(secure->value, std::nullopt);
    EXPECT_TRUE(secure->actionable);
    EXPECT_EQ(button->label, "Submit");
    EXPECT_TRUE(button->actionable);
    EXPECT_EQ(MappedElement::fromJSON(button->json(), "element"), *button);

    // The same window by process and window number; a window the process does not have is refused.
    EXPECT_EQ(WindowElementMap::read(*bus, system.windows(), app->pid(), window).elements.size(), map.elements.size());
    EXPECT_EQ(refusalOf([&] { WindowElementMap::read(*bus, system.windows(), app->pid(), 12345); }),
              "The window's controls cannot be read: no accessible window 12345 in process " +
                  std::to_string(app->pid()) + ".");
}

TEST_F(AccessibilityReadTest, ConditionsFollowRealTypingAndBecomeUnknownWhenTheAppExits) {
    const auto window = launch();
    auto take = target(window);
    PlatformKit::X11SyntheticInput input;
    ASSERT_TRUE(input.focus(window));
    command("focus name");
    FrameWriterTests::typeText("cab");
    ASSERT_EQ(lineAfter("entry cab"), "");

    auto value = predicate(CompletionPredicate::Kind::elementValue);
    value.identifier = "name";
    value.expectedValue = "cab";
    auto otherValue = value;
    otherValue.expectedValue = "Cab";
    auto missing = predicate(CompletionPredicate::Kind::elementExists);
    missing.label = "No such control";
    missing.expected = false;
    auto title = predicate(CompletionPredicate::Kind::windowExists);
    title.label = "Wendlorin Test App";
    title.expected = true;
    auto otherCase = title;
    otherCase.label = "wendlorin test app";
    auto secret = predicate(CompletionPredicate::Kind::elementValue);
    secret.identifier = "password";
    secret.expectedValue = "";
    auto event = predicate(CompletionPredicate::Kind::appEvent);
    event.event = "saved";

    struct Case {
        std::string name;
        std::vector<CompletionPredicate> predicates;
        CompletionEvidence answer;
    };
    const std::vector<Case> cases = {
        {"typed value", {value}, CompletionEvidence::satisfied},
        {"other case of the value", {otherValue}, CompletionEvidence::unsatisfied},
        {"absent control on a complete read", {missing}, CompletionEvidence::satisfied},
        {"window title", {title}, CompletionEvidence::satisfied},
        {"window title in another case", {otherCase}, CompletionEvidence::unsatisfied},
        {"password value is never read", {secret}, CompletionEvidence::unknown},
        {"app event", {event}, CompletionEvidence::unknown},
        {"unsatisfied beside unknown", {secret, otherValue}, CompletionEvidence::unsatisfied},
        {"all satisfied", {value, missing, title}, CompletionEvidence::satisfied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NativeCompletionProbe::evaluate(request(c.predicates), *take), c.answer);
    }

    ::kill(app->pid(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !take->originalProcessAlive(); }));
    EXPECT_EQ(NativeCompletionProbe::evaluate(request({value}), *take), CompletionEvidence::unknown);
}

TEST_F(AccessibilityReadTest, LargeListsAreReadByTheirVisibleRowsAndTheAppSurvivesTheReads) {
    launch();
    for (const int rows : {101, 60}) {
        SCOPED_TRACE(rows);
        const auto window = open("list " + std::to_string(rows), "list");
        auto take = target(window);
        NativeCompletionProbe::Reading reading;
        int read = 0;
        ASSERT_TRUE(waitUntil([&] {
            reading = NativeCompletionProbe::read(*take);
            read = 0;
            for (const auto& item : reading.items)
                read += item.role == "AXCell";
            // The toolkit makes the rows' elements as the list is laid out.
            return reading.complete && (rows > 100 ? read > 0 : read == rows);
        }));
        EXPECT_TRUE(reading.complete);
        if (rows > 100) {
            EXPECT_LT(read, 30);
        } else {
            EXPECT_EQ(read, rows);
        }
        // The list's text cells were read without making the app fail.
        command("window");
        EXPECT_NE(lineAfter("window "), "");
    }
}

TEST_F(AccessibilityReadTest, AThousandButtonsEndTheWalkIncomplete) {
    launch();
    const auto window = open("buttons 1000", "buttons");
    auto take = target(window);
    const auto reading = NativeCompletionProbe::read(*take);
    EXPECT_FALSE(reading.complete);
    EXPECT_LE(reading.items.size(), NativeCompletionProbe::walkLimit);
    auto missing = predicate(CompletionPredicate::Kind::elementExists);
    missing.label = "No such control";
    missing.expected = false;
    EXPECT_EQ(NativeCompletionProbe::evaluate(request({missing}), *take), CompletionEvidence::unknown);

    const auto map = WindowElementMap::read(*take);
    EXPECT_FALSE(map.complete);
    EXPECT_LE(map.elements.size(), 1000u);
    EXPECT_EQ(map.elements.front().id, "elem_1");
}

} // namespace
