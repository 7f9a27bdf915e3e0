// The readers of WAV files (music as 16-bit PCM at 48 kHz, voice and app sound as mono
// 16-bit): bytes are refused with a WAVError or read, and mono audio read is written as a
// file of the same sample count and rate.
#include "tests/fuzz/FuzzSupport.h"

#include "StudioMedia/Audio/WAV.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = WendlorinFuzz::text(data, size);
    try {
        static_cast<void>(StudioMedia::WAV::readPCM(bytes));
    } catch (const StudioMedia::WAVError&) {
    }
    try {
        const auto mono = StudioMedia::WAV::readMono(bytes);
        const auto written = StudioMedia::WAV::readMono(StudioMedia::WAV::bytes(mono.samples, mono.sampleRate));
        WendlorinFuzz::require(written.samples.size() == mono.samples.size() && written.sampleRate == mono.sampleRate,
                               "mono audio written does not read back with its sample count and rate");
    } catch (const StudioMedia::WAVError&) {
    }
    return 0;
}
