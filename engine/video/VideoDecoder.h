#pragma once
// Decoding of one video file, behind the engine's video player. A back end (FFmpeg) implements it;
// the player calls Open on a worker thread and everything else on the main thread, never two calls
// at once.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/PixelImage.h"

namespace kestrel {

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    // Opens the file and finds its video stream. Pictures are scaled to fit within maxWidth x
    // maxHeight, keeping their shape. Returns an error text, empty on success.
    virtual std::string Open(const std::filesystem::path& path, int maxWidth, int maxHeight) = 0;
    // The next picture into out (its serial is left to the caller) and its presentation time in
    // seconds from the start. False at the end of the stream or on an error (Error() then says why).
    // A damaged stretch of a stream is skipped where the decoder can go on after it.
    virtual bool NextFrame(PixelImage& out, double& seconds) = 0;
    // Back to the first picture. False when the file cannot be rewound.
    virtual bool Rewind() = 0;
    virtual const std::string& Error() const = 0;
    // Seconds from one picture to the next, from the stream's frame rate.
    virtual double FrameDuration() const = 0;
};

// Makes decoders; set on the engine as a service by the app.
class VideoBackend {
public:
    virtual ~VideoBackend() = default;
    virtual std::unique_ptr<VideoDecoder> CreateDecoder() = 0;
};

}  // namespace kestrel
