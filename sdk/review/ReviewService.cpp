/*
 * Plays a review flow in two steps and can be set to fail the first. RequestReviewFlow posts a
 * result that carries either the configured error or a flow number, and LaunchReviewFlow hands the
 * dialog of such a flow to the presenter, or logs it when there is none. ParseSetting reads the
 * command-line setting into an optional error code with the help of the name lookup.
 */
#include "sdk/review/ReviewService.h"

#include "engine/core/Log.h"

namespace kestrel::sdk {

namespace {
// The lookup by name searches this list, so a new code must be added here as well as to the switch
// below.
constexpr ReviewErrorCode ALL_CODES[] = {ReviewErrorCode::NoError, ReviewErrorCode::StoreNotFound,
                                         ReviewErrorCode::ErrorRequestingFlow, ReviewErrorCode::ErrorLaunchingFlow};
}

const char* ReviewErrorCodeName(ReviewErrorCode code)
{
    switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::StoreNotFound: return "StoreNotFound";
    case ReviewErrorCode::ErrorRequestingFlow: return "ErrorRequestingFlow";
    case ReviewErrorCode::ErrorLaunchingFlow: return "ErrorLaunchingFlow";
    }
    return "Unknown";
}

std::optional<ReviewErrorCode> ReviewErrorCodeFromName(const std::string& name)
{
    for (ReviewErrorCode code : ALL_CODES)
        if (name == ReviewErrorCodeName(code))
            return code;
    return std::nullopt;
}

// Returns an empty text on success and the message to show otherwise, in which case out is left
// untouched. "fail=StoreNotFound" sets StoreNotFound; "fail=NoError" is refused although the name
// is known, since it is no failure.
std::string ReviewService::ParseSetting(const std::string& value, std::optional<ReviewErrorCode>& out)
{
    if (value == "ok") {
        out.reset();
        return {};
    }
    const std::string prefix = "fail=";
    if (value.rfind(prefix, 0) == 0) {
        auto code = ReviewErrorCodeFromName(value.substr(prefix.size()));
        if (code && *code != ReviewErrorCode::NoError) {
            out = code;
            return {};
        }
    }
    return "--review-service needs ok or fail=CODE with CODE one of StoreNotFound, ErrorRequestingFlow, "
           "ErrorLaunchingFlow, not '" + value + "'";
}

void ReviewService::RequestReviewFlow(std::function<void(const ReviewRequestResult&)> done)
{
    // Counted before the failure test, so a failing request uses up a number too.
    ++requested;
    ReviewRequestResult result;
    if (failure)
        result.error = *failure;
    else
        result.info.flow = requested;
    queue.Post([done = std::move(done), result] {
        if (done)
            done(result);
    });
}

void ReviewService::LaunchReviewFlow(const ReviewInfo& info, std::function<void(ReviewErrorCode)> done)
{
    ++launched;
    if (!presenter) {
        Log::Info("Review: the review dialog of flow " + std::to_string(info.flow) + " would show now (no window)");
        if (done)
            done(ReviewErrorCode::NoError);
        return;
    }
    presenter([flow = info.flow, done = std::move(done)](int stars) {
        // Zero stars or fewer stands for a declined dialog. The code passed to done is NoError
        // either way, so the caller cannot tell a rating from a refusal.
        if (stars > 0)
            Log::Info("Review: flow " + std::to_string(flow) + " rated " + std::to_string(stars) + " of 5 stars");
        else
            Log::Info("Review: flow " + std::to_string(flow) + " answered \"Not now\"");
        if (done)
            done(ReviewErrorCode::NoError);
    });
}

}  // namespace kestrel::sdk
