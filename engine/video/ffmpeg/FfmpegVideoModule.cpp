// The entry of the FFmpeg video module (kestrel-video-ffmpeg.so), which the game loads on the
// first video it plays.
#include "engine/video/ModuleVideoBackend.h"
#include "engine/video/ffmpeg/FfmpegVideoDecoder.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) kestrel::VideoBackend* kestrel_create_video_backend()
{
    return new kestrel::FfmpegVideoBackend();
}

static_assert(std::is_same_v<decltype(&kestrel_create_video_backend), kestrel::VideoModuleEntry>);
