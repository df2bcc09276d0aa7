#pragma once
// Fades its object's text in: transparent for `delay` seconds of game time, then from transparent
// to opaque over `duration` seconds.
#include "engine/core/Component.h"

namespace kestrel {
class Text;
}

namespace TovikKestrel {

class DelayDisplay : public kestrel::Behaviour<DelayDisplay> {
public:
    float delay = 0;
    float duration = 0;
    kestrel::Ref<kestrel::Text> text;   // the text on the same object, taken when the scene starts

    void Start() override;
    kestrel::Routine FadeIn();
};

}  // namespace TovikKestrel
