/*
 * Builds a board as a tree of objects: a root with the Board component, a collider cell per index
 * and half, a drag surface and an aim point. Build takes each cell's place from CellPosition and
 * fills both grid lists in index order, so a cell's place in its list is its index.
 */
#include "game/scenes/BoardBuilder.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/physics/BoxCollider.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"

namespace TovikKestrel {

kestrel::Vector3 BoardBuilder::CellPosition(int cols, int rows, int index, bool isEnemy)
{
    // Indices run row by row, so cols must not be 0. With 5 columns and 3 rows, index 7 is row 1,
    // column 2: x is 0 and depth 0.75 + 1.5 = 2.25, so z is -2.25 for a friend and 2.25 for an
    // enemy.
    const int row = index / cols;
    const int col = index % cols;
    const float x = (float(col) - float(cols - 1) / 2.0f) * CELL_SPACING;
    const float depth = CENTRE_GAP + float(rows - 1 - row) * CELL_SPACING;
    return {x, 0, isEnemy ? depth : -depth};
}

Board* BoardBuilder::Build(kestrel::Engine& engine, const char* name, int cols, int rows, std::vector<int> gridIds,
                           Framing framing)
{
    kestrel::GameObject* root = engine.CreateGameObject(name);
    auto* board = root->AddComponent<Board>();
    board->cols = cols;
    board->rows = rows;
    board->gridIds = std::move(gridIds);
    for (bool isEnemy : {false, true}) {
        for (int i = 0; i < cols * rows; ++i) {
            std::string cellName = std::string(isEnemy ? "EnemyGrid" : "FriendGrid") + std::to_string(i);
            kestrel::GameObject* cell = engine.CreateGameObject(std::move(cellName), root);
            cell->layer = DRAG_LAYER;
            cell->transform().SetLocalPosition(CellPosition(cols, rows, i, isEnemy));
            auto* box = cell->AddComponent<kestrel::BoxCollider>();
            box->size = {CELL_SPACING * 0.92f, 0.2f, CELL_SPACING * 0.92f};   // top face at y = 0.1
            auto* grid = cell->AddComponent<Grid>();
            if (isEnemy)
                grid->SetEnabled(false);   // no drop lands on the enemy half
            (isEnemy ? board->enemyGrids : board->friendGrids).emplace_back(cell);
        }
    }
    // The drag surface across the board area lies below the cells' top faces.
    kestrel::GameObject* surface = engine.CreateGameObject(std::string(name) + ".DragSurface", root);
    surface->layer = DRAG_LAYER;
    surface->transform().SetLocalPosition({0, -0.5f, 0});
    auto* plane = surface->AddComponent<kestrel::BoxCollider>();
    // The margins let a drag that leaves the outer cells still meet the surface.
    plane->size = {float(cols) * CELL_SPACING + 6.0f, 1.0f, 2.0f * (CENTRE_GAP + float(rows) * CELL_SPACING) + 6.0f};
    kestrel::GameObject* aim = engine.CreateGameObject(std::string(name) + ".Aim", root);
    aim->transform().SetLocalPosition({0, 0, framing.aimZ});
    board->Aim = aim;
    const float pitch = framing.pitchDegrees * 3.14159265358979f / 180.0f;
    // The offset's length is the framing distance; a steeper pitch trades distance behind the
    // friend half for height.
    board->cameraOffset = {0, framing.distance * std::sin(pitch), -framing.distance * std::cos(pitch)};
    return board;
}

}  // namespace TovikKestrel
