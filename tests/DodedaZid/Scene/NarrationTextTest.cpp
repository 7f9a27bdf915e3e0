#include "SceneTestSupport.h"

#include "DodedaZid/Model/NarrationText.h"

using namespace DodedaZid;
namespace NT = DodedaZid::NarrationText;

namespace {

const std::string nested =
    "A language mark starts inside another one; close the first with </voice> before the next <voice lang=\"\u2026\">.";
const std::string stray = "A </voice> has no <voice lang=\"\u2026\"> before it, so it would be spoken.";
const std::string unclosed = "A language mark is not closed; end it with </voice>.";

std::string notAMark(const std::string& quoted) {
    return quoted +
           "> is not a language mark and would be spoken; write it as <voice lang=\"de\">\u2026</voice> with a language "
           "code in quotes.";
}

} // namespace

TEST(NarrationText, ReadsMarksIntoSpokenTextAndSpans) {
    const NT::Reading reading = NT::read("Say <voice lang='fr'>bonjour</voice> now");
    EXPECT_EQ(reading.spoken, "Say bonjour now");
    EXPECT_EQ(reading.marks, 1u);
    EXPECT_EQ(reading.spans, (std::vector<NT::Span>{{"<voice lang='fr'>", "bonjour"}}));
    EXPECT_TRUE(reading.problems.empty());

    const NT::Reading spaced = NT::read("<VOICE  Lang = 'de-DE' >Hallo</Voice > und <voice\txml:LANG=\"pt_BR\">ol\u00e1</voice>");
    EXPECT_EQ(spaced.spoken, "Hallo und ol\u00e1");
    EXPECT_EQ(spaced.spans, (std::vector<NT::Span>{{"<VOICE  Lang = 'de-DE' >", "Hallo"},
                                                    {"<voice\txml:LANG=\"pt_BR\">", "ol\u00e1"}}));
    EXPECT_TRUE(spaced.problems.empty());
}

TEST(NarrationText, FaultyMarksStaySpokenAndAreExplained) {
    struct Case {
        std::string text;
        std::string spoken;
        std::vector<std::string> problems;
    };
    const std::string fortyOne = "<voice lang='abcdefghijklmnopqrstuvwxyzabcdefghijk";
    const std::vector<Case> cases = {
        {"<voice lang=fr>oui</voice>", "<voice lang=fr>oui</voice>",
         {notAMark("<voice lang=fr"), stray}},
        {"<voice lang='es-419'>hola", "<voice lang='es-419'>hola", {notAMark("<voice lang='es-419'")}},
        {"<voice lang=''>x", "<voice lang=''>x", {notAMark("<voice lang=''")}},
        {"<voice lang='abcdefghijklmnopq'>x", "<voice lang='abcdefghijklmnopq'>x",
         {notAMark("<voice lang='abcdefghijklmnopq'")}},
        {"<voice lang=\u201cfr\u201d>x", "<voice lang=\u201cfr\u201d>x", {notAMark("<voice lang=\u201cfr\u201d")}},
        {"<voice\nlang='fr'>x", "<voice\nlang='fr'>x", {notAMark("<voice\nlang='fr'")}},
        {"<voice lang='fr' x>y", "<voice lang='fr' x>y", {notAMark("<voice lang='fr' x")}},
        {"<voice>", "<voice>", {notAMark("<voice")}},
        {"<voice2>", "<voice2>", {notAMark("<voice2")}},
        {"a </voice x> b", "a </voice x> b", {notAMark("</voice x")}},
        {"<voices> and <voicemail> and <b>", "<voices> and <voicemail> and <b>", {}},
        {"a </voice> b", "a </voice> b", {stray}},
        // Only the first 40 code units of a mark without ">" are quoted.
        {fortyOne, fortyOne, {notAMark(fortyOne.substr(0, 40))}},
        // A window that ends inside a surrogate pair shows U+FFFD for the cut half.
        {"<voice \U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
         "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600",
         "<voice \U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
         "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600",
         {notAMark("<voice \U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                   "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\uFFFD")}},
        // A valid mark that begins inside a faulty one is still recognised.
        {"<voice lang=<voice lang='fr'>x</voice>", "<voice lang=x", {notAMark("<voice lang=<voice lang='fr'")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const NT::Reading reading = NT::read(c.text);
        EXPECT_EQ(reading.spoken, c.spoken);
        EXPECT_EQ(reading.problems, c.problems);
    }
}

TEST(NarrationText, NestingUnclosedAndEmptyMarks) {
    const NT::Reading inner = NT::read("<voice lang='fr'>un <voice lang='de'>zwei</voice> drei</voice>");
    EXPECT_EQ(inner.spoken, "un <voice lang='de'>zwei drei</voice>");
    EXPECT_EQ(inner.spans, (std::vector<NT::Span>{{"<voice lang='fr'>", "un <voice lang='de'>zwei"}}));
    EXPECT_EQ(inner.problems, (std::vector<std::string>{nested, stray}));

    const NT::Reading open = NT::read("<voice lang='fr'>oui </voice lang>");
    EXPECT_EQ(open.spoken, "oui </voice lang>");
    EXPECT_EQ(open.marks, 1u);
    EXPECT_EQ(open.problems, (std::vector<std::string>{notAMark("</voice lang"), unclosed}));

    const NT::Reading endsOpen = NT::read("Hi <voice lang='fr'>");
    EXPECT_EQ(endsOpen.spoken, "Hi ");
    EXPECT_EQ(endsOpen.marks, 0u);
    EXPECT_TRUE(endsOpen.spans.empty());
    EXPECT_EQ(endsOpen.problems, std::vector<std::string>{unclosed});

    const NT::Reading empty = NT::read("a<voice lang='fr'></voice>b");
    EXPECT_EQ(empty.spoken, "ab");
    EXPECT_EQ(empty.marks, 0u);
    EXPECT_TRUE(empty.problems.empty());
    EXPECT_FALSE(NT::hasMarks("a<voice lang='fr'></voice>b"));
}

TEST(NarrationText, QuickEntryPoints) {
    EXPECT_EQ(NT::plain("no marks at all"), "no marks at all");
    EXPECT_EQ(NT::plain("Open <voice lang='de'>Einstellungen</voice>"), "Open Einstellungen");
    EXPECT_FALSE(NT::hasMarks("plain"));
    EXPECT_TRUE(NT::hasMarks("Open <voice lang='de'>Einstellungen</voice>"));
    EXPECT_TRUE(NT::markProblems("a < b </b>").empty());
    EXPECT_EQ(NT::markProblems("a </VOICE>"), std::vector<std::string>{stray});
}

TEST(NarrationText, ReapplyMarksKeepsThemOnTheSameWholeWords) {
    const std::string old = "Open <voice lang='de'>Einstellungen</voice> now";
    struct Case {
        std::string oldText;
        std::string newText;
        std::string result;
    };
    const std::vector<Case> cases = {
        {old, "Now open Einstellungen", "Now open <voice lang='de'>Einstellungen</voice>"},
        {old, "Open Einstellungenmen\u00fc", "Open Einstellungenmen\u00fc"},
        {old, "Open Einstellungen now", old},
        // Letters, marks and numbers on either side make a match part of a longer word.
        {old, "2Einstellungen Einstellungen٣ x́Einstellungen, Einstellungen.",
         "2Einstellungen Einstellungen٣ x́Einstellungen, <voice lang='de'>Einstellungen</voice>."},
        {"plain", "other", "other"},
        // Two spans with the same words go to successive occurrences, left to right.
        {"<voice lang='fr'>oui</voice> et <voice LANG=\"fr\" >oui</voice>", "oui, oui, oui",
         "<voice lang='fr'>oui</voice>, <voice LANG=\"fr\" >oui</voice>, oui"},
        // A span whose words now stand only before the previous span's place is dropped.
        {"<voice lang='fr'>un</voice> <voice lang='de'>zwei</voice>", "zwei un", "zwei <voice lang='fr'>un</voice>"},
        // The closing mark is always written "</voice>".
        {"<voice lang='fr'>oui</Voice  > x", "oui y", "<voice lang='fr'>oui</voice> y"},
        // A character outside the Basic Multilingual Plane next to the words joins them.
        {"<voice lang='fr'>oui</voice> x", "\U0001F600oui oui", "\U0001F600oui <voice lang='fr'>oui</voice>"},
        {"<voice lang='fr'>oui</voice> x", "oui\U0001F600", "oui\U0001F600"},
        // Canonically equivalent words match: a decomposed "e" and accent is the same word.
        {"<voice lang='fr'>caf\u00e9</voice> x", "un cafe\u0301 noir", "un <voice lang='fr'>cafe\u0301</voice> noir"},
        {"<voice lang='fr'>cafe\u0301</voice> x", "un caf\u00e9.", "un <voice lang='fr'>caf\u00e9</voice>."},
        // Case matters, and a match never ends inside a combining sequence.
        {"<voice lang='fr'>Oui</voice> x", "oui", "oui"},
        {"<voice lang='fr'>cafe</voice> x", "cafe\u0301 cafe", "cafe\u0301 <voice lang='fr'>cafe</voice>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newText);
        EXPECT_EQ(NT::reapplyMarks(c.oldText, c.newText), c.result);
    }
}
