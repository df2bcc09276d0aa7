/*
 * Runs a match from setting up the board to the win or lose screen, with the state going from
 * StartWait to Playing and then to Win or Lose. Start resets the scene and waits in a routine for
 * the balance; then the level is generated and a second routine waits until both sides are ready.
 * After that the units are started and checkGameFinished polls the rosters until it starts OnWin
 * or OnLose. The routines work together through the state and the two ready flags, so the moment
 * at which each is written matters.
 */
#include "game/match/GameManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "game/balance/GameBalance.h"
#include "game/board/Board.h"
#include "game/board/Player.h"
#include "game/tutorial/TutoHand.h"
#include "services/StatManager.h"
#include "ui/SoundManager.h"

namespace TovikKestrel {

using kestrel::Routine;
using kestrel::WaitForFrame;
using kestrel::WaitForSeconds;

GameManager* GameManager::Instance() { return kestrel::Engine::Current().Instance<GameManager>(); }

const char* GameManager::StateName(State s)
{
    switch (s) {
    case State::StartWait: return "StartWait";
    case State::Playing: return "Playing";
    case State::Win: return "Win";
    case State::Lose: return "Lose";
    }
    return "?";
}

void GameManager::SetState(State next)
{
    // Setting the same state again logs nothing. The line is built before the assignment because
    // it names both the old and the new state.
    if (next != state)
        kestrel::Log::Info(std::string("GameManager: state ") + StateName(state) + " -> " + StateName(next) +
                           " (level " + std::to_string(CurrentLevel()) + ")");
    state = next;
}

void GameManager::Awake()
{
    engine().SetInstance<GameManager>(this);   // the newest controller wins
    // The balance object is built before the controller in the game scene.
    if (GameBalance* balance = GameBalance::Instance())
        engine().time().targetFrameRate = balance->TargetFrameRate();
    else
        kestrel::Log::Warning("GameManager: no balance object at creation; keeping the frame rate");
    // The time scale belongs to the engine and not to this object, so a fast-forwarded battle
    // could otherwise pass its speed on to the next scene.
    engine().time().timeScale = 1;
    AdjustPlayerUnit();
}

void GameManager::Start()
{
    SetState(State::StartWait);
    friends.clear();
    enemies.clear();
    // Clearing a vector keeps its buffer, so a roster refilled to its former size can look
    // unchanged to the lineup cache. The new version forces a rebuild.
    standing.Changed();
    SetupBoard();
    levelEarnCoins = 0;
    levelEarnCoinsEnemy = 0;
    if (PlayerCoinText)
        PlayerCoinText->text = FormatFloat(PlayerCoins());
    for (auto* screen : {PopupNewCharacterUnlocked.Get(), PopupExtraCoins.Get(), PopupFreeCharacter.Get(),
                         CollectionMenu.Get(), DarkBlocker.Get()})
        if (screen)
            screen->SetActive(false);
    if (LevelText)
        LevelText->text = "Lv. " + std::to_string(CurrentLevel());
    const std::string speed = "x" + std::to_string(FastForwardSpeed());
    if (FastForwardText)
        FastForwardText->text = speed;
    if (FastForwardTextGameMenu)
        FastForwardTextGameMenu->text = speed;
    if (WinMenuBounsCoinText)
        WinMenuBounsCoinText->gameObject()->SetActive(false);
    if (NewCharAnimationMenu)
        NewCharAnimationMenu->SetActive(false);
    GameBalance* balance = GameBalance::Instance();
    float r = engine().random().Value();
    // Drawn once per Start. A draw of 0.2 passes a chance of 0.25, while a draw of 0.25 does not;
    // without a balance the offer stays off.
    _isAllowBuyFreeCharacter = balance && r < balance->BuyFreeCharacterChance();
    kestrel::Log::Info("EnemyHealthMode = " + std::to_string(balance ? balance->EnemyHealthMode() : 0));
    StartRoutine(WaitForGameBalance());
}

// Looks the balance up again each frame, as it may not exist yet or may still be initialising. It
// returns after the first success, so the set-up that follows runs once for each start of this
// routine.
Routine GameManager::WaitForGameBalance()
{
    for (;;) {
        GameBalance* balance = GameBalance::Instance();
        if (balance && balance->isInit) {
            OnGameBalanceFinishedInit();
            co_return;
        }
        co_await WaitForFrame();
    }
}

void GameManager::OnGameBalanceFinishedInit()
{
    ApplyModeOneFirstCosts();
    PopulateGameData();
    UpdateBuyButtons();
    if (board)
        board->ShowGrid(true);
    LoadCheckPointPlayerPref();
    UpdateUI();
    GenerateLevel();
    CheckShowPopups();
    // Started last, so that the battle does not begin on a board whose level has not been
    // generated.
    StartRoutine(WaitForBothPlayerAndEnemyReady());
}

// Needs an existing balance object, which WaitForGameBalance has just found. The templates are
// taken even when the balance has no game data; in that case the default ids, colours and pictures
// keep their earlier values.
void GameManager::PopulateGameData()
{
    GameBalance* balance = GameBalance::Instance();
    playerTemplates = balance->playerTemplates;
    const GameDataAsset* data = balance->gameData;
    if (!data)
        return;
    default_attacker_id = data->default_attacker_id;
    default_shooter_id = data->default_shooter_id;
    if (data->skyboxMaterial) {
        auto toColor = [](const TovikKestrel::Color& c) { return kestrel::Color{c.r, c.g, c.b, c.a}; };
        skyTop = toColor(data->skyboxMaterial->top);
        skyHorizon = toColor(data->skyboxMaterial->horizon);
        skyBottom = toColor(data->skyboxMaterial->bottom);
    }
    // "unit:shooter" and "unit:attacker" are the designer's icons of the two kinds, not the look of
    // the unit sold.
    if (data->shooter_icon) {
        for (auto* image : {ShooterButtonCoinImage.Get(), ShooterButtonVideoImage.Get()})
            if (image)
                image->picture = "unit:shooter";
    }
    if (data->attacker_icon) {
        for (auto* image : {AttackerButtonCoinImage.Get(), AttackerButtonVideoImage.Get()})
            if (image)
                image->picture = "unit:attacker";
    }
    if (data->SceneBackgroundTemplate) {
        kestrel::GameObject* background = engine().CreateGameObject("SceneBackground");
        background->transform().SetLocalPosition(kestrel::Vector3::Zero());
        background->transform().SetLocalScale(kestrel::Vector3::One());
    }
    directionalLightColor = {data->DirectionalLightColor.r, data->DirectionalLightColor.g,
                             data->DirectionalLightColor.b, data->DirectionalLightColor.a};
    if (BannerImage)
        BannerImage->color = {data->bannerColor.r, data->bannerColor.g, data->bannerColor.b, data->bannerColor.a};
}

// Each menu belongs to one state, so at most one of the four is switched on. Changing the state
// does not switch them by itself: OnWin and OnLose set it at once but call this after their wait,
// which delays the result screen.
void GameManager::UpdateUI()
{
    if (StartMenu)
        StartMenu->SetActive(state == State::StartWait);
    if (GameMenu)
        GameMenu->SetActive(state == State::Playing);
    if (WinMenu)
        WinMenu->SetActive(state == State::Win);
    if (LoseMenu)
        LoseMenu->SetActive(state == State::Lose);
}

// Only marks the player's side as ready. The battle starts when WaitForBothPlayerAndEnemyReady
// sees enemyReady as well, and until then the hand carries the waiting message.
void GameManager::OnStartGame()
{
    playerReady = true;
    if (TutoHand* hand = tutoHand.Get()) {
        hand->Show();
        hand->SetAnimation("MoveAway");
        hand->SetText("Waiting for opponent..");
    }
    if (StartButton)
        StartButton->SetActive(false);
}

Routine GameManager::WaitForBothPlayerAndEnemyReady()
{
    // Reads all three conditions afresh each frame, so it does not matter which side gets ready
    // first.
    while (!(state == State::StartWait && playerReady && enemyReady))
        co_await WaitForFrame();
    OnBothPlayerAndEnemyReady();
}

void GameManager::OnBothPlayerAndEnemyReady()
{
    engine().time().timeScale = float(FastForwardSpeed());
    SetState(State::Playing);
    // Has to come before the StartGame calls, because the units walk off their cells once they are
    // in battle.
    SavePlayerPositions();
    UpdateUI();
    if (TutoHand* hand = tutoHand.Get())
        hand->Hide();
    StartRoutine(checkGameFinished());
    for (auto& unit : friends)
        if (Player* p = unit.Get())
            p->StartGame();
    for (auto& unit : enemies)
        if (Player* p = unit.Get())
            p->StartGame();
    if (board)
        board->ShowGrid(false);
    TovikSDK::StatManager::LogSelectLevel("", CurrentLevel());
}

// Polls both rosters until one side is wiped out, then hands over to the win or lose sequence.
Routine GameManager::checkGameFinished()
{
    // Passed straight through when OnBothPlayerAndEnemyReady starts this routine, as the state is
    // Playing by then.
    while (state == State::StartWait)
        co_await WaitForSeconds(SpeedScaledSeconds(0.1f));
    // OnLose and OnWin leave Playing before their first wait, which ends this loop at its next
    // check. If they set the state after that wait, further polls would start the same sequence
    // again.
    while (state == State::Playing) {
        if (isAllDead(friends))   // tested first: a double wipe-out is a loss
            StartRoutine(OnLose());
        else if (isAllDead(enemies))
            StartRoutine(OnWin());
        co_await WaitForSeconds(SpeedScaledSeconds(0.1f));
    }
}

// The coins are computed before the text that shows them. The state changes ahead of the wait to
// end the polling, while the screen is decided and shown after it, leaving time for the confetti.
// The time scale returns to 1 last, because the wait was lengthened to suit the faster speed.
Routine GameManager::OnWin()
{
    StopAllNavAgent();
    SoundManager::Play(&SoundManager::winSound);
    ComputeWinCoins();
    SetState(State::Win);
    if (WinCoinText)
        WinCoinText->text = "+" + FormatFloat(levelEarnCoins);
    if (winConfetti)
        winConfetti->SetActive(true);
    UpdateWinTimes();
    co_await WaitForSeconds(SpeedScaledSeconds(3.0f));
    DecideWinScreen();
    UpdateUI();
    engine().time().timeScale = 1;
}

// Keeps the order of OnWin: coins before their text, the state before the wait, the menu and the
// normal time scale after it.
Routine GameManager::OnLose()
{
    SoundManager::Play(&SoundManager::loseSound);
    StopAllNavAgent();
    ComputeLoseCoins();
    SetState(State::Lose);
    if (LoseCoinText)
        LoseCoinText->text = "+" + FormatFloat(levelEarnCoins);
    co_await WaitForSeconds(SpeedScaledSeconds(3.0f));
    UpdateUI();
    engine().time().timeScale = 1;
}

// A unit that no longer exists counts as dead, so 3 dead and 1 destroyed out of 4 make a wipe-out.
// An empty roster gives 0 of 0 and is a wipe-out too: with no friends on the board the first poll
// starts the loss.
bool GameManager::isAllDead(const std::vector<kestrel::Ref<Player>>& playerList)
{
    size_t dead = 0;
    for (const auto& unit : playerList)
        if (Player* p = unit.Get(); !p || p->state == Player::State::DEAD)
            ++dead;
    return dead == playerList.size();
}

void GameManager::StopAllNavAgent()
{
    for (auto& unit : friends)
        if (Player* p = unit.Get())
            p->StopAgent();
    for (auto& unit : enemies)
        if (Player* p = unit.Get())
            p->StopAgent();
}

void GameManager::OnFastForwardButton()
{
    // 1 -> 2 -> 3 -> 1; any other stored speed is only re-applied.
    int speed = FastForwardSpeed();
    if (speed == 1)
        SetFastForwardSpeed(2);
    else if (speed == 2)
        SetFastForwardSpeed(3);
    else if (speed == 3)
        SetFastForwardSpeed(1);
    // Reads the stored speed again, since the local variable still holds the one from before the
    // press.
    engine().time().timeScale = float(FastForwardSpeed());
    const std::string text = "x" + std::to_string(FastForwardSpeed());
    if (FastForwardText)
        FastForwardText->text = text;
    if (FastForwardTextGameMenu)
        FastForwardTextGameMenu->text = text;
}

// Makes up for the time scale so that a wait lasts equally long at each speed: 3 seconds at x2
// become 6 scaled seconds, which pass in 3 real ones. The factor is taken when the wait begins, so
// a later press of the speed button does not alter its length.
float GameManager::SpeedScaledSeconds(float seconds) { return seconds * float(FastForwardSpeed()); }

void GameManager::ReloadScene() { engine().scenes().LoadScene(engine().scenes().ActiveSceneName()); }

void GameManager::OnDebugResetButton()
{
    // Wiped and saved ahead of the reload, so that the scene starts again from emptied prefs.
    prefs().DeleteAll();
    prefs().Save();
    ReloadScene();
}

}  // namespace TovikKestrel
