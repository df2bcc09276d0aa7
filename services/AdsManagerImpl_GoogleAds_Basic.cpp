/*
 * Loads a banner, an interstitial, a rewarded and an app-open ad from the engine's ad network, as
 * far as the settings enable them, and shows them on request. Init reads the ad unit ids and
 * starts the SDK, whose completion callback issues the first requests; later, closing a
 * full-screen ad asks for its successor. The full-screen formats share last_inter_show_time: each
 * show and each earned reward stamps it, and ShowInterstitial alone waits on it. SDK callbacks
 * hold this object weakly, so a shared_ptr must own it before Init runs.
 */
#include "services/AdsManagerImpl_GoogleAds_Basic.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "services/AdsManager.h"
#include "services/StatManager.h"
#include "services/StatManagerConstants.h"

namespace TovikSDK {

using C = StatManagerConstants;
using kestrel::Log;
namespace sdk = kestrel::sdk;

namespace {

std::string Lower(std::string text)
{
    // The parameter is unsigned char because tolower is undefined for the negative values a plain
    // char can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Runs the callbacks in the order they were added. A list not yet created and empty functions are
// skipped, so an empty listener is a valid way to have none.
void Call(const std::optional<AdsManagerImpl_GoogleAds_Basic::Callbacks>& list)
{
    if (!list)
        return;
    const AdsManagerImpl_GoogleAds_Basic::Callbacks snapshot = *list;   // a callback may replace the list
    for (const auto& call : snapshot)
        if (call)
            call();
}

}  // namespace

// The engine is held by reference and must outlive this object. The network pointer may be null,
// which Init and the request methods check for.
AdsManagerImpl_GoogleAds_Basic::AdsManagerImpl_GoogleAds_Basic(kestrel::Engine& engine)
    : engine(engine), network(engine.Service<sdk::LocalAdNetwork>())
{
}

// Wraps a handler for storing in an ad's events. This object owns the ad and the ad owns its
// events, so a shared pointer here would close a ring that is never freed; with the weak one, an
// event that comes after this object is gone does nothing. The lock also keeps the object alive
// while its handler runs.
template <class... Args>
std::function<void(Args...)> AdsManagerImpl_GoogleAds_Basic::Bound(void (AdsManagerImpl_GoogleAds_Basic::*f)(Args...))
{
    std::weak_ptr<AdsManagerImpl_GoogleAds_Basic> weak = weak_from_this();
    return [weak, f](Args... args) {
        if (auto self = weak.lock())
            ((*self).*f)(args...);
    };
}

// Whole seconds of the engine clock. The pacing stamps all come from here, so they compare
// directly with settings given in seconds.
int32_t AdsManagerImpl_GoogleAds_Basic::Now() const { return int32_t(engine.clock().NowMs() / 1000); }

void AdsManagerImpl_GoogleAds_Basic::Init()
{
    // Starts the first-show wait of ShowInterstitial, so it counts from Init and not from the
    // moment the SDK is ready.
    session_start_time = Now();
    // The ids must be in place before Initialize, because its callback makes the first requests
    // with them.
    setAdUnitId();
    if (!network) {
        Log::Error(TAG + ".Init no advertising SDK in this build; no ads will load");
        return;
    }
    network->SetAppPausedWhileFullScreen(true);
    // The child settings are applied before Initialize and captured by the callback, which sets
    // the configuration a second time and would otherwise replace them with defaults. When the
    // setting is off, the captured value is simply the default one.
    sdk::RequestConfiguration children;
    if (StatManager::GetValueBoolean(C::RCKEY_NS_AD_TAG_FOR_CHILDREN)) {
        children.tagForChildDirectedTreatment = true;
        children.maxAdContentRating = "G";
        network->SetRequestConfiguration(children);
    }
    std::weak_ptr<AdsManagerImpl_GoogleAds_Basic> weak = weak_from_this();
    // The callback may come later than this method returns, and by then the facade may have chosen
    // another implementation; hence the weak pointer. No ad is requested before it runs.
    network->Initialize([weak, children](const std::vector<sdk::AdapterStatus>& adapters) {
        auto self = weak.lock();
        if (!self)
            return;
        for (const auto& adapter : adapters)
            Log::Info("MobileAds.Initialize Adapter: " + adapter.name + (adapter.ready ? " is initialized." : " not ready."));
        // The test devices join the configuration; a child-directed one stays child-directed.
        sdk::RequestConfiguration configuration = children;
        configuration.testDeviceIds = {TovikAppInfo::ANDROID_GOOGLE_TEST_DEVICE_ID, TovikAppInfo::IOS_GOOGLE_TEST_DEVICE_ID};
        // Set before the four requests so that they are made under the full configuration. The
        // network is known to exist here, since Init returned early without it.
        self->network->SetRequestConfiguration(configuration);
        self->RequestBanner();
        self->RequestInterstitial();
        self->RequestRewarded();
        self->RequestAppOpenAd();
        // Says that the first requests were issued, not that any ad has arrived; readiness is
        // asked of each ad separately.
        self->initFinised = true;
    });
}

void AdsManagerImpl_GoogleAds_Basic::setAdUnitId()
{
    Log::Info(TAG + ".setAdUnitId");
    // The ids are read once per Init, while the enabled switches are read again at each request. A
    // changed switch therefore takes effect at the next request, a changed id only after this
    // method has run again.
    bannerUnitId = StatManager::GetValueStr(C::RCKEY_NS_AD_BANNER_ID);
    interstitialAdUnitId = StatManager::GetValueStr(C::RCKEY_NS_AD_INTERSTITIAL_ID);
    rewardedAdUnitId = StatManager::GetValueStr(C::RCKEY_NS_AD_REWARDED_ID);
    appopenAdUnitId = StatManager::GetValueStr(C::RCKEY_NS_AD_APPOPENAD_ID);
}

// ----- banner -----

void AdsManagerImpl_GoogleAds_Basic::RequestBanner()
{
    Log::Info(TAG + ".RequestBanner banner_id=" + bannerUnitId);
    // Returning here leaves an existing banner as it is; the old one is destroyed only when a new
    // one is about to be made.
    if (!StatManager::GetValueBoolean(C::RCKEY_NS_AD_BANNER_ENABLED) || !network)
        return;
    if (bannerView)
        bannerView->Destroy();
    // Case does not matter but spelling does: 'Smart_Banner' gives the smart banner, while 'smart
    // banner' or no value falls back to the plain one. The position works the same way, with the
    // bottom for anything but 'top'.
    const std::string sizeText = Lower(StatManager::GetValueStr(C::RCKEY_NS_AD_BANNER_SIZE));
    const sdk::BannerSize size = sizeText == "smart_banner"      ? sdk::BannerSize::SmartBanner
                               : sizeText == "adaptive_banner"   ? sdk::BannerSize::AnchoredAdaptive
                                                                 : sdk::BannerSize::Banner;
    const sdk::BannerPosition position = Lower(StatManager::GetValueStr(C::RCKEY_NS_AD_BANNER_POSITION)) == "top"
                                             ? sdk::BannerPosition::Top
                                             : sdk::BannerPosition::Bottom;
    bannerView = network->CreateBanner(bannerUnitId, size, position);
    bannerView->events.loaded = Bound(&AdsManagerImpl_GoogleAds_Basic::HandleBannerAdLoaded);
    bannerView->events.impression = Bound(&AdsManagerImpl_GoogleAds_Basic::HandleBannerAdImpressionRecorded);
    bannerView->events.clicked = Bound(&AdsManagerImpl_GoogleAds_Basic::HandleBannerAdClicked);
    bannerView->events.failedToLoad = Bound(&AdsManagerImpl_GoogleAds_Basic::HandleBannerAdFailedToLoad);
    bannerView->events.opened = Bound(&AdsManagerImpl_GoogleAds_Basic::HandleBannerAdOpened);
    bannerView->events.closed = Bound(&AdsManagerImpl_GoogleAds_Basic::HandleBannerAdClosed);
    // Loading starts after the handlers are attached, so even a result that comes at once is
    // heard.
    bannerView->LoadAd();
}

void AdsManagerImpl_GoogleAds_Basic::ShowBannerAd()
{
    if (bannerView)
        bannerView->Show();
}

void AdsManagerImpl_GoogleAds_Basic::HideBannerAd()
{
    if (bannerView)
        bannerView->Hide();
}

void AdsManagerImpl_GoogleAds_Basic::RemoveBanner()
{
    // Destroy tells the SDK to drop the banner, and the reset makes later show and hide calls do
    // nothing until RequestBanner creates another.
    if (bannerView)
        bannerView->Destroy();
    bannerView.reset();
}

// ----- interstitial -----

void AdsManagerImpl_GoogleAds_Basic::RequestInterstitial()
{
    Log::Info(TAG + ".RequestInterstitial interstitialAdUnitId=" + interstitialAdUnitId);
    if (!StatManager::GetValueBoolean(C::RCKEY_NS_AD_INTERSTITIAL_ENABLED)) {
        Log::Info(TAG + ".RequestInterstitial RCKEY_NS_AD_INTERSTITIAL_ENABLED = false");
        return;
    }
    // A loaded interstitial that can still be shown is kept, so calling this repeatedly costs no
    // extra load. RequestRewarded differs: it discards the ad it has.
    if (interstitialAd && interstitialAd->CanShow())
        return;
    if (!network)
        return;
    std::weak_ptr<AdsManagerImpl_GoogleAds_Basic> weak = weak_from_this();
    network->Load(sdk::AdFormat::Interstitial, interstitialAdUnitId,
                  [weak](std::shared_ptr<sdk::FullScreenAd> ad, std::optional<sdk::AdError> error) {
                      auto self = weak.lock();
                      if (!self)
                          return;
                      if (error || !ad) {
                          // The error line has the whole error, the handler's line its message.
                          Log::Error("interstitial ad failed to load an ad with error : " +
                                     (error ? error->Text() : std::string("ad = null")));
                          // The held ad is left as it was and nothing is retried here; the next
                          // ShowInterstitial that passes the pacing checks without a ready ad asks
                          // again.
                          self->HandleOnInterstitialAdFailedToLoad(error ? error->message : "ad = null");
                          return;
                      }
                      self->HandleOnInterstitialAdLoaded();
                      // Holding the ad here is what makes IsInterstitialReady() true. Its closed
                      // event leads back to RequestInterstitial, which keeps the supply going.
                      self->interstitialAd = ad;
                      ad->events.opened = self->Bound(&AdsManagerImpl_GoogleAds_Basic::HandleOnInterstitialAdOpened);
                      ad->events.closed = self->Bound(&AdsManagerImpl_GoogleAds_Basic::HandleOnInterstitialAdClosed);
                      ad->events.clicked = self->Bound(&AdsManagerImpl_GoogleAds_Basic::HandleOnInterstitialAdClicked);
                  });
}

// Pacing, in order: not within the first-show seconds of the session, not within the next-show
// seconds of the last full-screen show or reward; then show a loaded one, or ask for one.
void AdsManagerImpl_GoogleAds_Basic::ShowInterstitial(const std::string& location)
{
    Log::Info(TAG + ".ShowInterstitial location= " + location);
    // One reading serves both checks and the stamp. With a session begun at 1000 and a first-show
    // wait of 60, a call at 1059 is refused and one at 1060 passes. After a show at 1100 with a
    // next-show wait of 30, the next can come at 1130.
    const int32_t now = Now();
    Log::Info("curtime=" + std::to_string(now) + " ,session_start_time=" + std::to_string(session_start_time));
    // The sums are taken in 64 bits: a stamp plus the largest remote seconds must not wrap round.
    if (now < int64_t(session_start_time) + StatManager::GetValueInt(C::RCKEY_NS_AD_INTERSTITIAL_FIRST_SHOW_SEC))
        return;
    Log::Info("curtime=" + std::to_string(now) + " ,last_inter_show_time=" + std::to_string(last_inter_show_time));
    if (now < int64_t(last_inter_show_time) + StatManager::GetValueInt(C::RCKEY_NS_AD_INTERSTITIAL_NEXT_SHOW_SEC))
        return;
    if (IsInterstitialReady()) {
        // Stamped only when an ad is really shown, so a call that finds none ready does not start
        // a new wait.
        last_inter_show_time = now;
        currentInterstitialLocation = location;
        interstitialAd->Show();
    } else {
        // The ad asked for here is not shown when it arrives, as this location is not remembered;
        // it waits for a later call.
        RequestInterstitial();
    }
}

bool AdsManagerImpl_GoogleAds_Basic::IsInterstitialReady() { return interstitialAd && interstitialAd->CanShow(); }

// ----- rewarded -----

void AdsManagerImpl_GoogleAds_Basic::RequestRewarded()
{
    Log::Info(TAG + ".RequestRewarded rewardedAdUnitId=" + rewardedAdUnitId);
    if (!StatManager::GetValueBoolean(C::RCKEY_NS_AD_REWARDED_ENABLED))
        return;
    // The old ad goes even if it was never shown, so IsRewardedAdReady() is false from here until
    // the new load succeeds.
    if (rewardedAd)
        rewardedAd->Destroy();
    rewardedAd.reset();
    // The callback lists are made once and then kept, so a listener survives the reload after
    // every rewarded ad. They are created before the network is checked, but not while rewarded
    // ads are disabled.
    if (!videoRewarded)
        videoRewarded.emplace();
    if (!videoRewardLoaded)
        videoRewardLoaded.emplace();
    if (!videoRewardFailToLoad)
        videoRewardFailToLoad.emplace();
    if (!network)
        return;
    std::weak_ptr<AdsManagerImpl_GoogleAds_Basic> weak = weak_from_this();
    network->Load(sdk::AdFormat::Rewarded, rewardedAdUnitId,
                  [weak](std::shared_ptr<sdk::FullScreenAd> ad, std::optional<sdk::AdError> error) {
                      auto self = weak.lock();
                      if (!self)
                          return;
                      if (error || !ad) {
                          Log::Error("Rewarded ad failed to load an ad with error : " +
                                     (error ? error->Text() : std::string("ad = null")));
                          return;
                      }
                      Log::Info("Rewarded ad loaded with response : " + ad->ResponseInfo());
                      // Stored before the loaded handler runs, so a callback that asks
                      // IsRewardedAdReady() already gets yes.
                      self->rewardedAd = ad;
                      self->HandleRewardedAdLoaded();
                      ad->events.opened = self->Bound(&AdsManagerImpl_GoogleAds_Basic::HandleRewardedAdOpening);
                      ad->events.closed = self->Bound(&AdsManagerImpl_GoogleAds_Basic::HandleRewardedAdClosed);
                      ad->events.failedToOpen = self->Bound(&AdsManagerImpl_GoogleAds_Basic::HandleRewardedAdFailedToShow);
                      ad->events.clicked = self->Bound(&AdsManagerImpl_GoogleAds_Basic::HandleRewardedAdClicked);
                  });
}

bool AdsManagerImpl_GoogleAds_Basic::IsRewardedAdReady() { return rewardedAd && rewardedAd->CanShow(); }

void AdsManagerImpl_GoogleAds_Basic::setVideoRewardedListener(std::function<void()> call)
{
    // The list exists only once RequestRewarded has run with rewarded ads enabled; a listener
    // given earlier is dropped. Otherwise the new one takes the place of the old, so one reward is
    // never announced to both.
    if (!videoRewarded)
        return;
    videoRewarded->clear();
    videoRewarded->push_back(std::move(call));
}

void AdsManagerImpl_GoogleAds_Basic::ShowRewardedAd(const std::string& location)
{
    Log::Info(TAG + ".ShowRewardedAd");
    // Without a ready ad nothing happens and no callback runs, so callers ask IsRewardedAdReady()
    // first if they need to know.
    if (!IsRewardedAdReady())
        return;
    // Kept in a field because the reward arrives later, and HandleUserEarnedReward reports the
    // location from there.
    currentRewardedLocation = location;
    // Rewarded ads are not paced themselves, but showing one pushes back the next interstitial.
    last_inter_show_time = Now();
    std::weak_ptr<AdsManagerImpl_GoogleAds_Basic> weak = weak_from_this();
    // The SDK's type and amount are only logged; what the player receives is up to the listener.
    // %g writes an amount of 1 as '1', without trailing zeros.
    rewardedAd->Show([weak](const sdk::AdReward& reward) {
        char amount[32];
        std::snprintf(amount, sizeof amount, "%g", reward.amount);
        Log::Info("Rewarded ad rewarded the user. Type: " + reward.type + ", amount: " + amount + ".");
        if (auto self = weak.lock())
            self->HandleUserEarnedReward();
    });
    StatManager::LogNormalEvent(C::EVENT_NS_AD_SHOW_REWARDED, "location", location);
}

void AdsManagerImpl_GoogleAds_Basic::HandleUserEarnedReward()
{
    Log::Info(TAG + ".HandleUserEarnedReward");
    StatManager::LogNormalEvent(C::EVENT_NS_AD_EARN_REWARDED, "location", currentRewardedLocation);
    AdsManager::addRewardCount();
    // Stamped again, so the wait counts from the reward and not from the start of the video: with
    // a wait of 30, a show at 100 and a reward at 128, the next interstitial can come at 158
    // instead of 130.
    last_inter_show_time = Now();
    // Last, so the event, the counter and the stamp are already in place whatever the listener
    // does.
    Call(videoRewarded);
}

// ----- app-open -----

void AdsManagerImpl_GoogleAds_Basic::RequestAppOpenAd()
{
    if (!StatManager::GetValueBoolean(C::RCKEY_NS_AD_APPOPENAD_ENABLED) || !network)
        return;
    if (appOpenAd) {
        Log::Info(TAG + "Destroying AppOpenAd.");
        appOpenAd->Destroy();
        appOpenAd.reset();
        appOpenAdStatus = AppOpenAdStatus::Uninitialized;
    }
    // Set before Load, since a callback that ran inside Load would otherwise have its Ready or
    // LoadFailed overwritten.
    appOpenAdStatus = AppOpenAdStatus::Loading;
    std::weak_ptr<AdsManagerImpl_GoogleAds_Basic> weak = weak_from_this();
    network->Load(sdk::AdFormat::AppOpen, appopenAdUnitId,
                  [weak](std::shared_ptr<sdk::FullScreenAd> ad, std::optional<sdk::AdError> error) {
                      auto self = weak.lock();
                      if (!self)
                          return;
                      // The handlers below capture this name by value, so each has its own copy of
                      // the text and can log even after this object is gone.
                      const std::string& TAG = self->TAG;
                      if (error) {
                          Log::Error(TAG + "AppOpenAd load failed. error =" + error->message);
                          self->appOpenAdStatus = AppOpenAdStatus::LoadFailed;
                          return;
                      }
                      if (!ad) {
                          Log::Error(TAG + "AppOpenAd load failed. ad = null");
                          self->appOpenAdStatus = AppOpenAdStatus::LoadFailed;
                          return;
                      }
                      Log::Info(TAG + "AppOpenAd load success ");
                      self->appOpenAd = ad;
                      // The lifetime counts from the arrival of the ad, not from the request, in
                      // seconds of the same clock ShowAppOpenAd compares with.
                      self->appOpenAdExpireTime = self->engine.clock().NowMs() / 1000 + APP_OPEN_AD_TIMEOUT;
                      // Weak for the same reason as in Bound(): the handlers live in the ad, and
                      // this object holds the ad.
                      std::weak_ptr<AdsManagerImpl_GoogleAds_Basic> me = self;
                      ad->events.paid = [TAG](const sdk::AdValue& value) {
                          Log::Info(TAG + "AppOpenAd paid " + std::to_string(value.valueMicros) + " " +
                                    value.currencyCode + ".");
                      };
                      ad->events.impression = [TAG] { Log::Info(TAG + "AppOpenAd recorded an impression."); };
                      ad->events.clicked = [TAG] {
                          Log::Info(TAG + "AppOpenAd was clicked.");
                          StatManager::LogSimpleEvent(C::EVENT_NS_AD_CLICK);   // not counted in clickCount
                      };
                      ad->events.opened = [me, TAG] {
                          Log::Info(TAG + "AppOpenAd full screen content opened.");
                          if (auto s = me.lock())
                              s->appOpenAdStatus = AppOpenAdStatus::Showing;
                      };
                      ad->events.closed = [me, TAG] {
                          Log::Info(TAG + "AppOpenAd full screen content closed.");
                          if (auto s = me.lock()) {
                              // With app-open ads still enabled, the request on the next line
                              // moves the status on to Loading at once; Closed remains only when
                              // they have been switched off meanwhile.
                              s->appOpenAdStatus = AppOpenAdStatus::Closed;
                              s->RequestAppOpenAd();
                          }
                      };
                      ad->events.failedToOpen = [TAG](const sdk::AdError& e) {
                          Log::Error(TAG + "AppOpenAd failed to open full screen content with error : " + e.Text());
                      };
                      // Last, so whoever sees Ready finds an ad that is stored, dated and has its
                      // handlers attached.
                      self->appOpenAdStatus = AppOpenAdStatus::Ready;
                  });
}

void AdsManagerImpl_GoogleAds_Basic::ShowAppOpenAd()
{
    // An ad past its expiry is refused even if the SDK would still show it. The comparison is
    // strict, so the second of expiry itself is already too late.
    if (appOpenAd && appOpenAd->CanShow() && engine.clock().NowMs() / 1000 < appOpenAdExpireTime) {
        Log::Info("Showing AppOpenAd.");
        // As with rewarded ads, the show is not paced but delays the next interstitial.
        last_inter_show_time = Now();
        appOpenAd->Show();
    } else {
        Log::Error("AppOpenAd is not ready yet.");
    }
}

// ----- event handlers -----

void AdsManagerImpl_GoogleAds_Basic::HandleBannerAdLoaded()
{
    // The banner may have been removed before its event arrives, hence the test.
    Log::Info(TAG + ".HandleBannerAdLoaded event received response:" + (bannerView ? bannerView->ResponseInfo() : ""));
}
void AdsManagerImpl_GoogleAds_Basic::HandleBannerAdImpressionRecorded()
{
    Log::Info(TAG + ".HandleBannerAdImpressionRecorded event received");
}
void AdsManagerImpl_GoogleAds_Basic::HandleBannerAdFailedToLoad(const sdk::AdError& error)
{
    Log::Info(TAG + ".HandleBannerAdFailedToLoad event received with message: " + error.message);
}
void AdsManagerImpl_GoogleAds_Basic::HandleBannerAdOpened() { Log::Info(TAG + ".HandleBannerAdOpened event received"); }
void AdsManagerImpl_GoogleAds_Basic::HandleBannerAdClosed() { Log::Info(TAG + ".HandleBannerAdClosed event received"); }
void AdsManagerImpl_GoogleAds_Basic::HandleBannerAdClicked()
{
    Log::Info(TAG + ".HandleBannerAdClicked event received");
    StatManager::LogSimpleEvent(C::EVENT_NS_AD_CLICK);
    // Clicks on the banner, interstitial and rewarded ads each do both steps: the event reports
    // the click, and the counter adds it to the stored total.
    AdsManager::addClickCount();
}
void AdsManagerImpl_GoogleAds_Basic::HandleOnInterstitialAdLoaded()
{
    Log::Info(TAG + ".HandleOnInterstitialAdLoaded event received");
}
void AdsManagerImpl_GoogleAds_Basic::HandleOnInterstitialAdFailedToLoad(const std::string& message)
{
    Log::Info(TAG + ".HandleOnInterstitialAdFailedToLoad event received with message: " + message);
}
void AdsManagerImpl_GoogleAds_Basic::HandleOnInterstitialAdOpened()
{
    Log::Info(TAG + ".HandleOnInterstitialAdOpened event received");
}
void AdsManagerImpl_GoogleAds_Basic::HandleOnInterstitialAdClosed()
{
    Log::Info(TAG + ".HandleOnInterstitialAdClosed event received");
    Log::Info(TAG + ".HandleOnInterstitialAdClosed event received from this.interstitialAd");
    // Fetches the next interstitial while the game goes on, so that one can be ready when the
    // pacing allows it.
    RequestInterstitial();
}
void AdsManagerImpl_GoogleAds_Basic::HandleOnInterstitialAdClicked()
{
    Log::Info(TAG + ".HandleOnInterstitialAdClicked event received");
    StatManager::LogSimpleEvent(C::EVENT_NS_AD_CLICK);
    AdsManager::addClickCount();
}
void AdsManagerImpl_GoogleAds_Basic::HandleRewardedAdLoaded()
{
    Log::Info(TAG + ".HandleRewardedAdLoaded event received");
    Call(videoRewardLoaded);
}
void AdsManagerImpl_GoogleAds_Basic::HandleRewardedAdOpening() { Log::Info(TAG + ".HandleRewardedAdOpening event received"); }
void AdsManagerImpl_GoogleAds_Basic::HandleRewardedAdClosed()
{
    Log::Info(TAG + ".HandleRewardBasedVideoClosed event received");
    // RequestRewarded discards the ad just watched and loads another; the listener stays in its
    // list.
    RequestRewarded();
}
void AdsManagerImpl_GoogleAds_Basic::HandleRewardedAdFailedToShow(const sdk::AdError& error)
{
    Log::Info(TAG + ".HandleRewardedAdFailedToShow event received with message: " + error.message);
    // A failed show is followed by the same reload as a closed one, which also drops the ad that
    // would not open.
    RequestRewarded();
}
void AdsManagerImpl_GoogleAds_Basic::HandleRewardedAdClicked()
{
    Log::Info(TAG + ".HandleRewardedAdClicked event received");
    StatManager::LogSimpleEvent(C::EVENT_NS_AD_CLICK);
    AdsManager::addClickCount();
}

}  // namespace TovikSDK
