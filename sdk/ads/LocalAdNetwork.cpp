/*
 * Simulates ad loads, full-screen ads and banners on a clock that moves when Advance is called.
 * Requests wait in a list until they are due; Complete then draws the outcome and posts it.
 * Showing, ending and clicking act on the network's state at once but also post their events, so
 * the app's handlers run from DeliverEvents at the end of Advance and not inside the call that
 * caused them. Without further calls to Advance, nothing posted reaches the app.
 */
#include "sdk/ads/LocalAdNetwork.h"

#include "sdk/ads/AdCreatives.h"

namespace kestrel::sdk {

namespace {

constexpr int ERROR_INVALID_REQUEST = 1;
constexpr int ERROR_NO_FILL = 3;
// Shares the value 1 with the invalid request, but reaches the app through failedToOpen and not
// through a load's result.
constexpr int ERROR_ALREADY_USED = 1;
constexpr int ERROR_ANOTHER_AD_SHOWING = 4;
constexpr const char* ADAPTER_NAME = "LocalAdNetwork";

// What an impression earns, in millionths of the currency; made up, but steady per format.
int64_t ValueMicros(AdFormat format)
{
    switch (format) {
    case AdFormat::Banner: return 120;
    // 4200 millionths are 0.0042 of the currency.
    case AdFormat::Interstitial: return 4200;
    case AdFormat::Rewarded: return 9600;
    case AdFormat::AppOpen: return 3100;
    }
    return 0;
}

std::string Response(AdFormat format, const std::string& unitId, int creative)
{
    return std::string("{\"adapter\":\"") + ADAPTER_NAME + "\",\"format\":\"" + AdFormatName(format) + "\",\"unit\":\"" +
           unitId + "\",\"creative\":" + std::to_string(creative) + "}";
}

}  // namespace

const char* AdFormatName(AdFormat format)
{
    switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::AppOpen: return "appopen";
    }
    return "";
}

std::string FullScreenAd::ResponseInfo() const { return Response(format, unitId, creative); }
std::string BannerView::ResponseInfo() const { return Response(AdFormat::Banner, unitId, creative); }

// Passes an empty reward handler, so a rewarded ad shown this way closes without granting
// anything. shared_from_this needs the ad to be held by a shared_ptr, as Complete makes it.
void FullScreenAd::Show() { network->ShowFullScreen(shared_from_this(), {}); }

void FullScreenAd::Show(std::function<void(const AdReward&)> onReward)
{
    network->ShowFullScreen(shared_from_this(), std::move(onReward));
}

void BannerView::LoadAd()
{
    if (destroyed)
        return;
    // The weak reference keeps a waiting load from holding the banner alive; if the app lets go of
    // it first, Complete drops the result.
    network->Request({network->now + network->settings.loadSeconds, AdFormat::Banner, unitId, {}, weak_from_this()});
}

LocalAdNetwork::LocalAdNetwork(AdNetworkSettings settings, uint32_t seed) : settings(settings), random(seed) {}

void LocalAdNetwork::Initialize(std::function<void(const std::vector<AdapterStatus>&)> done)
{
    Post([this, done = std::move(done)] {
        initialized = true;
        if (done)
            done({{ADAPTER_NAME, true}});
    });
}

std::shared_ptr<BannerView> LocalAdNetwork::CreateBanner(const std::string& unitId, BannerSize size,
                                                         BannerPosition position)
{
    auto banner = std::make_shared<BannerView>();
    banner->network = this;
    banner->unitId = unitId;
    banner->size = size;
    banner->position = position;
    // The list holds weak references and the caller owns the banner, so entries whose banner is
    // gone are cleared out here.
    std::erase_if(banners, [](const auto& b) { return b.expired(); });
    banners.push_back(banner);
    return banner;
}

void LocalAdNetwork::Load(AdFormat format, const std::string& unitId, LoadDone done)
{
    Request({now + settings.loadSeconds, format, unitId, std::move(done), {}});
}

void LocalAdNetwork::Request(PendingLoad load)
{
    if (load.unitId.empty())
        load.due = now;   // refused at once: there is nothing to ask the network for
    loads.push_back(std::move(load));
}

// A load fills with the settings' chance; the draw is made when it completes, so the order of
// completions decides the sequence of draws and a run repeats.
void LocalAdNetwork::Complete(PendingLoad& load)
{
    std::optional<AdError> error;
    int creative = 0;
    if (load.unitId.empty()) {
        error = AdError{ERROR_INVALID_REQUEST, "Invalid request: the ad unit id is empty."};
    } else if (!(random.Value() < settings.fill)) {
        error = AdError{ERROR_NO_FILL, "No fill."};
    } else {
        creative = random.Range(0, int(AD_CREATIVES.size()));
    }
    if (load.format == AdFormat::Banner) {
        std::shared_ptr<BannerView> banner = load.banner.lock();
        // Tested after the draws, so a load for an abandoned banner still uses its share of the
        // sequence.
        if (!banner || banner->destroyed)
            return;
        Post([banner, error, creative] {
            if (error) {
                if (banner->events.failedToLoad)
                    banner->events.failedToLoad(*error);
                return;
            }
            // Set when the event is delivered, so the banner becomes visible just before its
            // loaded handler runs. Advance has passed its impression check by then, so the
            // impression follows in the next Advance. A failed load returns above this and leaves
            // an earlier creative in place.
            banner->loaded = true;
            banner->creative = creative;
            banner->impressionSent = false;
            if (banner->events.loaded)
                banner->events.loaded();
        });
        return;
    }
    std::shared_ptr<FullScreenAd> ad;
    if (!error) {
        ad = std::make_shared<FullScreenAd>();
        ad->network = this;
        ad->format = load.format;
        ad->unitId = load.unitId;
        ad->creative = creative;
    }
    Post([done = std::move(load.done), ad, error] {
        if (done)
            done(ad, error);
    });
}

void LocalAdNetwork::ShowFullScreen(std::shared_ptr<FullScreenAd> ad, std::function<void(const AdReward&)> onReward)
{
    auto fail = [this, ad](int code, const char* message) {
        Post([ad, error = AdError{code, message}] {
            if (ad->events.failedToOpen)
                ad->events.failedToOpen(error);
        });
    };
    if (!ad->CanShow())
        return fail(ERROR_ALREADY_USED, "The ad has already been shown or was destroyed.");
    // Refused before the ad is marked as shown, so it can be tried again once the other has ended.
    if (showing)
        return fail(ERROR_ANOTHER_AD_SHOWING, "Another full-screen ad is showing.");
    // Marked now and not in the posted event, so a second Show before the next delivery is already
    // refused.
    ad->shown = true;
    showing = ad;
    showingReward = std::move(onReward);
    secondsLeft = settings.watchSeconds;
    Post([ad] {
        if (ad->events.opened)
            ad->events.opened();
        if (ad->events.impression)
            ad->events.impression();
        if (ad->events.paid)
            ad->events.paid({ValueMicros(ad->format), "USD"});
    });
}

void LocalAdNetwork::End(bool watched)
{
    // The members are emptied before the closed event is delivered, so its handler can show the
    // next ad straight away. The local pointer keeps the ad alive for the events posted below.
    std::shared_ptr<FullScreenAd> ad = std::move(showing);
    std::function<void(const AdReward&)> reward = std::move(showingReward);
    showing.reset();
    showingReward = {};
    secondsLeft = 0;
    // The reward comes before the close, as on a phone.
    if (watched && ad->format == AdFormat::Rewarded && reward)
        Post([reward] { reward({"coins", 1}); });
    Post([ad] {
        if (ad->events.closed)
            ad->events.closed();
    });
}

const BannerView* LocalAdNetwork::VisibleBanner() const
{
    // The earliest created visible banner wins. The raw pointer returned does not keep it alive,
    // so it is good only while the app still holds the banner.
    for (const auto& weak : banners)
        if (auto banner = weak.lock(); banner && banner->Visible())
            return banner.get();
    return nullptr;
}

bool LocalAdNetwork::Finish()
{
    if (!showing)
        return false;
    End(/*watched=*/true);
    return true;
}

bool LocalAdNetwork::Close()
{
    if (!showing)
        return false;
    End(/*watched=*/false);
    return true;
}

bool LocalAdNetwork::Click()
{
    if (showing) {
        Post([ad = showing] {
            if (ad->events.clicked)
                ad->events.clicked();
        });
        return true;
    }
    for (const auto& weak : banners) {
        std::shared_ptr<BannerView> banner = weak.lock();
        if (!banner || !banner->Visible())
            continue;
        // The landing page opens and, there being none here, closes again at once.
        Post([banner] {
            for (auto* event : {&banner->events.clicked, &banner->events.opened, &banner->events.closed})
                if (*event)
                    (*event)();
        });
        return true;
    }
    return false;
}

void LocalAdNetwork::Advance(double seconds)
{
    now += seconds;
    // Loads that a completion's handler requests wait for a later Advance.
    std::vector<PendingLoad> due;
    std::erase_if(loads, [&](PendingLoad& load) {
        // The tolerance absorbs rounding in the summed clock: ten steps of 0.1 add up to slightly
        // less than 1, and a load due at 1 should still complete on the tenth.
        if (load.due > now + 1e-9)
            return false;
        due.push_back(std::move(load));
        return true;
    });
    for (PendingLoad& load : due)
        Complete(load);
    // Comes before the delivery below, so an ad shown by a handler there starts with its full time
    // and first counts down in the next Advance.
    if (showing) {
        secondsLeft -= float(seconds);
        if (secondsLeft <= 0)
            End(/*watched=*/true);
    }
    for (const auto& weak : banners)
        if (auto banner = weak.lock(); banner && banner->Visible() && !banner->impressionSent) {
            // Marked when posting, so one load sends one impression however many frames the banner
            // stays up.
            banner->impressionSent = true;
            Post([banner] {
                if (banner->events.impression)
                    banner->events.impression();
                if (banner->events.paid)
                    banner->events.paid({ValueMicros(AdFormat::Banner), "USD"});
            });
        }
    DeliverEvents();
}

void LocalAdNetwork::DeliverEvents()
{
    // Handlers may show ads or ask for loads; the events that raises are delivered here too.
    while (!events.empty()) {
        // Taken off the queue before it runs, since the handler may add events to the same queue.
        std::function<void()> event = std::move(events.front());
        events.pop_front();
        event();
    }
}

}  // namespace kestrel::sdk
