// GameManager: pointing the board camera at the active board.
#include "engine/render/VirtualCamera.h"
#include "game/board/Board.h"
#include "game/match/GameManager.h"

namespace TovikKestrel {

void GameManager::AimBoardCamera()
{
    kestrel::GameObject* camera = vCamBoard.Get();
    Board* active = board.Get();
    if (!camera || !active)
        return;
    if (auto* vcam = camera->GetComponent<kestrel::VirtualCamera>()) {
        vcam->follow = active->Aim;
        vcam->lookAt = active->Aim;
        vcam->offset = active->cameraOffset;
    }
}

}  // namespace TovikKestrel
