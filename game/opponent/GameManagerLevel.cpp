// GameManager: making the level's armies. The player's army always comes from its stored places;
// the opponent's is a fixed tutorial army, one assembled against the level's health budget, or its
// own stored army grown by the enemy AI.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/balance/GameBalance.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"
#include "game/opponent/EnemyAI.h"
#include "game/tutorial/TutoHand.h"

namespace TovikKestrel {
namespace {

// The fixed list the debug army draws its ids from.
std::vector<int> DebugArmyIds()
{
    std::vector<int> ids;
    for (int id = 201; id <= 211; ++id)
        ids.push_back(id);
    for (int id = 251; id <= 261; ++id)
        ids.push_back(id);
    return ids;
}

// One unit of a fixed army; attack 0 keeps the template's.
struct FixedUnit {
    int playerId;
    int cell;
    int attack;
};

// Creates every record's unit on one half, in list order. A record whose place lies outside the
// active board (stored on a board of another size) is dropped from the list too, so that its cell
// number cannot block some other cell of this board.
void PlaceStoredArmy(GameManager& gm, bool isEnemy)
{
    gm.LoadPlayerPositions(isEnemy);
    std::vector<PlayerPos>& list = isEnemy ? gm.EnemyPositions : gm.PlayerPositions;
    const int cols = gm.board->cols;
    const int cells = gm.board->CellCount();
    std::vector<PlayerPos> kept;
    for (const PlayerPos& p : list) {
        const int cell = p.col + cols * p.row;
        if (p.row < 0 || p.col < 0 || p.col >= cols || cell >= cells) {
            kestrel::Log::Warning(std::string("GameManager: skipping a stored ") + (isEnemy ? "enemy" : "friend") +
                                  " place off the board: id " + std::to_string(p.playerId) + " row " +
                                  std::to_string(p.row) + " col " + std::to_string(p.col) + " (board " +
                                  std::to_string(cols) + " columns, " + std::to_string(cells) + " cells)");
            continue;
        }
        gm.AddPlayer(p.playerId, cell, isEnemy);   // an id with no template places nothing
        kept.push_back(p);
    }
    list = std::move(kept);
}

}  // namespace

void GameManager::GenerateLevel()
{
    if (kestrel::GameObject* holder = levelHolder.Get()) {
        // Copy first: the list changes as children go.
        std::vector<kestrel::Transform*> children = holder->transform().children();
        for (kestrel::Transform* child : children)
            engine().Destroy(child->gameObject());
    }
    PlaceStoredArmy(*this, false);

    GameBalance* balance = GameBalance::Instance();
    const bool detailTuto = balance && balance->UseDetailTuto();
    const int level = CurrentLevel();
    auto hideHand = [this] {
        if (TutoHand* hand = tutoHand.Get())
            hand->Hide();
    };
    // The first rule that applies chooses the opponent's army.
    if (detailTuto && level <= 2) {
        GenerateEnemiesForTuto(level);
        SetupTuto(level);
    } else if (detailTuto && level == 3) {
        hideHand();
        SetEnemyCoins(PlayerCoins());
        GenerateEnemiesForTuto(3);
    } else if (!detailTuto && level == 1) {
        SetupSimpleTuto();
        GenerateEnemiesByFormula();
    } else {
        hideHand();
        if (balance && balance->EnemyHealthMode() == 5) {
            PlaceStoredArmy(*this, true);
            if (EnemyAI* ai = enemyAi.Get()) {
                ai->StartRoutine(ai->SimulateBuyAndMoveEnumerator());   // marks the enemy ready when done
            } else {
                kestrel::Log::Warning("GameManager: no enemy AI in the scene; the stored enemy army is ready as it is");
                enemyReady = true;
            }
        } else {
            GenerateEnemiesByFormula();
        }
    }
}

void GameManager::GenerateEnemiesForTuto(int level)
{
    const int a = default_attacker_id;
    const int s = default_shooter_id;
    std::vector<FixedUnit> army;
    if (level == 1 && TutoCheckPoint() == 0)
        army = {{s, 2, 10}, {a, 3, 100}};
    else if (level == 1 && TutoCheckPoint() == 1)
        army = {{s, 2, 10}, {a, 3, 50}};
    else if (level == 2)
        army = {{s, 2, 10}, {a, 7, 25}, {a, 9, 25}};
    else if (level == 3)
        army = {{s, 1, 0}, {s, 3, 0}, {a, 2, 0}, {a + 1, 8, 0}};
    for (const FixedUnit& u : army)
        if (Player* unit = AddPlayer(u.playerId, u.cell, true); unit && u.attack != 0)
            unit->attack = u.attack;
    enemyReady = true;
}

// A pass fields at most one unit of each template, strongest first, on enemy cells in hand-out
// order; passes repeat until no template fits the budget left. What is left then is dropped.
void GameManager::GenerateEnemiesByFormula()
{
    GameBalance* balance = GameBalance::Instance();
    float budget = balance ? balance->GetLevelEnemyHealth(CurrentLevel()) : 0.0f;
    const std::vector<kestrel::Ref<Player>> candidates = SortPlayerByHealthDesc();
    enemies.clear();
    const size_t capacity = size_t(board->Capacity());
    while (budget > 0 && !candidates.empty()) {
        bool created = false;
        for (const kestrel::Ref<Player>& candidate : candidates) {
            if (budget > float(candidate->health) && enemies.size() < capacity) {
                AddPlayer(candidate->playerId, board->gridIds[enemies.size()], true);
                budget -= float(candidate->health);
                created = true;
            }
        }
        if (!created)
            break;
    }
    enemyReady = true;
}

// Turns the designers' hand-placed units under the level holder into units on cells: a unit facing
// the world's forward is a friend, any other an enemy. Units already in a roster are not hand-placed.
void GameManager::GenerateLevelHardCodePlayers()
{
    std::vector<Player*> placed;
    if (kestrel::GameObject* holder = levelHolder.Get())
        holder->GetComponentsInChildren(placed);
    auto inRoster = [this](const Player* p) {
        for (const auto* roster : {&friends, &enemies})
            for (const auto& unit : *roster)
                if (unit.Get() == p)
                    return true;
        return false;
    };
    for (Player* p : placed) {
        if (inRoster(p))
            continue;
        const bool isFriend = (p->transform().forward() - kestrel::Vector3::Forward()).SqrMagnitude() < 1e-10f;
        const int cell = GetClosestGridId(p, !isFriend);
        if (cell == -1) {
            kestrel::Log::Warning("GameManager: hand-placed unit " + std::to_string(p->playerId) +
                                  " is near no cell of its half; left out");
        } else {
            AddPlayer(p->playerId, cell, !isFriend);
        }
        engine().Destroy(p->gameObject());
    }
    enemyReady = true;
}

// A test army for both halves: every free cell, in hand-out order, gets a random id of the fixed list.
void GameManager::GenerateLevelDebug()
{
    const std::vector<int> ids = DebugArmyIds();
    for (bool isEnemy : {false, true}) {
        for (int cell : board->gridIds) {
            Grid* grid = board->GridAt(cell, isEnemy);
            if (!grid || grid->player)
                continue;
            AddPlayer(ids[size_t(engine().random().Range(0, int(ids.size())))], cell, isEnemy);
        }
    }
    UpdatePlayerPositions();
    UpdateEnemyPositions();
    enemyReady = true;
}

}  // namespace TovikKestrel
