#pragma once
// One reading of an application's accessibility tree, with the links the capture target
// follows: each element's parent and children, its accessibility words, the top-level it
// lies in and the X window of that top-level. A reading is a snapshot: the target reads a
// fresh one for each question, since the application changes between them.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/X11/WindowSystem.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace RecordingKit {

class AccessibleTree {
public:
    // The tree of a process's application, at most `limit` elements breadth first; none
    // when the application is not on the bus.
    static std::optional<AccessibleTree> read(PlatformKit::AccessibilityBus& bus,
                                              const std::vector<PlatformKit::SystemWindow>& windows,
                                              std::int32_t processID, std::size_t limit = 20000);

    const PlatformKit::AccessibleReference& application() const { return application_; }
    const std::vector<PlatformKit::AccessibleItem>& items() const { return items_; }
    const PlatformKit::AccessibleItem& item(std::size_t i) const { return items_[i]; }
    std::optional<std::size_t> find(const PlatformKit::AccessibleReference& element) const;
    const std::vector<std::size_t>& childrenOf(const PlatformKit::AccessibleReference& element) const;
    std::optional<std::uint32_t> roleOf(const PlatformKit::AccessibleReference& element) const;
    std::optional<std::size_t> parentOf(std::size_t i) const;

    // The role and subrole words of an element; a top-level that is the modal dialog of
    // another window of its application reads as that window's sheet.
    std::string role(std::size_t i) const;
    std::optional<std::string> subrole(std::size_t i) const;
    // The elements the application lists as its windows, in its order.
    std::vector<std::size_t> windowElements() const;
    // The top-level window element that holds the element (itself for a top-level).
    std::optional<std::size_t> topLevel(std::size_t i) const;
    // The X window of an element: that of its top-level, matched by frame and title.
    std::optional<std::uint32_t> windowNumber(std::size_t i) const;
    std::optional<std::uint32_t> windowNumber(const PlatformKit::AccessibleReference& element) const;
    // The window element whose X window is the number.
    std::optional<std::size_t> windowElement(std::uint32_t windowID) const;
    // The window that holds the application's focus: the active one, else the top-level of
    // its front-most X window.
    std::optional<std::size_t> focusedWindow() const;
    // The element with the keyboard focus; applications report none while in the background.
    std::optional<std::size_t> focusedElement() const;
    // The element's frame in screen points.
    std::optional<PlatformKit::ScreenRect> extents(std::size_t i) const;

    std::int32_t processID() const { return processID_; }

private:
    static std::string key(const PlatformKit::AccessibleReference& r) { return r.bus + '\n' + r.path; }

    PlatformKit::AccessibilityBus* bus_ = nullptr;
    std::vector<PlatformKit::SystemWindow> windows_;
    std::int32_t processID_ = 0;
    PlatformKit::AccessibleReference application_;
    std::vector<PlatformKit::AccessibleItem> items_;
    std::map<std::string, std::vector<std::size_t>> children_;
    std::map<std::string, std::size_t> index_;
    // Window numbers of the top-levels, read once each.
    mutable std::map<std::size_t, std::optional<std::uint32_t>> numbers_;
};

} // namespace RecordingKit
