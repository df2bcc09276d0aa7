/*
 * Assembles the cross-promotion tile and wires its parts together: a press on the tile goes to the
 * promotion component, which also receives the tile and the video player. The component sits on
 * the outer holder and its ui is the tile inside, so switching the tile off leaves the component's
 * own object active.
 */
#include "game/scenes/CrossPromotionPanel.h"

#include "engine/video/VideoPlayer.h"
#include "game/scenes/SceneColors.h"
#include "services/TovikCrossPromotion.h"
#include "ui/TovikButtonScale.h"

namespace TovikKestrel {

using namespace SceneColors;

TovikSDK::TovikCrossPromotion* CrossPromotionPanel::Build(UiFactory& ui, kestrel::GameObject* parent, kestrel::Rect rect)
{
    kestrel::GameObject* holder = ui.Panel(parent, "TovikCrossPromotion", rect);
    auto* promotion = holder->AddComponent<TovikSDK::TovikCrossPromotion>();
    promotion->preview_image = PREVIEW_PICTURE;

    // The frame is the button; the picture and the caption rest on it and let presses through.
    constexpr float BORDER = 10, CAPTION = 44;
    kestrel::GameObject* tile =
        ui.Image(holder, "CrossPromotionPanel", {0, 0, rect.width, rect.height}, GOLD, Hits::Take, "rounded")->gameObject();
    auto* button = tile->AddComponent<kestrel::Button>();
    tile->AddComponent<TovikButtonScale>();
    kestrel::Ref<TovikSDK::TovikCrossPromotion> promotionRef(promotion);
    // The handler holds a Ref, so a press after the component is destroyed does nothing.
    button->onClick.Bind("OnClicked", [promotionRef] {
        if (promotionRef)
            promotionRef->OnClicked();
    });
    // Border, video, caption and border fill the height: a tile 300 high gives a video of 236,
    // from 10 to 246, where the caption starts.
    const float videoHeight = rect.height - 2 * BORDER - CAPTION;
    kestrel::GameObject* surface = ui.Panel(tile, "CrossPromotionVideo", {BORDER, BORDER, rect.width - 2 * BORDER, videoHeight});
    auto* raw = surface->AddComponent<kestrel::RawImage>();
    raw->color = {1, 1, 1, 1};
    // The picture covers most of the tile; taking hits here would keep presses from the button
    // beneath.
    raw->takesHits = false;
    raw->picture = PREVIEW_PICTURE;
    auto* video = surface->AddComponent<kestrel::VideoPlayer>();
    video->isLooping = true;
    video->maxWidth = int(rect.width * 2);   // sharp at the window's largest scale
    video->maxHeight = int(videoHeight * 2);
    auto* player = surface->AddComponent<TovikSDK::TovikVideoPlayer>();
    player->rawImage = raw;
    player->vp = video;
    ui.Text(tile, "CrossPromotionCaption", {0, rect.height - BORDER - CAPTION, rect.width, CAPTION}, "MORE GAMES", 34,
            {0.2f, 0.14f, 0.02f, 1})->bold = true;

    promotion->ui = tile;
    promotion->tovikVideoPlayer = player;
    return promotion;
}

}  // namespace TovikKestrel
