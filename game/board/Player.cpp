#include "game/board/Player.h"

#include "engine/core/GameObject.h"

namespace TovikKestrel {

void Player::SetIsEnemy(bool value)
{
    isEnemy = value;
    gameObject()->layer = value ? ENEMY_LAYER : FRIEND_LAYER;
}

void Player::StartGame() {}

void Player::StopAgent() {}

}  // namespace TovikKestrel
