// GameManager: pointing the board camera at the active board.
#include "engine/render/Camera.h"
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
        // The main camera stands at that shot before the level is set up, not from the first frame
        // on: what the set-up reads through it (the merge hint's path over the cells) is then what
        // the player sees. The camera's brain takes over from the first frame with the same shot.
        if (kestrel::Camera* main = kestrel::Camera::Main(engine()))
            main->ApplyPose(vcam->State());
    }
}

}  // namespace TovikKestrel
