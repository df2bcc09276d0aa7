// GameManager: the tutorial script. The detailed script guides the first two levels step by step
// (tap start; buy a shooter, move the attacker to cell 12, start; buy an attacker, merge, start) and
// locks the board between steps; the simple one shows a single merge hint. Every switch and
// listener set here lives in the game scene and goes with it; only the stored checkpoint stays.
// A buying step runs only when the coins buy the unit, and the merging step only when there is a
// pair: a step the player cannot finish would hide the start button for good.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/board/Board.h"
#include "game/board/DragPlayerHandler.h"
#include "game/board/Grid.h"
#include "game/board/Player.h"
#include "game/match/GameManager.h"
#include "game/tutorial/DarkBlocker.h"
#include "game/tutorial/TutoHand.h"
#include "ui/ButtonPulse.h"

namespace TovikKestrel {

namespace {

constexpr int MOVE_TARGET_CELL = 12;     // where the first lesson sends the attacker
constexpr int MERGE_FROM_CELL = 2;       // where the attacker bought on level 2 lands
constexpr int SIMPLE_HINT_TO_CELL = 3;

// The scene object of a friend cell, or null when the board has no such cell.
kestrel::GameObject* FriendCell(const Board* board, int cell)
{
    if (!board || cell < 0 || cell >= int(board->friendGrids.size()))
        return nullptr;
    return board->friendGrids[size_t(cell)].Get();
}

enum class DragKind { Move, Merge };
using DragStepDone = void (GameManager::*)(Player*, Grid*, Grid*);

// Follows the player's moves or merges for one tutorial step: `listener` is the step's token on the
// drag handler, replaced so that a renewed step does not listen twice; `done` runs on the manager
// while it lives.
void ListenToDrags(GameManager* manager, int& listener, DragKind kind, DragStepDone done)
{
    DragPlayerHandler* drag = DragPlayerHandler::instance();
    if (!drag)
        return;
    drag->RemoveListener(listener);
    kestrel::Ref<GameManager> self(manager);
    auto call = [self, done](Player* p, Grid* f, Grid* t) {
        if (GameManager* gm = self.Get())
            (gm->*done)(p, f, t);
    };
    listener = kind == DragKind::Move ? drag->AddPlayerMoveListener(call) : drag->AddPlayerMergeListener(call);
}

void StopListeningToDrags(int& listener)
{
    if (DragPlayerHandler* drag = DragPlayerHandler::instance())
        drag->RemoveListener(listener);
    listener = 0;
}

void SetShown(const kestrel::Ref<kestrel::GameObject>& o, bool shown)
{
    if (kestrel::GameObject* object = o.Get())
        object->SetActive(shown);
}

void ShowBlockerAround(const kestrel::Ref<kestrel::GameObject>& blocker, const kestrel::Ref<kestrel::GameObject>& control)
{
    kestrel::GameObject* o = blocker.Get();
    if (!o)
        return;
    if (auto* b = o->GetComponent<DarkBlocker>())
        b->ShowAround(control.Get());
    else
        o->SetActive(true);
}

void HideBlocker(const kestrel::Ref<kestrel::GameObject>& blocker)
{
    kestrel::GameObject* o = blocker.Get();
    if (!o)
        return;
    if (auto* b = o->GetComponent<DarkBlocker>())
        b->Hide();
    else
        o->SetActive(false);
}

}  // namespace

void GameManager::SetTutoDragging(bool running, int allowedPlayerId)
{
    DragPlayerHandler* drag = DragPlayerHandler::instance();
    if (!drag) {
        kestrel::Log::Warning("GameManager: no drag handler in the scene; the tutorial cannot lock the board");
        return;
    }
    drag->isRunning = running;
    drag->allowedPlayerId = allowedPlayerId;
}

void GameManager::SetBuyButtonPulse(const kestrel::Ref<kestrel::GameObject>& button, bool on)
{
    kestrel::GameObject* o = button.Get();
    kestrel::Transform* parent = o ? o->transform().parent() : nullptr;
    if (auto* pulse = parent ? parent->gameObject()->GetComponent<ButtonPulse>() : nullptr)
        pulse->SetEnabled(on);
}

void GameManager::AddTutoClickListener(const kestrel::Ref<kestrel::GameObject>& button, void (GameManager::*listener)())
{
    kestrel::GameObject* o = button.Get();
    auto* b = o ? o->GetComponent<kestrel::Button>() : nullptr;
    if (!b)
        return;
    kestrel::Ref<GameManager> self(this);
    b->onClick.AddListener([self, listener] {
        if (GameManager* gm = self.Get())
            (gm->*listener)();
    });
}

void GameManager::HighlightFriendCell(int cell)
{
    if (Grid* grid = board ? board->GridAt(cell, Side::Friend) : nullptr)
        grid->SetHighlight(Grid::Status::MOVE_OK);
}

void GameManager::SetupTuto(int level)
{
    TutoHand* hand = tutoHand.Get();
    if (!hand) {
        kestrel::Log::Warning("GameManager: no tutorial hand in the scene; the tutorial does not run");
        return;
    }
    const int checkpoint = TutoCheckPoint();
    if (level == 1 && checkpoint == 0) {
        SetTutoDragging(false, DragPlayerHandler::ALLOW_ALL_PLAYER);
        const kestrel::Vector3 start = TutoHand::ScreenPointOf(StartButton.Get());
        hand->init("Tap start to fight", start, start);
        hand->Show();
        hand->SetAnimation("StartButton");
    } else if (level == 1 && checkpoint == 1 && PlayerCoins() >= NextShooterRequireCoins()) {
        SetTutoDragging(false, DragPlayerHandler::ALLOW_ALL_PLAYER);
        SetShown(StartButton, false);
        ShowBlockerAround(DarkBlocker, ShooterButtonCoin);
        const kestrel::Vector3 buy = TutoHand::ScreenPointOf(ShooterButtonCoin.Get());
        hand->init("Buy a new character", buy, buy);
        hand->Show();
        hand->SetAnimation("BuyButton");
        SetBuyButtonPulse(ShooterButtonCoin, true);
        AddTutoClickListener(ShooterButtonCoin, &GameManager::OnLevel1TutoBuyShooterFinished);
    } else if (level == 2 && PlayerCoins() >= NextAttackerRequireCoins()) {
        SetTutoDragging(false, DragPlayerHandler::ALLOW_ALL_PLAYER);
        SetShown(StartButton, false);
        ShowBlockerAround(DarkBlocker, AttackerButtonCoin);
        SetShown(AttackerButtonCoin, true);
        SetShown(ShooterButtonCoin, false);
        const kestrel::Vector3 buy = TutoHand::ScreenPointOf(AttackerButtonCoin.Get());
        hand->init("Buy a new character", buy, buy);
        hand->Show();
        hand->SetAnimation("BuyButton");
        SetBuyButtonPulse(AttackerButtonCoin, true);
        AddTutoClickListener(AttackerButtonCoin, &GameManager::OnLevel2TutoBuyAttackerFinished);
    }
}

void GameManager::OnLevel1TutoBuyShooterFinished()
{
    HideBlocker(DarkBlocker);
    SetTutoDragging(true, default_attacker_id);
    Player* attacker = getPlayerById(default_attacker_id, 0, Side::Friend);
    const int from = attacker && board ? board->getGridIndexByPlayer(attacker, Side::Friend) : -1;
    if (TutoHand* hand = tutoHand.Get()) {
        kestrel::GameObject* target = FriendCell(board.Get(), MOVE_TARGET_CELL);
        if (from == -1)
            kestrel::Log::Warning("GameManager: the first friend unit is no basic attacker; the hand points at cell 12 only");
        hand->init("Move the character", from == -1 ? target : FriendCell(board.Get(), from), target);
        hand->SetAnimation("Idle");
    }
    SetBuyButtonPulse(ShooterButtonCoin, false);
    if (from != -1)
        HighlightFriendCell(from);
    HighlightFriendCell(MOVE_TARGET_CELL);
    // A second click renews the step, it does not double it.
    ListenToDrags(this, tutoMoveListener, DragKind::Move, &GameManager::OnLevel1TutoMoveShooterFinished);
}

void GameManager::OnLevel1TutoMoveShooterFinished(Player*, Grid*, Grid* toGrid)
{
    if (!board || board->getGridIndex(toGrid, Side::Friend) != MOVE_TARGET_CELL)
        return;   // the step waits for a move onto cell 12
    StopListeningToDrags(tutoMoveListener);
    SetTutoDragging(false, default_attacker_id);
    if (TutoHand* hand = tutoHand.Get()) {
        hand->Hide();
        hand->SetAnimation("Idle");
    }
    SetShown(StartButton, true);
}

void GameManager::OnLevel2TutoBuyAttackerFinished()
{
    int attackers = 0;
    for (const auto& unit : friends)
        if (const Player* p = unit.Get(); p && p->playerId == default_attacker_id)
            ++attackers;
    if (attackers < 2 || getNextLevelPlayer(default_attacker_id) == -1) {
        // Nothing to merge (the buy found no free cell, or the army has no other basic attacker):
        // the lesson cannot be done, so it ends here rather than keep the start button away.
        SetBuyButtonPulse(AttackerButtonCoin, false);
        HideBlocker(DarkBlocker);
        OnLevel2TutoMergeAttackerFinished(nullptr, nullptr, nullptr);
        return;
    }
    SetTutoDragging(true, default_attacker_id);
    HideBlocker(DarkBlocker);
    SetShown(AttackerButtonCoin, false);
    SetShown(ShooterButtonCoin, false);
    if (TutoHand* hand = tutoHand.Get()) {
        hand->init("Merge the characters", FriendCell(board.Get(), MERGE_FROM_CELL),
                   FriendCell(board.Get(), MOVE_TARGET_CELL));
        hand->Show();
        hand->SetAnimation("Idle");
    }
    SetBuyButtonPulse(AttackerButtonCoin, false);
    HighlightFriendCell(MERGE_FROM_CELL);
    HighlightFriendCell(MOVE_TARGET_CELL);
    ListenToDrags(this, tutoMergeListener, DragKind::Merge, &GameManager::OnLevel2TutoMergeAttackerFinished);
}

void GameManager::OnLevel2TutoMergeAttackerFinished(Player*, Grid*, Grid*)
{
    StopListeningToDrags(tutoMergeListener);
    SetTutoDragging(false, default_attacker_id);
    if (TutoHand* hand = tutoHand.Get()) {
        hand->Hide();
        hand->SetAnimation("Idle");
    }
    SetShown(StartButton, true);
}

void GameManager::SetupSimpleTuto()
{
    TutoHand* hand = tutoHand.Get();
    if (!hand) {
        kestrel::Log::Warning("GameManager: no tutorial hand in the scene; the merge hint does not show");
        return;
    }
    hand->init("Drag to merge", FriendCell(board.Get(), MERGE_FROM_CELL), FriendCell(board.Get(), SIMPLE_HINT_TO_CELL));
    hand->Show();
    hand->SetAnimation("Idle");
    ListenToDrags(this, tutoMergeListener, DragKind::Merge, &GameManager::OnSimpleTutoPlayerMergeFinished);
}

void GameManager::OnSimpleTutoPlayerMergeFinished(Player*, Grid*, Grid*)
{
    StopListeningToDrags(tutoMergeListener);
    if (TutoHand* hand = tutoHand.Get()) {
        hand->SetAnimation("Idle");
        hand->Hide();
    }
}

}  // namespace TovikKestrel
