/*
 * Fills the text label on its own object once, at start, with the packaged build time or a
 * fallback word.
 */
#include "ui/BuildTimeText.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"

namespace TovikSDK {

std::string BuildTimeText::ReadBuildTime()
{
    return kestrel::Platform::TextResource("BuildTime").value_or("unknown");
}

void BuildTimeText::Start()
{
    BuidTimeText = gameObject()->GetComponent<kestrel::Text>();
    // An object without a text component is left alone.
    if (kestrel::Text* t = BuidTimeText.Get())
        t->text = ReadBuildTime();
}

}  // namespace TovikSDK
