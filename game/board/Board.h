#pragma once
// The board: a grid of cells for each half. Filled in with the cells and their looks.
#include "engine/core/Component.h"

namespace TovikKestrel {

class Board : public kestrel::Behaviour<Board> {
public:
    int cols = 5;
    int rows = 3;
    int Capacity() const { return cols * rows; }
    void ShowGrid(bool show) { gridShown = show; }
    bool GridShown() const { return gridShown; }
private:
    bool gridShown = false;
};

}  // namespace TovikKestrel
