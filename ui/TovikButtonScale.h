#pragma once
// The press effect of a button: while the pointer holds it down, the object shows at 95 % of its
// resting scale, and the press plays the click sound.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

namespace TovikKestrel {

class TovikButtonScale : public kestrel::Behaviour<TovikButtonScale>,
                         public kestrel::PointerDownHandler,
                         public kestrel::PointerUpHandler {
public:
    static constexpr float PRESSED_SCALE = 0.95f;

    kestrel::Vector3 localScale = kestrel::Vector3::One();   // the resting scale, taken on creation

    void Awake() override;
    void OnPointerDown(const kestrel::PointerEvent& e) override;
    void OnPointerUp(const kestrel::PointerEvent& e) override;
};

}  // namespace TovikKestrel
