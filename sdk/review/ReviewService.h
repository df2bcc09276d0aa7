#pragma once
// Stand-in for the store's in-app review platform: a review flow is requested (asynchronously; it
// completes with review information or an error code) and then launched. Launched in a window, the
// flow is a dialog the app supplies (five stars and "Not now"); without one it is a log line. The
// player's choice is logged and goes nowhere else. A setting makes every request fail with a code.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/MainThreadQueue.h"

namespace kestrel::sdk {

enum class ReviewErrorCode { NoError = 0, StoreNotFound = 1, ErrorRequestingFlow = 2, ErrorLaunchingFlow = 3 };
const char* ReviewErrorCodeName(ReviewErrorCode code);
// The code of a name, as ReviewErrorCodeName writes it; none for any other text.
std::optional<ReviewErrorCode> ReviewErrorCodeFromName(const std::string& name);

// What a successful request hands to the launch.
struct ReviewInfo {
    int flow = 0;   // which request of this run it came from, from 1
};

struct ReviewRequestResult {
    ReviewErrorCode error = ReviewErrorCode::NoError;
    ReviewInfo info;   // meaningful when error is NoError
};

class ReviewService {
public:
    explicit ReviewService(MainThreadQueue& queue) : queue(queue) {}

    // Every later request fails with this code; none: requests succeed.
    void SetFailure(std::optional<ReviewErrorCode> code) { failure = code; }
    // Parses "--review-service" values: "ok" or "fail=CODE". Returns an error text, empty when good.
    static std::string ParseSetting(const std::string& value, std::optional<ReviewErrorCode>& failure);

    // Shows the flow's dialog and reports the choice: 1 to 5 stars, 0 for "Not now".
    using Presenter = std::function<void(std::function<void(int stars)> chosen)>;
    void SetPresenter(Presenter show) { presenter = std::move(show); }

    // Main thread. The outcome is delivered from the main-thread queue, never inside the call.
    void RequestReviewFlow(std::function<void(const ReviewRequestResult&)> done);
    // Main thread. done gets NoError once the flow has ended (at once without a dialog).
    void LaunchReviewFlow(const ReviewInfo& info, std::function<void(ReviewErrorCode)> done = {});

    int FlowsRequested() const { return requested; }
    int FlowsLaunched() const { return launched; }

private:
    MainThreadQueue& queue;
    std::optional<ReviewErrorCode> failure;
    Presenter presenter;
    int requested = 0;
    int launched = 0;
};

}  // namespace kestrel::sdk
