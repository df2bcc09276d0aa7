#pragma once
// A light on its object: colour and intensity for the drawing pass; it does nothing per frame.
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace kestrel {

class Light : public Behaviour<Light> {
public:
    Color color;             // white by default
    float intensity = 1.0f;  // multiplies the colour; 0 is off
};

}  // namespace kestrel
