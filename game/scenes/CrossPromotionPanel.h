#pragma once
// The cross-promotion tile of the start screen: a small framed video with a caption, the whole tile
// one button. Hidden until its video is ready.
#include "game/scenes/UiFactory.h"

namespace TovikSDK {
class TovikCrossPromotion;
}

namespace TovikKestrel {

struct CrossPromotionPanel {
    static constexpr const char* PREVIEW_PICTURE = "video-preview";
    // The panel's object, named "TovikCrossPromotion", at rect within parent.
    static TovikSDK::TovikCrossPromotion* Build(UiFactory& ui, kestrel::GameObject* parent, kestrel::Rect rect);
};

}  // namespace TovikKestrel
