#pragma once
// Asks the store's review prompt to appear after a won level, once the app has been started often
// enough and enough time has passed since the last request; both thresholds are remote values.
// Lives on the service layer's persistent root, so its start counts app starts.
#include "services/SceneSingleton.h"

namespace TovikSDK {

class InAppReviewManager : public kestrel::Behaviour<InAppReviewManager, SceneSingleton<InAppReviewManager>> {
public:
    static constexpr const char* TYPE_NAME = "InAppReviewManager";
    static constexpr const char* KEY_APP_STARTED_NUMBER = "toviksdk_review_counter";
    static constexpr const char* KEY_LAST_REVIEW_REQUEST_TIME = "toviksdk_review_last_request_time";

    void Start() override;

    // Asks for a review when the thresholds allow. The caller has checked the level.
    void RequestReview();
    // Asks the store for the review prompt without any check.
    void RequestReviewNow();
    static int GetCurrentTimestamp();

    // Stored values, read and written through the preferences store; each write is saved at once.
    static int appStartedNumber();
    static void SetAppStartedNumber(int value);
    static int LastReviewRequestTime();
    static void SetLastReviewRequestTime(int value);
};

}  // namespace TovikSDK
