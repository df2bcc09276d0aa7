#pragma once
// Lays out a board and its cells in the world: the friend half on -z facing +z, the enemy half
// mirrored on +z; row 0 is each half's back row, the last row its front row at the centre line.
#include <vector>

#include "engine/core/Engine.h"

namespace TovikKestrel {

class Board;

class BoardBuilder {
public:
    static constexpr float CELL_SPACING = 1.5f;   // world units between cell centres
    static constexpr float CENTRE_GAP = 0.75f;    // from the centre line to the front row's centres
    static constexpr int DRAG_LAYER = 10;

    static Board* Build(kestrel::Engine& engine, const char* name, int cols, int rows, std::vector<int> gridIds);
    // World position of a cell of a half.
    static kestrel::Vector3 CellPosition(int cols, int rows, int index, bool isEnemy);
};

}  // namespace TovikKestrel
