#include "services/TovikSDK.h"

#include "services/AdsManager.h"
#include "services/InAppReviewManager.h"
#include "services/StatManager.h"

namespace TovikSDK {

void TovikSDK::Start()
{
    if (Instance() != this)
        return;   // a duplicate, destroyed at the end of this frame
    if (StatManager* stats = statManager.Get())
        stats->MyStart();
}

void TovikSDK::RemapReferences(const kestrel::CloneMap& map)
{
    map.Remap(adsManager);
    map.Remap(statManager);
    map.Remap(inAppReviewManager);
}

}  // namespace TovikSDK
