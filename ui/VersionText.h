#pragma once
// The app version label: "Ver " followed by the app's version.
#include "engine/core/Component.h"

namespace kestrel {
class Text;
}

namespace TovikSDK {

class VersionText : public kestrel::Behaviour<VersionText> {
public:
    kestrel::Ref<kestrel::Text> versionText;   // the label on the same object, taken when the scene starts
    void Start() override;
};

}  // namespace TovikSDK
