#pragma once
// Builds a unit template object from its catalogue entry: the stand-in for the designer's prefab.
#include "engine/core/Engine.h"
#include "game/balance/GameData.h"

namespace TovikKestrel {

class UnitFactory {
public:
    static kestrel::GameObject* BuildTemplate(kestrel::Engine& engine, const UnitTemplateData& data,
                                              kestrel::GameObject* parent);
};

}  // namespace TovikKestrel
