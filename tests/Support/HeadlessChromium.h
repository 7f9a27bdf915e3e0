#pragma once
// Runs a page in a real headless Chromium (a private profile in the folder, at most two
// minutes) and gives the document it printed once its scripts ran, or the text its script
// left in <pre id="result">.
#include "tests/Support/ChildProcess.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace WendlorinTests {

inline ProcessResult dumpedDocument(const std::filesystem::path& folder, const std::filesystem::path& page) {
    std::vector<std::string> arguments = {"/usr/bin/timeout", "120", "/usr/bin/chromium", "--headless=new", "--disable-gpu",
                                          "--disable-background-networking", "--no-first-run", "--disable-component-update",
                                          "--disable-sync", "--window-size=1000,800",
                                          "--user-data-dir=" + (folder / "profile").string()};
    if (::geteuid() == 0)
        arguments.push_back("--no-sandbox");
    arguments.push_back("--dump-dom");
    arguments.push_back("file://" + page.string());
    ChildProcess chromium(arguments);
    return chromium.finish();
}

// The raw text inside <pre id="result"> of a printed document; empty when there is none.
inline std::string resultText(const std::string& document) {
    const std::string open = "<pre id=\"result\">";
    const auto begin = document.find(open);
    if (begin == std::string::npos)
        return "";
    const auto end = document.find("</pre>", begin);
    return document.substr(begin + open.size(), end - begin - open.size());
}

} // namespace WendlorinTests
