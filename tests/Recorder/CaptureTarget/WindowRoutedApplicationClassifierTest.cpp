#include "Recorder/RecordingKit/WindowRoutedApplicationClassifier.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

using namespace RecordingKit;
using namespace RecordingKit::WindowRoutedApplicationClassifier;
using Kind = WindowRoutedApplicationKind;

namespace {

TEST(WindowRoutedApplicationClassifierTest, FamiliesComeFromIdentityResourcesAndLinkedLibraries) {
    const std::string webKitHead = std::string("\x7f" "ELF...libgtk-3.so.0\0libwebkit2gtk-4.1.so.0\0", 44);
    struct Case {
        std::optional<std::string> bundle;
        bool electron;
        std::optional<std::string> head;
        Kind expected;
    } cases[] = {
        {std::nullopt, false, std::nullopt, Kind::appKit},
        {"Chromium", false, std::nullopt, Kind::chromium},
        {"Google-chrome-beta", false, std::nullopt, Kind::chromium},
        {"COM.BRAVE.Browser.nightly", false, std::nullopt, Kind::chromium},
        {"io.nwjs.nwjs.demo", false, std::nullopt, Kind::chromium},
        {"chromiumlike", false, std::nullopt, Kind::chromium},
        {"Code", true, webKitHead, Kind::electron},
        {"org.gnome.Epiphany", false, webKitHead, Kind::webKit},
        {"org.gnome.Epiphany", false, std::nullopt, Kind::appKit},
        {"Gtk-test-app", false, std::string("libgtk-3.so.0"), Kind::appKit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify({c.bundle, c.electron, c.head}), c.expected) << c.bundle.value_or("none");
    EXPECT_EQ(toString(Kind::webKit), "webkit");
    EXPECT_EQ(toString(Kind::appKit), "appkit");
}

TEST(WindowRoutedApplicationClassifierTest, TheExecutableHeadIsAtMostOneMebibyteOfARegularFile) {
    WendlorinTests::TemporaryFolder folder;
    const auto big = folder.path() / "big";
    {
        std::ofstream out(big, std::ios::binary);
        out << std::string((1 << 20) + 10, 'x');
    }
    EXPECT_EQ(executablePrefix(big.string())->size(), std::size_t(1 << 20));
    EXPECT_FALSE(executablePrefix((folder.path() / "missing").string()));
    const auto fifo = folder.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(executablePrefix(fifo.string()));
    EXPECT_FALSE(executablePrefix(folder.path().string()));
}

TEST(WindowRoutedApplicationClassifierTest, AProcessWithoutAnApplicationIsAPlainApp) {
    WendlorinTests::ChildProcess plain({"/bin/sleep", "30"});
    EXPECT_EQ(kind(plain.pid(), {}), Kind::appKit);
    PlatformKit::SystemWindow window;
    window.number = 5;
    window.processID = plain.pid();
    window.className = "Chromium";
    window.viewable = true;
    EXPECT_EQ(kind(plain.pid(), {window}), Kind::chromium);
}

} // namespace
