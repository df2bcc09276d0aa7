#pragma once
// The match controller: one per load of the game scene. Holds the rosters, the board, every screen,
// text and button of the match, and runs one level from scene start to reload. Its implementation
// is split by concern into files beside the subsystems they belong to.
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/match/PlayerPos.h"

namespace kestrel {
class PrefsStore;
class Animator;
}

namespace TovikKestrel {

class Board;
class Player;
class TutoHand;
class EnemyAI;
class Grid;
class PopupNewCharacter;
class PlayerScrollItem;

class GameManager : public kestrel::Behaviour<GameManager> {
public:
    enum class State { StartWait = 0, Playing = 1, Win = 2, Lose = 3 };

    // The controller of the loaded game scene, or null.
    static GameManager* Instance();

    // Rosters and board.
    std::vector<kestrel::Ref<Player>> friends;
    std::vector<kestrel::Ref<Player>> enemies;
    std::vector<kestrel::Ref<Player>> playerTemplates;
    kestrel::Ref<kestrel::GameObject> levelHolder;
    std::vector<PlayerPos> PlayerPositions;
    std::vector<PlayerPos> EnemyPositions;
    // Stored army pieces this level could not place (no free cell, no such template, unreadable),
    // as they were stored; every save writes them back after the board's units, so they wait for
    // a later level instead of being lost.
    std::vector<std::string> UnplacedPlayerPieces;
    std::vector<std::string> UnplacedEnemyPieces;
    bool playerReady = false;
    bool enemyReady = false;
    kestrel::Ref<Board> board;
    kestrel::Ref<Board> board_5x3;
    kestrel::Ref<Board> board_6x4;
    kestrel::Ref<kestrel::GameObject> vCamBoard;
    State state = State::StartWait;

    // Screens, texts and buttons (set by the scene builder).
    kestrel::Ref<kestrel::GameObject> StartMenu;
    kestrel::Ref<kestrel::GameObject> GameMenu;
    kestrel::Ref<kestrel::GameObject> NewCharAnimationMenu;
    kestrel::Ref<kestrel::Text> NewCharNameText;   // the show's caption: the new character's name [ours]
    kestrel::Ref<kestrel::GameObject> CollectionMenu;
    kestrel::Ref<kestrel::GameObject> WinMenu;
    kestrel::Ref<kestrel::Text> WinMenuBounsCoinText;
    kestrel::Ref<kestrel::GameObject> LoseMenu;
    kestrel::Ref<kestrel::GameObject> PopupNewCharacterUnlocked;
    kestrel::Ref<kestrel::GameObject> PopupExtraCoins;
    kestrel::Ref<kestrel::GameObject> PopupFreeCharacter;
    kestrel::Ref<kestrel::GameObject> WinContinueButton;
    kestrel::Ref<kestrel::GameObject> WinClaim3xButton;
    kestrel::Ref<kestrel::GameObject> WinNoThanksButton;
    kestrel::Ref<TutoHand> tutoHand;
    kestrel::Ref<kestrel::Image> BannerImage;
    kestrel::Ref<kestrel::Text> WinCoinText;
    kestrel::Ref<kestrel::Text> LoseCoinText;
    kestrel::Ref<kestrel::Text> PlayerCoinText;
    kestrel::Ref<kestrel::Text> AttackerCoinText;
    kestrel::Ref<kestrel::Text> ShooterCoinText;
    kestrel::Ref<kestrel::Text> LevelText;
    kestrel::Ref<kestrel::Text> FastForwardText;
    kestrel::Ref<kestrel::Text> FastForwardTextGameMenu;
    kestrel::Ref<kestrel::GameObject> StartButton;
    kestrel::Ref<kestrel::GameObject> ShooterButtonCoin;
    kestrel::Ref<kestrel::GameObject> ShooterButtonVideo;
    kestrel::Ref<kestrel::GameObject> AttackerButtonCoin;
    kestrel::Ref<kestrel::GameObject> AttackerButtonVideo;
    kestrel::Ref<kestrel::Image> ShooterButtonCoinImage;
    kestrel::Ref<kestrel::Image> ShooterButtonVideoImage;
    kestrel::Ref<kestrel::Image> AttackerButtonCoinImage;
    kestrel::Ref<kestrel::Image> AttackerButtonVideoImage;
    kestrel::Ref<kestrel::GameObject> DarkBlocker;
    kestrel::Ref<kestrel::GridLayout> ShooterContent;
    kestrel::Ref<kestrel::Text> ExtraCoinText;
    float extraCoins = 0;
    kestrel::Ref<kestrel::GameObject> winConfetti;
    float levelEarnCoins = 0;
    float levelEarnCoinsEnemy = 0;
    int default_attacker_id = 0;
    int default_shooter_id = 0;
    kestrel::Ref<kestrel::GameObject> DirectionalLight;
    kestrel::Color directionalLightColor;   // the light's tint, applied from the designer data
    kestrel::Color skyTop, skyHorizon, skyBottom;
    bool _isAllowBuyFreeCharacter = false;

    // Engine hooks.
    void Awake() override;
    void Start() override;

    // The level.
    void OnStartGame();
    void UpdateUI();
    kestrel::Routine WaitForGameBalance();
    kestrel::Routine WaitForBothPlayerAndEnemyReady();
    kestrel::Routine checkGameFinished();
    kestrel::Routine OnWin();
    kestrel::Routine OnLose();
    void OnGameBalanceFinishedInit();
    void PopulateGameData();
    void OnBothPlayerAndEnemyReady();
    static bool isAllDead(const std::vector<kestrel::Ref<Player>>& playerList);
    void StopAllNavAgent();
    void OnFastForwardButton();
    void ReloadScene();
    void OnDebugResetButton();
    void SetState(State next);   // the one place the state changes; logs the change
    static const char* StateName(State s);

    // Stored progress: each reads or writes the store on every access (no instance needed).
    static int CurrentLevel();
    static void SetCurrentLevel(int v);
    static int TrialNumber();
    static void SetTrialNumber(int v);   // no flush
    static int EnemyTrialNumber();
    static void SetEnemyTrialNumber(int v);   // no flush
    static float PlayerCoins();
    static void SetPlayerCoins(float v);
    static int PlayerUnit();
    static void SetPlayerUnit(int v);
    static float EnemyCoins();
    static void SetEnemyCoins(float v);
    static float NextShooterRequireCoins();
    static void SetNextShooterRequireCoins(float v);
    static float NextAttackerRequireCoins();
    static void SetNextAttackerRequireCoins(float v);
    static float NextShooterRequireCoins_Enemy();
    static void SetNextShooterRequireCoins_Enemy(float v);
    static float NextAttackerRequireCoins_Enemy();
    static void SetNextAttackerRequireCoins_Enemy(float v);
    static std::string UnlockedPlayers();
    static void SetUnlockedPlayers(const std::string& v);
    static int TutoCheckPoint();
    static void SetTutoCheckPointValue(int v);
    static bool IsLastRoundWin();
    static void SetIsLastRoundWin(bool v);
    static int LastWinTime();
    static void SetLastWinTime(int v);
    static int LevelDuration();
    static void SetLevelDuration(int v);
    static int FastForwardSpeed();
    static void SetFastForwardSpeed(int v);

    void LoadPlayerPositions(bool isEnemy);
    void SavePlayerPositions();
    void LoadCheckPointPlayerPref();
    std::string DefaultArmyText() const;
    // "EnemyPositions" or "PlayerPositions" as stored, the default army text when absent.
    std::string StoredArmyText(bool isEnemy) const;
    // Also keeps the latest stamp taken in "LatestStampTime" (stored with the action's commit).
    static int GetCurrentTimestamp();
    // The latest moment the store holds: the latest stamp taken, or the last win of a store from
    // before stamps were kept. A headless start begins after it.
    static int LatestStoredTimestamp();
    static std::tm GetDateTimeFromTimestamp(int timestamp);   // local time

    // Amounts.
    std::string FormatFloat(float value) const;
    static std::string GetUnitChar(int unit);

    // Balance steps owned by the controller.
    void AdjustPlayerUnit();
    void ApplyModeOneFirstCosts();

    // Board and rosters.
    void SetupBoard();
    void AimBoardCamera();
    kestrel::Vector3 GetGridPos(int index, bool isEnemy) const;
    int GetClosestGridId(const Player* p, bool isEnemy) const;
    int GetEmptyPlayerGrid(bool isEnemy);
    bool isPlayerIdExists(int id) const;
    int getNextLevelPlayer(int id) const;
    // The id of the first unit of a roster (in roster order) that has an equal partner and a next
    // level, or 0: what the enemy AI and the simulator merge.
    int GetMergeablePlayerId(bool isEnemy) const;
    kestrel::GameObject* GeneratePlayer(int id);
    Player* AddPlayer(int playerId, int gridIndex, bool isEnemy);
    void RemovePlayer(Player* player, bool isEnemy);
    Player* getPlayerById(int player_id, int order, bool isEnemy) const;
    std::vector<kestrel::Ref<Player>>& getFriends() { return friends; }
    std::vector<kestrel::Ref<Player>>& getEnemies() { return enemies; }
    std::vector<kestrel::Ref<Player>> SortPlayerByHealthDesc() const;
    // The unlocked list of a first start. Its ids count as unlocked whatever the stored list says,
    // so a damaged list never makes the basic units look locked (and the next save drop them).
    static constexpr const char* FIRST_START_UNLOCKED = "1,101,201,251,301,351,11011,12011";
    static bool isPlayerUnlocked(int playerid);
    void setPlayerUnlocked(Player* player);
    void AddPlayerPosition(int playerId, int gridIndex, bool isEnemy);
    void AddEarnedCoins(int amount, bool isEnemy);
    kestrel::Color DieMaterialFriend{0.35f, 0.38f, 0.5f, 1};
    kestrel::Color DieMaterialEnemy{0.5f, 0.36f, 0.36f, 1};
    void UpdatePlayerPositions();
    void UpdateEnemyPositions();

    // The shop (game/balance/GameManagerShop.cpp).
    void UpdateBuyButtons();
    void OnAttackerButtonCoin();
    void OnShooterButtonCoin();
    void OnAttackerButtonVideo();
    void OnShooterButtonVideo();
    void OnAttackerButtonVideoRewarded();
    void OnShooterButtonVideoRewarded();
    kestrel::Routine AttackerVideoRewardedRoutine();
    kestrel::Routine ShooterVideoRewardedRoutine();

    // Level generation (game/opponent/GameManagerLevel.cpp).
    void GenerateLevel();
    void GenerateEnemiesForTuto(int level);
    void GenerateEnemiesByFormula();
    void GenerateLevelHardCodePlayers();
    void GenerateLevelDebug();            // bound to no step of the level flow

    // The tutorial script (game/tutorial/GameManagerTutorial.cpp).
    void SetupTuto(int level);
    void SetupSimpleTuto();
    void OnLevel1TutoBuyShooterFinished();
    void OnLevel2TutoBuyAttackerFinished();
    void OnLevel1TutoMoveShooterFinished(Player* player, Grid* fromGrid, Grid* toGrid);
    void OnLevel2TutoMergeAttackerFinished(Player* player, Grid* fromGrid, Grid* toGrid);
    void OnSimpleTutoPlayerMergeFinished(Player* player, Grid* fromGrid, Grid* toGrid);
    void SetTutoCheckPoint(int checkpoint);

    // The enemy AI's actions (game/opponent/GameManagerEnemyAi.cpp).
    kestrel::Ref<EnemyAI> enemyAi;
    kestrel::Ref<Grid> _enemyAiFromGrid;
    kestrel::Ref<Grid> _enemyAiToGrid;
    bool enemyAiMerging = false;          // a merge's slide is under way; the next waits for it
    void EnemyAiBuyAttacker();
    void EnemyAiBuyShooter();
    void EnemyAiMergePlayer(int playerId);
    kestrel::Routine EnemyAiMovePlayerAnimation(kestrel::Ref<Player> player, int toGrid, float speed,
                                                std::function<void()> callback);
    void EnemyAiMergePlayerAnimationFinished();

    // Outcomes and rewards (game/match/GameManagerOutcome.cpp).
    // Registers the reward (a controller action, skipped once the controller is gone) and shows a
    // rewarded video at that location; false, with nothing shown, when no video is ready.
    bool ShowRewardedVideo(const char* location, void (GameManager::*rewarded)());
    kestrel::Ref<Player> tryFreePlayer;
    kestrel::Ref<PlayerScrollItem> popupTryNewPlayerScrollItem;
    void ComputeWinCoins();
    void ComputeLoseCoins();
    void UpdateWinTimes();
    void DecideWinScreen();
    void OnWinNextButton();
    void OnWinVideoButton();
    void OnWinVideoButtonRewarded();
    kestrel::Routine OnWinVideoButtonRewardedIEnumerator();
    void OnLoseNextButton();
    void WinNextLevel();
    void CheckShowPopups();
    bool ShouldShowTryNewCharacterPopup();
    void ShowTryNewCharacterPopup();
    bool ShouldShowExtraCoinsPopup();
    void ShowExtraCoinsPopup();
    void OnExtraCoinConfirm();
    void ExtraCoinRewared();
    kestrel::Routine ExtraCoinRewaredEnumerator();
    void OnTryNewCharacterConfirmButton();
    void TryNewCharacterRewarded();
    kestrel::Routine TryNewCharacterRewardedIEnumerator(int gridId);
    void OnPopupExtraCoinsClose();
    void OnPopupFreeCharacterClose();

    // Unlocks and the collection (game/match/GameManagerUnlock.cpp).
    kestrel::Ref<kestrel::GameObject> VcamCharacterAim;
    kestrel::Ref<kestrel::GameObject> VcamCharacterParticle;
    kestrel::Ref<kestrel::Animator> VcamAnimator;
    kestrel::Ref<PopupNewCharacter> popupNewCharacter;   // the component on PopupNewCharacterUnlocked
    kestrel::Ref<PlayerScrollItem> playerScrollItemTemplate;
    kestrel::Routine UnlockNewCharacterEnumerator(kestrel::Ref<Player> player);
    void OnNewCharAnimationMenuOk();
    void OnShowCollection();
    void OnCollectionMenuClose();

private:
    static kestrel::PrefsStore& prefs();
    // The tutorial's switches and listeners.
    void SetTutoDragging(bool running, int allowedPlayerId);
    void SetBuyButtonPulse(const kestrel::Ref<kestrel::GameObject>& button, bool on);
    void AddTutoClickListener(const kestrel::Ref<kestrel::GameObject>& button, void (GameManager::*listener)());
    void HighlightFriendCell(int cell);
    int tutoMoveListener = 0;    // drag handler listener tokens; 0 while none is added
    int tutoMergeListener = 0;
};

}  // namespace TovikKestrel
