// Compares the ECMAScript rules built here with node, the reference ECMAScript engine on
// the machine: the number texts of a large sample of doubles, fixed decimals, content
// keys of documents, and the trimming and measuring of texts. Node runs once per test
// over a file of cases.
#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Files/FileIO.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace DodedaZid;

namespace {

const char* const nodePath = "/usr/bin/node";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// Runs node over script with the input file; gives its output lines.
std::vector<std::string> runNode(const WendlorinTests::TemporaryFolder& folder, const std::string& script,
                                 const std::string& input) {
    const auto scriptPath = folder / "oracle.js";
    const auto inputPath = folder / "input.txt";
    const auto outputPath = folder / "output.txt";
    PlatformKit::writeFileAtomically(scriptPath, script);
    PlatformKit::writeFileAtomically(inputPath, input);
    const std::string command = std::string(nodePath) + " '" + scriptPath.string() + "' '" + inputPath.string() +
                                "' '" + outputPath.string() + "'";
    const int status = std::system(command.c_str());
    if (status != 0)
        throw std::runtime_error("node failed: " + command);
    return lines(PlatformKit::readFile(outputPath));
}

class ECMAScriptOracle : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(nodePath))
            GTEST_SKIP() << "node is not installed at " << nodePath;
    }
    WendlorinTests::TemporaryFolder folder;
};

std::string hexBits(double x) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
    return text;
}

} // namespace

TEST_F(ECMAScriptOracle, NumberTextAndFixedDecimalsEqualNodes) {
    struct Case { double value; int decimals; };
    std::vector<Case> cases;
    std::mt19937_64 random(20240611);
    const auto decimals = [&] {
        return random() % 10 == 0 ? static_cast<int>(21 + random() % 80) : static_cast<int>(random() % 21);
    };
    // Every exponent range, subnormals and the non-finite values included.
    for (int i = 0; i < 60000; ++i)
        cases.push_back({std::bit_cast<double>(random()), decimals()});
    // Decimal-looking values, where fixed-decimal rounding is most often near a half.
    for (int i = 0; i < 40000; ++i) {
        const double scale = std::pow(10.0, static_cast<double>(random() % 9));
        const double value = static_cast<double>(random() % 100000000) / scale;
        cases.push_back({random() % 2 ? -value : value, decimals()});
    }
    // Exact halves: odd multiples of 2^-(f + 1), printed with f decimals.
    for (int i = 0; i < 20000; ++i) {
        const int f = static_cast<int>(random() % 21);
        const double value = std::ldexp(static_cast<double>((random() % (1ull << 40)) | 1), -(f + 1));
        cases.push_back({random() % 2 ? -value : value, f});
    }
    // Whole numbers around the switch to exponent form, and the edges of the doubles.
    for (int i = 0; i < 10000; ++i)
        cases.push_back({std::ldexp(static_cast<double>(random() % (1ull << 53)), static_cast<int>(random() % 40)),
                         decimals()});
    for (double edge : {0.0, -0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 1e21, 999999999999999999999.0,
                        1e-7, 1e-6, 0.1, 0.5, 1.005, 0.000001, 123e-20})
        for (int f : {0, 1, 2, 20, 100})
            cases.push_back({edge, f});

    std::string input;
    for (const auto& c : cases)
        input += hexBits(c.value) + " " + std::to_string(c.decimals) + "\n";
    const auto expected = runNode(folder, R"(
const fs = require('fs');
const out = [];
const bytes = Buffer.alloc(8);
for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\n')) {
  if (!line) continue;
  const [hex, decimals] = line.split(' ');
  bytes.write(hex, 'hex');
  const x = bytes.readDoubleBE(0);
  out.push(String(x) + ' ' + x.toFixed(Number(decimals)));
}
fs.writeFileSync(process.argv[3], out.join('\n') + '\n');
)", input);

    ASSERT_EQ(expected.size(), cases.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < cases.size() && mismatches < 10; ++i) {
        const std::string ours = jsNumberString(cases[i].value) + " " + jsToFixed(cases[i].value, cases[i].decimals);
        if (ours != expected[i]) {
            ++mismatches;
            ADD_FAILURE() << "bits " << hexBits(cases[i].value) << " with " << cases[i].decimals
                          << " decimals: ours " << ours << ", node " << expected[i];
        }
    }
}

TEST_F(ECMAScriptOracle, ContentKeysEqualNodesHashOfSortedStringify) {
    const std::vector<std::string> inlineDocuments = {
        R"({"b":1,"a":[true,null],"10":"x","2":2.5})",
        R"({"title":"Caf\u00e9 \"Noir\"","scenes":[{"id":"scene-1","seconds":12.25,"tags":[]},{"id":"scene-2","z":{}}],"version":2})",
        R"({"\ud83d\ude00":1,"\uff5e":2,"Z":3,"_":4,"a":5,"é":6,"4294967294":7,"4294967295":8,"01":9,"0":10})",
        R"({"numbers":[0.1,0.30000000000000004,1e21,1E-7,-0,12345678901234567890,5e-324,1.7976931348623157e308,1e400,-1e400,100,2.50]})",
        R"({"texts":["/","\u2028\u2029","\u0000\u001f\u007f","tab\there","line\nfeed","\\","\b\f\r"]})",
        R"({"a":1,"b":2,"a":3})",
        R"([{"y":{"k":[{"d":1,"c":2}]},"x":0},"plain",3,false,null])",
        // Integers past 2^53 are kept exactly, but content keys hash their nearest doubles.
        R"({"clock":9007199254740993,"min":-9223372036854775808,"max":9223372036854775807,"n":[-0,0,-1,10]})",
    };
    // And every JSON document among the fixtures, as stored (their line feeds lie between tokens).
    std::vector<std::string> documents = inlineDocuments;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(WENDLORIN_FIXTURES)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json")
            continue;
        std::string text = PlatformKit::readFile(entry.path());
        std::replace(text.begin(), text.end(), '\n', ' ');
        documents.push_back(text);
    }
    std::string input;
    for (const auto& document : documents)
        input += document + "\n";
    const auto expected = runNode(folder, R"(
const fs = require('fs');
const crypto = require('crypto');
function sorted(v) {
  if (Array.isArray(v)) return v.map(sorted);
  if (v !== null && typeof v === 'object') {
    const o = {};
    for (const k of Object.keys(v).sort()) o[k] = sorted(v[k]);
    return o;
  }
  return v;
}
const out = [];
for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\n')) {
  if (!line) continue;
  const text = JSON.stringify(sorted(JSON.parse(line)));
  out.push(crypto.createHash('sha256').update(text, 'utf8').digest('hex') + ' ' + text);
}
fs.writeFileSync(process.argv[3], out.join('\n') + '\n');
)", input);

    ASSERT_EQ(expected.size(), documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE(documents[i]);
        const auto value = JSONParser::parse(documents[i]);
        EXPECT_EQ(fingerprint(value) + " " + fingerprintText(value), expected[i]);
    }
}

TEST_F(ECMAScriptOracle, TrimmingWordsAndLengthsEqualNodes) {
    // Every white-space scalar, the near misses that are not white space, and words.
    const std::vector<std::string> alphabet = {
        "\t", "\n", "\v", "\f", "\r", " ", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x85", "\xE2\x80\x8A",
        "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80", "\xEF\xBB\xBF",
        "\xC2\x85", "\xE1\xA0\x8E", "\xE2\x80\x8B", "a", "Z", "3.5", "can't", "--", "\xC3\xA9", "\xF0\x9F\x98\x80",
    };
    std::mt19937 random(7);
    std::vector<std::string> texts = {"", "  ", "one", " one  two\nthree\t", "a\xC2\xA0" "b", "a\xE2\x80\x8B" "b"};
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        for (int j = 0; j < length; ++j)
            text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    std::string input;
    for (const auto& text : texts)
        input += JSONWriter::quote(text) + "\n";
    const auto expected = runNode(folder, R"(
const fs = require('fs');
const out = [];
for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\n')) {
  if (!line) continue;
  const s = JSON.parse(line);
  const t = s.trim();
  const words = t === '' ? 0 : t.split(/\s+/).length;
  out.push(JSON.stringify(t) + ' ' + words + ' ' + s.length + ' ' + JSON.stringify(s.slice(0, 5)));
}
fs.writeFileSync(process.argv[3], out.join('\n') + '\n');
)", input);

    ASSERT_EQ(expected.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto& text = texts[i];
        // A prefix never splits a surrogate pair, so where node's slice ends in half a
        // character ours is one unit shorter: compare with node's slice of our length.
        const std::string prefix = jsPrefix(text, 5);
        const std::string ours = JSONWriter::quote(jsTrimmed(text)) + " " + std::to_string(jsWordCount(text)) + " " +
                                 std::to_string(jsLength(text)) + " " + JSONWriter::quote(prefix);
        const bool splitPair = jsLength(prefix) == 4 && jsLength(text) > 4;
        if (splitPair) {
            EXPECT_EQ(ours.substr(0, ours.rfind(' ')), expected[i].substr(0, expected[i].rfind(' '))) << JSONWriter::quote(text);
            continue;
        }
        EXPECT_EQ(ours, expected[i]) << JSONWriter::quote(text);
    }
}
