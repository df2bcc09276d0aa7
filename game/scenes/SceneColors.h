#pragma once
// The interface colours the scene builders share: buttons by role, panels and text accents.
#include "engine/core/Color.h"

namespace TovikKestrel::SceneColors {

constexpr kestrel::Color PANEL_DIM{0.05f, 0.07f, 0.12f, 0.72f};
constexpr kestrel::Color DIALOG{0.13f, 0.16f, 0.27f, 1};        // opaque panels: results, popups, settings
constexpr kestrel::Color DIALOG_INSET{0.09f, 0.11f, 0.19f, 1};  // rows and groups inside a panel
constexpr kestrel::Color BONUS_PILL{0.42f, 0.26f, 0.1f, 1};
constexpr kestrel::Color CARD{0.2f, 0.24f, 0.36f, 1};
constexpr kestrel::Color COLLECTION_BACK{0.07f, 0.09f, 0.16f, 1};
constexpr kestrel::Color LOCK{0.55f, 0.58f, 0.66f, 1};
constexpr kestrel::Color LABEL{0.7f, 0.74f, 0.84f, 1};          // quiet texts: section heads, "off"
constexpr kestrel::Color BANNER{0.11f, 0.14f, 0.22f, 1};        // the banner strip without a banner
constexpr kestrel::Color GOLD{1.0f, 0.78f, 0.2f, 1};
constexpr kestrel::Color GREEN{0.22f, 0.72f, 0.34f, 1};   // go: fight, continue, start
constexpr kestrel::Color BLUE{0.2f, 0.5f, 0.9f, 1};       // buy, save
constexpr kestrel::Color RED{0.85f, 0.3f, 0.28f, 1};      // resets
constexpr kestrel::Color GREY{0.35f, 0.38f, 0.45f, 1};    // settings, close
constexpr kestrel::Color PURPLE{0.55f, 0.35f, 0.85f, 1};  // rewarded videos, the collection

}  // namespace TovikKestrel::SceneColors
