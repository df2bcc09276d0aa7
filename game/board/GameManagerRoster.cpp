// GameManager: the board, the unit catalogue, the rosters and their stored places.

#include <optional>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/balance/GameBalance.h"
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"

namespace TovikKestrel {

// Activates one board and deactivates the other: levels below the threshold play on board_5x3, the
// threshold level and later ones on board_6x4. Without a balance object the parameter's local
// default decides. The board must be assigned before AimBoardCamera, which reads it.
void GameManager::SetupBoard()
{
    GameBalance* balance = GameBalance::Instance();
    const int largeBoardLevel = balance ? balance->LargeBoardLevel() : BalanceParameter::LargeBoardLevel.localDefault;
    const bool small = CurrentLevel() < largeBoardLevel;
    if (board_5x3)
        board_5x3->gameObject()->SetActive(small);
    if (board_6x4)
        board_6x4->gameObject()->SetActive(!small);
    board = small ? board_5x3 : board_6x4;
    AimBoardCamera();
}

// An invalid number or an unset cell gives a default vector rather than an error, so callers
// cannot tell it from a real position.
kestrel::Vector3 GameManager::GetGridPos(int index, Side side) const
{
    const auto& cells = board->Cells(side);
    if (index < 0 || index >= int(cells.size()) || !cells[index])
        return {};
    return cells[index]->transform().position();
}

int GameManager::GetClosestGridId(const Player* p, Side side) const
{
    // A cell at distance 1000 or more is never picked, and -1 remains if none is nearer. On a tie
    // the lower cell number wins, because only a strictly smaller distance replaces the best.
    float best = 1000;
    int result = -1;
    const auto& cells = board->Cells(side);
    const kestrel::Vector3 at = p->transform().position();
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i])
            continue;
        float d = kestrel::Vector3::Distance(cells[i]->transform().position(), at);
        if (d < best) {
            best = d;
            result = int(i);
        }
    }
    return result;
}

// Walks gridIds in hand-out order and keeps the cells that neither a record nor a standing unit
// claims. A record at row 1, col 2 on a board of 5 columns claims cell 2 + 5 * 1 = 7. Friends get
// the first free cell: in the default order 2, 1, 3, with 2 and 1 taken, that is 3. Returns -1
// when the half is full.
int GameManager::GetEmptyPlayerGrid(Side side)
{
    const std::vector<PlayerPos>& list = side == Side::Enemy ? EnemyPositions : PlayerPositions;
    std::vector<int> freeCells;
    for (int cell : board->gridIds) {
        bool taken = false;
        for (const PlayerPos& p : list)
            if (p.col + board->cols * p.row == cell)
                taken = true;
        // A cell that holds a unit is never free, even when no record names it (a trial unit's cell).
        if (!taken)
            if (Grid* g = board->GridAt(cell, side); g && g->player)
                taken = true;
        if (!taken)
            freeCells.push_back(cell);
    }
    if (freeCells.empty())
        return -1;
    if (side == Side::Friend)
        return freeCells.front();
    // Enemies get a random free cell, so the hand-out order has no say in where they stand.
    return freeCells[engine().random().Range(0, int(freeCells.size()))];
}

bool GameManager::isPlayerIdExists(int id) const
{
    for (const auto& t : playerTemplates)
        if (t && t->playerId == id)
            return true;
    return false;
}

// Goes from id to type and level, then to the first template of that type exactly one level
// higher: a level 3 unit leads to the level 4 one. Returns -1 for an unknown id or when no such
// level exists, which is how merging stops at the top.
int GameManager::getNextLevelPlayer(int id) const
{
    const Player* found = nullptr;
    for (const auto& t : playerTemplates)
        if (t && t->playerId == id)
            found = t.Get();   // the last one in catalogue order
    if (!found)
        return -1;
    for (const auto& t : playerTemplates)
        if (t && t->type == found->type && t->level == found->level + 1)
            return t->playerId;
    return -1;
}

// The count includes the unit itself, so 2 means a real pair. A roster with ids 1, 2, 2 skips 1
// and yields 2, provided 2 has a next level. No pair gives 0, not the -1 used by the other
// lookups.
int GameManager::GetMergeablePlayerId(Side side) const
{
    const auto& roster = Roster(side);
    for (const auto& unit : roster) {
        const Player* p = unit.Get();
        if (!p)
            continue;
        int same = 0;
        for (const auto& other : roster)
            if (other && other->playerId == p->playerId)
                ++same;
        if (same >= 2 && getNextLevelPlayer(p->playerId) != -1)
            return p->playerId;
    }
    return 0;
}

kestrel::GameObject* GameManager::GeneratePlayer(int id)
{
    for (const auto& t : playerTemplates)
        if (t && t->playerId == id)
            return engine().Instantiate(t->gameObject(), levelHolder.Get());
    return nullptr;
}

// Places the copy, faces it towards the other half, and enters it in the roster and in its cell.
// The stored positions are not touched: the caller adds a record or has them rebuilt. Returns null
// for an id without a template.
Player* GameManager::AddPlayer(int playerId, int gridIndex, Side side)
{
    kestrel::GameObject* copy = GeneratePlayer(playerId);
    if (!copy)
        return nullptr;
    const bool isEnemy = side == Side::Enemy;
    copy->transform().SetPosition(GetGridPos(gridIndex, side));
    copy->transform().SetRotation(kestrel::Quaternion::LookRotation(isEnemy ? kestrel::Vector3{0, 0, -1}
                                                                             : kestrel::Vector3{0, 0, 1}));
    auto* unit = copy->GetComponent<Player>();
    unit->SetIsEnemy(isEnemy);
    Roster(side).emplace_back(unit);
    // The lineup of standing units that attackers search is derived from the roster, so it must be
    // told of each change.
    standing.Changed();
    if (Grid* g = board->GridAt(gridIndex, side))
        g->player = unit;
    return unit;
}

// Takes the unit off the roster and destroys its object, but does not clear the cell's reference
// or the stored record; the caller does that.
void GameManager::RemovePlayer(Player* player, Side side)
{
    auto& roster = Roster(side);
    for (auto it = roster.begin(); it != roster.end(); ++it)
        if (it->Get() == player) {
            roster.erase(it);
            standing.Changed();
            // Erasing invalidates the iterator, so the loop must end here.
            break;
        }
    if (player)
        engine().Destroy(player->gameObject());
}

// Here order is a roster index, and the id only confirms that the slot holds the expected kind of
// unit; a mismatch gives null.
Player* GameManager::getPlayerById(int player_id, int order, Side side) const
{
    const auto& roster = Roster(side);
    if (order < 0 || order >= int(roster.size()))
        return nullptr;
    Player* p = roster[order].Get();
    return p && p->playerId == player_id ? p : nullptr;
}

std::vector<kestrel::Ref<Player>> GameManager::SortPlayerByHealthDesc() const
{
    // Sorts a copy, because the order of playerTemplates decides which entry the id lookups find.
    // Healths 10, 30, 20 become 30, 10, 20 after the first pass and 30, 20, 10 after the second.
    std::vector<kestrel::Ref<Player>> list = playerTemplates;
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[i]->health < list[j]->health)
                std::swap(list[i], list[j]);
    return list;
}

namespace {

enum class BadPieces { Skip, Warn };

// A piece of one to nine digits, as the game writes them, read without the library; anything else
// (a sign, blanks, a long or bad piece) is left to std::stoi, which reads those.
std::optional<int> PlainDigits(std::string_view piece)
{
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow.
    if (piece.empty() || piece.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Whether a comma-separated id list names the id; pieces that are not integers are skipped (and
// warned about when asked to).
bool ListHasId(const std::string& list, int playerid, BadPieces badPieces)
{
    // Split by hand, as getline would (no piece after a trailing comma): a string stream costs more
    // than the rest of the check, and the roster asks for every cell.
    const std::string_view all(list);
    for (size_t start = 0; start < all.size();) {
        size_t comma = all.find(',', start);
        if (comma == std::string_view::npos)
            comma = all.size();
        const std::string_view view = all.substr(start, comma - start);
        // Steps past the comma. After the last piece this lands beyond the end and stops the loop;
        // for "3," it lands exactly on the end, so no empty piece follows.
        start = comma + 1;
        if (const std::optional<int> id = PlainDigits(view)) {
            if (*id == playerid)
                return true;
            continue;
        }
        const std::string piece(view);
        try {
            size_t used = 0;
            int id = std::stoi(piece, &used);
            // std::stoi stops at the first character it cannot use: "12x" gives 12 with used at 2
            // of 3 characters. The throw sends such a piece to the same handler as one that is no
            // number or out of range.
            if (used != piece.size())
                throw std::invalid_argument(piece);
            if (id == playerid)
                return true;
        } catch (const std::exception&) {
            if (badPieces == BadPieces::Warn)
                kestrel::Log::RepeatedWarning("unlocked-list piece", "GameManager: skipping an unlocked-list piece that is not an integer: '" + piece +
                                      "'");
        }
    }
    return false;
}

}  // namespace

bool GameManager::isPlayerUnlocked(int playerid)
{
    return ListHasId(FIRST_START_UNLOCKED, playerid, BadPieces::Skip) ||
           ListHasId(UnlockedPlayers(), playerid, BadPieces::Warn);
}

// Does nothing for null or an id already unlocked, so a repeated merge into the same kind does not
// start the routine again.
void GameManager::setPlayerUnlocked(Player* player)
{
    if (player && !isPlayerUnlocked(player->playerId))
        StartRoutine(UnlockNewCharacterEnumerator(player));
}

// Splits the cell number into row and column: with 5 columns, cell 7 becomes row 1, column 2.
// GetEmptyPlayerGrid reverses this, so both must use the same board's cols.
void GameManager::AddPlayerPosition(int playerId, int gridIndex)
{
    PlayerPositions.push_back({playerId, gridIndex / board->cols, gridIndex % board->cols});
}

// Rebuilds the records from the cells, in cell order. A unit whose id is not unlocked stays on the
// board but gets no record.
void GameManager::UpdatePlayerPositions()
{
    if (!board)
        return;
    PlayerPositions.clear();
    for (int i = 0; i < board->CellCount(); ++i)
        if (Grid* g = board->GridAt(i, Side::Friend); g && g->player && isPlayerUnlocked(g->player->playerId))
            PlayerPositions.push_back({g->player->playerId, i / board->cols, i % board->cols});
}

// Unlike the friend side, enemies are recorded whether or not their id is unlocked.
void GameManager::UpdateEnemyPositions()
{
    if (!board)
        return;
    EnemyPositions.clear();
    for (int i = 0; i < board->CellCount(); ++i)
        if (Grid* g = board->GridAt(i, Side::Enemy); g && g->player)
            EnemyPositions.push_back({g->player->playerId, i / board->cols, i % board->cols});
}

}  // namespace TovikKestrel
