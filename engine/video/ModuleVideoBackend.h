#pragma once
// A video back end kept in a shared module of its own and loaded at the first Open, so a run that
// plays no video never maps the decoding libraries (FFmpeg brings some 180 shared libraries and
// about 15 MiB of resident memory with it). Loading happens on the player's worker thread, inside
// the first decoder's Open; a module that cannot be loaded is one error line in the log and an
// Open that fails with the reason, never a crash. Once loaded, the module stays for the process.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/video/VideoDecoder.h"

namespace kestrel {

// The function a video module exports under this name: makes its back end, owned by the caller.
using VideoModuleEntry = VideoBackend* (*)();
inline constexpr const char* VIDEO_MODULE_ENTRY = "kestrel_create_video_backend";

class ModuleVideoBackend : public VideoBackend {
public:
    // Tries the paths in order; the first that loads and exports the entry is used.
    explicit ModuleVideoBackend(std::vector<std::filesystem::path> candidates);
    // Where the game's own module is: beside the binary, in the install folder, in the build tree.
    static std::vector<std::filesystem::path> DefaultCandidates();

    std::unique_ptr<VideoDecoder> CreateDecoder() override;

    // The loaded back end, loading it on the first call (any thread); none when no candidate
    // loads, with the reason in `error`.
    VideoBackend* Loaded(std::string& error);

private:
    std::vector<std::filesystem::path> candidates;
    std::once_flag once;
    std::unique_ptr<VideoBackend> loaded;
    std::string loadError;
};

}  // namespace kestrel
