// Renders the program audio of a plan in a process of its own and writes it as a stereo
// WAV file: renderPlan <plan.json> <tutorial folder> <out.wav>.
#include "DodedaZid/JSON/JSONParser.h"
#include "StudioMedia/Audio/ProgramAudio.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: renderPlan <plan.json> <tutorial folder> <out.wav>\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const auto plan = StudioMedia::AudioPlan::fromJSON(DodedaZid::JSONParser::parse(text.str()));
        StudioMedia::ProjectVoiceFiles files(argv[2]);
        StudioMedia::ProgramAudioRenderer renderer(plan, files, StudioMedia::ProgramAudioRenderer::loadMusic(plan, argv[2]),
                                                   nullptr, StudioMedia::JSMath::Contraction::v8Arm64);
        std::vector<float> left, right;
        renderer.render([&](const StudioMedia::AudioChunk& chunk) {
            left.insert(left.end(), chunk.program->first.begin(), chunk.program->first.end());
            right.insert(right.end(), chunk.program->second.begin(), chunk.program->second.end());
        });
        std::ofstream(argv[3], std::ios::binary) << StudioMedia::WAV::stereo(left, right);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
