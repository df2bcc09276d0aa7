// The grid layout: children in rows of a fixed number of cells, hidden ones skipped, and a section
// break that starts a row of its own with extra room above it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Ui.h"
#include "tests/engine/core/EngineFixture.h"

namespace kestrel::coretest {
namespace {

class GridLayoutTest : public EngineTest {
protected:
    GridLayout* Grid(int children)
    {
        GameObject* root = engine.CreateGameObject("grid");
        root->AddComponent<UiRect>();
        auto* grid = root->AddComponent<GridLayout>();
        grid->columns = 3;
        grid->cellSize = {100, 50};
        grid->spacing = {10, 5};
        for (int i = 0; i < children; ++i)
            cells.push_back(engine.CreateGameObject("cell", root)->AddComponent<UiRect>());
        return grid;
    }
    Vector2 At(int i) const { return cells[size_t(i)]->position; }
    std::vector<UiRect*> cells;
};

TEST_F(GridLayoutTest, SectionBreakStartsANewRowBelowAGapAndHiddenChildrenTakeNoCell)
{
    GridLayout* grid = Grid(7);
    grid->sectionBreak = 4;   // counted over shown children
    grid->sectionGap = 30;
    cells[1]->gameObject()->SetActive(false);
    grid->LayoutNow();
    EXPECT_EQ(At(0), Vector2(0, 0));
    EXPECT_EQ(At(2), Vector2(110, 0));
    EXPECT_EQ(At(4), Vector2(0, 55));     // the fourth shown child: last of the first section
    EXPECT_EQ(At(5), Vector2(0, 140));    // row 2 of the grid, 30 lower: 2 * 55 + 30
    EXPECT_EQ(At(6), Vector2(110, 140));
}

TEST_F(GridLayoutTest, SectionBreakOnARowBoundaryAddsOnlyTheGap)
{
    GridLayout* grid = Grid(4);
    grid->sectionBreak = 3;
    grid->sectionGap = 30;
    grid->LayoutNow();
    EXPECT_EQ(At(3), Vector2(0, 85));
}

}  // namespace
}  // namespace kestrel::coretest
