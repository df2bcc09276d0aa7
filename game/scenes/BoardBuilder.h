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

    // Where the board camera stands: pitched down toward the aim point on the board's long axis,
    // at a distance along the line of sight. Chosen per board so that both halves, units, bars and
    // badges included, fit between the top bar and the shop at the camera's field of view.
    struct Framing {
        float pitchDegrees;
        float distance;
        float aimZ;   // the aim point's offset from the centre line, toward the friend half when negative
    };
    static constexpr float CAMERA_FIELD_OF_VIEW = 34;   // vertical, degrees: little perspective, so the
                                                        // near row is not much wider than the far one

    static Board* Build(kestrel::Engine& engine, const char* name, int cols, int rows, std::vector<int> gridIds,
                        Framing framing);
    // World position of a cell of a half.
    static kestrel::Vector3 CellPosition(int cols, int rows, int index, bool isEnemy);
};

}  // namespace TovikKestrel
