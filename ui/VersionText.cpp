/*
 * Fills the label on its own object with the app version at start; without a label it does
 * nothing.
 */
#include "ui/VersionText.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"

namespace TovikSDK {

void VersionText::Start()
{
    versionText = gameObject()->GetComponent<kestrel::Text>();
    if (kestrel::Text* t = versionText.Get())
        t->text = "Ver " + kestrel::Platform::AppVersion();
}

}  // namespace TovikSDK
