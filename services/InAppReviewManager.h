#pragma once
// The store review prompt. Asking is an empty operation until the review service exists.
namespace TovikSDK {

class InAppReviewManager {
public:
    static void RequestReview() {}
};

}  // namespace TovikSDK
