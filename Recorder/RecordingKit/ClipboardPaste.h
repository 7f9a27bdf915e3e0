#pragma once
// Pasting text through the clipboard: the text is put on the clipboard, the paste chord
// takes it, and the person's own clipboard is given back afterwards, unless they copied
// something in the meantime.
#include "PlatformKit/X11/Clipboard.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace RecordingKit {

using PasteboardItem = PlatformKit::ClipboardItem;

class PasteboardAccess {
public:
    virtual ~PasteboardAccess() = default;
    virtual std::int64_t changeCount() = 0;
    // Whether reading the clipboard asks nobody first; always so on X.
    virtual bool readableWithoutPrompt() = 0;
    virtual std::vector<PasteboardItem> items() = 0;
    virtual std::optional<std::string> plainText() = 0;
    virtual bool write(const std::string& text) = 0;
    virtual void restore(const std::vector<PasteboardItem>& items) = 0;
};

// The X server's CLIPBOARD selection.
class SystemPasteboard final : public PasteboardAccess {
public:
    explicit SystemPasteboard(std::shared_ptr<PlatformKit::X11Clipboard> board) : board_(std::move(board)) {}
    std::int64_t changeCount() override { return board_->changeCount(); }
    bool readableWithoutPrompt() override { return true; }
    std::vector<PasteboardItem> items() override { return board_->items(); }
    std::optional<std::string> plainText() override { return board_->plainText(); }
    bool write(const std::string& text) override;
    void restore(const std::vector<PasteboardItem>& items) override { board_->restore(items); }

private:
    std::shared_ptr<PlatformKit::X11Clipboard> board_;
};

class ClipboardPaste {
public:
    static constexpr std::int64_t maximumCharacters = 20000;
    // The paste chords of X toolkits.
    static const std::set<std::string>& chords();
    static std::optional<std::string> readableText(PasteboardAccess& board);

    // Saves the clipboard and puts the text there. Throws RecordingError invalid.
    ClipboardPaste(std::string text, std::shared_ptr<PasteboardAccess> board);

    bool intact() const { return board_->changeCount() == written_; }
    // Throws RecordingError invalid when someone copied since the text was put there.
    void requireIntact() const;
    // Gives the clipboard back once; a sentence to report, empty when it already ran.
    std::string restore();
    std::int64_t length() const { return length_; }

private:
    std::shared_ptr<PasteboardAccess> board_;
    std::optional<std::vector<PasteboardItem>> saved_;
    std::int64_t written_ = 0;
    std::int64_t length_ = 0;
    bool restored_ = false;
};

} // namespace RecordingKit
