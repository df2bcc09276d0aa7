#include "services/TovikSDK.h"

#include "engine/core/Log.h"
#include "services/StatManager.h"

namespace TovikSDK {

void TovikSDK::Start()
{
    if (Instance() != this)
        return;
    StartRoutine(StartUp());
}

kestrel::Routine TovikSDK::StartUp()
{
    StatManager* stats = statManager.Get() ? statManager.Get() : StatManager::Instance();
    statManager = stats;
    stats->MyStart();
    const double deadline = engine().time().unscaledTime + REMOTE_CONFIG_TIMEOUT;
    while (statManager && !statManager->remoteFetched && engine().time().unscaledTime < deadline)
        co_await kestrel::WaitForFrame();
    if (!statManager || !statManager->remoteFetched)
        kestrel::Log::Warning("TovikSDK: remote configuration not fetched in time; going on with the values in force");
    engine().scenes().LoadScene(gameSceneName);
}

}  // namespace TovikSDK
