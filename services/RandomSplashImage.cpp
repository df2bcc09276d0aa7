/*
 * Start draws one picture name and puts it on both slider images, so that foreground and
 * background match.
 */
#include "services/RandomSplashImage.h"
#include "engine/ui/Ui.h"

namespace TovikSDK {

void RandomSplashImage::Start()
{
    // With no names there is no index to draw.
    if (SplashImages.empty())
        return;
    const std::string& picture = SplashImages[size_t(engine().random().Range(0, int(SplashImages.size())))];
    if (kestrel::Image* image = SliderForeground.Get())
        image->picture = picture;
    if (kestrel::Image* image = SliderBackground.Get())
        image->picture = picture;
}

void RandomSplashImage::RemapReferences(const kestrel::CloneMap& map)
{
    map.Remap(SliderForeground);
    map.Remap(SliderBackground);
}

}  // namespace TovikSDK
