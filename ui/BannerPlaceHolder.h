#pragma once
// Marks where the banner ad shows on the screen; no behaviour.
#include "engine/core/Component.h"

namespace TovikKestrel {

class BannerPlaceHolder : public kestrel::Behaviour<BannerPlaceHolder> {};

}  // namespace TovikKestrel
