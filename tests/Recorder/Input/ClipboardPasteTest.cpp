// Pasting through the clipboard: the text's limits, the saved contents given back once, a
// clipboard that changed left alone, and on a real desktop another client's clipboard put
// back after the GTK test app took the pasted text.
#include "PlatformKit/X11/Clipboard.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/ClipboardPaste.h"
#include "tests/Support/RecordingDesktop.h"

#include "tests/Recorder/Input/InputTestSupport.h"

#include <gtest/gtest.h>

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;

namespace {

// A clipboard in memory that can refuse writes and ask before reads.
class MemoryBoard final : public PasteboardAccess {
public:
    std::int64_t count = 0;
    bool readable = true;
    bool takes = true;
    std::vector<PasteboardItem> contents;
    int reads = 0;
    int restores = 0;

    std::int64_t changeCount() override { return count; }
    bool readableWithoutPrompt() override { return readable; }
    std::vector<PasteboardItem> items() override {
        ++reads;
        return contents;
    }
    std::optional<std::string> plainText() override {
        ++reads;
        for (const auto& item : contents)
            for (const auto& [type, data] : item)
                if (type == "UTF8_STRING")
                    return std::string(data.begin(), data.end());
        return std::nullopt;
    }
    bool write(const std::string& text) override {
        ++count;
        contents.clear();
        if (!takes)
            return false;
        contents = {{{"UTF8_STRING", std::vector<std::uint8_t>(text.begin(), text.end())}}};
        return true;
    }
    void restore(const std::vector<PasteboardItem>& items) override {
        ++count;
        ++restores;
        contents = items;
    }
    // Someone else copies.
    void copy(const std::string& text) {
        ++count;
        contents = {{{"UTF8_STRING", std::vector<std::uint8_t>(text.begin(), text.end())}}};
    }
};

TEST(ClipboardPaste, TextLimitsCountCharactersAndRefuseNul) {
    const std::string message = "paste_text is 1 to 20000 characters without NUL. No input sent.";
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {{std::string(20000, 'x'), true},
                          {std::string(20001, 'x'), false},
                          {std::string(19999, 'x') + family, true},
                          {"", false},
                          {std::string("a\0b", 3), false}};
    for (const Case& c : cases) {
        auto board = std::make_shared<MemoryBoard>();
        const std::string result = refusal([&] { ClipboardPaste paste(c.text, board); });
        EXPECT_EQ(result, c.accepted ? "accepted" : message) << c.text.size();
        if (!c.accepted) {
            EXPECT_EQ(board->count, 0) << "the clipboard is untouched";
        }
    }
}

TEST(ClipboardPaste, SavedContentsComeBackOnceUnlessSomeoneCopied) {
    const PasteboardItem person{{"UTF8_STRING", {'m', 'i', 'n', 'e'}}, {"text/html", {'<', 'b', '>'}}};
    auto board = std::make_shared<MemoryBoard>();
    board->contents = {person};
    ClipboardPaste paste("pasted", board);
    EXPECT_EQ(ClipboardPaste::readableText(*board), "pasted");
    EXPECT_TRUE(paste.intact());
    EXPECT_NO_THROW(paste.requireIntact());
    EXPECT_EQ(paste.length(), 6);
    EXPECT_EQ(paste.restore(), "The clipboard was put back.");
    EXPECT_EQ(board->contents, std::vector<PasteboardItem>{person});
    EXPECT_EQ(paste.restore(), "");
    EXPECT_EQ(board->restores, 1);

    ClipboardPaste overtaken("pasted", board);
    board->copy("copied meanwhile");
    EXPECT_EQ(refusal([&] { overtaken.requireIntact(); }),
              "The clipboard changed after paste_text was put there (someone copied something). No keys sent; press "
              "again.");
    EXPECT_EQ(overtaken.restore(), "The clipboard changed after the paste; it was left as it is.");
    EXPECT_EQ(ClipboardPaste::readableText(*board), "copied meanwhile");

    // An empty clipboard ends empty.
    auto empty = std::make_shared<MemoryBoard>();
    ClipboardPaste fresh("x", empty);
    fresh.restore();
    EXPECT_TRUE(empty->contents.empty());
}

TEST(ClipboardPaste, AFailedWriteGivesThePersonsContentsBackBeforeTheError) {
    auto board = std::make_shared<MemoryBoard>();
    board->contents = {{{"UTF8_STRING", {'m', 'i', 'n', 'e'}}}};
    board->takes = false;
    EXPECT_EQ(refusal([&] { ClipboardPaste paste("pasted", board); }),
              "The clipboard did not take paste_text. No input sent; try again.");
    EXPECT_EQ(ClipboardPaste::readableText(*board), "mine");

    // When reading would ask first, nothing is read and the pasted text stays.
    auto guarded = std::make_shared<MemoryBoard>();
    guarded->readable = false;
    guarded->copy("mine");
    EXPECT_EQ(ClipboardPaste::readableText(*guarded), std::nullopt);
    ClipboardPaste paste("pasted", guarded);
    EXPECT_EQ(guarded->reads, 0);
    EXPECT_NE(paste.restore().find("The pasted text stays on the clipboard"), std::string::npos);
    EXPECT_EQ(guarded->restores, 0);
}

TEST(ClipboardPaste, AnotherClientsClipboardComesBackAfterThePaste) {
    RecordingDesktop desktop;
    // The person copied with xclip, which serves the clipboard until someone else owns it.
    ASSERT_EQ(desktop.run({"sh", "-c", "printf %s 'person\xE2\x80\x99s words' | xclip -selection clipboard -i >/dev/null 2>&1"}).status, 0);
    auto clipboard = std::make_shared<PlatformKit::X11Clipboard>();
    auto board = std::make_shared<SystemPasteboard>(clipboard);
    for (int attempt = 0; attempt < 50 && !ClipboardPaste::readableText(*board); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(ClipboardPaste::readableText(*board), "person\xE2\x80\x99s words");

    ClipboardPaste paste("pasted \xC3\xA9 text", board);
    EXPECT_TRUE(paste.intact());
    const ProcessResult seen = desktop.run({"xclip", "-o", "-selection", "clipboard"});
    EXPECT_EQ(seen.out, "pasted \xC3\xA9 text");
    const ProcessResult types = desktop.run({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"});
    EXPECT_NE(types.out.find("org.nspasteboard.TransientType"), std::string::npos) << types.out;
    EXPECT_TRUE(paste.intact()) << "reading changes nothing";

    EXPECT_EQ(paste.restore(), "The clipboard was put back.");
    EXPECT_EQ(desktop.run({"xclip", "-o", "-selection", "clipboard"}).out, "person\xE2\x80\x99s words");

    // Someone copies after a paste: their text stays.
    ClipboardPaste second("second", board);
    ASSERT_EQ(desktop.run({"sh", "-c", "printf %s copied | xclip -selection clipboard -i >/dev/null 2>&1"}).status, 0);
    for (int attempt = 0; attempt < 50 && second.intact(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(second.intact());
    EXPECT_EQ(second.restore(), "The clipboard changed after the paste; it was left as it is.");
    EXPECT_EQ(desktop.run({"xclip", "-o", "-selection", "clipboard"}).out, "copied");
}

} // namespace
