#pragma once
// The cross-promotion panel's player: prepares the engine's video player, puts its picture on the
// panel's surface and plays; a video that fails to prepare from its "file://" address is tried once
// more by its plain path.
#include "engine/core/Component.h"
#include "engine/video/VideoPlayer.h"

namespace kestrel {
class RawImage;
}

namespace TovikSDK {

class TovikVideoPlayer : public kestrel::Behaviour<TovikVideoPlayer> {
public:
    kestrel::Ref<kestrel::RawImage> rawImage;   // the surface that shows the video's picture
    kestrel::Ref<kestrel::VideoPlayer> vp;
    bool tryRemoveHead = false;                 // the one retry without "file://" has been made

    void StartPlayVideo();
    void PrepareComplete(kestrel::VideoPlayer* videoPlayer);
    void ErrorReceived(kestrel::VideoPlayer* videoPlayer, const std::string& message);
    void RemoveHandler();

    void RemapReferences(const kestrel::CloneMap& map) override;

private:
    int prepareHandler = 0;   // subscriptions on vp, 0 when none
    int errorHandler = 0;
};

}  // namespace TovikSDK
