#pragma once
// Small shot lists on the 30 fps clock, the scene-compile fixture tutorial, and a call on a
// thread with a small stack, for the scene compiler's tests.
#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"

#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/SceneCompiler.h"

#include <pthread.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ShotFixtures {

using namespace DodedaZid;

inline const FrameRate thirty(30, 1);
inline const std::string movie = "takes/t1/movie.mov";

inline Shot playOf(double start, double end, std::int64_t frames, std::optional<std::string> id = {}) {
    Shot shot(ShotKind::play, frames, "recorded-action", "s1", movie);
    shot.startSeconds = start;
    shot.endSeconds = end;
    shot.id = std::move(id);
    return shot;
}

inline Shot holdOf(double at, std::int64_t frames, std::string reason = "inserted") {
    Shot shot(ShotKind::hold, frames, std::move(reason), "s1", movie);
    shot.atSeconds = at;
    return shot;
}

inline std::vector<Shot> laid(std::vector<Shot> shots) {
    SceneCompiler::lay(shots);
    return shots;
}

// The tutorial folder of the scene-compile fixture.
inline const std::filesystem::path fixtureFolder =
    std::filesystem::path(WENDLORIN_FIXTURES) / "tutorials" / "scene-compile";

inline JSONValue fixtureDocument(const std::string& relative) {
    return CompilerTests::parse(CompilerTests::readFile(fixtureFolder / relative));
}

// Runs the call on a new thread with the given stack size and waits for it.
inline bool runOnStack(std::size_t stackBytes, const std::function<void()>& call) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const auto body = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    const bool started =
        pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&call)) == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        pthread_join(thread, nullptr);
    return started;
}

} // namespace ShotFixtures
