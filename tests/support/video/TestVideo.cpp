/*
 * Encodes solid-colour pictures as MPEG-4 and writes them into an MP4 file. WriteTestVideo sets up
 * the muxer, the encoder and the output file in the order FFmpeg needs, then paints one reused
 * frame for each picture and hands it to the writer, which moves the finished packets into the
 * file. The writer owns the FFmpeg objects, so an early return with an error text also releases
 * whatever was made up to then.
 */
#include "tests/support/video/TestVideo.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace kestrel::testing {
namespace {

struct Yuv {
    uint8_t y, u, v;
};

// Studio-range values of the three colours.
Yuv YuvOf(TestColour c)
{
    switch (c) {
    case TestColour::Red: return {81, 90, 240};
    case TestColour::Green: return {145, 54, 34};
    default: return {41, 240, 110};
    }
}

struct Writer {
    AVFormatContext* out = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;
    // The free functions accept null, so this works after a set-up that stopped halfway. The file
    // is closed before the context that holds its handle goes; the stream belongs to that context
    // and is not freed separately.
    ~Writer()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (out && !(out->oformat->flags & AVFMT_NOFILE))
            avio_closep(&out->pb);
        avformat_free_context(out);
    }
    // Sends one picture (null: the end) and writes every packet that comes out.
    int Send(AVFrame* f)
    {
        int r = avcodec_send_frame(codec, f);
        if (r < 0)
            return r;
        // The encoder may hold pictures back, so one picture can bring out no packet or several.
        while ((r = avcodec_receive_packet(codec, packet)) == 0) {
            // The encoder counts in pictures, but writing the header may change the stream's time
            // base. With bases of 1/30 and 1/15360, time 1 becomes 512.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if ((r = av_interleaved_write_frame(out, packet)) < 0)
                return r;
        }
        // EAGAIN means the encoder wants another picture and EOF that it is drained; both are
        // normal ends of the loop.
        return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? 0 : r;
    }
};

}  // namespace

std::string WriteTestVideo(const std::filesystem::path& path, const TestVideoShape& shape)
{
    av_log_set_level(AV_LOG_QUIET);   // the muxer's notes would clutter the test output
    Writer w;
    if (avformat_alloc_output_context2(&w.out, nullptr, "mp4", path.c_str()) < 0 || !w.out)
        return "no mp4 muxer";
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder)
        return "no MPEG-4 encoder";
    w.stream = avformat_new_stream(w.out, nullptr);
    w.codec = avcodec_alloc_context3(encoder);
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (!w.stream || !w.codec || !w.frame || !w.packet)
        return "out of memory";
    w.codec->width = shape.width;
    w.codec->height = shape.height;
    w.codec->time_base = {1, shape.fps};
    w.codec->framerate = {shape.fps, 1};
    w.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    w.codec->gop_size = 10;
    w.codec->bit_rate = 400000;
    // Must be set before the encoder opens: the container keeps the codec's set-up data in its own
    // header.
    if (w.out->oformat->flags & AVFMT_GLOBALHEADER)
        w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.codec, encoder, nullptr) < 0)
        return "cannot open the encoder";
    // Copied only after opening, when the encoder has filled in its set-up data.
    avcodec_parameters_from_context(w.stream->codecpar, w.codec);
    w.stream->time_base = w.codec->time_base;
    if (avio_open(&w.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return "cannot write " + path.string();
    AVDictionary* options = nullptr;
    if (shape.indexFirst)
        av_dict_set(&options, "movflags", "faststart", 0);
    const int header = avformat_write_header(w.out, &options);
    // The header call leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    av_dict_free(&options);
    if (header < 0)
        return "cannot write the header";

    w.frame->format = AV_PIX_FMT_YUV420P;
    w.frame->width = shape.width;
    w.frame->height = shape.height;
    if (av_frame_get_buffer(w.frame, 0) < 0)
        return "out of memory";
    for (int i = 0; i < shape.frames; ++i) {
        // The encoder may still refer to the previous picture's buffer; this gives the frame its
        // own copy before it is painted over.
        if (av_frame_make_writable(w.frame) < 0)
            return "out of memory";
        const Yuv c = YuvOf(TestVideoColour(i));
        // Rows can be padded, so the step is linesize while only the visible width is filled.
        for (int y = 0; y < shape.height; ++y)
            memset(w.frame->data[0] + y * w.frame->linesize[0], c.y, size_t(shape.width));
        // The colour planes have half the size both ways: 32 by 24 for a 64 by 48 picture.
        for (int y = 0; y < shape.height / 2; ++y) {
            memset(w.frame->data[1] + y * w.frame->linesize[1], c.u, size_t(shape.width / 2));
            memset(w.frame->data[2] + y * w.frame->linesize[2], c.v, size_t(shape.width / 2));
        }
        // Counted in units of 1/fps: at 30 fps picture 15 shows at 0.5 s.
        w.frame->pts = i;
        if (w.Send(w.frame) < 0)
            return "encoding failed at picture " + std::to_string(i);
    }
    // Brings out the packets still held back, which must be in the file before the trailer.
    if (w.Send(nullptr) < 0)
        return "encoding failed at the end";
    if (av_write_trailer(w.out) < 0)
        return "cannot finish " + path.string();
    return {};
}

}  // namespace kestrel::testing
