#include "DodedaZid/Documents/JSONPatch.h"

#include "LevelsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::LevelsTests {
namespace {

struct PatchCase {
    std::string document;
    std::string patch;
    // The compact text of the result, key order included.
    std::string result;
};

TEST(JSONPatch, AppliesOperationsInOrderKeepingKeyOrderAsSpecified) {
    const std::vector<PatchCase> cases = {
        // A list is made under an object that lacks it; an existing list is appended to.
        {R"({})", R"([{"op":"add","path":"/notes/-","value":1}])", R"({"notes":[1]})"},
        {R"({"notes":[0]})", R"([{"op":"add","path":"/notes/-","value":1}])", R"({"notes":[0,1]})"},
        // "-" appends to an array and is a plain key in an object.
        {R"([])", R"([{"op":"add","path":"/-","value":"x"}])", R"(["x"])"},
        {R"({})", R"([{"op":"add","path":"/-","value":"x"}])", R"({"-":"x"})"},
        // The index equal to the length appends; an index inserts and moves the rest up.
        {R"({"items":[1,2,3]})", R"([{"op":"add","path":"/items/3","value":4}])", R"({"items":[1,2,3,4]})"},
        {R"({"items":[1,2,3]})", R"([{"op":"add","path":"/items/1","value":9}])", R"({"items":[1,9,2,3]})"},
        // Escaped tokens name "a/b" and "m~n"; "~01" is "~1" and a lone "~" stays.
        {R"({"a/b":1,"m~n":2,"~1":3,"x~y":4})",
         R"([{"op":"replace","path":"/a~1b","value":10},{"op":"remove","path":"/m~0n"},{"op":"remove","path":"/~01"},)"
         R"({"op":"remove","path":"/x~y"}])",
         R"({"a/b":10})"},
        // An existing key set by add keeps its place; replace moves it to the end.
        {R"({"title":"A","version":1})", R"([{"op":"add","path":"/title","value":"B"}])", R"({"title":"B","version":1})"},
        {R"({"title":"A","version":1})", R"([{"op":"replace","path":"/title","value":"B"}])", R"({"version":1,"title":"B"})"},
        // An array-index key goes to its ascending place, not the end.
        {R"({"2":"b","x":1,"1":"a"})", R"([{"op":"replace","path":"/2","value":"c"}])", R"({"1":"a","2":"c","x":1})"},
        // A replaced array element keeps its position.
        {R"([1,2,3])", R"([{"op":"replace","path":"/1","value":9}])", R"([1,9,3])"},
        // add at the empty path replaces the whole document; null is a value.
        {R"({"a":1})", R"([{"op":"add","path":"","value":[true]}])", R"([true])"},
        {R"({})", R"([{"op":"add","path":"/x","value":null}])", R"({"x":null})"},
        // A move to the same place keeps the value but moves the key to the end.
        {R"({"a":1,"b":2})", R"([{"op":"move","from":"/a","path":"/a"}])", R"({"b":2,"a":1})"},
        // The index of the target is read after the removal.
        {R"({"list":["x","y","z"]})", R"([{"op":"move","from":"/list/0","path":"/list/2"}])", R"({"list":["y","z","x"]})"},
        {R"({"a":{"b":[1]}})", R"([{"op":"copy","from":"/a/b","path":"/c"},{"op":"add","path":"/c/-","value":2}])",
         R"({"a":{"b":[1]},"c":[1,2]})"},
        // test compares by value: key order and 1 against 1.0 do not matter.
        {R"({"p":{"b":2,"a":1}})", R"([{"op":"test","path":"/p","value":{"a":1,"b":2.0}}])", R"({"p":{"b":2,"a":1}})"},
        // Members other than op, path, value and from are ignored.
        {R"({})", R"([{"op":"add","path":"/a","value":1,"from":7,"note":"x"}])", R"({"a":1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document + " " + c.patch);
        EXPECT_EQ(JSONWriter::stringify(JSONPatch::apply(parse(c.patch), parse(c.document))), c.result);
    }
}

struct PatchFailure {
    std::string document;
    std::string patch;
    std::string message;
};

TEST(JSONPatch, NamesTheOperationAndThePlaceThatWentWrong) {
    const std::string example =
        "patch must be a non-empty array of operations such as {\"op\": \"replace\", \"path\": \"/title\", \"value\": \"New\"}.";
    const std::vector<PatchFailure> cases = {
        {R"({})", R"([])", example},
        {R"({})", R"({})", example},
        {R"({})", R"([1])", "patch[0]: needs op and path."},
        {R"({})", R"([{"op":"add","path":3}])", "patch[0]: needs op and path."},
        {R"({})", R"([{"path":"/a"}])", "patch[0]: needs op and path."},
        {R"({})", R"([{"op":"add","path":"title","value":1}])", "patch[0]: title is not a JSON Pointer (it starts with /)."},
        // The path is read before the op.
        {R"({})", R"([{"op":"Add","path":"x"}])", "patch[0]: x is not a JSON Pointer (it starts with /)."},
        {R"({})", R"([{"op":"Add","path":"/x"}])", "patch[0]: op must be add, remove, replace, move, copy or test, not Add."},
        {R"({})", R"([{"op":"add","path":"/x"}])", "patch[0]: add needs value."},
        {R"({"x":1})", R"([{"op":"replace","path":"/x"}])", "patch[0]: replace needs value."},
        {R"({"x":1})", R"([{"op":"test","path":"/x"}])", "patch[0]: test needs value."},
        {R"({})", R"([{"op":"move","path":"/x"}])", "patch[0]: move needs from."},
        {R"({})", R"([{"op":"copy","path":"/x","from":1}])", "patch[0]: copy needs from."},
        {R"({})", R"([{"op":"copy","path":"/x","from":"a"}])", "patch[0]: a is not a JSON Pointer (it starts with /)."},
        {R"({"notes":"x"})", R"([{"op":"add","path":"/notes/-","value":1}])", "patch[0]: /notes is not an object or array."},
        {R"({})", R"([{"op":"add","path":"/a/b/-","value":1}])", "patch[0]: /a does not exist."},
        {R"({"items":[1,2,3]})", R"([{"op":"add","path":"/items/4","value":1}])",
         "patch[0]: /items/4 is not an index of an array of 3."},
        {R"({"items":[1,2,3]})", R"([{"op":"remove","path":"/items/-"}])", "patch[0]: /items/- is not an index of an array of 3."},
        {R"({"items":[1,2,3]})", R"([{"op":"remove","path":"/items/3"}])", "patch[0]: /items/3 is not an index of an array of 3."},
        {R"({"items":[1,2,3]})", R"([{"op":"replace","path":"/items/01","value":1}])",
         "patch[0]: /items/01 is not an index of an array of 3."},
        {R"({"items":[1,2,3]})", R"([{"op":"remove","path":"/items/99999999999999999999"}])",
         "patch[0]: /items/99999999999999999999 is not an index of an array of 3."},
        // get shows the tokens walked up to the failing one.
        {R"({"a":[{"b":1}]})", R"([{"op":"test","path":"/a/0/c/d","value":1}])", "patch[0]: /a/0/c does not exist."},
        {R"({"a":"text"})", R"([{"op":"test","path":"/a/b","value":1}])", "patch[0]: /a/b does not exist."},
        {R"({"a":{}})", R"([{"op":"remove","path":"/a/m~0n~1x"}])", "patch[0]: /a/m~0n~1x does not exist."},
        {R"({"a":1})", R"([{"op":"remove","path":"/a/b"}])", "patch[0]: /a/b does not exist."},
        {R"({"title":"A","version":1})", R"([{"op":"replace","path":"/x","value":1}])", "patch[0]: /x does not exist."},
        {R"({"title":"A"})", R"([{"op":"replace","path":"","value":1}])", "patch[0]: the whole document cannot be removed."},
        {R"({"title":"A"})", R"([{"op":"remove","path":""}])", "patch[0]: the whole document cannot be removed."},
        {R"({"a":{"b":1}})", R"([{"op":"move","from":"/a","path":"/a/b"}])", "patch[0]: cannot move a value into itself."},
        {R"({"a":1})", R"([{"op":"move","from":"","path":"/b"}])", "patch[0]: cannot move a value into itself."},
        {R"({"version":2})", R"([{"op":"test","path":"/version","value":1}])", "patch[0]: test failed at /version: the document has 2."},
        {R"({"p":{"b":"x","a":[1]}})", R"([{"op":"test","path":"/p","value":{}}])",
         "patch[0]: test failed at /p: the document has {\"b\":\"x\",\"a\":[1]}."},
        // Only the failing operation is reported, with its own index.
        {R"({"a":1})",
         R"([{"op":"add","path":"/b","value":2},{"op":"remove","path":"/c"},{"op":"remove","path":"/d"}])",
         "patch[1]: /c does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document + " " + c.patch);
        EXPECT_EQ(failure([&] { JSONPatch::apply(parse(c.patch), parse(c.document)); }), c.message);
    }
}

TEST(JSONPatch, LeavesTheGivenDocumentAlone) {
    const JSONValue document = parse(R"({"a":1,"list":[1,2]})");
    const JSONValue before = document;
    const JSONValue changed = JSONPatch::apply(parse(R"([{"op":"remove","path":"/list/0"},{"op":"add","path":"/b","value":2}])"), document);
    EXPECT_EQ(JSONWriter::stringify(document), JSONWriter::stringify(before));
    EXPECT_EQ(JSONWriter::stringify(changed), R"({"a":1,"list":[2],"b":2})");
}

TEST(JSONPatch, PointerTokensAndTheirDisplay) {
    EXPECT_TRUE(JSONPatch::tokens("", "p").empty());
    EXPECT_EQ(JSONPatch::tokens("/", "p"), (JSONPatch::Tokens{""}));
    EXPECT_EQ(JSONPatch::tokens("/a//b", "p"), (JSONPatch::Tokens{"a", "", "b"}));
    EXPECT_EQ(JSONPatch::tokens("/~01/~x", "p"), (JSONPatch::Tokens{"~1", "~x"}));
    EXPECT_EQ(JSONPatch::display({}), "the document");
    const JSONPatch::Tokens tokens = {"a/b", "m~n", ""};
    EXPECT_EQ(JSONPatch::display(tokens), "/a~1b/m~0n/");
    EXPECT_EQ(JSONPatch::tokens(JSONPatch::display(tokens), "p"), tokens);
}

TEST(JSONPatch, ArrayIndexTokens) {
    const JSONPatch::Tokens shown = {"i"};
    for (const std::string token : {"0", "7", "12"})
        EXPECT_EQ(JSONPatch::index(token, 13, false, shown, "p"), static_cast<std::size_t>(std::stoi(token))) << token;
    for (const std::string token : {"01", "+1", "-0", "-1", " 1", "1.0", "", "-"}) {
        SCOPED_TRACE(token);
        EXPECT_EQ(failure([&] { JSONPatch::index(token, 13, false, shown, "p"); }), "p: /i is not an index of an array of 13.");
    }
    EXPECT_EQ(JSONPatch::index("-", 3, true, shown, "p"), 3u);
    EXPECT_EQ(JSONPatch::index("3", 3, true, shown, "p"), 3u);
}

} // namespace
} // namespace DodedaZid::LevelsTests
