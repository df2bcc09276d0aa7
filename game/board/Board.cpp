/*
 * Translates between cell numbers and what stands on the cells: a cell's place in its half's
 * vector is its number, so lookups index that vector or scan it from the front. Unset entries are
 * skipped, and a miss comes back as -1 or null.
 */
#include "game/board/Board.h"

#include "game/board/Grid.h"

namespace TovikKestrel {

void Board::ShowGrid(bool isShow)
{
    gridShown = isShow;
    for (auto* list : {&friendGrids, &enemyGrids})
        for (auto& cell : *list)
            if (cell)
                cell->SetActive(isShow);
}

int Board::getGridIndex(const Grid* grid, Side side) const
{
    const auto& cells = Cells(side);
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i] && cells[i]->GetComponent<Grid>() == grid)
            return int(i);
    return -1;
}

// With a null player this finds the first cell that holds no unit, since an empty cell's reference
// compares equal to null.
int Board::getGridIndexByPlayer(const Player* player, Side side) const
{
    const auto& cells = Cells(side);
    for (size_t i = 0; i < cells.size(); ++i)
        if (Grid* g = cells[i] ? cells[i]->GetComponent<Grid>() : nullptr; g && g->player.Get() == player)
            return int(i);
    return -1;
}

Grid* Board::GridAt(int index, Side side) const
{
    const auto& cells = Cells(side);
    if (index < 0 || index >= int(cells.size()) || !cells[index])
        return nullptr;
    return cells[index]->GetComponent<Grid>();
}

void Board::RemapReferences(const kestrel::CloneMap& map)
{
    for (auto* list : {&friendGrids, &enemyGrids})
        for (auto& cell : *list)
            map.Remap(cell);
    map.Remap(Aim);
}

}  // namespace TovikKestrel
