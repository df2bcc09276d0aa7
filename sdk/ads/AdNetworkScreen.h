#pragma once
// What the local ad network puts on the screen, above everything the game draws: the banner strip
// at its position, and the full-screen card of the ad that is up, with its countdown, its call to
// action and its close control. While a full-screen ad is up it takes every touch. It also moves
// the network's clock on, once per frame by real time, so the network's events arrive on the main
// thread inside a frame. Its object survives scene loads; the network outlives the engine.
#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "sdk/ads/LocalAdNetwork.h"

namespace kestrel::sdk {

class AdNetworkScreen : public Behaviour<AdNetworkScreen> {
public:
    static constexpr int SORTING_ORDER = 30000;   // above every canvas of the game
    static constexpr const char* OBJECT_NAME = "AdNetworkScreen";

    // Makes the screen's object in the engine, for the network.
    static AdNetworkScreen* Attach(Engine& engine, LocalAdNetwork& network);

    void Update() override;
    LocalAdNetwork* Network() const { return network; }

private:
    void Build();
    void Show();   // brings the elements in line with what the network has up
    GameObject* Element(GameObject* parent, const char* name, Rect rect);
    Image* AddImage(GameObject* parent, const char* name, Rect rect, Color color, const std::string& picture,
                    bool takesHits);
    Text* AddText(GameObject* parent, const char* name, Rect rect, float size, Color color);
    Button* AddButton(GameObject* parent, const char* name, Rect rect, Color color, std::function<void()> action,
                      Ref<Text>* label);

    LocalAdNetwork* network = nullptr;
    // What the elements show now; the ad is compared by address only, never followed (the next ad
    // is always made while the one before it still lives).
    int lastBannerCreative = -1;
    const FullScreenAd* lastAd = nullptr;
    int lastSecondsShown = -1;
    Ref<GameObject> banner, fullScreen;
    Ref<UiRect> bannerRect;
    Ref<Image> bannerImage, bannerProduct, card, product, ring;
    Ref<Text> bannerHeadline, bannerAction, headline, tagline, countdown, closeLabel, rewardNote, actionLabel;
};

}  // namespace kestrel::sdk
