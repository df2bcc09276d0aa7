#pragma once
// The tutorial's blocker: a dimming layer over the whole interface that swallows every press except
// on the one control it leaves uncovered.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"

namespace TovikKestrel {

class DarkBlocker : public kestrel::Behaviour<DarkBlocker>, public kestrel::RaycastFilter {
public:
    kestrel::Ref<kestrel::GameObject> highlighted;   // the control left uncovered; none covers everything

    // Shows the blocker around that control.
    void ShowAround(kestrel::GameObject* control);
    void Hide();
    // The screen rectangle left uncovered, when the highlighted control is shown.
    std::optional<kestrel::Rect> Hole() const;
    bool IsRaycastLocationValid(kestrel::Vector2 screenPoint) const override;
    void RemapReferences(const kestrel::CloneMap& map) override { map.Remap(highlighted); }
};

}  // namespace TovikKestrel
