/*
 * Takes the panel from a remote entry to a playing video. Start hides the panel and picks an
 * entry, FetchVideoFile checks the file name and looks for a stored copy, and DownloadVideoFile
 * fetches the video when there is none. Both ways end in OnVideoReady, which shows the panel and
 * starts playback. A missing entry, a rejected name or a failed download ends in
 * DisableCrossPromotion, which switches off the whole object.
 */
#include "services/TovikCrossPromotion.h"

#include <climits>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WholeFile.h"
#include "engine/text/PercentDecoding.h"
#include "engine/ui/Ui.h"
#include "services/StatManager.h"
#include "services/StatManagerConstants.h"

namespace TovikSDK {

namespace {

// The longest name whose download name (written whole: under a temporary name, then renamed) still
// fits the file system's limit.
constexpr size_t MAX_NAME = NAME_MAX - kestrel::WHOLE_FILE_SUFFIX.size();

// The size test must come first: the sizes are unsigned, so for a text shorter than the ending the
// subtraction would wrap to a huge offset and compare would throw.
bool EndsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void TovikCrossPromotion::Start()
{
    if (kestrel::GameObject* panel = ui.Get())
        panel->SetActive(false);
    const std::string list = StatManager::GetValueStr(StatManagerConstants::RCKEY_NS_GAME_CROSS_PROMOTION_JSON_MULTI);
    if (list != "{}")
        tovikCrossPromotion = TovikCrossPromotionItem::CreateFromJSON(list);
    // An entry whose videoUrl is absent or not a text arrives here with an empty one, and is
    // treated like having no entry.
    if (!tovikCrossPromotion || tovikCrossPromotion->videoUrl.empty()) {
        DisableCrossPromotion();
        return;
    }
    FetchVideoFile(tovikCrossPromotion->videoUrl);
}

std::string TovikCrossPromotion::GetFilename(const std::string& url)
{
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

bool TovikCrossPromotion::IsPlainFileName(const std::string& name)
{
    // Both the raw and the decoded form must pass. "%2e%2e%2fa.mp4" has no separator as written,
    // but decodes to "../a.mp4" and is refused.
    for (const std::string& form : {name, kestrel::PercentDecoded(name, kestrel::PlusSign::Kept)}) {
        if (form.empty() || form == "." || form == ".." || form.size() > MAX_NAME)
            return false;
        // The length 3 is needed because the set itself contains a NUL; without it the string
        // would end there and NUL would not be searched for.
        if (form.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
            return false;
    }
    return true;
}

void TovikCrossPromotion::FetchVideoFile(const std::string& videoUrl)
{
    const std::string name = GetFilename(videoUrl);
    // rfind with position 0 can match only at the start, so this is a prefix test that "https"
    // passes too. A query after the name, as in "clip.mp4?v=2", fails the ending test.
    if (name.empty() || !EndsWith(name, "mp4") || videoUrl.rfind("http", 0) != 0) {
        DisableCrossPromotion();
        return;
    }
    // The name comes from outside: it may only name a file of the data folder itself.
    if (!IsPlainFileName(name)) {
        kestrel::Log::Warning("TovikCrossPromotion: the video's file name '" + name +
                              "' is not a plain file name; the panel stays off");
        DisableCrossPromotion();
        return;
    }
    fileName = name;
    const std::filesystem::path dest = kestrel::Platform::DataFolder() / name;
    std::error_code ec;
    // The stored copy is found by file name alone, so a new video needs a new name to be
    // downloaded. With the error code overload a failed lookup does not throw; it counts as no
    // file.
    if (std::filesystem::is_regular_file(dest, ec)) {
        OnVideoReady(dest);
        return;
    }
    download = StartRoutine(DownloadVideoFile(videoUrl, dest));
}

// The parameters are taken by value because the routine outlives the call that starts it:
// references to the caller's strings and path would dangle after the first wait.
kestrel::Routine TovikCrossPromotion::DownloadVideoFile(std::string url, std::filesystem::path dest)
{
    kestrel::HttpClient* http = engine().Service<kestrel::HttpClient>();
    if (!http) {
        DisableCrossPromotion();
        co_return;
    }
    // The answer lands in a shared slot: if this routine dies first, the late answer is dropped
    // with the slot.
    auto answer = std::make_shared<std::optional<kestrel::HttpResponse>>();
    http->Get(url, [answer](const kestrel::HttpResponse& response) { *answer = response; });
    kestrel::WaitUntil finished([answer] { return answer->has_value(); });
    co_await finished;
    // Why the video is not in place, empty when it is. A transfer cut part way fails here, before
    // anything is written; the file appears only once the whole answer has been written.
    std::string failure;
    // An unsuccessful request may carry no error text. "no answer" stands in for it, since an
    // empty failure means success below.
    if (kestrel::ResultOf(**answer) != kestrel::WebRequestResult::Success)
        failure = (*answer)->error.empty() ? "no answer" : (*answer)->error;
    else
        failure = kestrel::WriteFileWhole(dest, (*answer)->body, kestrel::Durability::Cached);
    answer->reset();   // the downloaded bytes are not kept once written
    if (!failure.empty()) {
        kestrel::Log::Warning("TovikCrossPromotion: the video download from " + url + " failed: " + failure +
                              "; the panel stays off");
        DisableCrossPromotion();
        co_return;
    }
    OnVideoReady(dest);
}

void TovikCrossPromotion::OnVideoReady(const std::filesystem::path& dest)
{
    if (kestrel::GameObject* panel = ui.Get())
        panel->SetActive(true);
    TovikVideoPlayer* player = tovikVideoPlayer.Get();
    if (!player)
        return;
    if (kestrel::VideoPlayer* video = player->vp.Get())
        video->url = "file://" + dest.string();
    // The old texture is dropped and the preview picture set before playback starts, so the
    // surface does not show an earlier frame meanwhile.
    if (kestrel::RawImage* surface = player->rawImage.Get()) {
        surface->texture.reset();
        surface->picture = preview_image;
    }
    player->StartPlayVideo();
}

void TovikCrossPromotion::DisableCrossPromotion() { gameObject()->SetActive(false); }

void TovikCrossPromotion::OnClicked()
{
    if (tovikCrossPromotion && !tovikCrossPromotion->clickUrl.empty())
        kestrel::Platform::OpenUrl(tovikCrossPromotion->clickUrl);
}

// The order of the tests matters: during a download the panel is hidden as well, so "downloading"
// has to be tested before "hidden".
std::string TovikCrossPromotion::StateName() const
{
    if (!gameObject()->activeSelf())
        return "disabled";
    if (download.IsRunning())
        return "downloading";
    const kestrel::GameObject* panel = ui.Get();
    if (!panel || !panel->activeSelf())
        return "hidden";
    const TovikVideoPlayer* player = tovikVideoPlayer.Get();
    const kestrel::VideoPlayer* video = player ? player->vp.Get() : nullptr;
    if (!video)
        return "preview";
    switch (video->status()) {
    case kestrel::VideoPlayer::Status::Preparing: return "preparing";
    case kestrel::VideoPlayer::Status::Playing: return "playing";
    default: return "preview";
    }
}

}  // namespace TovikSDK
