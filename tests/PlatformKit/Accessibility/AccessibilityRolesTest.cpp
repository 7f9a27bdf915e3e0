#include "PlatformKit/Accessibility/AccessibilityRoles.h"

#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

using namespace PlatformKit;

namespace {

struct Case {
    const char* what;
    AccessibleKind kind;
    AccessibilityWords expected;
};

AccessibleStates states(std::initializer_list<AccessibleState> list) {
    AccessibleStates s;
    for (auto state : list)
        s = s.with(state);
    return s;
}

TEST(AccessibilityRolesTest, RolesAndStatesGiveTheWordsTheRecorderCompares) {
    const std::uint32_t app = ATSPI_ROLE_APPLICATION;
    const Case cases[] = {
        {"password entry", {ATSPI_ROLE_PASSWORD_TEXT, {}, ATSPI_ROLE_PANEL}, {"AXTextField", "AXSecureTextField"}},
        {"one-line entry", {ATSPI_ROLE_ENTRY, states({AccessibleState::singleLine}), ATSPI_ROLE_PANEL}, {"AXTextField", ""}},
        {"multi-line entry", {ATSPI_ROLE_ENTRY, states({AccessibleState::multiLine}), ATSPI_ROLE_PANEL}, {"AXTextArea", ""}},
        {"text view", {ATSPI_ROLE_TEXT, states({AccessibleState::multiLine}), ATSPI_ROLE_SCROLL_PANE}, {"AXTextArea", ""}},
        {"one-line text", {ATSPI_ROLE_TEXT, states({AccessibleState::singleLine}), ATSPI_ROLE_PANEL}, {"AXTextField", ""}},
        {"main window", {ATSPI_ROLE_FRAME, {}, app}, {"AXWindow", "AXStandardWindow"}},
        {"free dialog", {ATSPI_ROLE_DIALOG, {}, app}, {"AXWindow", "AXDialog"}},
        {"modal dialog of a window", {ATSPI_ROLE_DIALOG, states({AccessibleState::modal}), app, true}, {"AXSheet", ""}},
        {"alert of a window", {ATSPI_ROLE_ALERT, states({AccessibleState::modal}), app, true}, {"AXSheet", ""}},
        {"file chooser window", {ATSPI_ROLE_FILE_CHOOSER, {}, app}, {"AXWindow", "AXDialog"}},
        {"file chooser inside a window", {ATSPI_ROLE_FILE_CHOOSER, {}, ATSPI_ROLE_PANEL}, {"AXGroup", ""}},
        {"popup window", {ATSPI_ROLE_WINDOW, {}, app}, {"AXWindow", ""}},
        {"combo", {ATSPI_ROLE_COMBO_BOX, {}, ATSPI_ROLE_PANEL}, {"AXComboBox", ""}},
        {"menu bar", {ATSPI_ROLE_MENU_BAR, {}, ATSPI_ROLE_PANEL}, {"AXMenuBar", ""}},
        {"menu bar title", {ATSPI_ROLE_MENU, {}, ATSPI_ROLE_MENU_BAR}, {"AXMenuBarItem", ""}},
        {"submenu entry", {ATSPI_ROLE_MENU, {}, ATSPI_ROLE_MENU}, {"AXMenuItem", ""}},
        {"open popup menu", {ATSPI_ROLE_POPUP_MENU, {}, ATSPI_ROLE_WINDOW}, {"AXMenu", ""}},
        {"check menu item", {ATSPI_ROLE_CHECK_MENU_ITEM, {}, ATSPI_ROLE_MENU}, {"AXMenuItem", ""}},
        {"button", {ATSPI_ROLE_PUSH_BUTTON, {}, ATSPI_ROLE_PANEL}, {"AXButton", ""}},
        {"web page", {ATSPI_ROLE_DOCUMENT_WEB, {}, ATSPI_ROLE_FRAME}, {"AXWebArea", ""}},
        {"tab", {ATSPI_ROLE_PAGE_TAB, {}, ATSPI_ROLE_PAGE_TAB_LIST}, {"AXRadioButton", "AXTabButton"}},
        {"application", {ATSPI_ROLE_APPLICATION, {}, std::nullopt}, {"AXApplication", ""}},
        {"a role no table row names", {ATSPI_ROLE_MATH_FRACTION, {}, ATSPI_ROLE_PANEL}, {"AXUnknown", ""}},
        {"a role beyond the known ones", {100000, {}, ATSPI_ROLE_PANEL}, {"AXUnknown", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accessibilityWords(c.kind), c.expected) << c.what;
}

TEST(AccessibilityRolesTest, StateSetsReadAsTheBusSendsThem) {
    // FOCUSED is bit 12 of the first word, VISIBLE bit 30; nothing of the second word is lost.
    const auto set = AccessibleStates::fromWords((1u << 12) | (1u << 30), 1u);
    EXPECT_TRUE(set.has(AccessibleState::focused));
    EXPECT_TRUE(set.has(AccessibleState::visible));
    EXPECT_FALSE(set.has(AccessibleState::modal));
    EXPECT_EQ(set.bits >> 32, 1u);
    EXPECT_TRUE(isWindowRole(ATSPI_ROLE_DIALOG));
    EXPECT_FALSE(isWindowRole(ATSPI_ROLE_PANEL));
}

} // namespace
