#pragma once
// Pictures of the service layer, drawn in code: the splash's loading bar styles ("splashbar:gold",
// "splashbar:ember", "splashbar:leaf") and the local ad network's banner and cards ("ad:...").
#include <string>

#include "engine/core/Color.h"
#include "engine/render/Painter.h"

namespace TovikKestrel::view {

// Draws the named picture in r, the part `fill` (0 to 1) of it from the left; the colour tints it.
// Returns false for a name it does not know.
bool DrawServicePicture(kestrel::Painter& p, const std::string& picture, const kestrel::Rect& r, float fill,
                        kestrel::Color color);

}  // namespace TovikKestrel::view
