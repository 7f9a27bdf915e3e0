#include "PlatformKit/Accessibility/AccessibilityRoles.h"

#include <atspi/atspi-constants.h>

namespace PlatformKit {

namespace {

constexpr AccessibilityWords words(std::string_view role, std::string_view subrole = {}) { return {role, subrole}; }

static_assert(applicationRole == ATSPI_ROLE_APPLICATION);
static_assert(passwordTextRole == ATSPI_ROLE_PASSWORD_TEXT);
static_assert(menuRole == ATSPI_ROLE_MENU);
static_assert(unsigned(AccessibleState::focused) == ATSPI_STATE_FOCUSED);
static_assert(unsigned(AccessibleState::modal) == ATSPI_STATE_MODAL);
static_assert(unsigned(AccessibleState::multiLine) == ATSPI_STATE_MULTI_LINE);
static_assert(unsigned(AccessibleState::singleLine) == ATSPI_STATE_SINGLE_LINE);
static_assert(unsigned(AccessibleState::showing) == ATSPI_STATE_SHOWING);
static_assert(unsigned(AccessibleState::visible) == ATSPI_STATE_VISIBLE);
static_assert(unsigned(AccessibleState::enabled) == ATSPI_STATE_ENABLED);
static_assert(unsigned(AccessibleState::sensitive) == ATSPI_STATE_SENSITIVE);
static_assert(unsigned(AccessibleState::iconified) == ATSPI_STATE_ICONIFIED);
static_assert(unsigned(AccessibleState::active) == ATSPI_STATE_ACTIVE);
static_assert(unsigned(AccessibleState::checked) == ATSPI_STATE_CHECKED);
static_assert(unsigned(AccessibleState::editable) == ATSPI_STATE_EDITABLE);
static_assert(unsigned(AccessibleState::expanded) == ATSPI_STATE_EXPANDED);
static_assert(unsigned(AccessibleState::focusable) == ATSPI_STATE_FOCUSABLE);
static_assert(unsigned(AccessibleState::selected) == ATSPI_STATE_SELECTED);

} // namespace

bool isWindowRole(std::uint32_t role) {
    switch (role) {
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_ALERT:
    case ATSPI_ROLE_FILE_CHOOSER:
    case ATSPI_ROLE_COLOR_CHOOSER:
    case ATSPI_ROLE_FONT_CHOOSER:
        return true;
    default:
        return false;
    }
}

AccessibilityWords accessibilityWords(const AccessibleKind& kind) {
    const bool multiLine = kind.states.has(AccessibleState::multiLine);
    const bool singleLine = kind.states.has(AccessibleState::singleLine);
    const bool topLevel = kind.parentRole && *kind.parentRole == ATSPI_ROLE_APPLICATION;
    switch (kind.role) {
    case ATSPI_ROLE_APPLICATION:
        return words("AXApplication");
    case ATSPI_ROLE_FRAME:
        return words("AXWindow", "AXStandardWindow");
    case ATSPI_ROLE_WINDOW:
        return words("AXWindow");
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_ALERT:
    case ATSPI_ROLE_FILE_CHOOSER:
    case ATSPI_ROLE_COLOR_CHOOSER:
    case ATSPI_ROLE_FONT_CHOOSER:
        // A chooser inside a window is a part of that window, not a dialog of its own.
        if (!topLevel && kind.role != ATSPI_ROLE_DIALOG && kind.role != ATSPI_ROLE_ALERT)
            return words("AXGroup");
        // The modal dialog of one of the application's windows is that window's sheet.
        if (kind.modalOfWindow)
            return words("AXSheet");
        return words("AXWindow", "AXDialog");
    case ATSPI_ROLE_PASSWORD_TEXT:
        return words("AXTextField", "AXSecureTextField");
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_EDITBAR:
        return words(multiLine ? "AXTextArea" : "AXTextField");
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_TERMINAL:
    case ATSPI_ROLE_DOCUMENT_TEXT:
        return words(singleLine ? "AXTextField" : "AXTextArea");
    case ATSPI_ROLE_AUTOCOMPLETE:
    case ATSPI_ROLE_COMBO_BOX:
        return words("AXComboBox");
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_PUSH_BUTTON_MENU:
        return words("AXButton");
    case ATSPI_ROLE_TOGGLE_BUTTON:
        return words("AXCheckBox", "AXToggle");
    case ATSPI_ROLE_CHECK_BOX:
        return words("AXCheckBox");
    case ATSPI_ROLE_RADIO_BUTTON:
        return words("AXRadioButton");
    case ATSPI_ROLE_MENU_BAR:
        return words("AXMenuBar");
    case ATSPI_ROLE_MENU:
        // A menu named in a menu bar is the bar's item; its submenus are menu items.
        if (kind.parentRole && *kind.parentRole == ATSPI_ROLE_MENU_BAR)
            return words("AXMenuBarItem");
        if (kind.parentRole && (*kind.parentRole == ATSPI_ROLE_MENU || *kind.parentRole == ATSPI_ROLE_POPUP_MENU))
            return words("AXMenuItem");
        return words("AXMenu");
    case ATSPI_ROLE_POPUP_MENU:
        return words("AXMenu");
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
        return words("AXMenuItem");
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION:
    case ATSPI_ROLE_ACCELERATOR_LABEL:
        return words("AXStaticText");
    case ATSPI_ROLE_HEADING:
        return words("AXHeading");
    case ATSPI_ROLE_LINK:
        return words("AXLink");
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON:
    case ATSPI_ROLE_DESKTOP_ICON:
        return words("AXImage");
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_FRAME:
        return words("AXWebArea");
    case ATSPI_ROLE_TABLE:
        return words("AXTable");
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
        return words("AXOutline");
    case ATSPI_ROLE_TABLE_ROW:
    case ATSPI_ROLE_TREE_ITEM:
        return words("AXRow");
    case ATSPI_ROLE_TABLE_CELL:
        return words("AXCell");
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
    case ATSPI_ROLE_DESCRIPTION_LIST:
        return words("AXList");
    case ATSPI_ROLE_LIST_ITEM:
        return words("AXGroup");
    case ATSPI_ROLE_PAGE_TAB_LIST:
        return words("AXTabGroup");
    case ATSPI_ROLE_PAGE_TAB:
        return words("AXRadioButton", "AXTabButton");
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_VIEWPORT:
        return words("AXScrollArea");
    case ATSPI_ROLE_SCROLL_BAR:
        return words("AXScrollBar");
    case ATSPI_ROLE_SLIDER:
    case ATSPI_ROLE_DIAL:
        return words("AXSlider");
    case ATSPI_ROLE_SPIN_BUTTON:
        return words("AXIncrementor");
    case ATSPI_ROLE_PROGRESS_BAR:
    case ATSPI_ROLE_LEVEL_BAR:
        return words("AXProgressIndicator");
    case ATSPI_ROLE_TOOL_BAR:
        return words("AXToolbar");
    case ATSPI_ROLE_SPLIT_PANE:
        return words("AXSplitGroup");
    case ATSPI_ROLE_SEPARATOR:
        return words("AXSplitter");
    case ATSPI_ROLE_TOOL_TIP:
        return words("AXHelpTag");
    case ATSPI_ROLE_DATE_EDITOR:
        return words("AXDateField");
    case ATSPI_ROLE_COLUMN_HEADER:
    case ATSPI_ROLE_ROW_HEADER:
    case ATSPI_ROLE_TABLE_COLUMN_HEADER:
    case ATSPI_ROLE_TABLE_ROW_HEADER:
        return words("AXGroup");
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_HEADER:
    case ATSPI_ROLE_FOOTER:
    case ATSPI_ROLE_STATUS_BAR:
    case ATSPI_ROLE_INFO_BAR:
    case ATSPI_ROLE_NOTIFICATION:
    case ATSPI_ROLE_LANDMARK:
    case ATSPI_ROLE_ARTICLE:
    case ATSPI_ROLE_BLOCK_QUOTE:
    case ATSPI_ROLE_CANVAS:
    case ATSPI_ROLE_DRAWING_AREA:
    case ATSPI_ROLE_CALENDAR:
    case ATSPI_ROLE_ROOT_PANE:
    case ATSPI_ROLE_LAYERED_PANE:
    case ATSPI_ROLE_GLASS_PANE:
    case ATSPI_ROLE_OPTION_PANE:
    case ATSPI_ROLE_INTERNAL_FRAME:
    case ATSPI_ROLE_EMBEDDED:
        return words("AXGroup");
    default:
        return words("AXUnknown");
    }
}

} // namespace PlatformKit
