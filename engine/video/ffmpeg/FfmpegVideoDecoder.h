#pragma once
// The video back end over FFmpeg's libraries: libavformat reads the container, libavcodec decodes
// the video stream, libswscale scales each picture to RGBA.
#include <memory>

#include "engine/video/VideoDecoder.h"

namespace kestrel {

class FfmpegVideoBackend : public VideoBackend {
public:
    std::unique_ptr<VideoDecoder> CreateDecoder() override;
};

}  // namespace kestrel
