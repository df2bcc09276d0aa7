#include "engine/video/ModuleVideoBackend.h"

#include <dlfcn.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace kestrel {
namespace {

// Stands in for the module's decoder until Open has loaded the module and made the real one.
class ModuleVideoDecoder : public VideoDecoder {
public:
    explicit ModuleVideoDecoder(ModuleVideoBackend& backend) : backend(backend) {}

    std::string Open(const std::filesystem::path& path, int maxWidth, int maxHeight) override
    {
        // A second Open reuses the decoder. After a failed load inner is still null, so Loaded is
        // asked again and answers with the stored reason without another search.
        if (!inner) {
            VideoBackend* loaded = backend.Loaded(error);
            if (!loaded)
                return error;
            inner = loaded->CreateDecoder();
        }
        return inner->Open(path, maxWidth, maxHeight);
    }
    // Until the module's decoder exists there is no picture and no rewind, and Error gives the
    // reason for the failed load.
    bool NextFrame(PixelImage& out, double& seconds) override { return inner && inner->NextFrame(out, seconds); }
    bool Rewind() override { return inner && inner->Rewind(); }
    const std::string& Error() const override { return inner ? inner->Error() : error; }
    double FrameDuration() const override { return inner ? inner->FrameDuration() : 0.0; }

private:
    // Not owned: the back end must outlive the decoders it hands out.
    ModuleVideoBackend& backend;
    std::unique_ptr<VideoDecoder> inner;
    std::string error;
};

}  // namespace

ModuleVideoBackend::ModuleVideoBackend(std::vector<std::filesystem::path> candidates)
    : candidates(std::move(candidates))
{
}

std::vector<std::filesystem::path> ModuleVideoBackend::DefaultCandidates()
{
    const std::filesystem::path exeDir = Platform::ExecutableFolder();
    std::vector<std::filesystem::path> paths;
    // Paths are compared as normalized text, without touching the disk. The library folder next to
    // the binary's can be the install folder too; it is then tried, and named in the error, once.
    for (std::filesystem::path path : {exeDir / KESTREL_VIDEO_MODULE,
                                       exeDir.parent_path() / "lib" / "kestrel" / KESTREL_VIDEO_MODULE,
                                       std::filesystem::path(KESTREL_INSTALL_LIBDIR) / KESTREL_VIDEO_MODULE,
                                       // for a binary copied out of the build tree
                                       std::filesystem::path(KESTREL_BUILT_VIDEO_MODULE)})
        if (std::find(paths.begin(), paths.end(), path.lexically_normal()) == paths.end())
            paths.push_back(path.lexically_normal());
    return paths;
}

std::unique_ptr<VideoDecoder> ModuleVideoBackend::CreateDecoder()
{
    return std::make_unique<ModuleVideoDecoder>(*this);
}

VideoBackend* ModuleVideoBackend::Loaded(std::string& error)
{
    // Callers on other threads wait here until the first has finished; afterwards loaded and
    // loadError are only read, so they need no lock.
    std::call_once(once, [this] {
        std::string tried;
        for (const std::filesystem::path& path : candidates) {
            // With the error code a path that cannot be examined counts as missing instead of
            // throwing.
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) {
                tried += "; " + path.string() + ": no such file";
                continue;
            }
            // Never closed: the decoders' code lives in it.
            void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            // RTLD_NOW resolves the module's functions at load, so a missing library shows up
            // here, while the next candidate can still be tried, and not in the middle of
            // playback.
            if (!module) {
                const char* why = ::dlerror();
                tried += "; " + path.string() + ": " + (why ? why : "not loadable");
                continue;
            }
            auto entry = reinterpret_cast<VideoModuleEntry>(::dlsym(module, VIDEO_MODULE_ENTRY));
            if (!entry) {
                tried += "; " + path.string() + ": no " + VIDEO_MODULE_ENTRY;
                continue;
            }
            loaded.reset(entry());
            return;
        }
        // Each entry in tried starts with "; ", so substr(2) drops the first separator.
        loadError = "the video decoding module could not be loaded (" +
                    (tried.empty() ? std::string("no place to look") : tried.substr(2)) + ")";
        Log::Error("Video: " + loadError + "; no video is played");
    });
    if (!loaded)
        error = loadError;
    return loaded.get();
}

}  // namespace kestrel
