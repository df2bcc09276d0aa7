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

// Creates every stored unit of one half. A record whose cell exists on this board and is still free
// takes it, in list order; then the others (stored on a board of another size, or naming a cell
// taken before them) take the first free cells in the board's order, in list order. What is still
// left (no free cell, an id with no template, a piece that is not a record) is kept as stored, to
// be written back by every save: a smaller board or a damaged text never costs a unit.
void PlaceStoredArmy(GameManager& gm, Side half)
{
    const bool isEnemy = half == Side::Enemy;
    const Board& board = *gm.board;
    const char* side = isEnemy ? "enemy" : "friend";
    std::vector<PlayerPos> placed;
    std::vector<std::string>& unplaced = isEnemy ? gm.UnplacedEnemyPieces : gm.UnplacedPlayerPieces;
    unplaced.clear();
    std::vector<bool> taken(size_t(board.CellCount()), false);
    auto place = [&](int id, int cell) {
        gm.AddPlayer(id, cell, half);
        taken[size_t(cell)] = true;
        placed.push_back({id, cell / board.cols, cell % board.cols});
    };
    std::vector<ArmyPiece> moved;
    for (ArmyPiece& piece : PlayerPos::ReadPieces(gm.StoredArmyText(half))) {
        if (!piece.place || !gm.isPlayerIdExists(piece.place->playerId)) {
            kestrel::Log::RepeatedWarning("stored piece it cannot place", std::string("GameManager: keeping a stored ") + side + " army piece it cannot place: " +
                                  piece.text);
            unplaced.push_back(std::move(piece.text));
            continue;
        }
        const PlayerPos& p = *piece.place;
        const bool onBoard = p.row >= 0 && p.row < board.rows && p.col >= 0 && p.col < board.cols;
        const int cell = onBoard ? p.col + board.cols * p.row : -1;
        if (onBoard && cell < board.CellCount() && !taken[size_t(cell)])
            place(p.playerId, cell);
        else
            moved.push_back(std::move(piece));
    }
    for (ArmyPiece& piece : moved) {
        int cell = -1;
        for (int candidate : board.gridIds)
            if (candidate >= 0 && candidate < board.CellCount() && !taken[size_t(candidate)]) {
                cell = candidate;
                break;
            }
        const PlayerPos& p = *piece.place;
        if (cell == -1) {
            kestrel::Log::RepeatedWarning("stored unit without a free cell", std::string("GameManager: no free ") + side + " cell for the stored unit " +
                                  std::to_string(p.playerId) + " (row " + std::to_string(p.row) + " col " +
                                  std::to_string(p.col) + "); its record is kept for a later level");
            unplaced.push_back(std::move(piece.text));
            continue;
        }
        kestrel::Log::Info(std::string("GameManager: the stored ") + side + " unit " + std::to_string(p.playerId) +
                           " at row " + std::to_string(p.row) + " col " + std::to_string(p.col) +
                           " goes to the free cell " + std::to_string(cell));
        place(p.playerId, cell);
    }
    (isEnemy ? gm.EnemyPositions : gm.PlayerPositions) = std::move(placed);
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
    PlaceStoredArmy(*this, Side::Friend);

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
            PlaceStoredArmy(*this, Side::Enemy);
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
        if (Player* unit = AddPlayer(u.playerId, u.cell, Side::Enemy); unit && u.attack != 0)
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
    standing.Changed();
    const size_t capacity = size_t(board->Capacity());
    while (budget > 0 && !candidates.empty()) {
        bool created = false;
        for (const kestrel::Ref<Player>& candidate : candidates) {
            if (budget > float(candidate->health) && enemies.size() < capacity) {
                AddPlayer(candidate->playerId, board->gridIds[enemies.size()], Side::Enemy);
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
        const Side side = isFriend ? Side::Friend : Side::Enemy;
        const int cell = GetClosestGridId(p, side);
        if (cell == -1) {
            kestrel::Log::Warning("GameManager: hand-placed unit " + std::to_string(p->playerId) +
                                  " is near no cell of its half; left out");
        } else {
            AddPlayer(p->playerId, cell, side);
        }
        engine().Destroy(p->gameObject());
    }
    enemyReady = true;
}

// A test army for both halves: every free cell, in hand-out order, gets a random id of the fixed list.
void GameManager::GenerateLevelDebug()
{
    const std::vector<int> ids = DebugArmyIds();
    for (Side side : BOTH_SIDES) {
        for (int cell : board->gridIds) {
            Grid* grid = board->GridAt(cell, side);
            if (!grid || grid->player)
                continue;
            AddPlayer(ids[size_t(engine().random().Range(0, int(ids.size())))], cell, side);
        }
    }
    UpdatePlayerPositions();
    UpdateEnemyPositions();
    enemyReady = true;
}

}  // namespace TovikKestrel
