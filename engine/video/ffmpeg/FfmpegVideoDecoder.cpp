/*
 * Decodes one video stream of a local file through FFmpeg and hands out its pictures as RGBA,
 * scaled down to fit a size limit. Open must succeed first; it finds the stream and sets up the
 * codec. Each NextFrame call then pulls packets until the codec yields a picture, which Convert
 * scales into the caller's image. Rewind seeks back to the start for another pass. The first three
 * share one error text: once it is set, NextFrame and Rewind refuse, while a false from NextFrame
 * with no error means the stream has ended.
 */
#include "engine/video/ffmpeg/FfmpegVideoDecoder.h"

#include <algorithm>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace kestrel {
namespace {

constexpr int MAX_SOURCE_SIDE = 8192;            // larger pictures are refused, not decoded
constexpr double FALLBACK_FRAME_SECONDS = 1.0 / 25.0;

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class FfmpegVideoDecoder : public VideoDecoder {
public:
    FfmpegVideoDecoder()
    {
        // The library's own messages would go to the standard error stream; errors are reported
        // through Error() instead.
        static std::once_flag quiet;
        // The log level is global to the library, so setting it once covers every decoder.
        std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    }
    // Also runs after an Open that stopped halfway; these calls accept members that are still
    // null.
    ~FfmpegVideoDecoder() override
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Returns an empty string on success, otherwise the error text. Call it once per object, since
    // it overwrites the handles without freeing earlier ones.
    std::string Open(const std::filesystem::path& path, int maxWidth, int maxHeight) override
    {
        limitWidth = std::max(1, maxWidth);
        limitHeight = std::max(1, maxHeight);
        int r = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
        if (r < 0)
            return SetError("cannot open " + path.string() + " as a video: " + AvError(r));
        r = avformat_find_stream_info(format, nullptr);
        if (r < 0)
            return SetError("cannot read the streams of " + path.string() + ": " + AvError(r));
        const AVCodec* decoderCodec = nullptr;
        streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoderCodec, 0);
        if (streamIndex < 0 || !decoderCodec)
            return SetError(path.string() + " holds no video stream that can be decoded");
        AVStream* stream = format->streams[streamIndex];
        const AVCodecParameters* params = stream->codecpar;
        if (params->width <= 0 || params->height <= 0 || params->width > MAX_SOURCE_SIDE ||
            params->height > MAX_SOURCE_SIDE)
            return SetError(path.string() + ": unusable picture size " + std::to_string(params->width) + "x" +
                            std::to_string(params->height));
        codec = avcodec_alloc_context3(decoderCodec);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!codec || !frame || !packet)
            return SetError("out of memory opening " + path.string());
        if ((r = avcodec_parameters_to_context(codec, params)) < 0 || (r = avcodec_open2(codec, decoderCodec, nullptr)) < 0)
            return SetError("cannot open the decoder for " + path.string() + ": " + AvError(r));
        timeBase = av_q2d(stream->time_base);
        const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
        // A frame's length is the inverse of the rate: 30000/1001 gives about 0.0334 s.
        frameSeconds = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : FALLBACK_FRAME_SECONDS;
        // A rate of 90000/1 would give 0.000011 s per frame, so 0.04 s is used instead.
        if (!(frameSeconds > 0.001 && frameSeconds < 10))
            frameSeconds = FALLBACK_FRAME_SECONDS;
        return {};
    }

    bool NextFrame(PixelImage& out, double& seconds) override
    {
        if (!codec || !error.empty())
            return false;
        for (;;) {
            int r = avcodec_receive_frame(codec, frame);
            if (r == 0) {
                const bool converted = Convert(out);
                const int64_t pts = frame->best_effort_timestamp;
                // Timestamps count in time-base units: 3003 at 1/90000 is about 0.0334 s. A
                // picture without one is placed one frame after the last.
                seconds = pts != AV_NOPTS_VALUE ? double(pts) * timeBase : lastSeconds + frameSeconds;
                lastSeconds = seconds;
                av_frame_unref(frame);
                return converted;
            }
            if (r == AVERROR_EOF)
                return false;
            if (r != AVERROR(EAGAIN)) {
                SetError("decoding failed: " + AvError(r));
                return false;
            }
            // The codec wants more input but the file has none left; without this exit the loop
            // would never end.
            if (draining)
                return false;
            r = av_read_frame(format, packet);
            if (r < 0) {
                // End of the file, or a cut in it: let the decoder give out what it still holds.
                draining = true;
                // A null packet tells the codec that input is over, so it releases the pictures it
                // was holding back for reordering.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == streamIndex) {
                r = avcodec_send_packet(codec, packet);
                // A damaged packet is skipped; the decoder picks up again at the next good one.
                if (r < 0 && r != AVERROR_INVALIDDATA && r != AVERROR(EAGAIN)) {
                    av_packet_unref(packet);
                    SetError("decoding failed: " + AvError(r));
                    return false;
                }
            }
            av_packet_unref(packet);
        }
    }

    bool Rewind() override
    {
        if (!codec || !error.empty())
            return false;
        const int64_t start = format->streams[streamIndex]->start_time;
        if (av_seek_frame(format, streamIndex, start == AV_NOPTS_VALUE ? 0 : start, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Drops pictures from before the seek and ends the drained state, in which the codec would
        // accept no new packets.
        avcodec_flush_buffers(codec);
        draining = false;
        // One frame before zero, so that a first picture without a timestamp lands at 0.
        lastSeconds = -frameSeconds;
        return true;
    }

    const std::string& Error() const override { return error; }
    double FrameDuration() const override { return frameSeconds; }

private:
    std::string SetError(std::string text)
    {
        error = std::move(text);
        return error;
    }

    bool Convert(PixelImage& out)
    {
        const int w = frame->width, h = frame->height;
        // Checked again for each picture, because the size can change within a stream.
        if (w <= 0 || h <= 0 || w > MAX_SOURCE_SIDE || h > MAX_SOURCE_SIDE) {
            SetError("unusable picture size " + std::to_string(w) + "x" + std::to_string(h));
            return false;
        }
        // The tighter limit decides, and 1.0 prevents enlarging: 1920x1080 within 480x480 gives
        // 0.25, hence 480x270.
        const double fit = std::min({1.0, double(limitWidth) / w, double(limitHeight) / h});
        const int ow = std::max(1, int(w * fit + 0.5)), oh = std::max(1, int(h * fit + 0.5));
        // Reuses the scaler while sizes and format stay the same, and otherwise replaces it,
        // freeing the old one.
        scaler = sws_getCachedContext(scaler, w, h, AVPixelFormat(frame->format), ow, oh, AV_PIX_FMT_RGBA,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) {
            SetError("cannot convert pictures of this format");
            return false;
        }
        out.width = ow;
        out.height = oh;
        out.rgba.resize(size_t(ow) * size_t(oh) * 4);
        uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        // Rows are packed without padding, four bytes a pixel, matching the buffer size above.
        int strides[4] = {ow * 4, 0, 0, 0};
        if (sws_scale(scaler, frame->data, frame->linesize, 0, h, planes, strides) != oh) {
            SetError("picture conversion failed");
            return false;
        }
        return true;
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int streamIndex = -1;
    double timeBase = 0;
    double frameSeconds = FALLBACK_FRAME_SECONDS;
    double lastSeconds = -FALLBACK_FRAME_SECONDS;
    // Set once reading has stopped; only Rewind clears it.
    bool draining = false;
    int limitWidth = 1, limitHeight = 1;
    std::string error;
};

}  // namespace

std::unique_ptr<VideoDecoder> FfmpegVideoBackend::CreateDecoder() { return std::make_unique<FfmpegVideoDecoder>(); }

}  // namespace kestrel
