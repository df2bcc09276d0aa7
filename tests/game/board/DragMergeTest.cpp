// Drag and merge through the real pointer path: screen point, camera ray, drag layer, cells. One
// table of gestures, each with the board before, the look of the hovered cell, the board after and
// the events raised.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/board/DragPlayerHandler.h"
#include "game/board/UnitModel.h"
#include "tests/support/BoardFixture.h"

namespace TovikKestrel::testing {
namespace {

using Placement = std::vector<std::pair<int, int>>;   // (unit id, friend cell)
using Status = Grid::Status;

// One gesture and all it must lead to. A case sets only what differs from the defaults, so one
// that names no `after`, `moves` or `merges` says that the drag leaves the friends where they were
// and raises no event.
struct DragCase {
    std::string name;
    Placement friends;
    Placement enemies;
    int from;                      // the pressed cell
    int to;                        // the cell the finger travels to
    Side fromHalf = Side::Friend;  // the half of the pressed cell
    Side toHalf = Side::Friend;
    bool thenOffBoard = false;     // after reaching `to`, the finger leaves the board before release
    int steps = 4;                 // moves on the way; one jumps straight there, over no other cell
    // Runs once the units have had their start-up frame and before the press, so it can change the
    // match state or the handler's own settings for this gesture.
    std::function<void(GameManager&, DragPlayerHandler&)> prepare = {};
    bool picksUp = true;
    Status hoverLook = Status::NORMAL;   // the look of `to` just before release, when `to` != `from`
    // The cell that receives the dragged unit has to come first: the event checks read it from
    // `after.front()`. The other entries may stand in any order.
    Placement after = {};
    int moves = 0;
    int merges = 0;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure instead of its raw bytes.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class DragMergeTest : public BoardTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragMergeTest, GestureGivesTheBoardAndEvents)
{
    const DragCase& c = GetParam();
    LoadEmptyBoard();
    for (auto [id, cell] : c.friends)
        Spawn(id, cell);
    for (auto [id, cell] : c.enemies)
        Spawn(id, cell, Side::Enemy);
    StepFrames(1);   // start-up of the new units
    DragPlayerHandler& handler = *DragPlayerHandler::instance();
    if (c.prepare)
        c.prepare(manager(), handler);

    // The listeners capture these locals by reference, so they are valid only while this test body
    // runs. Both listeners write the same two cell pointers, which is enough because no case
    // expects more than one event.
    int moves = 0, merges = 0;
    Player* merged = nullptr;
    Grid *eventFrom = nullptr, *eventTo = nullptr;
    handler.AddPlayerMoveListener([&](Player*, Grid* f, Grid* t) { ++moves, eventFrom = f, eventTo = t; });
    handler.AddPlayerMergeListener([&](Player* p, Grid* f, Grid* t) { ++merges, merged = p, eventFrom = f, eventTo = t; });

    const kestrel::Vector2 start = ScreenOf(c.from, c.fromHalf);
    const kestrel::Vector2 end = ScreenOf(c.to, c.toHalf);
    Press(start);
    EXPECT_EQ(bool(handler.draggingPlayer), c.picksUp);
    // Follows the finger so that the release happens at the last point it reached, be that the
    // target cell or the point off the board.
    kestrel::Vector2 last = start;
    // Counts from 1 up to and including `steps`, so the last move lands exactly on `end`. With 4
    // steps the finger stops at 0.25, 0.5, 0.75 and 1 of the way.
    for (int i = 1; i <= c.steps; ++i)
        MoveTo(last = start + (end - start) * (float(i) / float(c.steps)));
    if (c.thenOffBoard)
        MoveTo(last = {540, 40});   // the sky above the board
    // Has to be read before the release, since afterwards each cell is expected to look NORMAL
    // again. Refused pick-ups, drags that stay on their own cell and targets on the enemy half
    // have no hover look to compare.
    if (c.picksUp && c.to != c.from && c.toHalf == Side::Friend)
        EXPECT_EQ(Cell(c.to).status, c.hoverLook);
    Release(last);

    // One id per friend cell, with 0 for an empty one. For the attacker merge `after` is {202, 2},
    // so cell 2 must hold 202 and cell 7, where the drag began, must read 0.
    std::vector<int> expected(manager().board->CellCount(), 0);
    for (auto [id, cell] : c.after.empty() && !c.moves && !c.merges ? c.friends : c.after)
        expected[cell] = id;
    EXPECT_EQ(FriendIdsByCell(), expected);
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(merges, c.merges);
    // Compares the roster with the occupied cells, so a merged-away unit that stayed in `friends`
    // would fail here even when the cells look right.
    EXPECT_EQ(manager().friends.size(), std::count_if(expected.begin(), expected.end(), [](int id) { return id; }));
    for (int i = 0; i < manager().board->CellCount(); ++i) {
        EXPECT_EQ(Cell(i).status, Status::NORMAL) << "cell " << i;
        if (Player* unit = UnitOn(i))   // every unit stands on its own cell again
            EXPECT_LT(kestrel::Vector3::Distance(unit->transform().position(), manager().GetGridPos(i, Side::Friend)), 1e-4f);
    }
    EXPECT_FALSE(handler.draggingPlayer || handler.toGrid);
    if (c.moves || c.merges) {
        EXPECT_EQ(eventFrom, &Cell(c.from));
        EXPECT_EQ(eventTo, &Cell(c.after.front().second));
    }
    // The unit handed to the merge listener must be the very object now standing on the target
    // cell, not one of the two that went into it.
    if (c.merges)
        EXPECT_EQ(merged, UnitOn(c.after.front().second));
    // Enemies are never moved by a drag.
    for (auto [id, cell] : c.enemies)
        EXPECT_EQ(UnitOn(cell, Side::Enemy) ? UnitOn(cell, Side::Enemy)->playerId : 0, id);
}

// The state is captured by value, because the closure is stored in the table and runs long after
// this call has returned.
auto SetState(GameManager::State s)
{
    return [s](GameManager& gm, DragPlayerHandler&) { gm.state = s; };
}

// A release over no friend cell drops on the last one hovered, as the off-board case shows. The
// enemy-half case therefore uses a single step: stops on the way could hover a friend cell and
// turn the refused drop into a move.
INSTANTIATE_TEST_SUITE_P(
    Gestures, DragMergeTest,
    ::testing::Values(
        DragCase{.name = "press and release on its own cell", .friends = {{201, 2}}, .from = 2, .to = 2},
        DragCase{.name = "drop on an empty cell moves", .friends = {{201, 2}}, .from = 2, .to = 7,
                 .hoverLook = Status::MOVE_OK, .after = {{201, 7}}, .moves = 1},
        DragCase{.name = "two first-level attackers merge", .friends = {{201, 2}, {201, 7}}, .from = 7, .to = 2,
                 .hoverLook = Status::MOVE_OK, .after = {{202, 2}}, .merges = 1},
        DragCase{.name = "two first-level shooters merge", .friends = {{251, 0}, {251, 4}}, .from = 0, .to = 4,
                 .hoverLook = Status::MOVE_OK, .after = {{252, 4}}, .merges = 1},
        DragCase{.name = "a top-level pair cannot merge", .friends = {{220, 2}, {220, 7}}, .from = 7, .to = 2,
                 .hoverLook = Status::MOVE_FAIL},
        DragCase{.name = "a shooter on an attacker", .friends = {{251, 7}, {201, 2}}, .from = 7, .to = 2,
                 .hoverLook = Status::MOVE_FAIL},
        DragCase{.name = "different levels", .friends = {{201, 7}, {202, 2}}, .from = 7, .to = 2,
                 .hoverLook = Status::MOVE_FAIL},
        DragCase{.name = "a press on an empty cell", .friends = {{201, 2}}, .from = 7, .to = 2, .picksUp = false},
        DragCase{.name = "a press on an enemy unit", .enemies = {{201, 2}}, .from = 2, .to = 7,
                 .fromHalf = Side::Enemy, .picksUp = false},
        DragCase{.name = "the enemy half takes no drop", .friends = {{201, 2}}, .from = 2, .to = 7,
                 .toHalf = Side::Enemy, .steps = 1},
        DragCase{.name = "release off the board drops on the last cell hovered", .friends = {{201, 2}},
                 .from = 2, .to = 7, .thenOffBoard = true, .hoverLook = Status::MOVE_OK, .after = {{201, 7}},
                 .moves = 1},
        DragCase{.name = "allowed id refuses another unit", .friends = {{201, 2}, {251, 3}}, .from = 2, .to = 7,
                 .prepare = [](GameManager&, DragPlayerHandler& h) { h.allowedPlayerId = 251; }, .picksUp = false},
        DragCase{.name = "allowed id takes its unit", .friends = {{201, 2}, {251, 3}}, .from = 3, .to = 8,
                 .prepare = [](GameManager&, DragPlayerHandler& h) { h.allowedPlayerId = 251; },
                 .hoverLook = Status::MOVE_OK, .after = {{251, 8}, {201, 2}}, .moves = 1},
        DragCase{.name = "not running", .friends = {{201, 2}}, .from = 2, .to = 7,
                 .prepare = [](GameManager&, DragPlayerHandler& h) { h.isRunning = false; }, .picksUp = false},
        DragCase{.name = "in battle", .friends = {{201, 2}}, .from = 2, .to = 7,
                 .prepare = SetState(GameManager::State::Playing), .picksUp = false},
        DragCase{.name = "after a win", .friends = {{201, 2}}, .from = 2, .to = 7,
                 .prepare = SetState(GameManager::State::Win), .picksUp = false},
        DragCase{.name = "after a loss", .friends = {{201, 2}}, .from = 2, .to = 7,
                 .prepare = SetState(GameManager::State::Lose), .picksUp = false}),
    [](const auto& info) {
        // Parameterized test names must be unique and may hold only letters, digits and
        // underscores, so "in battle" becomes "in_battle". Two case names that differ only in
        // punctuation would collide. The cast is needed because `isalnum` is undefined for
        // negative `char` values.
        std::string n;
        for (char ch : info.param.name)
            n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(BoardTest, MoveAndMergeKeepTheStoredPlacesInStep)
{
    // Holds the ids spawned below and also 202, which the merge produces.
    store().SetString("UnlockedPlayers", "201,202,251");
    LoadEmptyBoard();
    Spawn(201, 2);
    Spawn(201, 7);
    Spawn(251, 3);
    StepFrames(1);
    // Jumps to the target in one move, so no cell in between is hovered.
    auto drag = [&](int from, int to) {
        Press(ScreenOf(from));
        MoveTo(ScreenOf(to));
        Release(ScreenOf(to));
    };
    // First a plain move of 251 to an empty cell, then a merge of the two 201s on cell 2. With
    // five columns, cell 9 is 1 * 5 + 4, hence row 1, column 4.
    drag(3, 9);
    drag(7, 2);
    std::vector<std::tuple<int, int, int>> places;
    for (const PlayerPos& p : manager().PlayerPositions)
        places.emplace_back(p.playerId, p.row, p.col);
    // Rebuilt from the cells in cell order: 202 on cell 2 (row 0), 251 on cell 9 (row 1, col 4).
    EXPECT_EQ(places, (std::vector<std::tuple<int, int, int>>{{202, 0, 2}, {251, 1, 4}}));
    // Two drags but one sound: the merge plays its clip and the move adds none.
    EXPECT_EQ(audio.plays.size(), 1u);
    EXPECT_EQ(audio.plays.back().clip, "merge");
}

TEST_F(BoardTest, DraggedUnitFollowsTheFingerWithItsOutlineOn)
{
    LoadEmptyBoard();
    Player* unit = Spawn(201, 2);
    StepFrames(1);
    Press(ScreenOf(2));
    MoveTo((ScreenOf(2) + ScreenOf(12)) * 0.5f);
    // Cells 2 and 12 share a column two rows apart, so the drag shows up in z. Halfway on the
    // screen need not be halfway on the board, hence the wide tolerance of 0.6.
    const kestrel::Vector3 midway = (manager().GetGridPos(2, Side::Friend) + manager().GetGridPos(12, Side::Friend)) * 0.5f;
    EXPECT_LT(std::abs(unit->transform().position().z - midway.z), 0.6f);
    EXPECT_TRUE(unit->gameObject()->GetComponentInChildren<UnitModel>()->outline);
    MoveTo(ScreenOf(12));
    Release(ScreenOf(12));
    EXPECT_FALSE(unit->gameObject()->GetComponentInChildren<UnitModel>()->outline);
    // The same object must arrive on the new cell; a move does not replace the unit.
    EXPECT_EQ(UnitOn(12), unit);
}

}  // namespace
}  // namespace TovikKestrel::testing
