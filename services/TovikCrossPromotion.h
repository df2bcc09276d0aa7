#pragma once
// The cross-promotion panel: advertises one of the maker's other games with a looping video and
// opens its store page when tapped. The entry is chosen by weight from a remote list; its video is
// downloaded once into the data folder and played from there on every later start. A scene object
// of the start screen.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "services/TovikCrossPromotionItem.h"
#include "services/TovikVideoPlayer.h"

namespace TovikSDK {

class TovikCrossPromotion : public kestrel::Behaviour<TovikCrossPromotion> {
public:
    kestrel::Ref<kestrel::GameObject> ui;               // the visible panel, hidden until a video is ready
    std::string preview_image;                          // the picture on the surface while the video prepares
    kestrel::Ref<TovikVideoPlayer> tovikVideoPlayer;
    std::optional<TovikCrossPromotionItem> tovikCrossPromotion;   // the chosen entry

    void Start() override;
    void FetchVideoFile(const std::string& videoUrl);
    // The text after the last "/", or the whole text when it has none.
    static std::string GetFilename(const std::string& url);
    // Whether a name can be a file of the data folder itself: not empty, "." or "..", no path
    // separator or NUL (also once percent-decoded), and short enough that its download name (the
    // name and ".part") fits the file system's limit.
    static bool IsPlainFileName(const std::string& name);
    kestrel::Routine DownloadVideoFile(std::string url, std::filesystem::path dest);
    void OnVideoReady(const std::filesystem::path& dest);
    void DisableCrossPromotion();
    void OnClicked();

    // For the state dump: "hidden", "disabled", "downloading", "preparing", "playing" or "preview".
    std::string StateName() const;
    // The local file's name, empty until one is chosen.
    const std::string& FileName() const { return fileName; }

    void RemapReferences(const kestrel::CloneMap& map) override
    {
        map.Remap(ui);
        map.Remap(tovikVideoPlayer);
    }

private:
    std::string fileName;
    kestrel::RoutineHandle download;
};

}  // namespace TovikSDK
