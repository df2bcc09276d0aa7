#pragma once
// A board: the cells of both halves, the order in which free cells are handed out, and the point the
// board camera frames. Cell number = row * cols + col; enemy cell n stands opposite friend cell n.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/board/Side.h"

namespace TovikKestrel {

class Grid;
class Player;

class Board : public kestrel::Behaviour<Board> {
public:
    std::vector<kestrel::Ref<kestrel::GameObject>> friendGrids;
    std::vector<kestrel::Ref<kestrel::GameObject>> enemyGrids;
    std::vector<int> gridIds{2, 1, 3, 0, 4, 7, 6, 8, 5, 9, 12, 11, 13, 10, 14};   // hand-out order; its length is a side's capacity
    int rows = 3;
    int cols = 5;
    kestrel::Ref<kestrel::GameObject> Aim;
    kestrel::Vector3 cameraOffset{0, 14, -11};   // where the board camera stands, from Aim

    int Capacity() const { return int(gridIds.size()); }
    void ShowGrid(bool isShow);
    bool GridShown() const { return gridShown; }
    int getGridIndex(const Grid* grid, Side side) const;
    int getGridIndexByPlayer(const Player* player, Side side) const;
    // The cell component of a cell number of one half, or null.
    Grid* GridAt(int index, Side side) const;
    // The cell objects of one half, by cell number.
    const std::vector<kestrel::Ref<kestrel::GameObject>>& Cells(Side side) const
    {
        return side == Side::Enemy ? enemyGrids : friendGrids;
    }
    int CellCount() const { return int(friendGrids.size()); }

    void RemapReferences(const kestrel::CloneMap& map) override;

private:
    bool gridShown = true;
};

}  // namespace TovikKestrel
