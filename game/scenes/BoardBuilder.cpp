#include "game/scenes/BoardBuilder.h"

#include <string>

#include "game/board/Board.h"
#include "game/board/Grid.h"

namespace TovikKestrel {

kestrel::Vector3 BoardBuilder::CellPosition(int cols, int rows, int index, bool isEnemy)
{
    const int row = index / cols;
    const int col = index % cols;
    const float x = (float(col) - float(cols - 1) / 2.0f) * CELL_SPACING;
    const float depth = CENTRE_GAP + float(rows - 1 - row) * CELL_SPACING;
    return {x, 0, isEnemy ? depth : -depth};
}

Board* BoardBuilder::Build(kestrel::Engine& engine, const char* name, int cols, int rows, std::vector<int> gridIds)
{
    kestrel::GameObject* root = engine.CreateGameObject(name);
    auto* board = root->AddComponent<Board>();
    board->cols = cols;
    board->rows = rows;
    board->gridIds = std::move(gridIds);
    for (bool isEnemy : {false, true}) {
        for (int i = 0; i < cols * rows; ++i) {
            std::string cellName = std::string(isEnemy ? "EnemyGrid" : "FriendGrid") + std::to_string(i);
            kestrel::GameObject* cell = engine.CreateGameObject(cellName, root);
            cell->layer = DRAG_LAYER;
            cell->transform().localPosition = CellPosition(cols, rows, i, isEnemy);
            auto* grid = cell->AddComponent<Grid>();
            if (isEnemy)
                grid->SetEnabled(false);   // no drop lands on the enemy half
            (isEnemy ? board->enemyGrids : board->friendGrids).emplace_back(cell);
        }
    }
    kestrel::GameObject* aim = engine.CreateGameObject(std::string(name) + ".Aim", root);
    aim->transform().localPosition = {0, 0, 0};
    board->Aim = aim;
    return board;
}

}  // namespace TovikKestrel
