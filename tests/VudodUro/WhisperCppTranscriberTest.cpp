// Whisper through a whisper.cpp command-line tool, played here by small shell scripts: the
// exact command line and environment, the transcript from its text file or its standard
// output, a tool past its time-out, invalid UTF-8, missing tool or model, and no work
// folder left behind.
#include "VudodUro/Cancellation.h"
#include "VudodUro/Listening/ChildProcess.h"
#include "VudodUro/Listening/WhisperCppTranscriber.h"
#include "VudodUro/VudodUroError.h"

#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/AudioTestSupport.h"
#include "tests/VudodUro/ModelFileServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

namespace VudodUro {
namespace {

namespace fs = std::filesystem;
using VudodUroTests::errorText;
using VudodUroTests::fileText;
using VudodUroTests::writeText;

class WhisperTool : public ::testing::Test {
protected:
    WendlorinTests::TemporaryFolder folder;
    WendlorinTests::ScopedEnvironment temporary{"TMPDIR", (folder.path() / "tmp").string()};
    fs::path model = folder.path() / "ggml-tiny.bin";
    std::vector<float> samples = std::vector<float>(1600, 0.1f);

    void SetUp() override {
        fs::create_directories(folder.path() / "tmp");
        writeText(model, "model");
    }

    // A tool made of the given shell lines; it logs its arguments and environment first.
    fs::path tool(const std::string& body) {
        const fs::path path = folder.path() / "whisper-cli";
        writeText(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + (folder.path() / "arguments").string() +
                            "\ntr '\\0' '\\n' < /proc/$$/environ > " + (folder.path() / "environment").string() + "\n" + body +
                            "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    std::vector<std::string> lines(const std::string& name) {
        std::vector<std::string> out;
        std::string text = fileText(folder.path() / name);
        std::size_t start = 0;
        for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
            out.push_back(text.substr(start, at - start));
        return out;
    }

    std::vector<std::string> leftovers() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path() / "tmp"))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(WhisperTool, CommandLineEnvironmentAndTranscriptFile) {
    // The tool writes its text file at the output base given after -of.
    WhisperCppTranscriber whisper(tool("while [ \"$1\" != -of ]; do shift; done\nprintf ' first line\\nsecond line \\n' > \"$2.txt\""),
                                  model, "en-US", 30);
    EXPECT_EQ(whisper.transcribe(samples, "ignored", std::string()), "first line second line");
    const auto arguments = lines("arguments");
    ASSERT_EQ(arguments.size(), 11u);
    const fs::path work = fs::path(arguments[3]).parent_path();
    EXPECT_TRUE(work.filename().string().starts_with("vudoduro-listen-"));
    EXPECT_EQ(arguments, (std::vector<std::string>{"-m", model.string(), "-f", (work / "voice.wav").string(), "-l", "en-US",
                                                   "-nt", "-np", "-otxt", "-of", (work / "transcript").string()}));
    EXPECT_EQ(lines("environment"), (std::vector<std::string>{"PATH=/usr/bin:/bin:/usr/sbin:/sbin", "LANG=en_US.UTF-8"}));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(whisper.model(), "ggml-tiny.bin");

    // Hints: the base language of the first, the glossary as the prompt.
    whisper.transcribe(samples, "", TranscriptionHints{"Fernhale, Tarn Wisp", {"de-AT", "en"}, {"hallo"}});
    const auto hinted = lines("arguments");
    ASSERT_EQ(hinted.size(), 13u);
    EXPECT_EQ(hinted[5], "de");
    EXPECT_EQ(hinted[11], "--prompt");
    EXPECT_EQ(hinted[12], "Fernhale, Tarn Wisp");
    whisper.transcribe(samples, "", TranscriptionHints{});
    EXPECT_EQ(lines("arguments")[5], "en");
}

TEST_F(WhisperTool, StandardOutputFailuresAndTimeOut) {
    WhisperCppTranscriber whisper(tool("echo '  heard on standard output  '"), model, "en", 30);
    EXPECT_EQ(whisper.transcribe(samples, "", std::string()), "heard on standard output");

    whisper.executable = tool("printf 'bad \\377 byte' >&2\nexit 3");
    EXPECT_EQ(errorText([&] { whisper.transcribe(samples, "", std::string()); }),
              "whisper.cpp failed (exit 3): bad \uFFFD byte");

    // Past its time-out the tool (and what it started) is ended; the status is SIGTERM's.
    whisper.executable = tool("sleep 30");
    whisper.timeout = 0.2;
    EXPECT_EQ(errorText([&] { whisper.transcribe(samples, "", std::string()); }), "whisper.cpp failed (exit 15): ");
    whisper.timeout = 0;
    EXPECT_EQ(errorText([&] { whisper.transcribe(samples, "", std::string()); }), "whisper.cpp failed (exit 15): ");

    // Missing pieces: the tool is named first.
    const WhisperCppTranscriber missing(folder.path() / "nothing", folder.path() / "no-model.bin", "en", 30);
    EXPECT_EQ(errorText([&] { WhisperCppTranscriber(missing).transcribe(samples, "", std::string()); }),
              "The whisper.cpp tool was not found at " + (folder.path() / "nothing").string() + ".");
    WhisperCppTranscriber noModel(whisper.executable, folder.path() / "no-model.bin", "en", 30);
    EXPECT_EQ(errorText([&] { noModel.transcribe(samples, "", std::string()); }),
              "The Whisper model was not found at " + (folder.path() / "no-model.bin").string() +
                  ". Download it first (see VudodUro README).");
    // A file that is not executable is no tool.
    writeText(folder.path() / "plain", "#!/bin/sh\n");
    WhisperCppTranscriber plain(folder.path() / "plain", model, "en", 30);
    EXPECT_EQ(errorText([&] { plain.transcribe(samples, "", std::string()); }),
              "The whisper.cpp tool was not found at " + (folder.path() / "plain").string() + ".");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST(ChildProcess, StartFailureAndLargeOutput) {
    EXPECT_EQ(errorText([] { ChildProcess::run("/nonexistent/tool", {}, 5); }),
              "Could not start tool: No such file or directory");
    const auto result = ChildProcess::run("/bin/sh", {"-c", "head -c 300000 /dev/zero; echo oops >&2; exit 2"}, 30);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.standardOutput.size(), 300'000u);
    EXPECT_EQ(result.standardError, "oops\n");

    // A stop request ends the tool and what it started, and the run with it.
    std::stop_source stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    EXPECT_THROW(ChildProcess::run("/bin/sh", {"-c", "sleep 30 & wait"}, 60, stop.get_token()), CancellationError);
}

} // namespace
} // namespace VudodUro
