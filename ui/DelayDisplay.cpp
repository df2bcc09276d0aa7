#include "ui/DelayDisplay.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"

namespace TovikKestrel {

void DelayDisplay::Start()
{
    text = gameObject()->GetComponent<kestrel::Text>();
    StartRoutine(FadeIn());
}

kestrel::Routine DelayDisplay::FadeIn()
{
    if (!text)
        co_return;
    text->color.a = 0;
    for (float t = 0; t < delay;) {
        t += engine().time().deltaTime;
        co_await kestrel::WaitForFrame();
    }
    // No fade time shows the text at once: a text that never appeared would be worse than a cut.
    if (duration <= 0) {
        text->color.a = 1;
        co_return;
    }
    for (float t = 0; t < duration;) {
        t += engine().time().deltaTime;
        if (kestrel::Text* label = text.Get())
            label->color.a = std::min(1.0f, t / duration);
        co_await kestrel::WaitForFrame();
    }
}

}  // namespace TovikKestrel
