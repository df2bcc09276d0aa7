#pragma once
// The build time label: the packaged "BuildTime" text as it is.
#include <string>

#include "engine/core/Component.h"

namespace kestrel {
class Text;
}

namespace TovikSDK {

class BuildTimeText : public kestrel::Behaviour<BuildTimeText> {
public:
    kestrel::Ref<kestrel::Text> BuidTimeText;   // the label on the same object, taken when the scene starts
    // The packaged "BuildTime" text, or "unknown" when the app has none.
    static std::string ReadBuildTime();
    void Start() override;
};

}  // namespace TovikSDK
