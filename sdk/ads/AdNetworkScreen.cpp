/*
 * Puts a local ad network's state on the screen with elements that are built once and afterwards
 * shown, hidden or refilled. Attach stores the network, then runs Build and a first Show. From
 * then on Update moves the network's clock and calls Show, which reads the visible banner, the
 * full-screen ad and its seconds left and copies them into the elements. Input goes the other way:
 * the buttons call Click or Close on the network, whose events wait in its queue until a later
 * Advance delivers them.
 */
#include "sdk/ads/AdNetworkScreen.h"

#include <cmath>

#include "sdk/ads/AdCreatives.h"

namespace kestrel::sdk {

namespace {

constexpr Color DIM{0.03f, 0.04f, 0.08f, 0.94f};
constexpr Color WHITE{1, 1, 1, 1};
constexpr Color SOFT{1, 1, 1, 0.72f};
constexpr Color ACTION{0.16f, 0.66f, 0.38f, 1};
constexpr Color CLOSE{0.3f, 0.33f, 0.4f, 1};
constexpr float BANNER_HEIGHT = 150;   // 50 points on a phone of three pixels a point

// Works out the strip in reference units. A Banner at the bottom is 960 wide and 150 high, so its
// left edge is half of REFERENCE_WIDTH - 960 and its top is REFERENCE_HEIGHT - 150; the other
// sizes span the full width.
Rect BannerRect(const BannerView& b)
{
    const float height = b.Size() == BannerSize::AnchoredAdaptive ? 170 : BANNER_HEIGHT;
    const float width = b.Size() == BannerSize::Banner ? 960 : REFERENCE_WIDTH;
    const float y = b.Position() == BannerPosition::Top ? 0 : REFERENCE_HEIGHT - height;
    return {(REFERENCE_WIDTH - width) / 2, y, width, height};
}

std::string Picture(const char* kind, int creative) { return std::string("ad:") + kind + ":" + std::to_string(creative); }

}  // namespace

AdNetworkScreen* AdNetworkScreen::Attach(Engine& engine, LocalAdNetwork& network)
{
    GameObject* o = engine.CreateGameObject(OBJECT_NAME);
    engine.DontDestroyOnLoad(o);
    auto* screen = o->AddComponent<AdNetworkScreen>();
    // Build copies this pointer into the button handlers and Show reads through it, so it has to
    // be set before either runs.
    screen->network = &network;
    screen->Build();
    // With no ad up, this switches off the strip and the card before the first Update.
    screen->Show();
    return screen;
}

GameObject* AdNetworkScreen::Element(GameObject* parent, const char* name, Rect rect)
{
    GameObject* o = engine().CreateGameObject(name, parent);
    o->layer = UI_LAYER;
    auto* r = o->AddComponent<UiRect>();
    r->position = {rect.x, rect.y};
    r->size = {rect.width, rect.height};
    return o;
}

Image* AdNetworkScreen::AddImage(GameObject* parent, const char* name, Rect rect, Color color,
                                 const std::string& picture, bool takesHits)
{
    auto* image = Element(parent, name, rect)->AddComponent<Image>();
    image->color = color;
    image->picture = picture;
    image->takesHits = takesHits;
    return image;
}

Text* AdNetworkScreen::AddText(GameObject* parent, const char* name, Rect rect, float size, Color color)
{
    auto* text = Element(parent, name, rect)->AddComponent<Text>();
    text->fontSize = size;
    text->color = color;
    return text;
}

// The label pointer is written without a check, so it must not be null; Show later changes the
// button's text through it.
Button* AdNetworkScreen::AddButton(GameObject* parent, const char* name, Rect rect, Color color,
                                   std::function<void()> action, Ref<Text>* label)
{
    Image* face = AddImage(parent, name, rect, color, "button", true);
    auto* button = face->gameObject()->AddComponent<Button>();
    button->onClick.Bind(name, std::move(action));
    Text* text = AddText(face->gameObject(), (std::string(name) + "Label").c_str(), {0, 0, rect.width, rect.height}, 50,
                         WHITE);
    text->bold = true;
    *label = text;
    return button;
}

void AdNetworkScreen::Build()
{
    GameObject* root = gameObject();
    root->layer = UI_LAYER;
    root->AddComponent<Canvas>()->sortingOrder = SORTING_ORDER;
    root->AddComponent<UiRect>()->size = {REFERENCE_WIDTH, REFERENCE_HEIGHT};
    // The handlers capture this local copy, not the screen, so they depend on the network's
    // lifetime alone.
    LocalAdNetwork* net = network;

    // The banner: the whole strip is its button.
    bannerImage = AddImage(root, "AdBanner", {0, REFERENCE_HEIGHT - BANNER_HEIGHT, REFERENCE_WIDTH, BANNER_HEIGHT},
                           WHITE, "ad:banner:0", true);
    banner = bannerImage->gameObject();
    bannerRect = banner->GetComponent<UiRect>();
    banner->AddComponent<Button>()->onClick.Bind("AdBanner", [net] { net->Click(); });
    bannerProduct = AddImage(banner.Get(), "AdBannerProduct", {20, 15, 120, 120}, WHITE, "ad:product:0", false);
    Text* sponsored = AddText(banner.Get(), "AdBannerSponsored", {160, 14, 420, 40}, 30, SOFT);
    sponsored->text = "Sponsored";
    sponsored->alignment = Text::Align::Left;
    bannerHeadline = AddText(banner.Get(), "AdBannerHeadline", {160, 52, 520, 80}, 50, WHITE);
    bannerHeadline->alignment = Text::Align::Left;
    bannerHeadline->bold = true;
    Image* pill = AddImage(banner.Get(), "AdBannerActionFace", {720, 35, 300, 80}, ACTION, "button", false);
    bannerAction = AddText(pill->gameObject(), "AdBannerAction", {0, 0, 300, 80}, 40, WHITE);
    bannerAction->bold = true;

    // The full-screen card; the dim behind it takes every touch that misses the card's controls.
    Image* dim = AddImage(root, "AdFullScreen", {0, 0, REFERENCE_WIDTH, REFERENCE_HEIGHT}, DIM, "", true);
    fullScreen = dim->gameObject();
    card = AddImage(fullScreen.Get(), "AdCard", {80, 300, 920, 1240}, WHITE, "ad:card:0", true);
    card->gameObject()->AddComponent<Button>()->onClick.Bind("AdCard", [net] { net->Click(); });
    Text* label = AddText(card->gameObject(), "AdSponsored", {50, 36, 500, 50}, 36, SOFT);
    label->text = "Sponsored";
    label->alignment = Text::Align::Left;
    product = AddImage(card->gameObject(), "AdProduct", {210, 130, 500, 500}, WHITE, "ad:product:0", false);
    headline = AddText(card->gameObject(), "AdHeadline", {40, 690, 840, 110}, 86, WHITE);
    headline->bold = true;
    tagline = AddText(card->gameObject(), "AdTagline", {60, 810, 800, 80}, 46, SOFT);
    AddButton(card->gameObject(), "AdActionButton", {210, 960, 500, 140}, ACTION, [net] { net->Click(); }, &actionLabel);
    ring = AddImage(fullScreen.Get(), "AdCountdownRing", {880, 110, 130, 130}, {1, 1, 1, 0.9f}, "", false);
    ring->fillMethod = Image::FillMethod::Radial;
    // The disc is 24 smaller than the ring and inset by 12 (892 - 880), which leaves a rim 12 wide
    // to show the time left.
    AddImage(fullScreen.Get(), "AdCountdownFace", {892, 122, 106, 106}, {0.08f, 0.09f, 0.14f, 1}, "ad:disc", false);
    countdown = AddText(fullScreen.Get(), "AdCountdown", {880, 110, 130, 130}, 56, WHITE);
    countdown->bold = true;
    rewardNote = AddText(fullScreen.Get(), "AdRewardNote", {80, 160, 760, 90}, 42, {1.0f, 0.86f, 0.4f, 1});
    rewardNote->alignment = Text::Align::Left;
    AddButton(fullScreen.Get(), "AdCloseButton", {290, 1620, 500, 130}, CLOSE, [net] { net->Close(); }, &closeLabel);
}

void AdNetworkScreen::Update()
{
    // Advance runs the network's handlers, which may show or close ads, so Show has to come after
    // it to draw the result in the same frame.
    network->Advance(engine().time().unscaledDeltaTime);
    Show();
}

void AdNetworkScreen::Show()
{
    const BannerView* shownBanner = network->VisibleBanner();
    if (banner->activeSelf() != (shownBanner != nullptr))
        banner->SetActive(shownBanner != nullptr);
    // Texts and pictures change only with the ad, so a steady frame allocates nothing.
    if (shownBanner) {
        // Placed every frame, apart from the texts: a different banner can carry the same creative
        // at another size or position.
        const Rect r = BannerRect(*shownBanner);
        bannerRect->position = {r.x, r.y};
        bannerRect->size = {r.width, r.height};
    }
    if (shownBanner && shownBanner->Creative() != lastBannerCreative) {
        lastBannerCreative = shownBanner->Creative();
        const AdCreative& c = AD_CREATIVES[size_t(shownBanner->Creative())];
        bannerImage->picture = Picture("banner", shownBanner->Creative());
        bannerProduct->picture = Picture("product", shownBanner->Creative());
        bannerHeadline->text = c.product;
        bannerAction->text = c.action;
    }

    const FullScreenAd* ad = network->Showing();
    if (fullScreen->activeSelf() != (ad != nullptr))
        fullScreen->SetActive(ad != nullptr);
    // Set ahead of the early return, so the capture is also released in the first Show after the
    // ad has gone.
    engine().input().SetCaptured(ad != nullptr);
    if (!ad) {
        // Forgetting the address matters: a later ad could be allocated at the same one and would
        // otherwise keep the old texts.
        lastAd = nullptr;
        return;
    }
    const bool rewarded = ad->Format() == AdFormat::Rewarded;
    if (ad != lastAd) {
        lastAd = ad;
        // No countdown value is -1, so the number and the reward note are rewritten for the new ad
        // even if it starts on the second last shown.
        lastSecondsShown = -1;
        const AdCreative& c = AD_CREATIVES[size_t(ad->Creative())];
        card->picture = Picture("card", ad->Creative());
        product->picture = Picture("product", ad->Creative());
        headline->text = c.product;
        tagline->text = c.tagline;
        actionLabel->text = c.action;
        closeLabel->text = rewarded ? "Skip, no reward" : "Close";
    }
    const float total = network->Settings().watchSeconds;
    const float left = std::max(0.0f, network->ShowingSecondsLeft());
    // With 5 seconds in all and 2 left the ring is filled to 0.4. A watch time of 0 is a valid
    // setting, hence the test before dividing.
    ring->SetFillAmount(total > 0 ? left / total : 0);
    // Rounding up keeps a 1 on the display until the time is gone: 4.2 left reads 5, 0.3 reads 1.
    // The texts are rebuilt when the whole number changes, not every frame.
    if (const int seconds = int(std::ceil(left)); seconds != lastSecondsShown) {
        lastSecondsShown = seconds;
        countdown->text = std::to_string(seconds);
        rewardNote->text = rewarded ? "Reward in " + countdown->text + " s" : "";
    }
}

}  // namespace kestrel::sdk
