#include "Recorder/RecordingKit/CapturePreparation.h"

#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CaptureContentArea.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"

#include <cmath>
#include <filesystem>

namespace RecordingKit {

using namespace RecordingCore;

CaptureSize CaptureSize::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredNumber("width"), reader.requiredNumber("height")};
}

JSONValue CaptureSize::json() const {
    RecordWriter writer;
    writer.set("width", width).set("height", height);
    return writer;
}

CapturePreparationResult CapturePreparationResult::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CapturePreparationResult result;
    result.geometry = reader.requiredRecord<ResolvedCaptureGeometry>("geometry");
    result.framing = reader.requiredRecord<CaptureFraming>("framing");
    result.viewportSource = reader.optionalString("viewportSource");
    result.notes = reader.optionalStrings("notes");
    result.largestCapture = reader.optionalRecord<CaptureSize>("largestCapture");
    return result;
}

JSONValue CapturePreparationResult::json() const {
    RecordWriter writer;
    writer.set("geometry", geometry.json()).set("framing", framing.json());
    if (viewportSource)
        writer.set("viewportSource", *viewportSource);
    if (notes) {
        JSONValue::Array lines;
        for (const auto& note : *notes)
            lines.emplace_back(note);
        writer.set("notes", JSONValue(std::move(lines)));
    }
    if (largestCapture)
        writer.set("largestCapture", largestCapture->json());
    return writer;
}

namespace CapturePreparation {

namespace {

const CaptureFraming wholeWindow{};

std::string size(double width, double height) {
    return CaptureTarget::points(width) + " \u00d7 " + CaptureTarget::points(height);
}

std::string whole(double value) { return std::to_string(static_cast<long long>(std::round(value))); }

bool within(const CoordinateRect& a, const CoordinateRect& b, double tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

} // namespace

RivavuviVurordingOptions options(std::int64_t processID, std::int64_t windowID, CaptureFraming framing) {
    return RivavuviVurordingOptions(std::filesystem::temp_directory_path(), processID, windowID, CaptureMode::window,
                                    TutorialInputMode::virtualInput, RecordingCodec::hevc,
                                    VirtualEventBackend::publicCGEvent, 60, 250, TutorialPacing::standard(), false,
                                    std::nullopt, 60000, std::nullopt, BackgroundConfiguration{},
                                    TutorialInputBackendKind::native, std::nullopt, RecordingValidationMode::standard,
                                    std::move(framing), 2000, 2000, std::nullopt, std::nullopt);
}

Task<CapturePreparationResult> prepare(CaptureDesktop desktop, std::int32_t processID, std::uint32_t windowID,
                                       CaptureFraming framing, std::optional<CDPConfiguration> cdp, bool) {
    // Pairing a browser page with its window needs the page connection, which preparation
    // does not open yet: a browser take is refused rather than prepared unpaired.
    if (cdp)
        throw RecordingError::invalid("Browser page preparation is not available in this recorder yet. Prepare the "
                                      "window without cdp, or record the whole window.");
    // The window is resolved without the requested size: making the window give that size
    // is what preparation is for.
    CaptureFraming unsized = framing;
    unsized.width.reset();
    unsized.height.reset();
    const auto first = CaptureTarget::resolve(desktop, options(processID, windowID, unsized), false);
    const auto bounds = first->windowBounds();

    // The content rectangle: measured below the window's bars, or the one the caller gave.
    std::optional<CoordinateRect> renderer;
    if (framing.area == CaptureArea::content && desktop.accessibility) {
        const auto below = CaptureContentArea::contentBelowBars(*desktop.accessibility, listWindows(desktop), processID,
                                                                windowID, bounds);
        if (below && (!framing.contentRect || within(*framing.contentRect, *below, 0.5)))
            renderer = below;
    }
    const auto rectangle = framing.rectangle(bounds.width, bounds.height, renderer);
    std::optional<PlatformKit::AccessibleReference> contentElement;
    if (framing.area == CaptureArea::content && !renderer && desktop.accessibility)
        contentElement = CaptureContentArea::matchingContentElement(*desktop.accessibility, listWindows(desktop),
                                                                    processID, windowID, bounds, rectangle);

    const double scale = first->transform.width > 0 ? double(first->transform.pixelWidth) / first->transform.width : 1;
    const double requestedWidth = framing.width.value_or(rectangle.width);
    const double requestedHeight = framing.height.value_or(rectangle.height);
    const double evenWidth = CaptureTarget::evenPixels(requestedWidth, scale);
    const double evenHeight = CaptureTarget::evenPixels(requestedHeight, scale);
    const bool measurable = framing.area == CaptureArea::window || renderer || contentElement;
    std::vector<std::string> notes;
    CaptureFraming adjusted = framing;
    if (std::abs(evenWidth - requestedWidth) > 0.01 || std::abs(evenHeight - requestedHeight) > 0.01) {
        notes.push_back("Recording " + size(evenWidth, evenHeight) + " points rather than " +
                        size(requestedWidth, requestedHeight) +
                        ": the video encoder needs an even number of pixels on each side, and this display has " +
                        CaptureTarget::points(scale) + " pixel per point.");
        if (measurable) {
            adjusted.width = evenWidth;
            adjusted.height = evenHeight;
        } else {
            adjusted.contentRect = CoordinateRect{rectangle.x, rectangle.y, evenWidth, evenHeight};
            if (framing.width) {
                adjusted.width = evenWidth;
                adjusted.height = evenHeight;
            }
        }
    }
    const double targetWidth = measurable ? evenWidth : requestedWidth;
    const double targetHeight = measurable ? evenHeight : requestedHeight;
    const double outerWidth = bounds.width + targetWidth - rectangle.width;
    const double outerHeight = bounds.height + targetHeight - rectangle.height;
    std::optional<CaptureSize> largest;
    const auto displays = listDisplays(desktop);
    if (const auto usable = CaptureTarget::usableArea(bounds, displays))
        largest = CaptureSize{std::max(16.0, usable->width - (outerWidth - evenWidth)),
                              std::max(16.0, usable->height - (outerHeight - evenHeight))};

    if (std::abs(outerWidth - bounds.width) > 0.5 || std::abs(outerHeight - bounds.height) > 0.5) {
        if (framing.area == CaptureArea::content && !renderer && !contentElement)
            throw RecordingError::invalid("Native content boundaries cannot be remeasured reliably. Resize the native "
                                          "window, inspect its content rectangle, then prepare again with that "
                                          "rectangle. No window was changed.");
        const PlatformKit::SystemDisplay* display = nullptr;
        for (const auto& candidate : displays)
            if (CaptureTarget::displayHoldsWindow(candidate, bounds)) {
                display = &candidate;
                break;
            }
        if (!display)
            throw RecordingError::invalid("Cannot identify the selected window's display.");
        const auto& usable = display->usable;
        if (outerWidth > usable.width || outerHeight > usable.height)
            throw RecordingError::invalid("Requested capture needs an outer window of " + decimalText(outerWidth) +
                                          " \u00d7 " + decimalText(outerHeight) + " points; this display has " +
                                          decimalText(usable.width) + " \u00d7 " + decimalText(usable.height) +
                                          " usable points. Choose a larger display; no UI scaling or size substitution "
                                          "was applied.");
        const auto tree = first->tree(processID);
        if (!tree || !tree->windowElement(windowID))
            throw RecordingError::invalid("Cannot identify the exact AX window for resizing.");
        first->validate(std::nullopt, false);

        const PlatformKit::SystemWindow* window = nullptr;
        const auto windows = listWindows(desktop);
        for (const auto& candidate : windows)
            if (candidate.number == windowID)
                window = &candidate;
        if (window && window->fixedSize())
            throw RecordingError::invalid(CaptureTarget::fixedSizeMessage({bounds.width, bounds.height}, false));
        const double x = std::max(usable.x, std::min(bounds.x, usable.x + usable.width - outerWidth));
        const double y = std::max(usable.y, std::min(bounds.y, usable.y + usable.height - outerHeight));
        const bool moved = x != bounds.x || y != bounds.y;
        try {
            desktop.windows->moveResize(windowID, {x, y, outerWidth, outerHeight});
        } catch (const std::exception&) {
            throw RecordingError::invalid(moved ? "Cannot position the requested window within the usable display."
                                                : CaptureTarget::fixedSizeMessage({bounds.width, bounds.height}, false));
        }
        co_await sleepFor(std::chrono::milliseconds(400));

        double askedWidth = outerWidth;
        double askedHeight = outerHeight;
        for (int ask = 0; ask < 2; ++ask) {
            const auto now = CaptureTarget::resolve(desktop, options(processID, windowID, wholeWindow), false);
            const double missWidth = outerWidth - now->windowBounds().width;
            const double missHeight = outerHeight - now->windowBounds().height;
            if ((std::abs(missWidth) <= 0.5 && std::abs(missHeight) <= 0.5) || std::abs(missWidth) > 4 ||
                std::abs(missHeight) > 4)
                break;
            askedWidth += missWidth;
            askedHeight += missHeight;
            try {
                desktop.windows->moveResize(windowID, {now->windowBounds().x, now->windowBounds().y, askedWidth, askedHeight});
            } catch (const std::exception&) {
                break;
            }
            co_await sleepFor(std::chrono::milliseconds(300));
            notes.push_back("The app made its window " + size(now->windowBounds().width, now->windowBounds().height) +
                            " points when " + size(outerWidth, outerHeight) + " was asked, so it was asked again.");
        }
    }

    const auto final = CaptureTarget::resolve(desktop, options(processID, windowID, wholeWindow), false);
    if (final->launchTicks() != first->launchTicks())
        throw RecordingError::interrupted("The app quit or restarted while its window was resized. List the windows again.");
    const auto& now = final->windowBounds();
    if (std::abs(now.width - outerWidth) > 0.5 || std::abs(now.height - outerHeight) > 0.5)
        throw RecordingError::interrupted(
            "The app sized its window " + whole(now.width) + " \u00d7 " + whole(now.height) + " points when " +
            whole(outerWidth) + " \u00d7 " + whole(outerHeight) +
            " was asked, also when asked again; it keeps its own proportions or limits. Record it at a size it takes, "
            "for example capture_width " +
            CaptureTarget::points(CaptureTarget::evenPixels(now.width - (outerWidth - evenWidth), scale)) +
            " and capture_height " +
            CaptureTarget::points(CaptureTarget::evenPixels(now.height - (outerHeight - evenHeight), scale)) +
            " with the same capture_area.");

    CaptureFraming result = adjusted;
    if (renderer) {
        const auto below = desktop.accessibility
                               ? CaptureContentArea::contentBelowBars(*desktop.accessibility, listWindows(desktop),
                                                                      processID, windowID, now)
                               : std::nullopt;
        if (!below || std::abs(below->y - rectangle.y) > 0.5 || std::abs(below->width - evenWidth) > 0.5 ||
            std::abs(below->height - evenHeight) > 0.5)
            throw RecordingError::interrupted(
                "The window's title bar or toolbar changed while resizing. Inspect the window, then prepare again.");
        result.contentRect = below;
    } else if (contentElement) {
        const auto frame = final->elementRectangle(*contentElement);
        if (!frame)
            throw RecordingError::interrupted("Native content element disappeared during preparation.");
        result.contentRect = CoordinateRect{frame->x - now.x, frame->y - now.y, frame->width, frame->height};
    }
    const auto recorded = CaptureTarget::resolve(desktop, options(processID, windowID, result), false);
    CapturePreparationResult answer;
    answer.geometry = recorded->captureGeometry();
    answer.framing = result;
    if (!notes.empty())
        answer.notes = notes;
    answer.largestCapture = largest;
    co_return answer;
}

} // namespace CapturePreparation

} // namespace RecordingKit
