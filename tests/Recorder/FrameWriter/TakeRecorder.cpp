// Records one take of a window until it is killed: the frame writer with the real window
// capture, one interval opened and never closed. It prints "recording TAKE-FOLDER" once
// the interval is open. Usage: frame-writer-take WINDOW ROOT-FOLDER
#include "Recorder/RecordingCore/SessionStore.h"
#include "tests/Recorder/FrameWriter/TakeSupport.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const auto window = static_cast<std::uint32_t>(std::stoul(argv[1]));
    RecordingCore::SessionStore store(argv[2]);
    PlatformKit::X11WindowSystem windows;
    std::optional<PlatformKit::SystemWindow> target;
    for (const auto& candidate : windows.windows())
        if (candidate.number == window)
            target = candidate;
    if (!target)
        return 3;
    const auto w = static_cast<std::int64_t>(target->frame.width);
    const auto h = static_cast<std::int64_t>(target->frame.height);
    const auto transform = RecordingCore::CaptureTransform::checked(target->frame.x, target->frame.y,
                                                                    target->frame.width, target->frame.height, w, h);
    RecordingKit::RecordingFrameWriter writer(store, transform, 30, RecordingCore::RecordingCodec::h264);
    writer.selectStream(1, transform, false);
    auto capture = FrameWriterTests::film(writer, 1, window);
    writer.waitForFirstFrame();
    writer.begin("held", "Killed mid-interval");
    std::printf("recording %s\n", store.directory().c_str());
    std::fflush(stdout);
    for (;;)
        ::pause();
}
