#pragma once
// Stand-in for a mobile advertising SDK, entirely on this machine. It behaves like a real network:
// a load completes after a delay and fills with a chance (from its own seeded generator, so a run
// repeats), an empty unit id fails with an error, a shown full-screen ad stays up until it ends or
// is closed, a rewarded ad grants its reward only when watched to the end, and only one
// full-screen ad is up at a time. It runs on the clock it is advanced by, once per frame on the
// main thread, and every event and completion is delivered from Advance, in the order it arose.
// The network outlives every ad and banner it made.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "sdk/ads/AdNetworkSettings.h"

namespace kestrel::sdk {

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };
const char* AdFormatName(AdFormat format);   // "banner", "interstitial", "rewarded", "appopen"

struct AdError {
    int code = 0;
    std::string message;
    std::string Text() const { return "Code: " + std::to_string(code) + ", Message: " + message; }
};
struct AdReward {
    std::string type;
    double amount = 0;
};
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode;
};
struct AdapterStatus {
    std::string name;
    bool ready = false;
};
struct RequestConfiguration {
    std::vector<std::string> testDeviceIds;
    bool tagForChildDirectedTreatment = false;
    std::string maxAdContentRating;   // "G": general audiences; empty: no limit
};
enum class BannerSize { Banner, SmartBanner, AnchoredAdaptive };
enum class BannerPosition { Top, Bottom };

// The events of one ad or banner. Those a format does not have are never called.
struct AdEvents {
    std::function<void()> loaded;                       // banners: a load filled
    std::function<void(const AdError&)> failedToLoad;   // banners: a load failed
    std::function<void()> impression;
    std::function<void()> clicked;
    std::function<void(const AdValue&)> paid;
    std::function<void()> opened;                       // full-screen content opened
    std::function<void()> closed;                       // full-screen content closed
    std::function<void(const AdError&)> failedToOpen;
};

class LocalAdNetwork;

// An interstitial, rewarded or app-open ad that has loaded. It can be shown once.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    AdEvents events;
    AdFormat Format() const { return format; }
    const std::string& UnitId() const { return unitId; }
    int Creative() const { return creative; }
    std::string ResponseInfo() const;
    bool CanShow() const { return !shown && !destroyed; }
    void Show();   // interstitial and app-open ads
    // Rewarded ads: onReward runs once, and only when the ad was watched to the end.
    void Show(std::function<void(const AdReward&)> onReward);
    void Destroy() { destroyed = true; }

private:
    friend class LocalAdNetwork;
    LocalAdNetwork* network = nullptr;
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
    int creative = 0;
    bool shown = false;
    bool destroyed = false;
};

// A banner of a size at a position. A load that fills makes it visible unless it was hidden.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    AdEvents events;
    BannerSize Size() const { return size; }
    BannerPosition Position() const { return position; }
    const std::string& UnitId() const { return unitId; }
    int Creative() const { return creative; }
    std::string ResponseInfo() const;
    void LoadAd();
    void Show() { hidden = false; }
    void Hide() { hidden = true; }
    void Destroy() { destroyed = true; }
    bool Loaded() const { return loaded; }
    bool Visible() const { return loaded && !hidden && !destroyed; }

private:
    friend class LocalAdNetwork;
    LocalAdNetwork* network = nullptr;
    BannerSize size = BannerSize::Banner;
    BannerPosition position = BannerPosition::Bottom;
    std::string unitId;
    int creative = 0;
    bool loaded = false, hidden = false, destroyed = false;
    bool impressionSent = false;   // for the current load
};

class LocalAdNetwork {
public:
    LocalAdNetwork(AdNetworkSettings settings, uint32_t seed);
    const AdNetworkSettings& Settings() const { return settings; }

    // Completes at the next Advance, listing the adapters and whether each is ready.
    void Initialize(std::function<void(const std::vector<AdapterStatus>&)> done);
    bool Initialized() const { return initialized; }
    void SetRequestConfiguration(RequestConfiguration configuration) { requestConfiguration = std::move(configuration); }
    const RequestConfiguration& GetRequestConfiguration() const { return requestConfiguration; }
    // On a phone the app would pause under a full-screen ad; here the flag is only remembered.
    void SetAppPausedWhileFullScreen(bool pause) { pauseWhileFullScreen = pause; }

    std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, BannerSize size, BannerPosition position);
    // done(ad, none) once a load fills, done(none, error) when it fails.
    using LoadDone = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;
    void Load(AdFormat format, const std::string& unitId, LoadDone done);

    // What is on screen: the full-screen ad up now and its seconds left, the visible banner.
    const FullScreenAd* Showing() const { return showing.get(); }
    float ShowingSecondsLeft() const { return secondsLeft; }
    const BannerView* VisibleBanner() const;

    // The viewer. Each returns false, changing nothing, when there is nothing to act on.
    bool Finish();   // watched to the end now: the reward when rewarded, then closed
    bool Close();    // closed now: no reward
    bool Click();    // a click on the full-screen ad up, else on the visible banner

    // Moves the network's clock on: due loads complete, the ad up counts down (and ends by itself
    // when its time is up), then every event that arose is delivered, in order.
    void Advance(double seconds);

private:
    friend class FullScreenAd;
    friend class BannerView;
    struct PendingLoad {
        double due;
        AdFormat format;
        std::string unitId;
        LoadDone done;                      // full-screen formats
        std::weak_ptr<BannerView> banner;   // banners
    };
    void Post(std::function<void()> event) { events.push_back(std::move(event)); }
    void Request(PendingLoad load);
    void Complete(PendingLoad& load);
    void ShowFullScreen(std::shared_ptr<FullScreenAd> ad, std::function<void(const AdReward&)> onReward);
    void End(bool watched);
    void DeliverEvents();

    AdNetworkSettings settings;
    Random random;
    double now = 0;
    bool initialized = false;
    bool pauseWhileFullScreen = false;
    RequestConfiguration requestConfiguration;
    std::vector<PendingLoad> loads;                // in request order
    std::vector<std::weak_ptr<BannerView>> banners;
    std::shared_ptr<FullScreenAd> showing;
    std::function<void(const AdReward&)> showingReward;
    float secondsLeft = 0;
    std::deque<std::function<void()>> events;
};

}  // namespace kestrel::sdk
