#pragma once
// Gives the splash's loading bar one picture, chosen at random from a list, on both of its images.
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace kestrel {
class Image;
}

namespace TovikSDK {

class RandomSplashImage : public kestrel::Behaviour<RandomSplashImage> {
public:
    std::vector<std::string> SplashImages;          // picture names; empty leaves the bar as it is
    kestrel::Ref<kestrel::Image> SliderForeground;
    kestrel::Ref<kestrel::Image> SliderBackground;

    void Start() override;
    void RemapReferences(const kestrel::CloneMap& map) override;
};

}  // namespace TovikSDK
