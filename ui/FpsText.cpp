#include "ui/FpsText.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"

namespace TovikSDK {

void FpsText::Start()
{
    fpsText = gameObject()->GetComponent<kestrel::Text>();
    if (kestrel::Text* t = fpsText.Get())
        t->text = "";
}

void FpsText::Update()
{
    if (!kestrel::Platform::IsDevelopmentBuild())
        return;
    // Real frame time and the frames actually counted: a battle at double speed still runs at the
    // frame rate the screen shows, and the label reads 60, not 58, at 60 frames a second.
    ++_count;
    _time += engine().time().unscaledDeltaTime;
    if (_count <= countMax)
        return;
    if (kestrel::Text* t = fpsText.Get(); t && _time > 0)
        t->text = std::to_string(std::lround(float(_count) / _time));
    _count = 0;
    _time = 0;
}

}  // namespace TovikSDK
