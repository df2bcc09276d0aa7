// GameManager: pointing the board camera at the active board.
#include "game/board/Board.h"
#include "game/match/GameManager.h"

namespace TovikKestrel {

void GameManager::AimBoardCamera() {}

}  // namespace TovikKestrel
