#pragma once
// The FFmpeg pieces the audio decoder and the movie reader share: owners of the library's
// objects, its error text, and an opened audio decoder of one stream.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <string>

namespace VudodUro::FFmpegAudio {

std::string errorText(int error);

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using Format = std::unique_ptr<AVFormatContext, FormatCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Resampler = std::unique_ptr<SwrContext, ResamplerFreer>;

// A decoder for the stream's codec, opened; null when the codec is unknown here. Throws
// the library's error code (an int) when it cannot be opened.
Codec openDecoder(const AVStream& stream);

// A mono float converter between two whole rates with the SoX engine at its highest
// precision; null when it cannot be made.
Resampler monoResampler(int from, int to);

} // namespace VudodUro::FFmpegAudio
