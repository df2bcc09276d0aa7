#pragma once
// The interface's pictures, drawn in code: button faces, the coin, the pointing hand, unit
// portraits, panels.
#include <string>

#include "engine/core/Color.h"
#include "engine/render/Painter.h"

namespace TovikKestrel {
struct GameDataAsset;
}

namespace TovikKestrel::view {

// A raised, rounded button face of the colour; greyed when it cannot be pressed.
void DrawButtonFace(kestrel::Painter& p, const kestrel::Rect& r, kestrel::Color color, bool interactable);
void DrawPanel(kestrel::Painter& p, const kestrel::Rect& r, kestrel::Color color);
void DrawCoin(kestrel::Painter& p, const kestrel::Rect& r, kestrel::Color color);
// The pointing hand: the fingertip at the top middle, a tenth of the height down; tilted about the
// wrist by `tilt` radians, clockwise on screen.
void DrawHand(kestrel::Painter& p, const kestrel::Rect& r, kestrel::Color color, float tilt = 0);
// Small icons: "cards" (the collection), "lock", "sword" (attack), "heart" (health), "star" (rating), "gear"
// (settings), "speed", "close", "video" (a rewarded offer), "speaker_on", "speaker_off", the
// switch's "switch_on" and "switch_off"; and pictures that fill their rectangle: "ribbon" (a title
// banner), "card" (a character card's face), "banner" (the banner strip).
// Returns false for a name it does not know.
// The still shown on a video's surface until its first picture: a dusk scene with a play button.
void DrawVideoPreview(kestrel::Painter& p, const kestrel::Rect& r, kestrel::Color tint);
bool DrawIcon(kestrel::Painter& p, const std::string& name, const kestrel::Rect& r, kestrel::Color color);
// "unit:attacker", "unit:shooter" or "unit:<catalogue id>": the unit standing, facing the viewer.
void DrawUnitPortrait(kestrel::Painter& p, const kestrel::Rect& r, const std::string& picture,
                      const GameDataAsset* catalogue, kestrel::Color tint);

}  // namespace TovikKestrel::view
