#pragma once
// The game scene with an empty board and helpers to put units on cells and to work the pointer over
// them through the main camera, as a finger would.
#include <vector>

#include "engine/render/Camera.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "tests/support/GameSceneFixture.h"

namespace TovikKestrel::testing {

class BoardTest : public GameSceneTest {
protected:
    // Level 5, past the tutorial, nothing on the board, and an opponent that buys nothing (after a
    // lost round the enemy AI keeps its army as it is).
    void LoadEmptyBoard(int level = 5)
    {
        store().SetInt("tutoCheckPoint", 3);
        store().SetInt("IsLastRoundWin", 0);
        LoadGameScene(level);
        ClearBoard();
    }
    void ClearBoard()
    {
        GameManager& gm = manager();
        for (Side side : BOTH_SIDES) {
            auto roster = gm.Roster(side);
            for (auto& unit : roster)
                gm.RemovePlayer(unit.Get(), side);
            for (int i = 0; i < gm.board->CellCount(); ++i)
                gm.board->GridAt(i, side)->player = nullptr;
        }
        gm.PlayerPositions.clear();
        gm.EnemyPositions.clear();
        StepFrames(1);
    }
    // A unit made and recorded as the spawn command does; its start-up runs on the next frame.
    Player* Spawn(int id, int cell, Side side = Side::Friend)
    {
        GameManager& gm = manager();
        Player* unit = gm.AddPlayer(id, cell, side);
        EXPECT_NE(unit, nullptr) << "no template " << id;
        if (side == Side::Enemy)
            gm.UpdateEnemyPositions();
        else
            gm.AddPlayerPosition(id, cell);
        return unit;
    }
    Grid& Cell(int cell, Side side = Side::Friend) { return *manager().board->GridAt(cell, side); }
    Player* UnitOn(int cell, Side side = Side::Friend) { return Cell(cell, side).player.Get(); }

    // Where a cell's centre shows on the screen, in interface pixels from the top-left.
    kestrel::Vector2 ScreenOf(int cell, Side side = Side::Friend)
    {
        kestrel::Camera* camera = kestrel::Camera::Main(engine);
        EXPECT_NE(camera, nullptr);
        kestrel::Vector3 s = camera->WorldToScreenPointTopLeft(manager().GetGridPos(cell, side));
        return {s.x, s.y};
    }
    void Pointer(kestrel::Input::EventKind kind, kestrel::Vector2 at)
    {
        engine.input().Queue(kind, at);
        StepFrames(1);
    }
    void Press(kestrel::Vector2 at) { Pointer(kestrel::Input::EventKind::Down, at); }
    void MoveTo(kestrel::Vector2 at) { Pointer(kestrel::Input::EventKind::Move, at); }
    void Release(kestrel::Vector2 at) { Pointer(kestrel::Input::EventKind::Up, at); }

    std::vector<int> FriendIdsByCell()
    {
        std::vector<int> ids;
        for (int i = 0; i < manager().board->CellCount(); ++i)
            ids.push_back(UnitOn(i) ? UnitOn(i)->playerId : 0);
        return ids;
    }
};

}  // namespace TovikKestrel::testing
