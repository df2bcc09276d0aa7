#pragma once
// A frame-rate label for development builds: every `countMax` frames it shows the frames counted
// over the real time they took. A release build neither counts nor shows anything.
#include "engine/core/Component.h"

namespace kestrel {
class Text;
}

namespace TovikSDK {

class FpsText : public kestrel::Behaviour<FpsText> {
public:
    kestrel::Ref<kestrel::Text> fpsText;   // the label on the same object, taken when the scene starts
    int countMax = 30;
    int _count = 0;
    float _time = 0;

    void Start() override;
    void Update() override;
};

}  // namespace TovikSDK
