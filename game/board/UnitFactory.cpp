#include "game/board/UnitFactory.h"

#include "game/board/Player.h"

namespace TovikKestrel {

kestrel::GameObject* UnitFactory::BuildTemplate(kestrel::Engine& engine, const UnitTemplateData& data,
                                                kestrel::GameObject* parent)
{
    kestrel::GameObject* o = engine.CreateGameObject(data.name, parent);
    o->transform().localScale = kestrel::Vector3::One() * data.scale;
    auto* p = o->AddComponent<Player>();
    p->playerId = data.id;
    p->level = data.level;
    p->type = data.type == UnitType::ATTACKER ? Player::Type::ATTACKER : Player::Type::SHOOTER;
    p->playerName = data.name;
    p->shootRange = data.type == UnitType::SHOOTER ? data.shootRange : 100.0f;
    return o;
}

}  // namespace TovikKestrel
