#include "services/InAppReviewManager.h"

#include "engine/core/Log.h"
#include "sdk/review/ReviewService.h"
#include "services/StatManager.h"
#include "services/StatManagerConstants.h"

namespace TovikSDK {

using kestrel::sdk::ReviewErrorCode;
using kestrel::sdk::ReviewService;

void InAppReviewManager::Start() { SetAppStartedNumber(appStartedNumber() + 1); }

int InAppReviewManager::GetCurrentTimestamp() { return kestrel::Engine::Current().clock().Timestamp(); }

void InAppReviewManager::RequestReview()
{
    const int now = GetCurrentTimestamp();
    // Enough time since the last request; a clock set back makes the difference negative, which waits.
    // In 64 bits: two 32-bit stamps far apart do not overflow the difference.
    if (int64_t(now) - int64_t(LastReviewRequestTime()) <
        int64_t(StatManager::GetValueInt(StatManagerConstants::RCKEY_NS_RATE_NEXT_SHOW_SEC)))
        return;
    // The app has been started often enough.
    if (appStartedNumber() < StatManager::GetValueInt(StatManagerConstants::RCKEY_NS_RATE_APP_STARTED_NUM))
        return;
    // Stored before the outcome is known: a failed request starts the waiting time too.
    SetLastReviewRequestTime(now);
    RequestReviewNow();
}

void InAppReviewManager::RequestReviewNow()
{
    ReviewService* store = engine().Service<ReviewService>();
    if (!store) {
        kestrel::Log::Warning(std::string("RequestReview fail with ") +
                              kestrel::sdk::ReviewErrorCodeName(ReviewErrorCode::StoreNotFound));
        return;
    }
    store->RequestReviewFlow([store](const kestrel::sdk::ReviewRequestResult& result) {
        if (result.error != ReviewErrorCode::NoError) {
            kestrel::Log::Warning(std::string("RequestReview fail with ") +
                                  kestrel::sdk::ReviewErrorCodeName(result.error));
            return;
        }
        store->LaunchReviewFlow(result.info);
    });
}

int InAppReviewManager::appStartedNumber() { return kestrel::Engine::Current().prefs().GetInt(KEY_APP_STARTED_NUMBER, 0); }

void InAppReviewManager::SetAppStartedNumber(int value)
{
    kestrel::PrefsStore& prefs = kestrel::Engine::Current().prefs();
    prefs.SetInt(KEY_APP_STARTED_NUMBER, value);
    prefs.Save();
}

int InAppReviewManager::LastReviewRequestTime()
{
    return kestrel::Engine::Current().prefs().GetInt(KEY_LAST_REVIEW_REQUEST_TIME, 0);
}

void InAppReviewManager::SetLastReviewRequestTime(int value)
{
    kestrel::PrefsStore& prefs = kestrel::Engine::Current().prefs();
    prefs.SetInt(KEY_LAST_REVIEW_REQUEST_TIME, value);
    prefs.Save();
}

}  // namespace TovikSDK
