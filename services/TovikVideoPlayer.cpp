/*
 * Plays a clip through two subscriptions on the engine's player, one for success and one for
 * failure. StartPlayVideo subscribes and asks for preparation, and whichever callback arrives
 * first removes both. A failed file address leads back into StartPlayVideo once, with the prefix
 * cut off.
 */
#include "services/TovikVideoPlayer.h"
#include "engine/ui/Ui.h"

namespace TovikSDK {

void TovikVideoPlayer::StartPlayVideo()
{
    kestrel::VideoPlayer* player = vp.Get();
    if (!player)
        return;
    RemoveHandler();   // one subscription at a time
    // The callbacks hold a Ref and test it, because the player may call after this component is
    // gone.
    kestrel::Ref<TovikVideoPlayer> self(this);
    prepareHandler = player->prepareCompleted.Add([self](kestrel::VideoPlayer* p) {
        if (TovikVideoPlayer* me = self.Get())
            me->PrepareComplete(p);
    });
    errorHandler = player->errorReceived.Add([self](kestrel::VideoPlayer* p, const std::string& message) {
        if (TovikVideoPlayer* me = self.Get())
            me->ErrorReceived(p, message);
    });
    player->Prepare();
}

void TovikVideoPlayer::PrepareComplete(kestrel::VideoPlayer* videoPlayer)
{
    if (kestrel::RawImage* surface = rawImage.Get())
        surface->texture = videoPlayer->texture();
    videoPlayer->Play();
    RemoveHandler();
}

void TovikVideoPlayer::ErrorReceived(kestrel::VideoPlayer* videoPlayer, const std::string& message)
{
    RemoveHandler();
    constexpr std::string_view FILE_SCHEME = "file://";
    if (tryRemoveHead || videoPlayer->url.rfind("file:", 0) != 0)
        return;   // the preview picture stays
    tryRemoveHead = true;
    std::string& url = videoPlayer->url;
    if (url.rfind(FILE_SCHEME, 0) == 0)
        url.erase(0, FILE_SCHEME.size());
    StartPlayVideo();
}

void TovikVideoPlayer::RemoveHandler()
{
    if (kestrel::VideoPlayer* player = vp.Get()) {
        player->prepareCompleted.Remove(prepareHandler);
        player->errorReceived.Remove(errorHandler);
    }
    prepareHandler = errorHandler = 0;
}

void TovikVideoPlayer::RemapReferences(const kestrel::CloneMap& map)
{
    map.Remap(rawImage);
    map.Remap(vp);
}

}  // namespace TovikSDK
