#pragma once
// One cell of a board half: the unit standing on it and the look it shows while a unit is dragged.
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace TovikKestrel {

class Player;

class Grid : public kestrel::Behaviour<Grid> {
public:
    enum class Status { NORMAL = 0, MOVE_OK = 1, MOVE_FAIL = 2 };

    kestrel::Ref<Player> player;   // at most one unit; may be none
    // Materials are colours here; the renderer draws the cell in the current one.
    kestrel::Color origMaterial{0.55f, 0.62f, 0.72f, 0.55f};
    kestrel::Color highlightMaterial{0.3f, 0.85f, 0.4f, 0.8f};
    kestrel::Color disableMaterial{0.9f, 0.3f, 0.3f, 0.8f};
    kestrel::Color meshColor = origMaterial;   // what the cell's renderer shows now
    Status status = Status::NORMAL;

    void Start() override { SetHighlight(Status::NORMAL); }
    void SetHighlight(Status s)
    {
        status = s;
        meshColor = s == Status::MOVE_OK ? highlightMaterial : s == Status::MOVE_FAIL ? disableMaterial : origMaterial;
    }
    void RemapReferences(const kestrel::CloneMap& map) override;
};

}  // namespace TovikKestrel
