/*
 * Turns pointer states into one drag at a time: Update chooses Press, Hold or Release by the
 * pointer and by whether draggingPlayer is set. The three share draggingPlayer, fromGrid and
 * toGrid; toGrid is the last cell hovered, so it remains the drop target when the ray later
 * misses. Release changes the cells' unit references first, then has GameManager rebuild the
 * stored positions from them, and finally clears all three.
 */
#include "game/board/DragPlayerHandler.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"
#include "ui/SoundManager.h"

namespace TovikKestrel {

DragPlayerHandler* DragPlayerHandler::instance() { return kestrel::Engine::Current().Instance<DragPlayerHandler>(); }

void DragPlayerHandler::Awake() { engine().SetInstance<DragPlayerHandler>(this); }

// Both listener lists draw tokens from one counter, so a token names a single listener across them
// and RemoveListener can search both without being told the kind.
int DragPlayerHandler::AddPlayerMoveListener(OnPlayerMove listener)
{
    moveListeners.emplace_back(nextToken, std::move(listener));
    return nextToken++;
}

int DragPlayerHandler::AddPlayerMergeListener(OnPlayerMerge listener)
{
    mergeListeners.emplace_back(nextToken, std::move(listener));
    return nextToken++;
}

void DragPlayerHandler::RemoveListener(int token)
{
    std::erase_if(moveListeners, [&](const auto& l) { return l.first == token; });
    std::erase_if(mergeListeners, [&](const auto& l) { return l.first == token; });
}

bool DragPlayerHandler::IsTouchUI() const
{
    auto* events = engine().System<kestrel::EventSystem>();
    return events && engine().input().PointerHeld() && events->IsPointerOverUI();
}

bool DragPlayerHandler::CastDragRay(Hit& hit) const
{
    kestrel::Camera* camera = kestrel::Camera::Main(engine());
    kestrel::Physics* physics = engine().System<kestrel::Physics>();
    if (!camera || !physics)
        return false;
    kestrel::Ray ray = camera->ScreenPointToRayTopLeft(engine().input().PointerPosition());
    kestrel::RaycastHit result;
    if (!physics->Raycast(ray, kestrel::Physics::INFINITE_DISTANCE, DRAGPLANE_LAYER, result))
        return false;
    hit.object = result.collider->gameObject();
    hit.point = result.point;
    return true;
}

void DragPlayerHandler::Update()
{
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->state != GameManager::State::StartWait || !isRunning)
        return;
    const kestrel::Input& in = engine().input();
    if (in.PointerDown())
        Press();
    else if (in.PointerHeld() && draggingPlayer)
        Hold();
    else if (!in.PointerHeld() && draggingPlayer)
        Release();
}

void DragPlayerHandler::Press()
{
    Hit hit;
    if (!CastDragRay(hit))
        return;
    // Cleared only once the ray has hit; a hit on something without a Grid then ends the press
    // with nothing held.
    draggingPlayer = nullptr;
    Grid* cell = hit.object->GetComponent<Grid>();
    if (!cell)
        return;
    fromGrid = cell;
    Player* unit = cell->player.Get();
    // With allowedPlayerId 3, a friend unit of id 5 is refused here, while an empty or enemy cell
    // falls through to the next check.
    if (allowedPlayerId != ALLOW_ALL_PLAYER && unit && unit->playerId != allowedPlayerId && !unit->isEnemy) {
        fromGrid = nullptr;
        return;
    }
    if (!unit || unit->isEnemy)
        return;   // nothing to pick up
    draggingPlayer = unit;
    unit->SetOutline(true);
    cell->SetHighlight(Grid::Status::MOVE_OK);
    // Starting on its own cell makes a release without movement find the dragged unit itself
    // there, which is neither a move nor a merge, so it goes back home.
    toGrid = fromGrid;
}

void DragPlayerHandler::Hold()
{
    Hit hit;
    if (!CastDragRay(hit))
        return;
    draggingPlayer->transform().SetPosition(hit.point);
    Grid* cell = hit.object->GetComponent<Grid>();
    if (!cell || !cell->enabled())
        return;   // toGrid keeps the last hovered cell
    if (cell != toGrid.Get()) {
        if (Grid* previous = toGrid.Get())
            previous->SetHighlight(Grid::Status::NORMAL);
        toGrid = cell;
    }
    // The dragged unit is still recorded in its own cell and would otherwise be judged as its own
    // merge partner.
    if (cell == fromGrid.Get())
        return;
    GameManager* gm = GameManager::Instance();
    Player* there = cell->player.Get();
    if (!there)
        cell->SetHighlight(Grid::Status::MOVE_OK);
    else if (there->playerId == draggingPlayer->playerId && gm->isPlayerIdExists(there->playerId + 1))
        cell->SetHighlight(Grid::Status::MOVE_OK);
    else
        cell->SetHighlight(Grid::Status::MOVE_FAIL);
}

void DragPlayerHandler::Release()
{
    GameManager* gm = GameManager::Instance();
    Player* dragged = draggingPlayer.Get();
    Grid* from = fromGrid.Get();
    Grid* to = toGrid.Get();
    dragged->SetOutline(false);
    Player* there = to ? to->player.Get() : nullptr;
    if (to && !there) {
        // Move to the empty cell.
        to->player = dragged;
        // Without this the unit would stand in two cells, and the rebuild below would record it
        // twice.
        if (from)
            from->player = nullptr;
        dragged->transform().SetPosition(to->transform().position());
        // Iterating over a copy lets a listener add or remove listeners without invalidating the
        // loop.
        auto listeners = moveListeners;
        for (auto& [token, listener] : listeners)
            listener(dragged, from, to);
    } else if (to && to != from && there->playerId == dragged->playerId && there != dragged &&
               gm->getNextLevelPlayer(there->playerId) != -1) {
        // Merge two equal units into one of the next level.
        const int nextId = gm->getNextLevelPlayer(there->playerId);
        gm->RemovePlayer(dragged, Side::Friend);
        gm->RemovePlayer(there, Side::Friend);
        // RemovePlayer leaves the cells alone, so both references are cleared here, before the
        // fallback search below asks which cells are free.
        to->player = nullptr;
        if (from)
            from->player = nullptr;
        // The merged unit takes the drop cell's number; only when that cell is not among the
        // active board's friend cells does it take the first free one.
        int target = gm->board->getGridIndex(to, Side::Friend);
        if (target == -1)
            target = gm->GetEmptyPlayerGrid(Side::Friend);
        Player* merged = gm->AddPlayer(nextId, target, Side::Friend);
        to->player = merged;
        gm->setPlayerUnlocked(merged);
        if (SoundManager* sound = SoundManager::Instance())
            sound->PlayOneShot(sound->mergePlayerSound);
        auto listeners = mergeListeners;
        for (auto& [token, listener] : listeners)
            listener(merged, from, to);
    } else if (from) {
        // Back to its own cell.
        dragged->transform().SetPosition(from->transform().position());
    }
    // Runs after each outcome, even a return home, so the records are derived from the cells
    // rather than patched case by case.
    gm->UpdatePlayerPositions();
    if (Grid* t = toGrid.Get())
        t->SetHighlight(Grid::Status::NORMAL);
    toGrid = nullptr;
    fromGrid = nullptr;
    draggingPlayer = nullptr;
}

}  // namespace TovikKestrel
