#pragma once
// The documents of a documentation tutorial, which makes annotated screenshots and
// articles instead of a video: one index, one document per planned image and one per
// article, each with its built-in schema and the rules a schema cannot say (ids unique
// within a document, source pictures and exports in their own folders, crops and
// annotation bounds inside the source picture, app-state entries). Nothing here reads or
// writes a file: callers read a document, validate it here and write it themselves.
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace DodedaZid {

struct DocumentationDocuments {
    enum class Kind { index, image, article };

    static constexpr std::string_view indexPath = "documentation/index.json";
    // "documentation/images/<id>.json".
    static std::string imagePath(std::string_view id);
    // "documentation/articles/<id>.json".
    static std::string articlePath(std::string_view id);

    // An id of an image, article, source or annotation: a letter, then at most 79 letters,
    // digits, "_" or "-".
    static bool isID(std::string_view text);

    // The kind's complete built-in schema, made once per process on first use.
    static const JSONValue& schema(Kind kind);

    // Validates a document of the kind against its schema (messages start with path,
    // extended to the failing member) and then, for an image, against its rules. Throws
    // StudioError at the first problem.
    static void validate(Kind kind, const JSONValue& document, const std::string& path);

    // App state: absent or null, or an object of at most 30 entries, each name a letter
    // then at most 39 letters, digits, spaces, "_" or "-", each value a text of at most
    // 200 characters. Throws StudioError.
    static void validateAppState(const JSONValue* appState);

    // What the reader does and sees in an image, and where its trigger is shown.
    static constexpr std::array<std::string_view, 10> readerActions = {
        "click", "double-click", "right-click", "drag", "type", "choose", "hover", "press", "scroll", "none"};
    static constexpr std::array<std::string_view, 9> readerShows = {
        "control", "menu", "dialog", "popover", "panel", "tab", "window", "result", "overview"};
    static constexpr std::array<std::string_view, 3> triggerPlaces = {"this", "image", "text"};
    // The shows of something that is opened; for these the image says what opens it.
    static const std::set<std::string, std::less<>>& openedStates();
};

// "index", "image" or "article".
std::string_view toString(DocumentationDocuments::Kind kind);
// The kind of a word, compared exactly; none for any other word.
std::optional<DocumentationDocuments::Kind> parseDocumentationKind(std::string_view word);

} // namespace DodedaZid
